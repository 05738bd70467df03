#include "stock/ui/qzPR359.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductos.h"
#include "stock/dmLotesCostes.h"
#include "stock/pcLotesProducto.h"
#include "stock/ui/qzStockDiseno.h"

#include <QAction>

namespace stock {

namespace {

const TFilasDiseno kSeleccionPR359 = {{{"Texto1", 120}, {"Entero1", 50}}};

} // namespace

void TqzPR359::mfOnCreate()
{
    TkxMFDataRO::mfOnCreate();
    SetTitle(QStringLiteral("Entrada Coste Lotes"));
    Costes = new TpcCostesLotes(this, Connection());
    TDataSet* sel = Costes->Seleccion().DataSet();
    DataSets().Add(sel);
    ExtraDataSets().Add(Costes->Seleccion().Productos().Query());
    SetDataSet(sel);
    DockCaller = Costes;
}

void TqzPR359::LoadUserSettings()
{
    AsegurarDisenoStock(Connection(), ClassName(),
                        DisenoCabeceraVentana(ClassName(), 620, Costes->Seleccion().DataSet(), kSeleccionPR359,
                                              QStringLiteral("TqzPR359A")));
    TkxMFDataRO::LoadUserSettings();
}

void TqzPR359::PrepareShow()
{
    TkxMFDataRO::PrepareShow();
    ExpandAllPages();
}

void TqzPR359::ReloadData()
{
    // The product assigned to itself: checked and selected anew.
    Costes->Seleccion().Refrescar();
}

void TqzPR359::ExecuteCommand(uint8_t kind)
{
    switch (kind) {
    // New, Save, Delete and Cancel of the selection have nothing to do.
    case 0:
    case 1:
    case 2:
    case 5: return;
    case 4: RefreshData(); return;
    default: TkxMFDataRO::ExecuteCommand(kind); return;
    }
}

void TqzPR359::ActionExecute(QAction* action)
{
    if (action && (action == actNew || action == actSave || action == actDelete || action == actSaveAndClose)) return;
    TkxMFDataRO::ActionExecute(action);
}

// ------------------------------------------------------------ the grid

void TqzPR359A::mfOnCreate()
{
    m_costes = dynamic_cast<TpcCostesLotes*>(Link().Caller.data());
    if (!m_costes) throw EStop(QStringLiteral("Los costes de los lotes se editan desde la ventana Entrada Coste Lotes"));
    TdcProductosLotesCostesManuales& costes = m_costes->Costes();
    TDataSet* sel = m_costes->Seleccion().DataSet();
    DataSets().Add(sel);
    DataSets().Add(costes.Query());
    SetDataSet(sel);
    SetSharedDataSet(true);
    SetGridDataSet(costes.Query());
    SetDefaultColumns(QStringLiteral("Lote;FechaCaducidad;Coste;Activo"));
    SetTitle(QStringLiteral("Lotes"));
    SetGridMode(0);
    SetReadOnly(0);
}

void TqzPR359A::OpenData() { m_costes->Seleccionar(); }

void TqzPR359A::Navigate(int)
{
    // The selection is one record: there is nowhere to move.
    WarningBeep();
}

} // namespace stock
