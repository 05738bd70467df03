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

void TqzVE302DC::mfOnCreate()
{
    SetTitle(QStringLiteral("Componentes Conjunto"));
    // The caller's lines: given themselves, or through their editing
    // component.
    m_lin = dynamic_cast<TdcAlbaranesVentasLin*>(Link().Caller.data());
    if (auto* edicion = dynamic_cast<TpcEdicionAlbaranesVentas*>(Link().Caller.data())) {
        // The editing component's lines and components, on its connection.
        m_lin = edicion->Lin();
        m_reglas = new TpcComponentesAlbaran(m_lin, edicion->Connection(), this, edicion->GetComponentes());
    } else {
        if (!m_lin) m_lin = CreateDataComponent<TdcAlbaranesVentasLin>(this, Connection());
        m_conexion = VE302ConexionPropia(this, Connection());
        m_reglas = new TpcComponentesAlbaran(m_lin, m_conexion, this);
    }
    m_reglas->MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    TDataSet* componentes = m_reglas->Componentes()->DataSet();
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
    if (TkxFieldAnnex* precio = GetFieldAnnex(componentes->FieldByName(QStringLiteral("PrecioVenta"))))
        precio->OnEditButton = [this](TkxFieldAnnex*) { VerPrecios(); };
}

void TqzVE302DC::OpenData()
{
    TDataSet* componentes = m_reglas->Componentes()->DataSet();
    componentes->DisableControls();
    try {
        m_reglas->Abrir();
    } catch (...) {
        componentes->EnableControls();
        throw;
    }
    componentes->EnableControls();
}

void TqzVE302DC::Navigate(int kind)
{
    // The caller's lines; a beep at either end.
    if (!m_lin->Navigate(kind)) QApplication::beep();
}

QString TqzVE302DC::ProductoComponente() const
{
    TDataSet* ds = m_reglas->Componentes()->DataSet();
    if (!ds->Active() || ds->IsEmpty()) return QString();
    return ds->FieldByName(QStringLiteral("Producto"))->AsString().trimmed();
}

void TqzVE302DC::MostrarTotales() { ShowMessageKind(m_reglas->TextoTotales(), QString(), TMsgDlgType::mtInformation); }

void TqzVE302DC::VerPrecios()
{
    TdcAlbaranesVentasCab* cab = m_reglas->Cab();
    auto* w = dynamic_cast<TqzVE302K*>(CreateModule(QStringLiteral("TqzVE302K"), this));
    if (!w) return;
    w->SetCliente(cab->FieldByName(QStringLiteral("VenCliente"))->AsString());
    w->SetProducto(ProductoComponente());
    w->SetFecha(cab->FieldByName(QStringLiteral("Fecha"))->AsDateTime());
    if (w->ShowModuleModal() == mrOk) m_reglas->AplicarPrecioHistorico(w->Elegido());
    FreeModule(w);
}

void TqzVE302DC::VerFichaProducto()
{
    const QString producto = ProductoComponente();
    if (producto.isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002"));
    w->Link().InputValue = producto;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzVE302DC::VerHistoricoProducto()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002H"), this);
    if (auto* views = dynamic_cast<TkxModuleViewsForm*>(w))
        views->GetFieldFilters().Add(QStringLiteral("Movimientos"), QStringLiteral("Producto"), ProductoComponente());
    w->ShowModule();
}

void TqzVE302DC::VerStocksProducto()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR032"), this);
    w->Link().InputValue = ProductoComponente();
    w->ShowModuleModal();
    FreeModule(w);
}

} // namespace sales
