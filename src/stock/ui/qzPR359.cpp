/*
 * Edits the manual costs of a product's batches in two modules that share one TpcCostesLotes.
 * TqzPR359 creates it and shows its selection record; TqzPR359A takes it from its caller and shows
 * the cost rows in a grid. Opening the grid's data runs Seleccionar on that shared object.
 */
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

// Dereferences Costes, so it may be called only once mfOnCreate has created it.
TSeleccionLotesProducto& TqzPR359::Seleccion() const { return Costes->Seleccion(); }

void TqzPR359::mfOnCreate()
{
    TqzLotesProductoBase::mfOnCreate();
    SetTitle(QStringLiteral("Entrada Coste Lotes"));
    Costes = new TpcCostesLotes(this, Connection());
    TDataSet* sel = Costes->Seleccion().DataSet();
    DataSets().Add(sel);
    ExtraDataSets().Add(Costes->Seleccion().Productos().Query());
    SetDataSet(sel);
    // The docked grid casts its caller to TpcCostesLotes, so this has to be that object and not
    // the form.
    DockCaller = Costes;
}

void TqzPR359::LoadUserSettings()
{
    AsegurarDiseno(kSeleccionPR359, QStringLiteral("TqzPR359A"));
    TqzLotesProductoBase::LoadUserSettings();
}

void TqzPR359::PrepareShow()
{
    TqzLotesProductoBase::PrepareShow();
    ExpandAllPages();
}

// ------------------------------------------------------------ the grid

void TqzPR359A::mfOnCreate()
{
    m_costes = dynamic_cast<TpcCostesLotes*>(Link().Caller.data());
    // Stops here when opened from elsewhere, so OpenData can use m_costes without a null check.
    if (!m_costes) throw EStop(QStringLiteral("Los costes de los lotes se editan desde la ventana Entrada Coste Lotes"));
    TdcProductosLotesCostesManuales& costes = m_costes->Costes();
    TDataSet* sel = m_costes->Seleccion().DataSet();
    DataSets().Add(sel);
    DataSets().Add(costes.Query());
    // The form's data set is the selection that the window above also uses, hence shared; the rows
    // edited come from the separate grid data set.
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
