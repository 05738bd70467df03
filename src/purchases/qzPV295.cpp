/*
 * Adds one line to a purchase order and returns the order's number, first creating the order's
 * header when no number is given. The line is filled either from a copy of a sales line, taken as
 * it is, or from a product and a quantity, rounded up to whole purchase units. VAT, the product's
 * classification fields, the supplier's price and the amounts are then applied to both kinds of
 * line. The data components are members that keep their current record between steps, so the
 * header has to be selected or posted before the line reads from it, and the quantities set before
 * the price is looked up.
 */
#include "purchases/qzPV295.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/pcComunDocumentosCompras.h"

namespace purchases {

namespace {

// The counter NuevaCabecera asks for the number of a new order.
constexpr uint8_t kContadorPedidoCompras = 4;

// Fields are looked up by name at run time on each call, so a misspelt name compiles and only
// shows when the line runs.
TField* PvF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }
QString PvS(const TkxDataComponent& dc, const char* name) { return PvF(dc, name)->AsString(); }
Money PvCur(const TkxDataComponent& dc, const char* name) { return PvF(dc, name)->AsCurrency(); }
void PvSetS(const TkxDataComponent& dc, const char* name, const QString& value) { PvF(dc, name)->SetAsString(value); }
void PvSetCur(const TkxDataComponent& dc, const char* name, Money value) { PvF(dc, name)->SetAsCurrency(value); }
// Copies through Value instead of a typed accessor, so the same call serves text, numbers and
// dates.
void PvCopiar(const TkxDataComponent& de, const char* desde, const TkxDataComponent& a, const char* hacia)
{
    PvF(a, hacia)->SetValue(PvF(de, desde)->Value());
}
Money PvAbs(Money m) { return m < Money() ? -m : m; }

// The smallest whole number not below the value.
Money PvHaciaArriba(Money value)
{
    // 2.3 truncates to 2, which is below 2.3, so the result is 3; an exact 3 stays 3.
    const int64_t entero = value.Trunc();
    const Money truncado = Money::FromInt(entero);
    return truncado < value ? Money::FromInt(entero + 1) : truncado;
}

} // namespace

// Takes a copy by value of the current record of `l`, so the result no longer depends on where
// that dataset moves afterwards. AddLineaPedido receives it as `lineaVenta`.
TLineaVentaCompra LineaVentaCompraDe(const TkxDataComponent& l)
{
    TLineaVentaCompra v;
    v.Numero = PvS(l, "Numero");
    v.Linea = PvF(l, "Linea")->AsInteger();
    v.Descripcion = PvS(l, "Descripcion");
    v.Atributo1 = PvS(l, "Atributo1");
    v.Atributo2 = PvS(l, "Atributo2");
    v.Atributo3 = PvS(l, "Atributo3");
    v.Atributo4 = PvS(l, "Atributo4");
    v.CodEAN = PvS(l, "CodEAN");
    v.UnidadMedida = PvS(l, "UnidadMedida");
    v.Unidades = PvCur(l, "Unidades");
    v.Cantidad = PvCur(l, "Cantidad");
    v.Envases = PvF(l, "Envases")->AsFloat();
    v.CantPorEnvase = PvF(l, "CantPorEnvase")->AsFloat();
    v.CantPorUnidadMedida = PvCur(l, "CantPorUnidadMedida");
    // A null date becomes an invalid QDateTime, which AddLineaPedido tests before writing, so the
    // purchase line's field is left alone instead of receiving a made-up date.
    v.FechaEntrega = PvF(l, "FechaEntrega")->IsNull() ? QDateTime() : PvF(l, "FechaEntrega")->AsDateTime();
    v.GrupoContable = PvS(l, "GrupoContable");
    v.TipoIVA = PvS(l, "TipoIVA");
    v.IVA = PvCur(l, "IVA");
    v.LibreClave1 = PvS(l, "LibreClave1");
    v.LibreClave2 = PvS(l, "LibreClave2");
    v.LibreTexto1 = PvS(l, "LibreTexto1");
    v.LibreFecha1 = PvF(l, "LibreFecha1")->IsNull() ? QDateTime() : PvF(l, "LibreFecha1")->AsDateTime();
    // Left unset when the field is null, so that a stored 0 is still copied to the purchase line
    // while a null is not.
    if (!PvF(l, "LibreEntero1")->IsNull()) v.LibreEntero1 = PvF(l, "LibreEntero1")->AsInteger();
    if (!PvF(l, "LibreNumerico1")->IsNull()) v.LibreNumerico1 = PvCur(l, "LibreNumerico1");
    return v;
}

TqzPV295::TqzPV295(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection)
{
    // The components all take this object as owner and work on the same connection, so the lines
    // and lookups run in the same transaction as the header they belong to.
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection);
    m_unidades = CreateDataComponent<products::TdcProductosUnidadesMed>(this, connection);
    m_comun = new TComunDocumentosCompras(this, connection);
    m_cab = CreateDataComponent<TdcDocumentosComprasCab>(this, connection);
    m_cab->SetTipoDoc(kTipoDocPedidoCompra);
    m_lin = CreateDataComponent<TdcDocumentosComprasLin>(this, connection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, connection);
    m_tiposIVA = CreateDataComponent<masters::TdcTiposIVA>(this, connection);
    m_proveedores = CreateDataComponent<TdcProveedores>(this, connection);
    m_centros = CreateDataComponent<masters::TdcCentros>(this, connection);
}

TqzPV295::~TqzPV295() = default;

// Creates and posts the header and leaves m_cab on it; AddLineaPedido then reads the number,
// warehouse, delivery date and VAT regime from that record.
void TqzPV295::NuevaCabecera(int proveedor, const QString& comentario, const QString& almacen, const QString& centro,
                             const QDateTime& fechaEntrega, const QDate& fecha, int serie)
{
    m_cab->SelectByPK(VarArrayOf({Variant(kTipoDocPedidoCompra), Variant(QString())}));
    m_cab->AppendRecord();
    PvF(*m_cab, "Serie")->SetAsInteger(serie);
    PvF(*m_cab, "Fecha")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
    // Empty optional arguments are not written, here and below, so the field keeps whatever the
    // new record holds.
    if (!centro.isEmpty()) PvSetS(*m_cab, "Centro", centro);
    PvF(*m_cab, "TipoDoc")->SetAsInteger(kTipoDocPedidoCompra);
    if (!almacen.isEmpty()) PvSetS(*m_cab, "Almacen", almacen);
    const QString grupo = masters::RegistroEmpresaActiva().GrupoContableNego;
    if (!grupo.isEmpty()) PvSetS(*m_cab, "GrupoContable", grupo);
    if (fechaEntrega.isValid()) PvF(*m_cab, "FechaEntrega")->SetAsDateTime(fechaEntrega);
    PvF(*m_cab, "ComProveedor")->SetAsInteger(proveedor);
    if (!comentario.isEmpty()) PvSetS(*m_cab, "Comentario", comentario);
    // An unknown supplier raises here, before a number is drawn from the counter and before the
    // header is posted.
    m_proveedores->SelectByPKOrRaise(Variant(proveedor));
    CopiarDatosProveedor(*m_cab, *m_proveedores);
    // The series is read back from the header, so the number belongs to the series the record
    // really carries.
    PvSetS(*m_cab, "Numero",
         m_contadores->GetNextNumber(kContadorPedidoCompras, PvF(*m_cab, "Serie")->AsInteger(), fecha));
    m_cab->Post();
}

// With an existing `pedido`, the arguments `comentario`, `centro`, `fechaEntrega`, `fecha` and
// `serie` have no effect, since they only reach a new header; `proveedor` then serves only the
// price search. With a `lineaVenta`, `unidades` and `numeroOP` are not used.
QString TqzPV295::AddLineaPedido(const QString& pedido, int proveedor, const QString& comentario, const QString& numeroOP,
                                 Money unidades, const TLineaVentaCompra* lineaVenta, const QString& producto,
                                 const QString& almacen, const QString& centro, const QString& proyecto,
                                 const QDateTime& fechaEntrega, const QDate& fecha, int serie)
{
    // 1. The order, and its last line.
    int ultimaLinea = 0;
    if (!pedido.isEmpty()) {
        // An order number that does not exist raises; it does not create the order.
        m_cab->SelectByPKOrRaise(VarArrayOf({Variant(kTipoDocPedidoCompra), Variant(pedido)}));
        m_cab->Edit();
        m_cab->Post();
        // Sorted by Linea so that Last lands on the highest line number, from which the new one is
        // derived.
        m_lin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                           VarArrayOf({Variant(kTipoDocPedidoCompra), Variant(pedido)}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        if (!m_lin->IsEmpty()) {
            m_lin->Last();
            ultimaLinea = PvF(*m_lin, "Linea")->AsInteger();
        }
    } else {
        // Series -1 or no warehouse: those of the user's centre, when it
        // exists.
        QString almacenPedido = almacen;
        int seriePedido = serie;
        // Each value is replaced only if it was not given: a caller's warehouse survives when just
        // the series is -1, and the other way round. Without a user's centre both go on as
        // received.
        if (almacen.isEmpty() || serie == -1) {
            const QString centroUsuario = Session().CurrentCentre.trimmed();
            if (!centroUsuario.isEmpty() && m_centros->SelectByPK(Variant(centroUsuario))) {
                if (seriePedido == -1) seriePedido = PvF(*m_centros, "Serie")->AsInteger();
                if (almacenPedido.isEmpty()) almacenPedido = PvS(*m_centros, "Almacen");
            }
        }
        NuevaCabecera(proveedor, comentario, almacenPedido, centro, fechaEntrega, fecha, seriePedido);
    }
    // 2. The line's warehouse and the order's number.
    const QString almacenLinea = almacen.isEmpty() ? PvS(*m_cab, "Almacen") : almacen;
    const QString numero = PvS(*m_cab, "Numero");

    // 3. The line.
    m_lin->SelectByPK(VarArrayOf({Variant(kTipoDocPedidoCompra), Variant(numero), Variant(-1)}));
    m_lin->AppendRecord();
    PvSetS(*m_lin, "Numero", numero);
    // Lines are spaced by 10000: after 20000 comes 30000, and the first line of an order gets
    // 10000.
    PvF(*m_lin, "Linea")->SetAsInteger(ultimaLinea + 10000);
    PvCopiar(*m_cab, "TipoDoc", *m_lin, "TipoDoc");
    if (!producto.isEmpty()) PvSetS(*m_lin, "Producto", producto);
    // False also when the code is given but not found; the line then keeps the code and copies
    // nothing from the product. P reads the current product record, so it may only be used when
    // this is true.
    const bool conProducto = !producto.isEmpty() && m_productos->SelectByPK(Variant(producto));
    const auto P = [&](const char* name) { return PvF(*m_productos, name); };
    const auto copiarDeProducto = [&](const char* desde, const char* hacia) {
        if (conProducto) PvF(*m_lin, hacia)->SetValue(P(desde)->Value());
    };

    if (lineaVenta) {
        // 4. From the sales line.
        const TLineaVentaCompra& v = *lineaVenta;
        PvSetS(*m_lin, "Descripcion", v.Descripcion);
        PvSetS(*m_lin, "Atributo1", v.Atributo1);
        PvSetS(*m_lin, "Atributo2", v.Atributo2);
        PvSetS(*m_lin, "Atributo3", v.Atributo3);
        PvSetS(*m_lin, "Atributo4", v.Atributo4);
        PvSetS(*m_lin, "CodEAN", v.CodEAN);
        PvSetS(*m_lin, "UnidadMedida", v.UnidadMedida);
        PvSetCur(*m_lin, "Unidades", v.Unidades);
        PvSetCur(*m_lin, "UnidadesRecibidas", v.Unidades);
        PvSetCur(*m_lin, "Cantidad", v.Cantidad);
        PvSetCur(*m_lin, "CantRecibida", v.Cantidad);
        PvSetCur(*m_lin, "CantAFacturar", v.Cantidad);
        PvF(*m_lin, "Envases")->SetAsFloat(v.Envases);
        PvF(*m_lin, "EnvasesRecibidos")->SetAsFloat(v.Envases);
        PvF(*m_lin, "CantPorEnvase")->SetAsFloat(v.CantPorEnvase);
        // A zero is not written, so the field keeps the new record's value.
        if (!v.CantPorUnidadMedida.IsZero()) PvSetCur(*m_lin, "CantPorUnidadMedida", v.CantPorUnidadMedida);
        PvSetS(*m_lin, "PedidoVentaNumero", v.Numero);
        PvF(*m_lin, "PedidoVentaLinea")->SetAsInteger(v.Linea);
        PvSetS(*m_lin, "Almacen", almacenLinea);
        if (v.FechaEntrega.isValid()) PvF(*m_lin, "FechaEntrega")->SetAsDateTime(v.FechaEntrega);
        PvSetS(*m_lin, "GrupoContable", v.GrupoContable);
        PvSetS(*m_lin, "LibreClave1", v.LibreClave1);
        PvSetS(*m_lin, "LibreClave2", v.LibreClave2);
        PvSetS(*m_lin, "LibreTexto1", v.LibreTexto1);
        if (v.LibreFecha1.isValid()) PvF(*m_lin, "LibreFecha1")->SetAsDateTime(v.LibreFecha1);
        if (v.LibreEntero1) PvF(*m_lin, "LibreEntero1")->SetAsInteger(*v.LibreEntero1);
        if (v.LibreNumerico1) PvSetCur(*m_lin, "LibreNumerico1", *v.LibreNumerico1);
        // With a product code the VAT is left to step 6, which decides it by the order's regime
        // and not by the sale's.
        if (producto.isEmpty()) {
            PvSetS(*m_lin, "TipoIVA", v.TipoIVA);
            PvSetCur(*m_lin, "IVA", v.IVA);
        }
    } else {
        // 5. From the product: whole units of its purchase unit that cover
        // the quantity.
        QString unidad = conProducto ? P("UnidadMedidaCompra")->AsString().trimmed() : QString();
        if (unidad.isEmpty() && conProducto) unidad = P("UnidadMedidaBase")->AsString().trimmed();
        PvSetS(*m_lin, "UnidadMedida", unidad);
        Money cantidad = unidades;
        Money base = unidades;
        if (!unidad.isEmpty()) {
            // Raises when the product has no row for this unit, since the conversion below depends
            // on it.
            m_unidades->SelectByPKOrRaise(VarArrayOf({Variant(producto), Variant(unidad)}));
            PvF(*m_lin, "CantPorEnvase")->SetAsFloat(m_unidades->GetCantPorEnvase());
            const Money porUnidad = m_unidades->GetCantidad();
            PvSetCur(*m_lin, "CantPorUnidadMedida", porUnidad);
            if (!porUnidad.IsZero()) {
                // For 25 units bought in boxes of 12, 25 / 12 is a little over 2, so `cantidad` is
                // 3 boxes and `base` 36 units: the order may exceed what was asked. With zero per
                // unit the division is skipped and both stay at `unidades`.
                cantidad = PvHaciaArriba(unidades / porUnidad);
                base = porUnidad * cantidad;
            }
        } else {
            PvSetCur(*m_lin, "CantPorUnidadMedida", Money());
            if (conProducto) PvF(*m_lin, "CantPorEnvase")->SetValue(P("CantPorEnvase")->Value());
        }
        copiarDeProducto("CodBarras", "CodEAN");
        copiarDeProducto("Nombre", "Descripcion");
        for (const char* a : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) copiarDeProducto(a, a);
        // Unidades counts base units and Cantidad purchase units, 36 and 3 in the example above.
        // The received and to-invoice fields start with the same figures.
        PvSetCur(*m_lin, "Unidades", base);
        PvSetCur(*m_lin, "Cantidad", cantidad);
        PvSetCur(*m_lin, "UnidadesRecibidas", base);
        PvSetCur(*m_lin, "CantRecibida", cantidad);
        PvSetCur(*m_lin, "CantAFacturar", cantidad);
        // Read back from the line because the value came from the unit or from the product. The
        // result may be fractional: 3 at 2 per package gives 1.5. Zero per package gives 0 instead
        // of a division by zero.
        const double porEnvase = PvF(*m_lin, "CantPorEnvase")->AsFloat();
        const double envases = porEnvase > 0 ? cantidad.ToDouble() / porEnvase : 0;
        PvF(*m_lin, "Envases")->SetAsFloat(envases);
        PvF(*m_lin, "EnvasesRecibidos")->SetAsFloat(envases);
        if (!numeroOP.isEmpty()) PvSetS(*m_lin, "NumeroOP", numeroOP);
        PvSetS(*m_lin, "Almacen", almacenLinea);
        // This line takes the order's delivery date, while one made from a sale takes the sales
        // line's own.
        PvCopiar(*m_cab, "FechaEntrega", *m_lin, "FechaEntrega");
        for (const char* c : {"GrupoContable", "LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1",
                              "LibreNumerico1"})
            copiarDeProducto(c, c);
    }

    // 6. VAT by the header's regime.
    if (!producto.isEmpty() && conProducto) {
        const int regimen = PvF(*m_cab, "RegimenIVA")->AsInteger();
        QString tipo;
        // Regimes 0 and 1 use the product's normal type; regime 3 uses the special one, or the
        // normal one if that is blank. For other values `tipo` stays empty, so TipoIVA is written
        // empty and no rate is looked up.
        if (regimen == 0 || regimen == 1) tipo = P("TipoIVA")->AsString();
        else if (regimen == 3) tipo = P("TipoIVAEspecial")->AsString().trimmed().isEmpty() ? P("TipoIVA")->AsString()
                                                                                            : P("TipoIVAEspecial")->AsString();
        PvSetS(*m_lin, "TipoIVA", tipo);
        if (!tipo.trimmed().isEmpty()) {
            m_tiposIVA->SelectByPKOrRaise(Variant(tipo));
            PvSetCur(*m_lin, "IVA", PvCur(*m_tiposIVA, "IVA"));
        }
    }

    // 7. Project, reference, Intrastat and variants.
    if (!proyecto.isEmpty()) PvSetS(*m_lin, "Proyecto", proyecto);
    copiarDeProducto("Referencia", "Referencia");
    copiarDeProducto("IntrastatPaisOrigen", "IntrastatPaisOrigen");
    // The two names are spelled differently in the product and in the line; both are run-time
    // lookups and must stay as they are.
    copiarDeProducto("IntraestatCodigoNC", "IntrastatCodigoNC");
    copiarDeProducto("DimVariantes", "DimVariantes");

    // 8. The supplier's price.
    const TTarifaCompra tarifa =
        m_comun->BuscarTarifaCompra(producto, PvS(*m_lin, "Atributo1"), PvS(*m_lin, "Atributo2"), PvS(*m_lin, "Atributo3"),
                                    PvCur(*m_lin, "CantPorUnidadMedida"), PvCur(*m_lin, "Cantidad"), proveedor);
    // The search used the line's attributes, units per measure and quantity, so steps 4 and 5 must
    // have written them already.
    PvSetCur(*m_lin, "PrecioCompra", tarifa.Precio);
    PvSetCur(*m_lin, "DtoLinea1", tarifa.Dto1);
    PvSetCur(*m_lin, "DtoLinea2", tarifa.Dto2);
    // Replaces the product's own reference copied in step 7, which stays when the price record has
    // none.
    if (!tarifa.Referencia.trimmed().isEmpty()) PvSetS(*m_lin, "Referencia", tarifa.Referencia);
    if (!tarifa.UnidadMedida.trimmed().isEmpty()) {
        PvSetS(*m_lin, "UnidadMedida", tarifa.UnidadMedida);
        PvSetCur(*m_lin, "CantPorUnidadMedida", tarifa.CantPorUnidadMedida);
        // The price found is scaled to the price record's unit: 12 per unit at 0.50 gives 6.00,
        // with any minus sign dropped. With zero per unit the price written above stands.
        if (!tarifa.CantPorUnidadMedida.IsZero())
            PvSetCur(*m_lin, "PrecioCompra", PvAbs(tarifa.CantPorUnidadMedida * tarifa.Precio));
    }

    // 9. Amounts, and the line is saved.
    m_lin->CalcularImportes(m_cab);
    // Amounts are calculated once, after quantities, price, discounts and VAT are set, so a new
    // step that changes any of them belongs before that calculation.
    m_lin->Post();
    // Passing this number back as `pedido` adds the next line to the same order.
    return numero;
}

} // namespace purchases
