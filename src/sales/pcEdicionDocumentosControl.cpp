// The dataset events of quote and order lines: the checks a line passes
// before it is stored (cost, minimum margin, VAT type, group, warehouse,
// variants, sale quantities, credit), the associated product offered after
// a new line, the lines linked to a production order or split into kit
// components, and the kit-components window.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxStop.h"
#include "products/dmProductos.h"
#include "products/pcProductoAsociado.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/salesEdicionControl_p.h"

#include <cmath>

namespace sales {

// Connects the line dataset to the methods below. Totals are calculated after a post or a
// deletion, when the stored lines already include the change.
void TpcEdicionDocumentosVentas::InstalarEventosLineas()
{
    TDataSet* ds = m_lin->DataSet();
    ds->BeforeInsert = [this](TDataSet*) { LinBeforeInsert(); };
    ds->AfterInsert = [this](TDataSet*) { LinAfterInsert(); };
    ds->BeforeEdit = [this](TDataSet*) { LinBeforeEdit(); };
    ds->AfterEdit = [this](TDataSet*) { LinAfterEdit(); };
    ds->BeforePost = [this](TDataSet*) { LinBeforePost(); };
    ds->AfterPost = [this](TDataSet*) { CalcularTotales(); };
    ds->BeforeDelete = [this](TDataSet*) { LinBeforeDelete(); };
    ds->AfterDelete = [this](TDataSet*) { CalcularTotales(); };
    // Lines read again: the credit is checked in full at the next post.
    ds->AddListener([this](TDataChange change, TField*) {
        // Only a reopening resets this; moving between lines or editing them keeps what is known
        // about the credit.
        if (change == TDataChange::Opened) m_creditoConocido = false;
    });
}

void TpcEdicionDocumentosVentas::InstalarReglasControl()
{
    LinCampo(QStringLiteral("NumeroOP"))->OnChange = [](TField* f) {
        // Only a line that already had a production order gives the warning; filling in a blank
        // field loses no link.
        if (f->OldValue().ToString().trimmed().isEmpty()) return;
        ShowWarning(QStringLiteral("ATENCION: Al modificar el campo \"") + f->DisplayLabel() +
                    QStringLiteral("\" se pierde el vinculo con la OP, por lo que debera borrar manualmente los "
                                   "vinculos de la OP con este pedido"));
    };
}

bool TpcEdicionDocumentosVentas::CargarProductoDeLinea() { return CargarProductoLinea(*m_lin, *GetProductos()); }

// ------------------------------------------------------------------ events

void TpcEdicionDocumentosVentas::LinAfterInsert()
{
    // A new line has no earlier product to compare with.
    m_productoAnterior.clear();
    // The product and quantities come from the line inserted before this one: LinBeforePost kept
    // them when that line was stored, and they are offered here as the start of the new line.
    OfrecerProductoAsociado(*m_lin, m_connection, m_productoAsociadoPendiente,
                            {{"Cantidad", m_cantidadAsociado}, {"CantAEnviar", m_cantAEnviarAsociado}});
}

void TpcEdicionDocumentosVentas::LinBeforeEdit() { m_lin->RepostMaster(); }

void TpcEdicionDocumentosVentas::LinAfterEdit()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    // Brings the product and its stock in step with the line being edited; a line without a
    // product loads nothing.
    if (!producto.trimmed().isEmpty()) CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
    m_productoAnterior = producto;
}

// The checks run from the line's own data to the document's credit, and one that raises an error
// stops the line from being stored. Only when all have passed is the product to offer on the next
// line worked out.
void TpcEdicionDocumentosVentas::LinBeforePost()
{
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    auto cur = [&](const char* nombre) { return campo(nombre)->AsCurrency(); };

    // Placed before the early return so that it also applies to lines stored by a bulk rewrite.
    QuitarDtoClienteSinImporte(*m_lin);
    // Moves and bulk rewrites store their lines without the checks.
    if (m_sinComprobarLineas) return;

    // Read at the start for use at the end, where only a new line leads to an offer.
    const bool insertando = m_lin->GetState() == TDataSetState::Insert;
    const bool lineaProducto = m_lin->GetTipoLinea() == 0;
    const bool conPrecio = !cur("PrecioVenta").IsZero();

    // The cost again, then the minimum margin.
    if (lineaProducto && !m_costeDeComponentes) AsignarCoste();
    // The margin is read after the cost has been assigned, so the minimum is checked against the
    // current cost. When the cost comes from the kit's components, it is kept as it stands and the
    // margin is still checked.
    ComprobarMargenMinimo(*m_lin, lineaProducto, cur("Margen"), false);
    // Required fields; a priced line without quantity asks.
    ExigirTipoIVALinea(*m_lin, CabCampo(QStringLiteral("RegimenIVA"))->AsInteger());
    // A line priced at 100 with quantity 0 asks for confirmation; a line with price 0 and quantity
    // 0 passes without a question, as text lines do.
    if (conPrecio && cur("Cantidad").IsZero()) ConfirmFieldWarning(campo("Cantidad"), QStringLiteral("es 0"), 1);
    // The accounting group is required only when the line has a price, and the warehouse only when
    // it is a product line.
    if (conPrecio) ExigirCampoLinea(*m_lin, "GrupoContable");
    if (lineaProducto) ExigirCampoLinea(*m_lin, "Almacen");
    // Variants.
    if (lineaProducto) ComprobarVarianteLinea(*m_lin, m_existeVariante, this, m_connection);
    // The product's sale-quantity limits on the quantity to send.
    const Money aEnviar = cur("CantAEnviar");
    // Zero or negative quantities, such as returns, are not held to the limits. With a minimum of
    // 5, sending 3 is refused and sending 5 passes.
    if (aEnviar > Money() && lineaProducto && CargarProductoDeLinea()) {
        const Money minimo = m_productos->FieldByName(QStringLiteral("CantVentaMin"))->AsCurrency();
        const Money maximo = m_productos->FieldByName(QStringLiteral("CantVentaMax"))->AsCurrency();
        if (minimo > aEnviar)
            RaiseStopFmt(QString::fromUtf8("El valor mínimo permitido para el campo \"%s\" es %n"),
                         {Variant(QStringLiteral("CantAEnviar")), Variant(minimo)});
        // A maximum of 0 means there is no upper limit. With a maximum of 50, sending 50 passes
        // and sending 51 is refused.
        if (maximo > Money() && maximo < aEnviar)
            RaiseStopFmt(QString::fromUtf8("El valor máximo permitido para el campo \"%s\" es %n"),
                         {Variant(QStringLiteral("CantAEnviar")), Variant(maximo)});
    }
    // Credit: a quote commits nothing; an order the growth of the line.
    ComprobarCredito(TipoDoc() == kTipoDocPedido ? CrecimientoImporteLinea(*m_lin) : Money());
    // The associated (or alternative) product offered after a new line.
    m_productoAsociadoPendiente.clear();
    // An edited line stops here with the pending product already cleared, so an old offer does not
    // appear on a later insert.
    if (!insertando) return;
    if (lineaProducto && CargarProductoDeLinea())
        m_productoAsociadoPendiente = m_productos->FieldByName(QStringLiteral("EnlazarCon"))->AsString().trimmed();
    // A line of 10 units with 4 to send passes both figures on, and the associated product is
    // offered with them.
    m_cantidadAsociado = cur("Cantidad").ToDouble();
    m_cantAEnviarAsociado = aEnviar.ToDouble();
    // Comes last because an alternative product, if one is chosen, replaces the associated one set
    // above.
    if (OfrecerProductoAlternativo()) BuscarProductoAlternativo();
}

void TpcEdicionDocumentosVentas::LinBeforeDelete()
{
    m_lin->RepostMaster();
    // The production order is checked before the question about components, so the user is not
    // asked to confirm a deletion that would be refused anyway.
    ComprobarVinculoOP(true);
    if (TieneComponentes()) ConfirmarBorradoConComponentes();
}

// ------------------------------------------------------------------ commands

void TpcEdicionDocumentosVentas::ComprobarVinculoOP(bool borrando)
{
    // A blank order number means no link, and the method returns. Otherwise it always ends in an
    // error, and the parameter only chooses the wording.
    const QString op = LinCampo(QStringLiteral("NumeroOP"))->AsString().trimmed();
    if (op.isEmpty()) return;
    if (!borrando)
        RaiseStop(QStringLiteral("No es posible modificar este campo porque esta línea esta vinculada con la OP: ") + op);
    RaiseStop(QStringLiteral("No es posible borrar la línea: ") + LinCampo(QStringLiteral("Producto"))->AsString() +
              QStringLiteral(" porque esta vinculada con la OP: ") + op);
}

bool TpcEdicionDocumentosVentas::TieneComponentes()
{
    // A line without a product cannot be a kit, so the components are not looked up.
    if (LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) return false;
    // The components are passed as a function, so their dataset is requested only if the check
    // comes to need it.
    return LineaTieneComponentes(*m_lin, [this] { return GetComponentes(); },
                                 {QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")},
                                 m_sinComponentes);
}

void TpcEdicionDocumentosVentas::VerComponentesConjunto()
{
    // The line is stored first, so the window works from saved data.
    Guardar();
    if (LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) {
        ShowWarning(QString::fromUtf8("Esta opción solo es posible en líneas con código de Producto"));
        return;
    }
    if (!VerComponentes) return;
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() != 0) {
        // In history the window gets nowhere to return totals, so nothing is written back to the
        // line.
        VerComponentes(nullptr);
        return;
    }
    TTotalesConjunto totales;
    VerComponentes(&totales);
    // Without components the totals mean nothing, and writing them would wipe the line's price,
    // cost and weights.
    if (totales.Componentes < 1) return;
    // The cost the line has (the components' when the user takes them)
    // stays through this command's posts: they do not read the stock's cost
    // over it.
    TGuardaDocumento coste(m_costeDeComponentes);
    // Price and cost are compared exactly and offered together: a line at 100 whose components add
    // up to 120 asks, and refusing keeps both values of the line.
    if (LinCampo(QStringLiteral("PrecioVenta"))->AsCurrency() != totales.PrecioVenta ||
        LinCampo(QStringLiteral("PrecioCosteDL"))->AsCurrency() != totales.Coste) {
        if (ConfirmYesNo(QString::fromUtf8("¿Actualizar Precios en la Línea?"), QString(), 1)) {
            m_lin->Edit();
            // Set through the line's own method together with the header, unlike the cost, which
            // is written straight to its field.
            m_lin->SetPrecioVenta(m_cab, totales.PrecioVenta);
            LinCampo(QStringLiteral("PrecioCosteDL"))->SetAsCurrency(totales.Coste);
            m_lin->Post();
        }
    }
    auto difiere = [this](const char* nombre, double total) {
        // These are floating-point sums, so tiny rounding differences do not count: 1.25 against
        // 1.250001 is equal, 1.25 against 1.26 is not.
        return std::abs(LinCampo(QString::fromLatin1(nombre))->AsFloat() - total) >= 0.00001;
    };
    // Weights and volume are updated without asking. One difference is enough to rewrite all
    // three, in a post of their own.
    if (difiere("PesoNeto", totales.PesoNeto) || difiere("PesoBruto", totales.PesoBruto) ||
        difiere("Volumen", totales.Volumen)) {
        m_lin->Edit();
        LinCampo(QStringLiteral("Volumen"))->SetAsFloat(totales.Volumen);
        LinCampo(QStringLiteral("PesoBruto"))->SetAsFloat(totales.PesoBruto);
        LinCampo(QStringLiteral("PesoNeto"))->SetAsFloat(totales.PesoNeto);
        m_lin->Post();
    }
}

void TpcEdicionDocumentosVentas::BuscarProductoAlternativo()
{
    if (!CargarProductoDeLinea()) return;
    const QString alternativo =
        ProductoAlternativoOfrecido(*m_productos, m_connection, CabCampo(QStringLiteral("VenCliente"))->AsInteger());
    // With no alternative chosen, the associated product that LinBeforePost set remains the one to
    // offer.
    if (!alternativo.isEmpty()) m_productoAsociadoPendiente = alternativo;
}

} // namespace sales
