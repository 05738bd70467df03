/*
 * Shows and edits the components of the kit on the caller's current line. At creation TqzVE302DC
 * finds the lines component, builds the rules object over it and hands both to Montar, which ties
 * the rules' data set to the grid, the menus and the price button. Montar has to run before the
 * rest, because OpenData, Navigate and the menu actions use the two stored pointers without
 * testing them. From then on loading goes through the rules, navigation moves the caller's lines,
 * and the product windows take their product from the current component row.
 */
#include "sales/ui/qzVE302DC.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmLineasVentas.h"
#include "sales/pcComponentesAlbaran.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/ui/qzVE302Conexion_p.h"
#include "sales/ui/qzVE302K.h"

#include <QApplication>
#include <QMenu>

namespace sales {

// ------------------------------------------------------------ shared

void TqzComponentesConjunto::Montar(TkxDataComponent* lin, TpcComponentesConjunto* reglas)
{
    m_linea = lin;
    m_conjunto = reglas;
    // The callback captures the window, so the rules may call it only while the window exists.
    m_conjunto->MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    TDataSet* componentes = m_conjunto->ComponentesVentas()->DataSet();
    DataSets().Add(componentes);
    SetDataSet(componentes);
    SetGridDataSet(componentes);
    SetDefaultColumns(QStringLiteral("Producto;Descripcion;Cantidad;PrecioVenta;Importe"));
    SetGridMode(0);
    QMenu* conjunto = AddMenu(QStringLiteral("&Conjunto"), QStringLiteral("mnuConjunto"));
    AddAction(QStringLiteral("Totales"), conjunto, 0, QStringLiteral("actTotales"), QString(), [this] { MostrarTotales(); });
    QMenu* producto = AddMenu(QStringLiteral("Producto"), QStringLiteral("mnuProducto"));
    AddAction(QStringLiteral("Ficha"), producto, 0, QStringLiteral("actFicha"), QString(), [this] { VerFichaProducto(); });
    AddAction(QStringLiteral("Histórico..."), producto, 0, QStringLiteral("actHistorico"), QString(), [this] { VerHistoricoProducto(); });
    AddAction(QStringLiteral("Stocks..."), producto, 0, QStringLiteral("actStocks"), QString(), [this] { VerStocksProducto(); });
    // A PrecioVenta without an annex is accepted: the column then has no button handler and the
    // rest of the window is set up as usual.
    if (TkxFieldAnnex* precio = GetFieldAnnex(componentes->FieldByName(QStringLiteral("PrecioVenta"))))
        precio->OnEditButton = [this](TkxFieldAnnex*) { VerPrecios(); };
}

void TqzComponentesConjunto::OpenData()
{
    TDataSet* componentes = m_conjunto->ComponentesVentas()->DataSet();
    // Controls are off during the load so the grid does not follow each step of it. Both ways out
    // turn them on again: an error in Abrir is caught just for that and then passed on, otherwise
    // the grid would stay frozen.
    componentes->DisableControls();
    try {
        m_conjunto->Abrir();
    } catch (...) {
        componentes->EnableControls();
        throw;
    }
    componentes->EnableControls();
}

void TqzComponentesConjunto::Navigate(int kind)
{
    // The caller's lines; a beep at either end.
    if (!m_linea->Navigate(kind)) QApplication::beep();
}

// Gives an empty text when the components are closed or there are no rows, so callers need no test
// of their own before reading. VerFichaProducto stops on that empty text; the price, history and
// stock windows receive it as it is.
QString TqzComponentesConjunto::ProductoComponente() const
{
    TDataSet* ds = m_conjunto->ComponentesVentas()->DataSet();
    if (!ds->Active() || ds->IsEmpty()) return QString();
    return ds->FieldByName(QStringLiteral("Producto"))->AsString().trimmed();
}

void TqzComponentesConjunto::MostrarTotales() { ShowMessageKind(m_conjunto->TextoTotales(), QString(), TMsgDlgType::mtInformation); }

void TqzComponentesConjunto::VerPrecios()
{
    TkxDataComponent* cab = m_conjunto->Cabecera();
    auto* w = dynamic_cast<TqzVE302K*>(CreateModule(QStringLiteral("TqzVE302K"), this));
    if (!w) return;
    w->SetCliente(cab->FieldByName(QStringLiteral("VenCliente"))->AsString());
    w->SetProducto(ProductoComponente());
    w->SetFecha(cab->FieldByName(QStringLiteral("Fecha"))->AsDateTime());
    // The chosen price is read from the window, so it has to be applied before FreeModule. Closing
    // with anything but mrOk leaves the component's price alone.
    if (w->ShowModuleModal() == mrOk) m_conjunto->AplicarPrecioHistorico(w->Elegido());
    FreeModule(w);
}

void TqzComponentesConjunto::VerFichaProducto()
{
    const QString producto = ProductoComponente();
    if (producto.isEmpty()) return;
    // Opened without an owner and not modally, so nothing here frees it, unlike the price and
    // stock windows, which are released once their modal run ends.
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002"));
    w->Link().InputValue = producto;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzComponentesConjunto::VerHistoricoProducto()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002H"), this);
    if (auto* views = dynamic_cast<TkxModuleViewsForm*>(w))
        views->GetFieldFilters().Add(QStringLiteral("Movimientos"), QStringLiteral("Producto"), ProductoComponente());
    w->ShowModule();
}

void TqzComponentesConjunto::VerStocksProducto()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR032"), this);
    w->Link().InputValue = ProductoComponente();
    w->ShowModuleModal();
    FreeModule(w);
}

// ------------------------------------------------------------ delivery notes

void TqzVE302DC::mfOnCreate()
{
    SetTitle(QStringLiteral("Componentes Conjunto"));
    // The caller's lines: given themselves, or through their editing
    // component.
    auto* lin = dynamic_cast<TdcAlbaranesVentasLin*>(Link().Caller.data());
    // A caller that is neither kind, or no caller, leaves both casts null and falls to the other
    // branch, which makes a lines component on the window's connection.
    if (auto* edicion = dynamic_cast<TpcEdicionAlbaranesVentas*>(Link().Caller.data())) {
        // The editing component's lines and components, on its connection.
        lin = edicion->Lin();
        m_reglas = new TpcComponentesAlbaran(lin, edicion->Connection(), this, edicion->GetComponentes());
    } else {
        if (!lin) lin = CreateDataComponent<TdcAlbaranesVentasLin>(this, Connection());
        // m_conexion is set in this branch alone; under the editing component it stays null,
        // because the rules then work on that component's connection.
        m_conexion = VE302ConexionPropia(this, Connection());
        m_reglas = new TpcComponentesAlbaran(lin, m_conexion, this);
    }
    Montar(lin, m_reglas);
}

} // namespace sales
