/*
 * Two option dialogs that collect the choices for copying a transfer or for entering its goods in
 * a company, and then run the process. Creation fills the option sheet, mostly from the user's
 * stored values; Execute reads the nodes back by name, stores the choices and hands them to the
 * process object. The transfer's number has to be given with SetNumero before Execute, and the
 * resulting number can be read afterwards from the dialog.
 */
#include "stock/ui/qzPR335D.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmEmpresa.h"
#include "products/dmAlmacenes.h"
#include "stock/puTraspasosEmpresas.h"

namespace stock {

namespace {

// These names serve both as node names in the sheet and, except for the date, as keys of the
// user's stored choices. Renaming one here would leave the values already stored under the old key
// unread.
const QString kDupFecha = QStringLiteral("Fecha");
const QString kDupSerie = QStringLiteral("SerieDestino");
const QString kDupCentro = QStringLiteral("Centro");
const QString kDupOrigen = QStringLiteral("AlmacenOrigen");
const QString kDupDestino = QStringLiteral("AlmacenDestino");
const QString kDupEmpresa = QStringLiteral("EmpresaDestino");

// The pick list of series: an empty entry, then A to Z (the index is the series).
QStringList SeriesLetras()
{
    // The empty entry takes index 0, so A is 1, B is 2 and Z is 26. The index is what gets stored
    // and passed on, so the order must not change.
    QStringList r{QString()};
    for (char c = 'A'; c <= 'Z'; ++c) r << QString(QChar::fromLatin1(c));
    return r;
}

} // namespace

// ------------------------------------------------------------ Duplicar Traspaso

void TqzPR335D::mfOnCreate()
{
    // The base creation comes first, as the code below fills the OptionSheet.
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Duplicar Traspaso"));
    resize(460, 300);
    // Always proposes today at midnight; unlike the other choices it is not read from the user's
    // settings.
    OptionSheet->Add(QStringLiteral("Nueva Fecha"), kDupFecha, ntDate)->SetValue(Variant(QDateTime(CurrentDateTime().date(), QTime(0, 0))));
    TkxDataSheetNode* grupo = OptionSheet->Add(QStringLiteral("Destino (Opcional)"), QStringLiteral("Destino"), ntGroup);
    TkxDataSheetNode* serie = OptionSheet->AddChild(grupo, QStringLiteral("Serie"), ntList, kDupSerie);
    serie->Items() = SeriesLetras();
    serie->SetValue(Variant(ReadUserInteger(kDupSerie, 0)));
    TkxDataSheetNode* centro = OptionSheet->AddChild(grupo, QStringLiteral("Centro"), ntString, kDupCentro);
    centro->LookupListClass = [](QObject* owner) { return new masters::TluCentros(owner); };
    centro->SetValue(Variant(ReadUserString(kDupCentro, QString())));
    // Both warehouses get the same kind of node and pick list; only caption and name differ. The
    // captions are plain char literals with an accent, hence fromUtf8.
    for (const auto& [caption, name] : {std::pair{"Almacén Origen", &kDupOrigen}, std::pair{"Almacén Destino", &kDupDestino}}) {
        TkxDataSheetNode* almacen = OptionSheet->AddChild(grupo, QString::fromUtf8(caption), ntString, *name);
        almacen->LookupListClass = [](QObject* owner) { return new products::TluAlmacenes(owner); };
        almacen->SetValue(Variant(ReadUserString(*name, QString())));
    }
    TkxDataSheetNode* empresa = OptionSheet->AddChild(grupo, QStringLiteral("Empresa"), ntInteger, kDupEmpresa);
    empresa->LookupListClass = [](QObject* owner) { return new masters::TluEmpresa(owner); };
    empresa->SetValue(Variant(ReadUserInteger(kDupEmpresa, 0)));
}

// Copies the choices into the process and runs it. On failure it shows the incidences and returns
// without setting mrOk or a new number; on success it either names the copy in a message or opens
// it, depending on the company it was created in.
void TqzPR335D::Execute()
{
    const auto valor = [this](const QString& nombre) { return OptionSheet->NodeByName(nombre)->GetValue(); };
    TpuDuplicarTraspaso copia(nullptr, Connection());
    copia.Numero = m_numero;
    const Variant fecha = valor(kDupFecha);
    // The time of day is dropped. A date left blank is not assigned, so the process keeps its own
    // initial value.
    if (!fecha.IsEmpty()) copia.Fecha = QDateTime(fecha.ToDateTime().date(), QTime(0, 0));
    copia.SerieDestino = valor(kDupSerie).ToInt();
    copia.Centro = valor(kDupCentro).ToString();
    copia.AlmacenOrigen = valor(kDupOrigen).ToString();
    copia.AlmacenDestino = valor(kDupDestino).ToString();
    copia.EmpresaDestino = valor(kDupEmpresa).ToInt();
    // Stored before the process runs, so the choices are kept even when the copy fails.
    WriteUserInteger(kDupSerie, copia.SerieDestino);
    WriteUserString(kDupCentro, copia.Centro);
    WriteUserString(kDupOrigen, copia.AlmacenOrigen);
    WriteUserString(kDupDestino, copia.AlmacenDestino);
    WriteUserInteger(kDupEmpresa, copia.EmpresaDestino);
    bool hecho = false;
    {
        // The inner block ends the hourglass before the incidences or the message are shown.
        TkxHourglass reloj;
        hecho = copia.Ejecutar();
    }
    if (!hecho) {
        copia.Incidencias().Show();
        return;
    }
    m_nuevo = copia.NuevoNumero;
    SetModalResult(mrOk);
    // The transfer window below receives only the number, with no company, so a copy made in
    // another company is announced instead of opened. The company is asked of the process, not
    // taken from the option, which may be 0.
    if (copia.Empresa() != CurrentCompany()) {
        ShowMessageKind(QStringLiteral("Se ha creado el Traspaso: ") + m_nuevo + QStringLiteral(" en la Empresa: ") +
                            QString::number(copia.Empresa()),
                        QString(), TMsgDlgType::mtInformation);
        return;
    }
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR335"));
    w->Link().InputValue = Variant(m_nuevo);
    // The input value is the transfer's key, so the window goes straight to the new copy.
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

// ------------------------------------------------------------ Generar Entrada a otra Empresa

void TqzPR335EX::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Generar Entrada a otra Empresa"));
    resize(420, 160);
    TkxDataSheetNode* empresa = OptionSheet->Add(QStringLiteral("Empresa Destino"), kDupEmpresa, ntInteger);
    empresa->LookupListClass = [](QObject* owner) { return new masters::TluEmpresa(owner); };
    empresa->SetValue(Variant(ReadUserInteger(kDupEmpresa, 0)));
}

// Runs the entry process for the chosen company and keeps the number it returns. The modal result
// is mrOk with or without an entry, so a caller that needs to know must look at NumeroEntrada().
void TqzPR335EX::Execute()
{
    const int destino = OptionSheet->NodeByName(kDupEmpresa)->GetValue().ToInt();
    WriteUserInteger(kDupEmpresa, destino);
    TpuEntradaTraspaso entrada(nullptr, Connection());
    entrada.SetNumero(m_numero);
    entrada.EmpresaDestino = destino;
    {
        TkxHourglass reloj;
        m_entrada = entrada.Ejecutar();
    }
    SetModalResult(mrOk);
    // An empty number means there is no entry to announce.
    if (m_entrada.isEmpty()) return;
    ShowMessageKind(QStringLiteral("Se ha creado la Entrada Directa: ") + m_entrada + QStringLiteral(" en la empresa ") +
                        QString::number(destino != 0 ? destino : CurrentCompany()),
                    QString(), TMsgDlgType::mtInformation);
}

} // namespace stock
