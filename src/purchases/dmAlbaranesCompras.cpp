/*
 * Describes purchase delivery notes to the data framework through components for the header, its
 * lines and the analyses of a line. Each names its table in the purchases schema and then declares
 * captions, flags, lookups and formats for its fields. Header and lines pass their defaults,
 * checks and sums to shared purchase functions, adding only what is particular to these notes.
 * Line amounts are worked out against a header that the caller passes in.
 */
#include "purchases/dmAlbaranesCompras.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersCampos.h"
#include "purchases/dmComunCompras.h"
#include "purchases/purchasesCampos_p.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

using namespace campos;

namespace {

// The kinds of document a note was copied from or into: those of the stock
// movements.
QString TiposDocumento()
{
    // Place in the list matters: counting from 0, "Compra" is entry 4, "Venta" 5 and "OT" 8. The
    // empty entries 6 and 7 keep "OT" in its place, so nothing may be dropped or reordered.
    return JoinOptions({QStringLiteral("Ent/Sal"), QStringLiteral("Regulariz"), QStringLiteral("Traspaso"),
                        QString::fromUtf8("Producción"), QStringLiteral("Compra"), QStringLiteral("Venta"), QString(), QString(),
                        QStringLiteral("OT")});
}

} // namespace

// ------------------------------------------------------------ header

void TdcAlbaranesComprasCab::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("AlbaranesComprasCab"));
}

void TdcAlbaranesComprasCab::DefineFields()
{
    SetCaption(QStringLiteral("Albaranes Compras Cabeceras"));
    AuditFieldNames = QStringLiteral("ComProveedor;ComNombre");
    // What purchase headers have in common is set first, then this table's own list is applied on
    // top.
    DecorarCabeceraCompra(*this);
    // Entries are positional. A -1 or nullptr fills a place that is skipped to reach a later one:
    // "Almacen" has -1 for the width and nullptr for the lookup so that "TqzGN015" lands in the
    // place after them.
    masters::AplicarCampos(*this, {
        {"Numero", "Nº Albarán", Code, 10, nullptr, "TqzPV301"},
        {"Fecha", "Fecha", Required},
        {"Estado", "Estado", ReadOnly | Left},
        {"Centro", "Centro", Required | Code | NullBlank, -1, "TluCentros"},
        {"FormaPago", "Forma Pago", Required | Code | NullBlank, -1, "TluFormasPago"},
        {"GrupoContable", "Grp. Contable Negocio", Required | Code | NullBlank, -1, "TluGruposContablesNegocio"},
        {"ProvPedido", "Proveedor Pedido", 0, 10},
        {"ProvAlbaran", "Proveedor Albarán", 0, 10},
        {"ProvFactura", "Proveedor Factura", 0, 10},
        {"Almacen", "Almacén", Required | Code | NullBlank, -1, nullptr, "TqzGN015"},
        {"TransMatricula", "Trans. Matrícula", NullBlank},
        {"TransNombre", "Trans. Nombre", NullBlank},
        {"TransNIF", "Trans. NIF", NullBlank},
        {"TransTelefono", "Trans. Teléfono", NullBlank},
        {"TransLocalizador", "Trans. Localizador", NullBlank},
        {"TransMatriculaCisterna", "Trans. Matrícula Cisterna", NullBlank},
        {"TransPrecintos", "Trans. Precintos", NullBlank},
        {"NumPedido", "Pedido No.", Code},
        {"NumFactura", "Factura No.", Code},
        {"OrigenEmpresa", "Empresa Origen", ReadOnly},
        {"OrigenTipoDoc", "Tipo Documento Origen", ReadOnly | Left},
        {"OrigenNumDoc", "Nº Documento Origen", ReadOnly},
        {"DestinoEmpresa", "Empresa Destino", ReadOnly},
        {"DestinoTipoDoc", "Tipo Documento Destino", ReadOnly | Left},
        {"DestinoNumDoc", "Nº Documento Destino", ReadOnly},
    });
    // The texts go by position as well, from "Edición" at 0 to "Histórico" at 3; a new state
    // belongs at the end.
    F(*this, "Estado")->SetDisplayFormat(
        JoinOptions({QString::fromUtf8("Edición"), QStringLiteral("Editado"), QStringLiteral("Facturado"), QString::fromUtf8("Histórico")}));
    // Origin and destination share one list, so a document kind reads the same in both.
    for (const char* tipo : {"OrigenTipoDoc", "DestinoTipoDoc"}) F(*this, tipo)->SetDisplayFormat(TiposDocumento());
}

void TdcAlbaranesComprasCab::OnNewRecord()
{
    // The framework's own new-record step goes first, so the purchase defaults are laid over it
    // and not the other way round.
    TkxDataComponent::OnNewRecord();
    NuevaCabeceraCompra(*this);
}

void TdcAlbaranesComprasCab::BeforePost()
{
    // With UpdateStamp off, the header is posted without this step.
    if (UpdateStamp) SellarCabeceraCompra(*this);
}

// One numbering: the number alone, compared as text.
bool TdcAlbaranesComprasCab::DoNavigate(int direction) { return NavigateByKey(direction); }

// ------------------------------------------------------------ lines

void TdcAlbaranesComprasLin::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("AlbaranesComprasLin"));
}

void TdcAlbaranesComprasLin::DefineFields()
{
    SetCaption(QString::fromUtf8("Albaranes Compras Líneas"));
    AuditFieldNames = QStringLiteral("Producto;Descripcion");
    // These fields are added before the list below is applied, because that list names them.
    // OnCalcFields fills this one and CALImporteBruto.
    AddField(QStringLiteral("CALTotalHumedImpur"), TFieldType::Float);
    AddField(QStringLiteral("CALImporteBruto"), TFieldType::BCD);
    // The button of the line's window (its quality measures and analyses).
    AddField(QStringLiteral("CALDetalle"), TFieldType::String, 5);
    DecorarLineaCompra(*this);
    const char* cantidad = "FmtCantidad";
    const char* dtos = "FmtDtos";
    const char* peso = "FmtPeso";
    masters::AplicarCampos(*this, {
        {"Numero", "Nº Albarán", Required | Code, 10},
        {"Linea", "Línea", Required},
        {"Referencia", "Referencia Proveedor", Code | NullBlank, -1, nullptr, "TqzPR012"},
        {"GrupoContable", "Grp. Contable", Code | NullBlank, -1, "TluGruposContablesProductos"},
        {"UnidadesPdtes", "Unidades Pdtes.", 0, 6, nullptr, nullptr, cantidad},
        {"CantPdte", "Cant. Pdte.", 0, 6, nullptr, nullptr, cantidad},
        {"EnvasesPdtes", "Envases Pdtes.", 0, 6},
        {"PrecioPortes", "Precio Portes"},
        {"CostePortes", "Importe Portes"},
        {"ImporteRecargo", "Importe Recargo", 0, -1, nullptr, nullptr, "FmtMoneda"},
        {"Importe", "Importe", 0, -1, nullptr, nullptr, "FmtMoneda"},
        {"ImporteSuplidos", "Suplidos", 0, -1, nullptr, nullptr, "FmtMoneda"},
        {"FechaAnalitica", "Fecha Analítica"},
        {"Humeded", "Humeded", 0, -1, nullptr, nullptr, dtos},
        {"Impurezas", "Impurezas", 0, -1, nullptr, nullptr, dtos},
        {"PorcDtoHumedImpur", "% Dto. Humed. Impur.", 0, -1, nullptr, nullptr, dtos},
        {"CantDtoPorHumedImpur", "Kg. Dto. por Humed. Impur.", 0, -1, nullptr, nullptr, peso},
        {"Acidez", "Acidez", 0, -1, nullptr, nullptr, dtos},
        {"PorcDtoAcidez", "% Dto. Acidez", 0, -1, nullptr, nullptr, dtos},
        {"CantDtoPorAcidez", "Kg. Dto. por Acidez", 0, -1, nullptr, nullptr, peso},
        {"CALTotalHumedImpur", "Total Humed. Impur.", ReadOnly, -1, nullptr, nullptr, dtos},
        {"PedidoCompraNumero", "Pedido Compra Número", Code, 10},
        {"PedidoCompraLinea", "Pedido Compra Línea", 0, -1, nullptr, nullptr, "FmtEntero"},
        {"NumeroOP", "Número O.P.", 0, 10},
        {"LineaOP", "Nº Línea O.P.", Hidden},
        {"NumeroOT", "Número O.T.", 0, 10},
        {"CALImporteBruto", "Importe Bruto", 0, -1, nullptr, nullptr, "FmtMoneda"},
        {"CALDetalle", "Detalle"},
    });
    // The format has sections for positive, negative and zero. The last is a single space, so a
    // line with no containers pending shows a blank instead of 0. It is set here because the list
    // above gives this field no format.
    F(*this, "EnvasesPdtes")->SetDisplayFormat(QStringLiteral("#,##0.###;; "));
}

void TdcAlbaranesComprasLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // A new line starts with 1 per container and 0 variants, set after the base step so that these
    // values stand.
    F(*this, "CantPorEnvase")->SetAsFloat(1);
    F(*this, "DimVariantes")->SetAsInteger(0);
}

void TdcAlbaranesComprasLin::OnCalcFields()
{
    // Takes freight and surcharge back out of the amount: an Importe of 110 with CostePortes 7 and
    // ImporteRecargo 3 gives 100. CalcularImportes hands the same two fields, added together, to
    // the shared calculation, so a further surcharge would have to go into both.
    F(*this, "CALImporteBruto")->SetAsCurrency(Cur(*this, "Importe") - Cur(*this, "CostePortes") - Cur(*this, "ImporteRecargo"));
    // The two percentages are simply added: 12.5 of Humeded and 2 of Impurezas give 14.5.
    F(*this, "CALTotalHumedImpur")->SetAsFloat(F(*this, "Humeded")->AsFloat() + F(*this, "Impurezas")->AsFloat());
}

Money TdcAlbaranesComprasLin::GetUnidadesCalculadas() const
{
    // Works from the quantity and units now in the line and returns the result; nothing is
    // assigned to a field here.
    return UnidadesLineaCompra(*this, Cur(*this, "Cantidad"), Cur(*this, "Unidades"));
}

Money TdcAlbaranesComprasLin::GetCantidadCalculada() const { return CantidadLineaCompra(*this); }

int TdcAlbaranesComprasLin::GetTipoLinea() const { return TipoLineaCompra(*this); }

void TdcAlbaranesComprasLin::Validate() { ValidarLineaCompra(*this, false, true); }

void TdcAlbaranesComprasLin::CalcularImportes(const TkxDataComponent* cab)
{
    // Without a header nothing is calculated and the line keeps the amounts it had. With one,
    // freight and surcharge go in as one sum, 7 and 3 as 10.
    if (cab) CalcularImportesLineaCompra(*this, *cab, Cur(*this, "CostePortes") + Cur(*this, "ImporteRecargo"));
}

// ------------------------------------------------------------ analyses

void TdcAlbaranesComprasLinAnalisis::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("AlbaranesComprasLinAnalisis"));
}

void TdcAlbaranesComprasLinAnalisis::DefineFields()
{
    SetCaption(QString::fromUtf8("Análisis Compra"));
    // The note number and line that tie an analysis to its line are hidden, which leaves the
    // analysis code, chosen through its lookup, and the value on view.
    masters::AplicarCampos(*this, {
        {"AlbaranNumero", "Albarán Número", Hidden},
        {"AlbaranLinea", "Albarán Línea", Hidden},
        {"Analisis", "Análisis", 0, -1, "TluCodigosAnalisis"},
        {"Valor", "Valor", 0, -1, nullptr, nullptr, "FmtDtos"},
    });
}

} // namespace purchases
