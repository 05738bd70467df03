#include "purchases/purchasesLibrary.h"
#include "purchases/puFacturarCompras.h"

#include "accounting/accountingLibrary.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "documents/documentsLibrary.h"
#include "masters/mastersContributions.h"
#include "masters/mastersLibrary.h"
#include "portfolio/portfolioLibrary.h"
#include "products/productsLibrary.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcIntrastatCompras.h"
#include "purchases/pcVistasCompras.h"
#include "purchases/purchasesMovimientos.h"
#include "purchases/puServirDocumentosCompras.h"
#include "purchases/purchasesOptions.h"
#include "purchases/purchasesReposicion.h"
#include "purchases/purchasesSchema.h"
#include "purchases/qmProveedores.h"
#include "stock/qmStock.h"
#include "stock/stockLibrary.h"
#include "tax/pcVerificarNIF.h"
#include "tax/taxLibrary.h"
#include "stock/stockSchema.h"

namespace purchases {

namespace {

// The component the tax agency's name reaches a supplier through: one
// column changes on rows that may be kept from before the supplier record
// was complete, so the record's checks and required fields are not its to
// make.
TkxDataComponent* ProveedorNombreFiscal(QObject* owner, TkxConnection* connection)
{
    TkxDataComponent* dc = CreateDataComponent<TdcProveedores>(owner, connection);
    dc->SkipValidation = true;
    for (TField* f : dc->DataSet()->Fields()) f->SetRequired(false);
    return dc;
}

// What purchases hands to masters: its company options, and the suppliers'
// columns that the data-cleaning utilities walk (their tax identifiers and
// the bank accounts they are paid to), and how a supplier's name is read.
void RegisterContributions()
{
    using namespace masters;
    RegisterPurchasesOptions();
    RegisterContributedColumn({.Kind = TDataColumnKind::TaxIdentifier,
                               .Table = QStringLiteral("Proveedores"),
                               .Column = QStringLiteral("NIF"),
                               .Key = {QStringLiteral("Codigo")},
                               .Component = ComponentFactory<TdcProveedores>()});
    // The suppliers' fiscal name that the tax agency's name replaces.
    tax::RegisterNombreFiscalNIF({.Orden = 20,
                                  .Texto = QStringLiteral("Proveedores"),
                                  .Columna = QStringLiteral("NombreFiscal"),
                                  .Componente = &ProveedorNombreFiscal});
    RegisterContributedColumn({.Kind = TDataColumnKind::BankAccount,
                               .Table = QStringLiteral("ProveedoresCtaPago"),
                               .Column = QStringLiteral("NumeroCuenta"),
                               .Key = {QStringLiteral("Proveedor")},
                               .Task = QStringLiteral("Proveedores"),
                               .Phase = QStringLiteral("Proveedores..."),
                               .Noun = QStringLiteral("Proveedor"),
                               .Component = ComponentFactory<TdcProveedoresCtaPago>(),
                               .OwnerTable = QStringLiteral("Proveedores"),
                               .OwnerLink = QStringLiteral("Proveedor"),
                               .OwnerKey = QStringLiteral("Codigo"),
                               .OwnerActiveColumn = QStringLiteral("Estatus")});
    RegisterLedgerAccountColumns(QStringLiteral("Proveedores"), {QStringLiteral("CuentaContable")});
    RegisterSupplierNameReader([](QObject* owner, TkxConnection* connection) -> TLectorNombreProveedor {
        auto* query = new TqzGetNombreProveedor(owner, connection);
        return [query](int proveedor) { return query->Execute(QString::number(proveedor)) ? query->Nombre() : QString(); };
    });
}

// The units still to receive on the open purchase orders (kind 2, state
// below 1): ordered less received, per product, warehouse and variant; the
// rows of stock's view.
void ContributePendingToReceive()
{
    stock::ContributeViewSource(
        QStringLiteral("VistaProductosPdtRecibir"),
        QStringLiteral("SELECT L.Empresa, L.Almacen, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3,\n"
                       "  SUM(COALESCE(L.Unidades, 0) - COALESCE(L.UnidadesRecibidas, 0)), COUNT(*)\n"
                       "FROM DocumentosComprasLin L\n"
                       "JOIN DocumentosComprasCab C ON (C.Empresa = L.Empresa AND C.TipoDoc = L.TipoDoc AND C.Numero = L.Numero)\n"
                       "WHERE L.TipoDoc = 2 AND C.Estado < 1 AND L.Producto IS NOT NULL\n"
                       "GROUP BY L.Empresa, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, L.Almacen"));
}

// Whether other open purchase orders (kind 2, state below 2) still wait for
// a product without variants: the lines that received less than they
// ordered, the order line given left out; what stock's question reads.
void ContributePedidosPendientes()
{
    stock::ContributePedidosPendientes(
        QStringList{QStringLiteral("SELECT Count(*)")} << SqlPedidosConLineas(QStringLiteral("FROM  DocumentosComprasCab"))
                                                      << SqlOtrasLineasPendientes()
                                                      << QStringLiteral("    AND (DocumentosComprasLin.DimVariantes = 0 OR "
                                                                        "DocumentosComprasLin.DimVariantes IS NULL)"));
}

void Register()
{
    RegisterVistasCompras();
    RegisterMovimientosAlbaranesCompras();
    RegisterProveedores();
    // The purchase delivery notes.
    RegisterDataComponentClass<TdcAlbaranesComprasCab>();
    RegisterDataComponentClass<TdcAlbaranesComprasLin>();
    RegisterDataComponentClass<TdcAlbaranesComprasLinAnalisis>();
    // The purchase invoices.
    RegisterDataComponentClass<TdcFacturasCompras>();
    RegisterDataComponentClass<TdcFacturasComprasIVA>();
    RegisterDataComponentClass<TdcFacturasComprasAlba>();
    // The invoicing the note's "Facturar..." runs.
    RegistrarFacturarComprasDelPrograma();
    // The quotes and orders.
    RegisterDataComponentClass<TdcDocumentosComprasCab>();
    RegisterDataComponentClass<TdcDocumentosComprasLin>();
    RegisterContributions();
    ContributePendingToReceive();
    ContributePedidosPendientes();
    ContributeReposicion();
    // The arrivals of the Intrastat declaration.
    RegisterIntrastatCompras();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("purchases"), &PurchasesTables, &Register,
                                    {&documents::Library(), &tax::Library(), &products::Library(), &portfolio::Library(), &accounting::Library(), &masters::Library(),
                                     &stock::Library()},
                                    &PurchasesViews};
    return library;
}

} // namespace purchases
