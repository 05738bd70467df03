/*
 * Lists the payment bills of one purchase invoice by due date, on the caller's invoice component
 * or on one of its own. A move of the invoice selects the bills again, and a new bill is filled
 * from the invoice, its supplier and the payment account. Opening a bill saves first, then
 * refreshes the list and returns to the same bill.
 */
#include "purchases/ui/qzPV405.h"

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "portfolio/dmEfectos.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {
TField* CampoPV405(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
} // namespace

void TqzPV405::mfOnCreate()
{
    dcFacturas = dynamic_cast<TdcFacturasCompras*>(Link().Caller.data());
    m_propia = dcFacturas == nullptr;
    if (m_propia) dcFacturas = CreateDataComponent<TdcFacturasCompras>(this, NewConnectionLike(*Connection(), this));
    else SetSharedDataSet(true);
    // Taken from the invoice component, so in both modes the bills and supplier data are read
    // through the same connection as the invoice.
    TkxConnection* conexion = dcFacturas->Connection();
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, conexion);
    dcEfectos->SetTipoCartera(portfolio::TCartera::Pago);
    dcProveedores = CreateDataComponent<TdcProveedores>(this, conexion);
    dcCtaPago = CreateDataComponent<TdcProveedoresCtaPago>(this, conexion);
    // A detail of the invoice that takes none of its key: the handler
    // selects the bills whenever the invoice moves.
    dcEfectos->SetMasterDataSet(dcFacturas->Query());
    dcEfectos->SetMasterFields(QString());
    dcEfectos->OnMasterChange = [this](TkxDataComponent*) { SelectEfectos(); };
    dcEfectos->OnNewRecordHandler = [this](TkxDataComponent*) { NewEfecto(); };

    SetTitle(QStringLiteral("Efectos"));
    DataSets().Add(dcEfectos->Query());
    SetDataSet(dcEfectos->Query());
    SetGridDataSet(dcEfectos->Query());
    SetCaptionFields(QStringLiteral("Documento;Nombre"));
    SetDefaultColumns(QStringLiteral("FechaVto;TipoEfecto;ImportePdte;CALEstado"));
}

void TqzPV405::OpenData()
{
    TkxModuleFormGrid::OpenData();
    // Only the window's own invoice is looked up by the link value; a shared one stays on its
    // current record.
    if (m_propia) dcFacturas->SelectByPK(Variant(documents::TextoClaveDocumento(Link().InputValue)));
    SelectEfectos();
}

QString TqzPV405::NumeroFactura() const
{
    if (!dcFacturas->GetActive() || dcFacturas->IsEmpty()) return QString();
    return CampoPV405(dcFacturas, "Numero")->AsString();
}

void TqzPV405::SelectEfectos()
{
    // Fields, values and operators pair up by position: Cartera = 1 and Factura = the invoice's
    // number.
    dcEfectos->SelectWhere({QStringLiteral("Cartera"), QStringLiteral("Factura")}, 0, QStringLiteral("FechaVto"),
                           VarArrayOf({Variant(1), Variant(NumeroFactura())}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

void TqzPV405::NewEfecto()
{
    const auto factura = [this](const char* campo) { return CampoPV405(dcFacturas, campo); };
    const auto efecto = [this](const char* campo) { return CampoPV405(dcEfectos, campo); };
    const Variant proveedor = factura("Proveedor")->Value();
    // Comes before any field is set, so a missing supplier raises an error while the bill is still
    // unfilled.
    dcProveedores->SelectByPKOrRaise(proveedor);
    // Cartera 1 and the invoice's Numero are the two values SelectEfectos filters by; a bill
    // without them would be missing from the list at the next selection.
    efecto("Cartera")->SetAsInteger(1);
    efecto("Factura")->SetValue(factura("Numero")->Value());
    // Documento takes the supplier's own invoice reference, whereas Factura above holds the
    // internal number.
    efecto("Documento")->SetValue(factura("FraProveedor")->Value());
    efecto("Situacion")->SetAsInteger(0);
    efecto("Serie")->SetValue(factura("Serie")->Value());
    efecto("Cuenta")->SetValue(CampoPV405(dcProveedores, "CuentaContable")->Value());
    efecto("ClienteProveedor")->SetValue(proveedor);
    efecto("Banco")->SetValue(CampoPV405(dcProveedores, "Banco")->Value());
    for (const char* campo : {"Nombre", "Moneda", "Cotizacion", "FormaPago"}) efecto(campo)->SetValue(factura(campo)->Value());
    // Both amounts start at zero and the due date at the invoice date, as values to be completed:
    // a bill for an invoice of 5 March starts out due on 5 March.
    efecto("ImporteInicial")->SetAsCurrency(Money());
    efecto("ImportePdte")->SetAsCurrency(Money());
    efecto("FechaFra")->SetValue(factura("FechaFra")->Value());
    efecto("FechaVto")->SetValue(factura("FechaFra")->Value());
    efecto("Conforme")->SetAsInteger(1);
    const QString ctaPago = factura("CtaPago")->AsString();
    // Without a payment account on the invoice, CCC is not set here. With one, the account is
    // looked up by supplier and account together, and a missing record raises an error.
    if (ctaPago.isEmpty()) return;
    dcCtaPago->SelectByPKOrRaise(VarArrayOf({proveedor, Variant(ctaPago)}));
    efecto("CCC")->SetValue(CampoPV405(dcCtaPago, "NumeroCuenta")->Value());
}

void TqzPV405::GridDblClick() { OpenEfecto(); }

void TqzPV405::OpenEfecto()
{
    // Pending changes are saved before the key is read and the bill is opened elsewhere.
    SaveData();
    if (!dcEfectos->GetActive() || dcEfectos->IsEmpty()) return;
    const int numero = CampoPV405(dcEfectos, "Numero")->AsInteger();
    // The bills selected here have Cartera 1 and so open in TqzCA401; TqzCA601 is for Cartera 0.
    const QString clase = CampoPV405(dcEfectos, "Cartera")->AsInteger() != 0 ? QStringLiteral("TqzCA401") : QStringLiteral("TqzCA601");
    documents::AbrirModuloDocumento(this, clase, dcEfectos->GetPKValues(), true);
    RefreshData();
    // Back on the same bill (or at the end).
    TDataSet* ds = dcEfectos->DataSet();
    // The bill is found by Numero, not by position, since a changed due date can reorder the list:
    // if bill 12 moves from second to fourth place, the cursor follows it there. Controls are
    // disabled so the grid does not follow each step of the search.
    ds->DisableControls();
    for (ds->First(); !ds->Eof() && ds->FieldByName(QStringLiteral("Numero"))->AsInteger() != numero;) ds->Next();
    ds->EnableControls();
}

} // namespace purchases
