/*
 * Reports customers' credit positions, with the figures worked out per record instead of selected
 * by the query. The query supplies code, ledger account and limit; AfterOpenQuery loads the credit
 * data, then FilterRecord computes one record's figures into Actual and decides whether it stays.
 * The column callbacks read Actual, so a record has to be filtered before its columns are written.
 * The "Mostrar" option drives the rejection.
 */
#include "sales/ui/qzVE024.h"

#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmTransporte.h"
#include "masters/mastersCampos.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"

namespace sales {

namespace {
const QString kVE024Mostrar = QStringLiteral("Mostrar");
}

qzVE024::TqrClientes::TqrClientes(QObject* owner, TkxConnection* connection)
    : TqrListadoClientes(owner, connection, QStringLiteral("TqzVE002")),
      Credito(new TCreditoClientesListado(this, connection))
{
    AddSource<TdcClientes>();
    AddSource<TdcClientesCategorias>();
    AddSource<masters::TdcZonas>();
    AddSource<TdcVendedores>();
    AddSource<masters::TdcActividades>();
    // What each line's figures start from.
    GetResultFields().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    GetResultFields().Add(QStringLiteral("Clientes"), QStringLiteral("CuentaContable"));
    GetResultFields().Add(QStringLiteral("Clientes"), QStringLiteral("LimiteCredito"));
    DrillDownFields.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    // FilterRecord does more than reject here: it also fills Actual, which the credit columns
    // depend on.
    UseRowFilter = true;
    TkxInputField* mostrar = Options.Add(kVE024Mostrar, kVE024Mostrar, ifList);
    // FilterRecord casts the chosen value to TMostrarCredito, so these texts must stay in the
    // order of that enumeration. The starting value 3 is the fourth text, counting from 0.
    mostrar->GetItems() = QStringList{QStringLiteral("Todos"), QString::fromUtf8("Solo con Crédito Excedido"),
                                      QString::fromUtf8("Solo con Crédito Consumido"), QString::fromUtf8("Solo con Límite de Crédito")};
    mostrar->SetValue(3);
    AddColumn("_PdteFacturar", "Pdte. de Facturar", &TCreditoCliente::PdteFacturar);
    AddColumn("_PdteCobrar", "Pdte. de Cobrar", &TCreditoCliente::PdteCobrar);
    AddColumn("_PdteServir", "Pdte. de Servir", &TCreditoCliente::PdteServir);
    AddColumn("_PdteImpagados", "Impagados Pdtes.", &TCreditoCliente::PdteImpagados);
    AddColumn("_Circulante", "Circulante", &TCreditoCliente::Circulante);
    AddColumn("_PdteAbonos", "Abonos Pdtes.", &TCreditoCliente::PdteAbonos);
    AddColumn("_ACuenta", "A Cuenta", &TCreditoCliente::ACuenta);
    AddColumn("_CreditoConsumido", "Crédito Consumido", &TCreditoCliente::CreditoConsumido);
    // The final true leaves this column blank for a customer without a limit; the others keep the
    // default false.
    AddColumn("_CreditoDisponible", "Crédito Disponible", &TCreditoCliente::CreditoDisponible, true);
    AddDesignColumns("Clientes", {"Codigo", "Nombre", "LimiteCredito"});
    for (const char* c : {"_PdteFacturar", "_PdteCobrar", "_PdteServir", "_PdteImpagados", "_Circulante", "_PdteAbonos",
                          "_ACuenta", "_CreditoConsumido", "_CreditoDisponible"})
        DesignColumns.Add(QString::fromLatin1(c));
    GetOrder().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
}

void qzVE024::TqrClientes::AddColumn(const char* name, const char* caption, Money TCreditoCliente::*member,
                                     bool emptyWithoutLimit)
{
    TkxQueryReportCol* c = ReportColumns.Add(QString::fromLatin1(name));
    c->Title().SetCaption(QString::fromUtf8(caption));
    c->ContentsType = TLineContentsType::ctCurrency;
    c->Format = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
    c->Alignment = TReportAlignment::Right;
    // The callback holds a pointer to a member, not a value, so one lambda serves the different
    // figures and reads Actual afresh for each line. Summary levels return without setting a
    // value, because Actual describes a single customer and not a group.
    c->OnGetValue = [this, member, emptyWithoutLimit](TLineReportCol* column, TLineSummaryLevel level) {
        if (level != TLineSummaryLevel::slNone) return;
        if (emptyWithoutLimit && Actual.Limite == Money()) return;
        column->SetAsCurrency(Actual.*member);
    };
}

void qzVE024::TqrClientes::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "Clientes", "Categoria", "ClientesCategorias", "Codigo");
    Join(maker, "Clientes", "Zona", "Zonas", "Codigo");
    Join(maker, "Clientes", "Vendedor", "Vendedores", "Codigo");
    Join(maker, "Clientes", "Actividad", "Actividades", "Codigo");
    // Every customer's credit, whoever his agent.
    FiltrosClientes(maker, false);
}

void qzVE024::TqrClientes::AfterOpenQuery(TkxQueryMaker* maker)
{
    // The base class's own work comes first, and the credit data must be loaded before
    // FilterRecord calls Calcular.
    TqrListadoClientes::AfterOpenQuery(maker);
    Credito->Cargar();
}

void qzVE024::TqrClientes::FilterRecord(const Variant& values, bool& reject)
{
    // The positions follow GetResultFields in the constructor: 0 is Codigo, 1 CuentaContable, 2
    // LimiteCredito. Inserting or reordering result fields there means changing these indexes too.
    const VariantList v = values.ToArray();
    const auto mostrar = static_cast<TMostrarCredito>(Options.FindByName(kVE024Mostrar)->GetValue().ToInt());
    const Money limite = v.value(2).IsNull() ? Money() : v.value(2).ToMoney();
    // Cleared before the early return, so a rejected record cannot leave the previous customer's
    // figures behind.
    Actual = TCreditoCliente();
    // A null limit has become zero above, so both count as no limit. Under SoloConLimite or
    // SoloExcedido such a customer is dropped without calling Calcular; under the other two
    // choices the figures are still computed.
    if ((mostrar == TMostrarCredito::SoloExcedido || mostrar == TMostrarCredito::SoloConLimite) && limite == Money()) {
        reject = true;
        return;
    }
    Actual = Credito->Calcular(v.value(0).ToInt(), v.value(1).ToString(), limite);
    reject = !TCreditoClientesListado::Mostrar(mostrar, Actual);
}

void TqzVE024::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Listado Crédito Disponible Clientes"));
    SetReport(new qzVE024::TqrClientes(this, Connection()));
}

} // namespace sales
