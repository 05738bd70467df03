#include "sales/salesLibrary.h"
#include "sales/pcIntrastatVentas.h"
#include "sales/salesReposicion.h"
#include "sales/puPedidoVentaDesdeCompra.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxKeptViews.h"
#include "accounting/accountingLibrary.h"
#include "exchange/exchangeLibrary.h"
#include "masters/mastersContributions.h"
#include "masters/mastersLibrary.h"
#include "masters/pcEditorEmpresa.h"
#include "portfolio/portfolioLibrary.h"
#include "production/productionLibrary.h"
#include "purchases/purchasesLibrary.h"
#include "products/productsLibrary.h"
#include "products/pcVentasProducto.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmCentrosAdministrativos.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"
#include "sales/qzAsientoVentas.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/dmFacturasVentas.h"
#include "sales/dmPromociones.h"
#include "sales/salesMovimientos.h"
#include "sales/salesCostes.h"
#include "sales/salesOptions.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesSchema.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"
#include "tax/pcVerificarNIF.h"
#include "tax/qzZEV347Caja.h"

#include "framework/data/kxDB.h"

namespace sales {

namespace {

// The component the cleaning utilities change a customer's column through:
// they change one column of rows that may be kept from before the customer
// record was complete (with no payment method, say), so the record's
// checks and required fields are not theirs to make.
TkxDataComponent* ClienteParaLimpieza(QObject* owner, TkxConnection* connection)
{
    TkxDataComponent* dc = CreateDataComponent<TdcClientes>(owner, connection);
    dc->SkipValidation = true;
    for (TField* f : dc->DataSet()->Fields()) f->SetRequired(false);
    return dc;
}

// What sales hands to masters: its company options, the customers'
// columns that the data-cleaning utilities walk (their tax identifiers,
// and their bank accounts, which give the direct-debit mandate that the
// bills to collect take), and the administrative centres' list that a
// project's electronic-invoice columns offer.
// The units of a product sold per month of a year: its delivery-note lines
// by the date of their note, for the product card's statistics.
std::array<Money, 12> UnidadesVendidasPorMes(TkxConnection* connection, int empresa, const QString& producto, int anyo)
{
    std::array<Money, 12> meses{};
    TkxQuery q;
    q.SetConnection(connection ? connection : MainConnection());
    q.SetSQL({QStringLiteral("SELECT AlbaranesVentasCab.Fecha, SUM(AlbaranesVentasLin.Unidades) AS CAL_UNIDADES"),
              QStringLiteral("FROM AlbaranesVentasCab INNER JOIN AlbaranesVentasLin ON"),
              QStringLiteral("  AlbaranesVentasCab.Empresa = AlbaranesVentasLin.Empresa AND AlbaranesVentasCab.Numero = AlbaranesVentasLin.Numero"),
              QStringLiteral("WHERE AlbaranesVentasCab.Empresa = :PARAM_EMPRESA AND AlbaranesVentasLin.Producto = :PARAM_PRODUCTO"),
              QStringLiteral("  AND AlbaranesVentasCab.Fecha >= :PARAM_DESDE AND AlbaranesVentasCab.Fecha < :PARAM_HASTA"),
              QStringLiteral("GROUP BY AlbaranesVentasCab.Fecha")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    q.ParamByName(QStringLiteral("PARAM_DESDE")).SetValue(Variant(QDateTime(QDate(anyo, 1, 1), QTime(0, 0))));
    q.ParamByName(QStringLiteral("PARAM_HASTA")).SetValue(Variant(QDateTime(QDate(anyo + 1, 1, 1), QTime(0, 0))));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const QDate fecha = q.Fields()[0]->AsDateTime().date();
        if (fecha.isValid()) meses[static_cast<size_t>(fecha.month() - 1)] += q.Fields()[1]->AsCurrency();
    }
    return meses;
}

void RegisterContributions()
{
    using namespace masters;
    RegisterSalesOptions();
    RegisterContributedColumn({.Kind = TDataColumnKind::TaxIdentifier,
                               .Table = QStringLiteral("Clientes"),
                               .Column = QStringLiteral("NIF"),
                               .Key = {QStringLiteral("Codigo")},
                               .Component = &ClienteParaLimpieza});
    // The customers' fiscal name that the tax agency's name replaces.
    tax::RegisterNombreFiscalNIF({.Orden = 10,
                                  .Texto = QStringLiteral("Clientes"),
                                  .Columna = QStringLiteral("NombreFiscal"),
                                  .Componente = &ClienteParaLimpieza});
    RegisterContributedColumn({.Kind = TDataColumnKind::BankAccount,
                               .Table = QStringLiteral("ClientesCtaPago"),
                               .Column = QStringLiteral("NumeroCuenta"),
                               .Key = {QStringLiteral("Cliente")},
                               .Task = QStringLiteral("Clientes"),
                               .Phase = QStringLiteral("Clientes..."),
                               .Noun = QStringLiteral("Cliente"),
                               .Component = ComponentFactory<TdcClientesCtaPago>(),
                               .WithoutBIC = true,
                               .OwnerTable = QStringLiteral("Clientes"),
                               .OwnerLink = QStringLiteral("Cliente"),
                               .OwnerKey = QStringLiteral("Codigo"),
                               .OwnerActiveColumn = QStringLiteral("Estatus"),
                               .Mandate = TMandateRole::Gives});
    RegisterLedgerAccountColumns(QStringLiteral("Clientes"), {QStringLiteral("CuentaContable")});
    // The posting accounts of the sales entries, kept for every company.
    masters::RegisterSharedAccounts(QStringLiteral("Asiento Ventas Parametros"), [](TkxConnection& connection, int length) {
        TAsientoParametros p;
        p.Cargar(&connection);
        const std::pair<const char*, const QString*> cuentas[] = {{"Cuenta P.Pago", &p.CuentaPPago},
                                                                  {"Cuenta Financiación", &p.CuentaFinan},
                                                                  {"Cuenta IRPF", &p.CuentaIRPF},
                                                                  {"Cuenta Suplidos", &p.CuentaSuplidos},
                                                                  {"Cuenta Impuesto/Recargo Especial", &p.CuentaImpuestoEspecial}};
        QStringList out;
        for (const auto& [nombre, cuenta] : cuentas)
            if (cuenta->length() == length)
                out << QStringLiteral("Asiento Ventas Parametros, %1: %2").arg(QString::fromUtf8(nombre), *cuenta);
        return out;
    });
    RegisterSharedList(TSharedList::AdministrativeCentres, LookUpListClassOf<TluCentrosAdministrativos>());
    // The sales invoices a cash movement names, whose identifier the
    // yearly declaration of operations gives its cash.
    tax::RegisterFacturasVentasCaja347(
        {.Tabla = QStringLiteral("FacturasVentas"), .Numero = QStringLiteral("Numero"), .NIF = QStringLiteral("NIF")});
}

// The totals of each document are kept as tables by the writes of the
// lines: the find windows read them by the document's key.
void RegisterKeptViews()
{
    RegisterKeptView(QStringLiteral("VistaAlbaranesVentasTotales"), QStringLiteral("AlbaranesVentasLin"),
                     {QStringLiteral("Empresa"), QStringLiteral("Numero")});
    RegisterKeptView(QStringLiteral("VistaDocumentosVentasTotales"), QStringLiteral("DocumentosVentasLin"),
                     {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero")});
}

// The sales documents' tables: quotes and orders, delivery notes, invoices.
void RegisterSalesDocuments()
{
    RegisterDataComponentClass<TdcDocumentosVentasCab>();
    RegisterDataComponentClass<TdcDocumentosVentasLin>();
    RegisterDataComponentClass<TdcDocumentosVentasLinComponentes>();
    RegisterDataComponentClass<TdcAlbaranesVentasCab>();
    RegisterDataComponentClass<TdcAlbaranesVentasLin>();
    RegisterDataComponentClass<TdcAlbaranesVentasLinComponentes>();
    RegisterDataComponentClass<TdcAlbaranesVentasEmbalajes>();
    RegisterDataComponentClass<TdcAlbaranesVentasEmbalajesContenido>();
    RegisterDataComponentClass<TdcFacturasVentas>();
    RegisterDataComponentClass<TdcFacturasVentasAlba>();
    RegisterDataComponentClass<TdcFacturasVentasIVA>();
    RegisterDataComponentClass<TdcFacturasVentasComi>();
}

// The units still to serve on the open sales orders (kind 2, state below
// 1), per product, warehouse and variant: the rows of stock's view.
void ContributePendingToServe()
{
    stock::ContributeViewSource(
        QStringLiteral("VistaProductosPdtServir"),
        QStringLiteral("SELECT L.Empresa, L.Almacen, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, SUM(L.Unidades), COUNT(*)\n"
                       "FROM DocumentosVentasLin L\n"
                       "JOIN DocumentosVentasCab C ON (C.Empresa = L.Empresa AND C.TipoDoc = L.TipoDoc AND C.Numero = L.Numero)\n"
                       "WHERE L.TipoDoc = 2 AND C.Estado < 1 AND L.Producto IS NOT NULL\n"
                       "GROUP BY L.Empresa, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, L.Almacen"));
}

void Register()
{
    RegisterKeptViews();
    RegisterIntrastatVentas();
    RegisterMovimientosAlbaranes();
    RegisterCostesVentas();
    ContributePendingToServe();
    RegisterClientes();
    RegisterDataComponentClass<TdcCentrosAdministrativos>();
    RegisterLookUpListClass<TluCentrosAdministrativos>();
    RegisterVendedores();
    RegisterSalesDocuments();
    RegisterDataComponentClass<TdcPromociones>();
    RegisterDataComponentClass<TdcPromocionesClientes>();
    RegisterDataComponentClass<TdcPromocionesProductos>();
    RegisterContributions();
    // The units sold that the product card's statistics show.
    products::UnidadesVendidasPorMes() = &UnidadesVendidasPorMes;
    ContributeReposicion();
    // The sales order made from a purchase order in another company.
    ContributePedidoVentaDesdeCompra();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("sales"), &SalesTables, &Register,
                                    {&products::Library(), &portfolio::Library(), &accounting::Library(), &masters::Library(),
                                     &stock::Library(), &exchange::Library(), &production::Library(), &purchases::Library()},
                                    &SalesViews};
    return library;
}

} // namespace sales
