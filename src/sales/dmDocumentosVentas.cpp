/*
 * Sets up the header, line and kit-component tables that quotes and orders share, and works out
 * what a line is worth from the quantities still to be sent. The header is one class for both
 * kinds: SetTipoDoc stores the kind, and new records, validation and navigation read it
 * afterwards, so it must be called before any of them. Lines have no kind of their own. Their
 * amount methods take the header as an argument for its currency, read the line's fields and write
 * the results back to the same line.
 */
#include "sales/dmDocumentosVentas.h"

#include "framework/data/kxFields.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "sales/salesDocumentos_p.h"
#include "sales/salesFields_p.h"
#include "sales/salesSchema.h"

namespace sales {

namespace {

// The customer search, and the caller field that asks it to list
// prospects too and return the code picked (quotes take prospects).
const QString kBuscarClientes = QStringLiteral("TqzVE010");
const QString kConProspectos = QStringLiteral("Prospectos");

} // namespace

// ------------------------------------------------------------ header

void TdcDocumentosVentasCab::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("DocumentosVentasCab"));
}

void TdcDocumentosVentasCab::DefineFields()
{
    // The module is set after ApplyFields, so it stands whatever the field table gives VenCliente.
    // SetTipoDoc sets it again together with the caller field.
    SetCaption(QStringLiteral("Documentos Ventas Cabeceras"));
    AuditFieldNames = QStringLiteral("VenCliente;VenNombre");
    fields::ApplyFields(*this, fields::VentasCabFields(), fields::inDoc);
    GetFieldAnnex(FieldByName(QStringLiteral("VenCliente")))->LookupModule = kBuscarClientes;
}

// The kind is stored before the test, so a value other than quote or order is still kept for new
// records and navigation, but labels, number module and customer display stay as DefineFields left
// them. Each setting has a value for both kinds, so a later call with the other kind replaces what
// the first one set.
void TdcDocumentosVentasCab::SetTipoDoc(int tipo)
{
    m_tipoDoc = tipo;
    if (tipo != kTipoDocPresupuesto && tipo != kTipoDocPedido) return;
    const bool quote = tipo == kTipoDocPresupuesto;
    TField* numero = FieldByName(QStringLiteral("Numero"));
    TkxFieldAnnex* annex = GetFieldAnnex(numero);
    annex->LookupModule = quote ? QStringLiteral("TqzVE101") : QStringLiteral("TqzVE201");
    annex->LookupCallerField = QStringLiteral("Numero");
    numero->SetDisplayLabel(quote ? QString::fromUtf8("Nº Presupuesto") : QString::fromUtf8("Nº Pedido"));
    FieldByName(QStringLiteral("Fecha"))->SetDisplayLabel(quote ? QStringLiteral("Fecha Presupuesto") : QStringLiteral("Fecha Pedido"));
    // One column links both ways: a quote shows in it the order it became, an order the quote it
    // came from. Only the label tells them apart.
    FieldByName(QStringLiteral("PresupuestoOrigen"))
        ->SetDisplayLabel(quote ? QString::fromUtf8("Nº Pedido Destino") : QString::fromUtf8("Nº Presupuesto Origen"));
    TField* cliente = FieldByName(QStringLiteral("VenCliente"));
    cliente->SetDisplayFormat(quote ? QStringLiteral("#;(#);") : QString());
    // The format's sections as integer fields do not read them: a prospect
    // (a negative code) shows in brackets, zero as nothing.
    cliente->OnGetText = quote ? [](TField* f, QString& text, bool displayText) {
        // Text asked for editing is left alone, so the user edits the signed code. For display,
        // -15 gives "(15)", 15 gives "15" and 0 gives an empty text.
        if (!displayText || f->IsNull()) return;
        const qint64 v = f->AsLargeInt();
        text = v < 0 ? QStringLiteral("(%1)").arg(-v) : v == 0 ? QString() : QString::number(v);
    } : std::function<void(TField*, QString&, bool)>();
    GetFieldAnnex(cliente)->LookupModule = kBuscarClientes;
    GetFieldAnnex(cliente)->LookupCallerField = quote ? kConProspectos : QString();
}

void TdcDocumentosVentasCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    docs::NuevaCabecera(*this);
    // The kind must be written to each new record, because quotes and orders lie in the same table
    // and TipoDoc is what separates them.
    FieldByName(QStringLiteral("TipoDoc"))->SetAsInteger(m_tipoDoc);
    // The delivery date starts equal to the document date. This has to follow NuevaCabecera, since
    // it copies whatever Fecha holds at that moment.
    FieldByName(QStringLiteral("FechaEntrega"))->SetValue(FieldByName(QStringLiteral("Fecha"))->Value());
}

void TdcDocumentosVentasCab::BeforePost()
{
    docs::RecortarTarjeta(*this);
    if (!KeepStamps) docs::Estampar(*this);
}

void TdcDocumentosVentasCab::Validate()
{
    fields::CheckRanges(*this, fields::VentasCabFields(), fields::inDoc);
    // Orders take customers only; quotes any customer or prospect.
    TField* cliente = FieldByName(QStringLiteral("VenCliente"));
    // A null customer passes this test; it stops only negative codes on orders. With code -15 an
    // order raises the error, while a quote is accepted here.
    if (m_tipoDoc == kTipoDocPedido && !cliente->IsNull() && cliente->AsLargeInt() < 0)
        RaiseFieldError(cliente, QStringLiteral("Valor fuera de rango"));
}

bool TdcDocumentosVentasCab::DoNavigate(int direction)
{
    // The kind is handed over as the fixed first key value, which keeps the move among documents
    // of the same TipoDoc.
    return NavigateWithin(direction, {Variant(m_tipoDoc)});
}

// ------------------------------------------------------------ lines

void TdcDocumentosVentasLin::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("DocumentosVentasLin"));
}

void TdcDocumentosVentasLin::DefineFields()
{
    SetCaption(QString::fromUtf8("Documentos Ventas Líneas"));
    AuditFieldNames = QStringLiteral("Producto;Descripcion");
    docs::AddCamposMedidas(*this);
    AddField(QStringLiteral("CALSumaImportes"), TFieldType::BCD);
    fields::ApplyFields(*this, fields::VentasLinFields(), fields::inDoc);
}

void TdcDocumentosVentasLin::OnCalcFields()
{
    docs::CalcMedidasEImporteBruto(*this);
    // The line's full amount is its own amount plus surcharge, shipping and supplied expenses: 100
    // + 2 + 5 + 3 shows 110.
    docs::SetCur(*this, "CALSumaImportes",
                 docs::Cur(*this, "Importe") + docs::Cur(*this, "ImporteRecargo") + docs::Cur(*this, "ImporteEnviado") +
                     docs::Cur(*this, "ImporteSuplidos"));
}

void TdcDocumentosVentasLin::Validate()
{
    docs::CheckPreciosYUnidades(*this, "Unidades", "Cantidad");
    docs::CheckUnidades(*this, "UnidadesAEnviar", "CantAEnviar");
    TField* segundo = FieldByName(QStringLiteral("UnidadesAEnviar2Viaje"));
    // The second trip is a part of what is to be sent, so it may not exceed it: with 10 units to
    // send, 12 on the second trip raises the error and 10 passes. Zero means no second trip and
    // skips the comparison.
    if (!segundo->AsCurrency().IsZero() && docs::Cur(*this, "UnidadesAEnviar") < segundo->AsCurrency())
        RaiseFieldError(segundo, QStringLiteral("Valor Incorrecto"), FieldByName(QStringLiteral("Producto")));
    fields::CheckRanges(*this, fields::VentasLinFields(), fields::inDoc);
}

// Without a header there is no currency to calculate in, so the line stays unchanged. The amounts
// are written first, and the margin then compares the cost price with the net price just
// calculated, not with one stored earlier.
void TdcDocumentosVentasLin::CalcularImportes(const TkxDataComponent* cab)
{
    if (!cab) return;
    TLineaImportes linea = docs::LeerLinea(*this, "UnidadesAEnviar", "CantAEnviar");
    linea.NetoDesdePrecio = true;
    // The carriage cost is cleared only in the local copy, so it plays no part in these amounts.
    linea.CostePortes = Money();
    const TImportesLinea importes = CalcImportesLinea(docs::MonedaDe(*cab), linea);
    docs::EscribirImportes(*this, importes);
    docs::SetCur(*this, "Margen",
                 products::CalcMargenPct(products::ProductsOptions().TipoCalculoMArgen, docs::Cur(*this, "PrecioCosteDL"),
                                         importes.PrecioNetoDL));
}

void TdcDocumentosVentasLin::CalcImporteRecargo(const TkxDataComponent* cab)
{
    if (!cab) return;
    // FacturacionPor 0 charges by quantity and other values by units, so the surcharge must take
    // the matching field.
    const char* cantidad = FieldByName(QStringLiteral("FacturacionPor"))->AsInteger() == 0 ? "CantAEnviar" : "UnidadesAEnviar";
    docs::SetCur(*this, "ImporteRecargo",
                 documents::CalcImporteRecargoLinea(docs::MonedaDe(*cab).Decimales, docs::Cur(*this, cantidad), docs::Cur(*this, "IPV")));
}

Money TdcDocumentosVentasLin::GetUnidadesAEnviarFromCantAEnviar() const
{
    return docs::UnidadesDeCantidad(*this, "UnidadesAEnviar", "CantAEnviar");
}

Money TdcDocumentosVentasLin::GetCantidadFromUnidades() const
{
    // From 1 upwards the stored Cantidad is returned as it is; below that the quantity is derived
    // from the units.
    if (FieldByName(QStringLiteral("FacturacionPor"))->AsInteger() >= 1) return docs::Cur(*this, "Cantidad");
    return docs::CantidadDeUnidades(*this);
}

// ------------------------------------------------------------ kit components

void TdcDocumentosVentasLinComponentes::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("DocumentosVentasLinComponentes"));
}

void TdcDocumentosVentasLinComponentes::DefineFields()
{
    SetCaption(QString::fromUtf8("Líneas Documentos Ventas - Componentes Conjunto"));
    // Changes to kit components are not audited, unlike those of the header and lines, which name
    // their audit fields.
    Audited = false;
    fields::ApplyFields(*this, fields::VentasLinComponentesFields(), fields::inDoc);
}

} // namespace sales
