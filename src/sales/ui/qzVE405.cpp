/*
 * Lists the bills of an invoice and lets the user edit them, with handlers on the bill component
 * that enforce the rules while the grid is used. A new record is filled by NuevoEfecto from the
 * invoice, the customer and the customer's payment account; editing or deleting first passes
 * through ComprobarCancelado; a change of the pending amount is copied to the initial one. The
 * lookups share the invoice's connection, so PrepararFactura has to run before they are created.
 */
#include "sales/ui/qzVE405.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxStop.h"
#include "portfolio/dmBancos.h"
#include "sales/dmClientes.h"
#include "sales/dmFacturasVentas.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

namespace sales {

namespace {
TField* CampoVE405(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
} // namespace

void TqzVE405::mfOnCreate()
{
    PrepararFactura();
    TkxConnection* conexion = dcFacturas->Connection();
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, conexion);
    dcClientes = CreateDataComponent<TdcClientes>(this, conexion);
    dcCtaPago = CreateDataComponent<TdcClientesCtaPago>(this, conexion);
    // The bills hold no invoice key of their own: nothing is copied from it.
    SeguirFactura(dcEfectos, [this] { SelectEfectos(); }, false);
    dcEfectos->OnNewRecordHandler = [this](TkxDataComponent*) { NuevoEfecto(); };
    TDataSet* ds = dcEfectos->DataSet();
    ds->BeforeEdit = [this](TDataSet*) { ComprobarCancelado(); };
    ds->BeforeDelete = [this](TDataSet*) { ComprobarCancelado(); };
    // The handler makes no difference between new and existing bills: changing ImportePdte from
    // 300 to 250 sets ImporteInicial to 250 as well.
    CampoVE405(dcEfectos, "ImportePdte")->OnChange = [this](TField*) { SyncImporteInicial(); };

    SetTitle(QStringLiteral("Efectos"));
    DataSets().Add(dcEfectos->Query());
    // The bills are the main data set here, not the invoice as in PrepararLectura, so the
    // caption's Documento and Nombre come from the current bill.
    SetDataSet(dcEfectos->Query());
    SetGridDataSet(dcEfectos->Query());
    SetCaptionFields(QStringLiteral("Documento;Nombre"));
    SetDefaultColumns(QStringLiteral("FechaVto;TipoEfecto;ImportePdte;CALEstado"));
}

void TqzVE405::SelectEfectos()
{
    // Both conditions must hold: Cartera = 0 and Factura = the invoice's number. The values and
    // operators follow the order of the field names.
    dcEfectos->SelectWhere({QStringLiteral("Cartera"), QStringLiteral("Factura")}, 0, QStringLiteral("FechaVto"),
                           VarArrayOf({Variant(0), Variant(NumeroFactura())}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

void TqzVE405::NuevoEfecto()
{
    const auto factura = [this](const char* campo) { return CampoVE405(dcFacturas, campo); };
    const auto efecto = [this](const char* campo) { return CampoVE405(dcEfectos, campo); };
    const Variant cliente = factura("Cliente")->Value();
    // Looked up before the first field is written, so a missing customer stops the new bill while
    // it is still blank.
    dcClientes->SelectByPKOrRaise(cliente);
    // Cartera 0 and the Factura set below are what SelectEfectos filters on; with other values the
    // bill would vanish from the grid at the next read.
    efecto("Cartera")->SetAsInteger(0);
    efecto("Documento")->SetValue(factura("Numero")->Value());
    efecto("Factura")->SetValue(factura("Numero")->Value());
    efecto("Situacion")->SetAsInteger(0);
    efecto("Serie")->SetValue(factura("Serie")->Value());
    efecto("Cuenta")->SetValue(CampoVE405(dcClientes, "CuentaContable")->Value());
    efecto("ClienteProveedor")->SetValue(cliente);
    for (const char* campo : {"Nombre", "Moneda", "Cotizacion", "FormaPago"}) efecto(campo)->SetValue(factura(campo)->Value());
    efecto("ImporteInicial")->SetAsCurrency(Money());
    efecto("ImportePdte")->SetAsCurrency(Money());
    efecto("FechaFra")->SetValue(factura("Fecha")->Value());
    efecto("FechaVto")->SetValue(factura("Fecha")->Value());
    efecto("Conforme")->SetAsInteger(1);
    const QString ctaPago = factura("CtaPago")->AsString();
    // Without a payment account on the invoice, the bank and mandate fields are left untouched.
    if (ctaPago.isEmpty()) return;
    // An account is identified by customer and account code together, so the code alone would not
    // find it.
    dcCtaPago->SelectByPKOrRaise(VarArrayOf({cliente, Variant(ctaPago)}));
    // This pair is copied by hand because the field names differ; the fields in the loop have the
    // same name on both sides.
    efecto("CCC")->SetValue(CampoVE405(dcCtaPago, "NumeroCuenta")->Value());
    for (const char* campo : {"Swift", "SEPA_TipoMandato", "SEPA_ReferenciaMandato", "SEPA_FechaFirmaMandato", "SEPA_Sufijo"})
        efecto(campo)->SetValue(CampoVE405(dcCtaPago, campo)->Value());
}

void TqzVE405::ComprobarCancelado()
{
    if (CampoVE405(dcEfectos, "Cancelado")->AsInteger() == 1) RaiseStop(QStringLiteral("Efecto Cancelado"));
}

void TqzVE405::SyncImporteInicial() { CampoVE405(dcEfectos, "ImporteInicial")->SetValue(CampoVE405(dcEfectos, "ImportePdte")->Value()); }

void TqzVE405::GridDblClick()
{
    // Pending edits are saved before the bill opens in another window and before RefreshData reads
    // the rows again.
    SaveData();
    if (!dcEfectos->GetActive() || dcEfectos->IsEmpty()) return;
    // The number is taken now because the refresh can leave the grid on another row.
    const int numero = CampoVE405(dcEfectos, "Numero")->AsInteger();
    const QString clase = CampoVE405(dcEfectos, "Cartera")->AsInteger() == 0 ? QStringLiteral("TqzCA601") : QStringLiteral("TqzCA401");
    AbrirModuloVentas(this, clase, dcEfectos->GetPKValues(), true);
    RefreshData();
    // Back on the same bill.
    TDataSet* ds = dcEfectos->DataSet();
    ds->DisableControls();
    // The loop stops on the matching number, or at the end of the rows when the bill is no longer
    // among them.
    for (ds->First(); !ds->Eof() && ds->FieldByName(QStringLiteral("Numero"))->AsInteger() != numero;) ds->Next();
    ds->EnableControls();
}

} // namespace sales
