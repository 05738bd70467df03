/*
 * Shows a period's withholding totals twice, from the invoices and from the accounts, and leads
 * from a row of either to its detail. Each grid window creates its calculation object before the
 * base setup, hands it the period through Calcular and exposes its dataset through Totales. The
 * main window's menu reaches the grids by class name, and the invoice detail opens with filters
 * made from the current row and the period.
 */
#include "tax/ui/qzZEV564.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/dmZEVTemporal.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "tax/qzZEVTotalesFacturasIRPF.h"

namespace tax {

namespace {

// The totals of a grid read on a connection of their own (the period's
// record stays the caller's).
TkxConnection* ConexionTotales564(QObject* owner)
{
    // The window passed in becomes the owner, and the connection is already open when the
    // calculation object receives it.
    auto* conexion = new TkxConnection(owner);
    conexion->Open();
    return conexion;
}

} // namespace

void TqzZEV564::mfOnCreate()
{
    TqzZEVCuadre::mfOnCreate();
    // The class names used in these actions are the ones Docked() lists, so a renamed grid has to
    // change in both places.
    QMenu* irpf = AddMenu(QStringLiteral("&IRPF"), QStringLiteral("mnuIRPF"));
    AddAction(QStringLiteral("Imprimir"), irpf, 0, QStringLiteral("actImprimirIRPF"), QString(),
              [this] { ImprimirDe(QStringLiteral("TqzZEV564F")); });
    AddMenuSeparator(irpf);
    AddAction(QStringLiteral("Detalle Facturas"), irpf, 0, QStringLiteral("actDetalleFacturas"), QString(),
              [this] { DetalleDe(QStringLiteral("TqzZEV564F")); });
    AddAction(QStringLiteral("Detalle Cuentas"), irpf, 0, QStringLiteral("actDetalleCuentas"), QString(),
              [this] { DetalleDe(QStringLiteral("TqzZEV564C")); });
}

// ------------------------------------------------------------ the invoices

void TqzZEV564F::mfOnCreate()
{
    // Created before the base setup because Totales and Calcular use Calculo without a null check.
    Calculo = new TNURTotalesFacturaIRPFCompra(this, ConexionTotales564(this));
    TqzZEVCuadreTotales::mfOnCreate();
}

TDataSet* TqzZEV564F::Totales() { return Calculo->DataSet(); }

void TqzZEV564F::Calcular(const QString& periodo, bool totales) { Calculo->Calcular(periodo, totales); }

void TqzZEV564F::GridDblClick()
{
    // An empty grid has no current row to read, and an account of blanks counts as none.
    const QString cuenta = Totales()->IsEmpty() ? QString() : Calculo->Cuenta->AsString().trimmed();
    if (cuenta.isEmpty()) {
        ShowMessageKind(kDobleClicCuenta, QString(), TMsgDlgType::mtInformation);
        return;
    }
    // Each filter is table, field and value: the period limits the invoice date and the row's
    // account limits the supplier.
    MostrarConFiltros(QStringLiteral("TqzZEV564D"), {{QStringLiteral("ZEVFacturasCab"), QStringLiteral("Fecha"), Periodo()},
                                                      {QStringLiteral("ZEVFacturasCab"), QStringLiteral("Cuenta"), cuenta}});
}

// ------------------------------------------------------------ the accounts

void TqzZEV564C::mfOnCreate()
{
    Calculo = new TNURTotalesCuentasIRPFCompra(this, ConexionTotales564(this));
    TqzZEVCuadreTotales::mfOnCreate();
}

TDataSet* TqzZEV564C::Totales() { return Calculo->DataSet(); }

void TqzZEV564C::Calcular(const QString& periodo, bool totales) { Calculo->Calcular(periodo, totales); }

void TqzZEV564C::GridDblClick()
{
    // An empty grid passes an empty text, leaving DetalleCuenta to handle the lack of an account.
    DetalleCuenta(Totales()->IsEmpty() ? QString() : Calculo->Cuenta()->AsString());
}

// ------------------------------------------------------------ the detail

namespace qzZEV564 {

namespace {
const QString k564Cab = QStringLiteral("ZEVFacturasCab");
}

TqrListadoFacturas::TqrListadoFacturas(QObject* owner, TkxConnection* connection)
    : TqrListadoLibroIVABase(owner, connection, false)
{
    // The VAT lines are not a source here, so an invoice is not repeated per VAT rate and its
    // header amounts need no blanking.
    GetSources().Add(dcCab);
    GetSources().Add(CreateDataComponent<accounting::TdcZEVCuentas>(this, connection));
    AddColumnasDiseno({{k564Cab, {"Fecha", "Documento", "Cuenta", "Nombre", "NIF", "IRPFBase", "IRPFImporte", "ImporteFactura"}}},
                      {"IRPFBase", "IRPFImporte", "ImporteFactura"});
    GetOrder().Add(k564Cab, QStringLiteral("Ejercicio"));
    GetOrder().Add(k564Cab, QStringLiteral("Numero"));
}

void TqrListadoFacturas::DefineQuery(TkxQueryMaker* maker)
{
    // Joined only when the accounts table is among the query's sources.
    if (maker->Sources.Find(QStringLiteral("ZEVCuentas")))
        maker->Joins.Add(k564Cab, QStringLiteral("Cuenta"), QStringLiteral("ZEVCuentas"), QStringLiteral("Cuenta"), 0);
    FiltrarLibro(maker);
}

} // namespace qzZEV564

} // namespace tax
