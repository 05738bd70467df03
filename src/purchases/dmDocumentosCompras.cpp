/*
 * Serves quotes and orders with the same two components, kept apart by the number that SetTipoDoc
 * stores in the header component. That number picks the captions, is written into each new header
 * and confines navigation. The line component does not track the kind: it takes its quantity rule,
 * amounts and checks from the common purchase functions and adds received quantities beside the
 * ordered ones. A line is calculated against a header that the caller passes in.
 */
#include "purchases/dmDocumentosCompras.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/dmComunCompras.h"
#include "purchases/purchasesCampos_p.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

using namespace campos;

// ------------------------------------------------------------ header

void TdcDocumentosComprasCab::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("DocumentosComprasCab"));
}

void TdcDocumentosComprasCab::DefineFields()
{
    SetCaption(QStringLiteral("Documentos Compras Cabeceras"));
    AuditFieldNames = QStringLiteral("ComProveedor;ComNombre");
    DecorarCabeceraCompra(*this);
    // Comes after the shared decoration because FormaPago and GrupoContable appear in both, and
    // here they are Required as well.
    masters::AplicarCampos(*this, {
        {"TipoDoc", "Tipo Documento", ReadOnly | Left},
        {"Numero", "No Pedido", Code, 10},
        {"Fecha", "Fecha", Required},
        {"FechaEntrega", "Fecha Entrega"},
        {"Estado", "Estado", ReadOnly | Left},
        {"Centro", "Centro", Required | Code | NullBlank, -1, "TluCentros"},
        {"FormaPago", "Forma Pago", Required | Code | NullBlank, -1, "TluFormasPago"},
        {"GrupoContable", "Grp. Contable Negocio", Required | Code | NullBlank, -1, "TluGruposContablesNegocio"},
        {"Almacen", "Almacén", Required | Code | NullBlank, -1, "TluAlmacenes"},
        {"Bultos", "Bultos"},
        {"NumAlbaran", "Albaran No.", Code},
        {"Peso", "Peso"},
        {"Volumen", "Volumen"},
    });
    F(*this, "TipoDoc")->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("Presupuesto"), QStringLiteral("Pedido")}));
    F(*this, "Estado")->SetDisplayFormat(
        JoinOptions({QString::fromUtf8("Edición"), QStringLiteral("Impreso"), QString::fromUtf8("Histórico")}));
}

// Touches fields, so it can run only once they exist. Until it is called the kind is 0, which new
// headers and navigation would then use. An unknown kind is stored too, but leaves the captions as
// they are.
void TdcDocumentosComprasCab::SetTipoDoc(int tipo)
{
    m_tipoDoc = tipo;
    if (tipo != kTipoDocPresupuestoCompra && tipo != kTipoDocPedidoCompra) return;
    const bool presupuesto = tipo == kTipoDocPresupuestoCompra;
    TField* numero = F(*this, "Numero");
    GetFieldAnnex(numero)->LookupModule = presupuesto ? QStringLiteral("TqzPV101") : QStringLiteral("TqzPV201");
    numero->SetDisplayLabel(presupuesto ? QString::fromUtf8("Nº Presupuesto") : QString::fromUtf8("Nº Pedido"));
    F(*this, "Fecha")->SetDisplayLabel(presupuesto ? QStringLiteral("Fecha Presupuesto") : QStringLiteral("Fecha Pedido"));
    // An order keeps the caption given in DefineFields. Nothing puts it back after a quote, so a
    // component must stay with one kind.
    if (presupuesto) F(*this, "NumAlbaran")->SetDisplayLabel(QString::fromUtf8("Nº Pedido Destino"));
}

void TdcDocumentosComprasCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    NuevaCabeceraCompra(*this);
    // The document dates are days without a time, unlike the stamps set by NuevaCabeceraCompra,
    // which keep the hour.
    const QDateTime hoy(CurrentDate(), QTime(0, 0));
    F(*this, "TipoDoc")->SetAsInteger(m_tipoDoc);
    F(*this, "Fecha")->SetAsDateTime(hoy);
    F(*this, "FechaEntrega")->SetAsDateTime(hoy);
}

void TdcDocumentosComprasCab::BeforePost() { SellarCabeceraCompra(*this); }

bool TdcDocumentosComprasCab::DoNavigate(int direction)
{
    // The kind is the fixed leading part of the key, so moving past the last order does not land
    // on a quote.
    return NavigateWithin(direction, {Variant(m_tipoDoc)});
}

// ------------------------------------------------------------ lines

void TdcDocumentosComprasLin::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("DocumentosComprasLin"));
}

void TdcDocumentosComprasLin::DefineFields()
{
    SetCaption(QString::fromUtf8("Documentos Compras Líneas"));
    AuditFieldNames = QStringLiteral("Producto;Descripcion");
    const char* cantidad = "FmtCantidad";
    DecorarLineaCompra(*this);
    masters::AplicarCampos(*this, {
        {"TipoDoc", "Tipo Documento", Left},
        {"Numero", "Nº Pedido Compra", Required | Code, 10},
        {"Linea", "Nº Línea", Required},
        {"Referencia", "Referencia Proveedor", Code | NullBlank, 15, nullptr, "TqzPR012"},
        {"GrupoContable", "Grupo Contable", Code | NullBlank, -1, "TluGruposContablesProductos"},
        {"UnidadesRecibidas", "Unidades Recibidas", 0, 6, nullptr, nullptr, cantidad},
        {"CantRecibida", "Cant. Recibida", 0, 6, nullptr, nullptr, cantidad},
        {"EnvasesRecibidos", "Envases Recibidos", 0, 6},
        {"Importe", "Importe", ReadOnly, -1, nullptr, nullptr, "FmtMoneda"},
        {"FechaEntrega", "Fecha Entrega"},
        {"TotUnidadesRecibidas", "Tot. Unid. Recibidas", ReadOnly, 6, nullptr, nullptr, cantidad},
        {"TotCantRecibida", "Tot. Cant. Recibida", ReadOnly, -1, nullptr, nullptr, cantidad},
        {"TotEnvasesRecibidos", "Tot. Envases Recibidos", ReadOnly, 6},
        {"NumeroOP", "Nº O.P.", 0, 10},
        {"NumeroOT", "Nº O.T.", 0, 10},
    });
    F(*this, "TipoDoc")->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("Presupuesto"), QStringLiteral("Pedido")}));
    for (const char* paquetes : {"EnvasesRecibidos", "TotEnvasesRecibidos"})
        F(*this, paquetes)->SetDisplayFormat(QStringLiteral("#,##0.###;; "));
}

void TdcDocumentosComprasLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // The columns the table gives 0 by default start at 0: a line stored
    // with them empty holds 0, and editing it again finds the row it read.
    static const QStringList ceros = [] {
        // Built once from the table declaration and shared by all line components. The default is
        // compared as text, so only a column declared exactly as 0 is taken.
        QStringList nombres;
        for (const TkxColumnDecl& c : purchases::Table(QStringLiteral("DocumentosComprasLin")).Columns)
            if (c.Default == QLatin1String("0")) nombres << c.Name;
        return nombres;
    }();
    // Values already present after the base class has run are kept, and a column without a field
    // is skipped.
    for (const QString& nombre : ceros)
        if (TField* f = FindField(nombre); f && f->IsNull() && !f->Calculated()) f->SetValue(Variant(0));
    // Set after the zeros so that 1 wins whatever default the column has. It also makes
    // UnidadesLineaCompra take the quantity as the units when a unit has no factor.
    F(*this, "CantPorEnvase")->SetAsFloat(1);
    F(*this, "DimVariantes")->SetAsInteger(0);
}

Money TdcDocumentosComprasLin::GetUnidadesCalculadas() const
{
    return UnidadesLineaCompra(*this, Cur(*this, "Cantidad"), Cur(*this, "Unidades"));
}

// The received pair falls back on its own units; passing Unidades here would mix received goods
// with ordered ones.
Money TdcDocumentosComprasLin::GetUnidadesRecibidasCalculadas() const
{
    return UnidadesLineaCompra(*this, Cur(*this, "CantRecibida"), Cur(*this, "UnidadesRecibidas"));
}

Money TdcDocumentosComprasLin::GetCantidadCalculada() const { return CantidadLineaCompra(*this); }

int TdcDocumentosComprasLin::GetTipoLinea() const { return TipoLineaCompra(*this); }

// Received quantities are checked too, while a price without quantity is accepted: price 5 with
// Cantidad and Unidades at 0 passes.
void TdcDocumentosComprasLin::Validate() { ValidarLineaCompra(*this, true, false); }

void TdcDocumentosComprasLin::CalcularImportes(const TkxDataComponent* cab)
{
    // Quotes and orders have no freight or surcharge to add here, hence the zero amount.
    if (cab) CalcularImportesLineaCompra(*this, *cab, Money());
}

} // namespace purchases
