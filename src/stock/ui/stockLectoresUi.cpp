/*
 * Supplies the pieces of a reader import: sheet rows for choosing the program and the data file,
 * the run of that program with a cancel button, and the grid where the readings are accepted or
 * dropped. The program row is filled from the stored setting and GuardarPrograma writes it back.
 * The result window takes its rows from the memory component that is its caller, and Aceptar and
 * CloseQuery work together through m_aceptado.
 */
#include "stock/ui/stockLectoresUi.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"
#include "stock/stockLectores.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace stock {

const QString kCancelarImportacion = QString::fromUtf8("¿Desea cancelar la Importación de estos datos?");
const QString kFilaProgramaLector = QStringLiteral("ProgramaLector");
const QString kFilaFicheroLector = QStringLiteral("Fichero");

TkxDataSheetNode* FilaFichero(TkxDataSheet* hoja, TkxDataSheetNode* padre, const QString& titulo, const QString& nombre,
                              const QString& filtro)
{
    // AddChild and Add take the name and the type in opposite order.
    TkxDataSheetNode* fila = padre ? hoja->AddChild(padre, titulo, ntString, nombre) : hoja->Add(titulo, nombre, ntString);
    fila->EditStyle = 1;
    fila->OnButtonClick = [hoja, filtro](TkxDataSheetNode* n) {
        const QString actual = n->GetValue().ToString().trimmed();
        // The dialog starts in the folder of the current value: /datos/lecturas.txt opens /datos
        // with that file selected.
        QFileDialog dialogo(hoja, n->Caption(), actual.isEmpty() ? QString() : QFileInfo(actual).absolutePath(), filtro);
        // AnyFile also accepts a name that does not exist yet.
        dialogo.setFileMode(QFileDialog::AnyFile);
        if (!actual.isEmpty()) dialogo.selectFile(actual);
        if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
            n->SetValue(Variant(dialogo.selectedFiles().first()));
    };
    return fila;
}

TkxDataSheetNode* FilaPrograma(TkxDataSheet* hoja, TkxDataSheetNode* padre, const QString& clase)
{
    TkxDataSheetNode* fila = FilaFichero(hoja, padre, QStringLiteral("Programa Lector"), kFilaProgramaLector,
                                         QStringLiteral("Programas (*)"));
    fila->SetValue(Variant(ProgramaLector(clase)));
    return fila;
}

void GuardarPrograma(TkxDataSheetNode* fila, const QString& clase)
{
    const QString programa = fila->GetValue().ToString().trimmed();
    // Compared after trimming, so an unchanged row, or one with only outer blanks added, writes no
    // setting.
    if (programa != ProgramaLector(clase)) SetProgramaLector(clase, programa);
}

void EjecutarConEspera(const QString& programa, const QStringList& argumentos, int limiteMs, const QString& fase)
{
    if (programa.trimmed().isEmpty()) return;
    TkxModuleStatusBar& barra = ModuleStatusBar();
    barra.BeginProcess();
    barra.SetProcessPhase(fase);
    barra.SetProcessTask(programa);
    bool cancelado = false;
    // The handler holds a reference to the local `cancelado`, so both ways out below clear it
    // before the function ends. The run's callback returns true to go on and false once cancelled.
    if (TkxProcessDialog* d = barra.ProcessDialog()) d->SetOnCancel([&cancelado] { cancelado = true; });
    try {
        EjecutarProgramaLector(programa.trimmed(), argumentos, limiteMs, [&cancelado] { return !cancelado; });
    } catch (...) {
        // The progress state is closed on failure too, and the exception then goes on to the
        // caller.
        if (TkxProcessDialog* d = barra.ProcessDialog()) d->SetOnCancel({});
        barra.EndProcess();
        throw;
    }
    if (TkxProcessDialog* d = barra.ProcessDialog()) d->SetOnCancel({});
    barra.EndProcess();
}

TqzResultadoLector::TqzResultadoLector(QObject* caller, bool embedded, const QString& titulo, const QString& menu,
                                       const QString& columnas)
    : TkxModuleFormGrid(caller, embedded), m_titulo(titulo), m_menu(menu), m_columnas(columnas)
{
}

void TqzResultadoLector::mfOnCreate()
{
    SetTitle(m_titulo);
    FitMode = 2;
    // A caller of another type gives null; the window then has no data set, and CloseQuery lets it
    // close without asking.
    Lecturas = dynamic_cast<TkxMemoryDataComponent*>(Link().Caller.data());
    if (Lecturas) {
        TDataSet* ds = Lecturas->DataSet();
        DataSets().Add(ds);
        SetDataSet(ds);
        SetSharedDataSet(true);
        SetGridDataSet(ds);
    }
    SetDefaultColumns(m_columnas);
    TkxModuleFormGrid::mfOnCreate();
    SetGridMode(1);
    QMenu* menu = AddMenu(m_menu, QStringLiteral("maAceptar"));
    connect(menu->menuAction(), &QAction::triggered, this, [this] { Aceptar(); });
}

void TqzResultadoLector::LoadUserSettings()
{
    TkxModuleFormGrid::LoadUserSettings();
    // The colour is applied after the user settings and again when the window is shown, so names
    // put in ColumnasRojas before showing still take effect.
    PintarColumnas();
}

void TqzResultadoLector::ModuleShown()
{
    TkxModuleFormGrid::ModuleShown();
    PintarColumnas();
}

void TqzResultadoLector::PintarColumnas()
{
    if (!Grid()) return;
    for (int i = 0; i < Grid()->Columns().Count(); ++i)
        if (ColumnasRojas.contains(Grid()->Columns()[i]->FieldName())) Grid()->Columns()[i]->FontColor = QColor(Qt::red);
    Grid()->viewport()->update();
}

void TqzResultadoLector::Aceptar()
{
    // Set before the modal result, because CloseQuery reads it; otherwise accepting could ask
    // whether to cancel the import.
    m_aceptado = true;
    SetModalResult(mrOk);
}

bool TqzResultadoLector::CloseQuery()
{
    if (m_aceptado) return true;
    TDataSet* ds = Lecturas ? Lecturas->DataSet() : nullptr;
    // Returning false keeps the window open when the user does not confirm; an empty or closed
    // table is never asked about.
    if (ds && ds->Active() && !ds->IsEmpty() && !ConfirmYesNo(kCancelarImportacion, QString(), 1)) return false;
    return true;
}

} // namespace stock
