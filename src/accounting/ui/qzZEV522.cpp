/*
 * Runs the query wizard that moves draft journal entries into the journal. BuildQuery turns the
 * user's design into an open query, and there the path splits: with the direct option on,
 * ProcesarConsulta takes the keys of its rows, otherwise ExecuteSelection passes the ticked ones
 * to ProcesarSeleccion. Both collect their keys through Claves and work inside ConProgreso, which
 * ties the shared m_traspaso object to the status bar. mfOnCreate has to run first, because it
 * creates that object and the option the other methods look up.
 */
#include "accounting/ui/qzZEV522.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxDBErr.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"

namespace accounting {

namespace {

const QString kCab = QStringLiteral("ZEVAsientosCab");
const QString kDirecto = QStringLiteral("Directo");

} // namespace

void TqzZEV522::mfOnCreate()
{
    SetTitle(QStringLiteral("Diagnosis Asientos Borrador"));
    // release() gives up the smart pointer's ownership, so m_connection is a plain pointer that
    // this class doesn't delete. The passing object below is built on it and has to come after it.
    m_connection = CreateFormsConnection(this).release();
    m_traspaso = new TqzTraspasoBorradores(this, m_connection);
    dcCabecera = m_traspaso->Cabecera();
    DesignQueryMaker()->Sources.Add(dcCabecera);
    // The defaults go in only while the design has no filters, so a design that already has some
    // isn't given these as well.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Ejercicio", "Numero", "Fecha", "Origen", "OrigenDocumento", "Comentario"})
            DesignQueryMaker()->Columns.Add(kCab, QString::fromLatin1(f));
        for (const char* f : {"Ejercicio", "Fecha", "Origen"}) DesignQueryMaker()->Filters.Add(kCab, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kCab, QStringLiteral("Ejercicio"));
        DesignQueryMaker()->Order.Add(kCab, QStringLiteral("Numero"));
    }
    Options().Add(kDirecto, kDirecto, ifBoolean)->SetValue(Variant(false));
}

bool TqzZEV522::Directo() const
{
    // An option that isn't found counts as off, so the rows are then listed and not processed at
    // once.
    const TkxInputField* f = Options().FindByName(kDirecto);
    return f && f->GetValue().ToBool();
}

void TqzZEV522::SetDirecto(bool value)
{
    if (TkxInputField* f = Options().FindByName(kDirecto)) f->SetValue(Variant(value));
}

void TqzZEV522::AfterLoadUserQuery() { SetDirecto(false); }

void TqzZEV522::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // Drafts only, with the entry's key.
    q->Filters.Add(kCab, QStringLiteral("Estado"))->Expression = QStringLiteral("<1");
    // Claves and OpenRecord read these two fields by name, so they must be in the result even when
    // the user took them out of the columns. A column already in the design isn't added twice.
    for (const char* f : {"Ejercicio", "Numero"}) {
        if (!q->Columns.Find(kCab, QString::fromLatin1(f))) q->Columns.Add(kCab, QString::fromLatin1(f));
        q->ResultFields.Add(kCab, QString::fromLatin1(f));
    }
    q->Prepare();
    q->Open();
    // This comes after Open because Claves(false) walks the open query. The result is ignored: the
    // abort below follows whether or not some entries failed.
    if (!Directo()) return;
    ProcesarConsulta();
    // Nothing is shown: the wizard stays on its filters.
    throw EAbort(QString());
}

QList<TClaveAsiento> TqzZEV522::Claves(bool seleccionadas)
{
    QList<TClaveAsiento> claves;
    TDataSet* ds = seleccionadas ? ResultDataSet() : QueryMaker()->GetQuery();
    if (!ds || !ds->Active()) return claves;
    TField* ejercicio = ds->FieldByName(QStringLiteral("Ejercicio"));
    TField* numero = ds->FieldByName(QStringLiteral("Numero"));
    // Reads whatever record the dataset stands on, so the caller moves the dataset before each
    // call.
    const auto add = [&] { claves.append({ejercicio->AsInteger(), numero->AsInteger()}); };
    if (seleccionadas) {
        Selection().ForEachSelectedRecord(add);
    } else {
        TDisableControlsScope controls(ds);
        for (ds->First(); !ds->Eof(); ds->Next()) add();
    }
    return claves;
}

// The return type is deduced from run(), so this definition must stand before the methods that
// call it.
template <class Run>
auto TqzZEV522::ConProgreso(int count, Run run)
{
    TkxModuleStatusBar& bar = ModuleStatusBar();
    bar.BeginProcess();
    // Declared right after BeginProcess, so that EndProcess also runs when run() throws.
    struct TFin {
        TkxModuleStatusBar& bar;
        ~TFin() { bar.EndProcess(); }
    } fin{bar};
    bar.SetProcessCount(count);
    bar.SetProcessPhase(QStringLiteral("Diagnosis Asientos"));
    m_traspaso->AlEmpezarAsiento = [&bar](const QString& tarea) { bar.SetProcessTask(tarea); };
    m_traspaso->AlTerminarAsiento = [&bar] { bar.StepProcess(); };
    return run();
}

bool TqzZEV522::ProcesarConsulta()
{
    const QList<TClaveAsiento> claves = Claves(false);
    // The result is the number of entries that failed. With 10 keys and 3 failures the warning
    // begins "3 Asientos" and the method returns false; with 0 it returns true and shows nothing.
    const int errores = ConProgreso(static_cast<int>(claves.size()), [&] { return m_traspaso->ProcesarTodos(claves); });
    if (errores == 0) return true;
    ShowWarning(QString::number(errores) +
                QStringLiteral(" Asientos no se han podido traspasar al Diario debido a que contienen errores"));
    return false;
}

bool TqzZEV522::ProcesarSeleccion()
{
    TkxHourglass wait;
    const QList<TClaveAsiento> claves = Claves(true);
    // With nothing ticked the method returns false without a message, and the wizard stays open.
    if (claves.isEmpty()) return false;
    TAsientoErrorItem error;
    const bool ok = ConProgreso(static_cast<int>(claves.size()), [&] { return m_traspaso->ProcesarHastaError(claves, error); });
    if (!ok) {
        // The error's key is rebuilt as an array of integers, the form AbrirAsiento hands on as a
        // primary key. The entry is opened before the warning, so the user reads the text with the
        // entry already on screen.
        VariantList clave;
        for (const QVariant& v : error.Clave) clave << Variant(v.toInt());
        AbrirAsiento(VarArrayOf(clave));
        ShowWarning(error.Mensaje());
        return false;
    }
    ShowMessageKind(QStringLiteral("Proceso de Diagnosis y traspaso de asientos al diario finalizado correctamente."),
                    QString(), TMsgDlgType::mtInformation);
    close();
    return true;
}

void TqzZEV522::ExecuteSelection()
{
    CheckSelection();
    ProcesarSeleccion();
}

void TqzZEV522::AbrirAsiento(const Variant& clave)
{
    // The journal-entry window may not be there: its message is shown and
    // the run goes on to tell the error.
    try {
        TkxModuleForm* window = CreateModule(QStringLiteral("TqzZEV521"));
        window->Link().InputValue = clave;
        window->Link().SetInputKind(QStringLiteral("PK"));
        window->ShowModule();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

void TqzZEV522::OpenRecord()
{
    TDataSet* rows = ResultDataSet();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    AbrirAsiento(VarArrayOf({rows->FieldByName(QStringLiteral("Ejercicio"))->Value(),
                             rows->FieldByName(QStringLiteral("Numero"))->Value()}));
}

} // namespace accounting
