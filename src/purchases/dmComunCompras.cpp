/*
 * Applies the purchase rules to the row a component is on, reaching fields by name and keeping no
 * state between calls. Two tables of field descriptions drive the decoration. UnidadesLineaCompra
 * is the centre of the quantity rules: the check before saving recomputes the units with it, and
 * CantidadLineaCompra goes the other way. For the amounts, the line's numbers are gathered, handed
 * to the documents and products helpers and written back. The header's decimals and rate enter
 * there, so they must be filled in before a line is calculated.
 */
#include "purchases/dmComunCompras.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "documents/kxLineasDocumentos.h"
#include "products/kxPrecios.h"
#include "purchases/purchasesCampos_p.h"

namespace purchases {

using namespace campos;

namespace {

const QString kValorIncorrecto = QStringLiteral("Valor Incorrecto");

// The fields every purchase header decorates alike.
const masters::TCampo kCabecera[] = {
        {"Serie", "Serie", Required | NewOnly | Left, 3},
        {"Conforme", "Conforme", SiNo},
        {"ComProveedor", "Código Proveedor", Required, -1, nullptr, "TqzPV010"},
        {"ComNombre", "Nombre Proveedor", Words, 35},
        {"ComDirec1", "Dirección 1"},
        {"ComDirec2", "Dirección 2"},
        {"ComPoblacion", "Población"},
        {"ComCPostal", "C.Postal", 0, -1, nullptr, "TqzGN039B"},
        {"ComEstado", "Provincia", Code | NullBlank},
        {"ComPais", "País", Code | NullBlank, -1, "TluPaises"},
        {"ComResponsable", "Responsable"},
        {"ComTelefono", "Teléfono"},
        {"TipoNIF", "Tipo Identificación Fiscal", Left, 12},
        {"NIF", "NIF"},
        {"NReferencia", "Nuestra Referencia"},
        {"Proyecto", "Proyecto", Code | NullBlank, -1, "TluProyectos", "TqzPY010"},
        {"FrarProveedor", "Facturar a Proveedor", Required, -1, nullptr, "TqzPV010"},
        {"EnvCodigo", "Env. Codigo", Code | NullBlank},
        {"EnvNombre", "Env. Nombre", 0, 35},
        {"EnvDirec1", "Env. Dirección 1"},
        {"EnvDirec2", "Env. Dirección 2"},
        {"EnvPoblacion", "Env. Población"},
        {"EnvCPostal", "Env. C.Postal", 0, -1, nullptr, "TqzGN039B"},
        {"EnvEstado", "Env. Provincia", Code | NullBlank},
        {"EnvPais", "Env. País", Code | NullBlank, -1, "TluPaises"},
        {"EnvResponsable", "Env. Responsable"},
        {"FormaPago", "Forma Pago", Code | NullBlank, -1, "TluFormasPago"},
        {"CtaPago", "Cód. Transferencia", Code | NullBlank, -1, "TluProveedoresCtaPago"},
        {"RegimenIVA", "Régimen IVA"},
        {"TipoIRPF", "Tipo IRPF", Code | NullBlank, -1, "TluTiposIRPF"},
        {"DtoProveedor", "% Dto. Proveedor", 0, -1, nullptr, nullptr, "FmtDtos"},
        {"GrupoContable", "Grp. Contable Negocio", Code | NullBlank, -1, "TluGruposContablesNegocio"},
        {"Comprador", "Comprador", Code | NullBlank, -1, "TluVendedores"},
        {"Transportista", "Transportista", Code | NullBlank, -1, "TluTransportistas"},
        {"Portes", "Portes", Code | NullBlank, -1, "TluPortes"},
        {"AplicarIPV", "Aplicar Impto. Especial (RAEE/IBEE/PV, ...)", SiNo},
        {"IncotermsCodigo", "Incoterms (Intrastat)", Code | NullBlank, -1, "TluIncoterms"},
        {"IncotermsPoblacion", "Incoterms Población", NullBlank},
        {"IntrastatDeclarar", "Intrastat - Incluir en Declaración", SiNo},
        {"IntrastatNaturaleza", "Intrastat - Naturaleza Transacción", Code | NullBlank, -1, "TluIntrastatNaturalezaTransaccion"},
        {"IntrastatModoTransporte", "Intrastat - Modo Transporte", Code | NullBlank, -1, "TluIntrastatModoTransporte"},
        {"IntrastatPuerto", "Intrastat - Cód. Puerto", Code | NullBlank, -1, "TluIntrastatPuerto"},
        {"Moneda", "Moneda", Code | NullBlank, -1, "TluMonedas"},
        {"Cotizacion", "Cotización", Required | ReadOnly},
        {"MonedaDecimales", "Decimales Moneda", ReadOnly},
        {"Comentario", "Comentario"},
        {"FechaCreado", "Fecha Creado", ReadOnly},
        {"FechaActualizado", "Fecha Actualizado", ReadOnly},
        {"Operador", "Operador", ReadOnly, -1, "TluUsuarios"},
        {"LibreClave1", nullptr, Code | NullBlank, -1, "TluCTC_Proveedor1"},
        {"LibreClave2", nullptr, Code | NullBlank, -1, "TluCTC_Proveedor2"},
};

// The fields every purchase line decorates alike.
const masters::TCampo kCampos[] = {
    {"Producto", "Producto", Code | Upper | NullBlank, 8, nullptr, "TqzPR010"},
    {"Descripcion", "Descripción", 0, 35},
    {"CodEAN", "Cód. EAN", Code | NullBlank},
    {"Atributo1", nullptr, Code | NullBlank, -1, "TluVariante1"},
    {"Atributo2", nullptr, Code | NullBlank, -1, "TluVariante2"},
    {"Atributo3", nullptr, Code | NullBlank, -1, "TluVariante3"},
    {"Atributo4", nullptr, NullBlank},
    {"Almacen", "Almacén", Code | NullBlank, -1, "TluAlmacenes"},
    {"UnidadMedida", "Und. Medida", Code | NullBlank, -1, "TluProductosUnidadesMed"},
    {"NumeroSerie", "Lote", Code | Upper | NullBlank},
    {"FechaCaducidad", "Fecha Caducidad"},
    {"TipoIVA", "Tipo IVA", Code | NullBlank, -1, "TluTiposIVA"},
    {"Unidades", "Unidades", 0, 6, nullptr, nullptr, "FmtCantidad"},
    {"Cantidad", "Cantidad", 0, 6, nullptr, nullptr, "FmtCantidad"},
    {"CantAFacturar", "Cant. a Facturar", 0, 6, nullptr, nullptr, "FmtCantidad"},
    {"CantPorEnvase", "Cant. por Envase"},
    {"Envases", "Envases", 0, 6},
    {"PrecioCompra", "Precio", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
    {"DtoLinea1", "% Dto. 1", 0, 4, nullptr, nullptr, "FmtDtos"},
    {"DtoLinea2", "% Dto. 2", 0, 4, nullptr, nullptr, "FmtDtos"},
    {"DtoCantidad", "% Dto. por Cant.", 0, 4, nullptr, nullptr, "FmtDtos"},
    {"DtoProveedor", "% Dto. Proveedor", 0, 4, nullptr, nullptr, "FmtDtos"},
    {"ImporteDL", "Importe (DL)", ReadOnly, -1, nullptr, nullptr, "FmtMoneda"},
    {"ImporteDtos", "Importe Dtos.", ReadOnly, -1, nullptr, nullptr, "FmtMoneda"},
    {"PrecioNetoDL", "Precio Neto (DL)", ReadOnly, -1, nullptr, nullptr, "FmtPrecioCoste"},
    {"IVA", "% IVA", ReadOnly, 6, nullptr, nullptr, "FmtPorcImptos"},
    {"RE", "% RE", ReadOnly, 6, nullptr, nullptr, "FmtPorcImptos"},
    {"IPV", "Impto. Especial (RAEE/IBEE/PV,...)", 0, 6, nullptr, nullptr, "FmtFlotante"},
    {"CantPorUnidadMedida", "Cant. por Und. Medida", ReadOnly, -1, nullptr, nullptr, "FmtCantidad"},
    {"PesoBruto", "Peso Bruto Unidad", 0, -1, nullptr, nullptr, "FmtPeso"},
    {"PesoNeto", "Peso Neto Unidad", 0, -1, nullptr, nullptr, "FmtPeso"},
    {"Volumen", "Volumen Unidad", 0, -1, nullptr, nullptr, "FmtVolumen"},
    {"PorcRendimientoFS", "% Rendimiento Frutos Secos", 0, -1, nullptr, nullptr, "FmtPorcComis"},
    {"PedidoVentaNumero", "Nº Pedido Venta", Code, 10},
    {"PedidoVentaLinea", "Línea Pedido Venta ", 0, -1, nullptr, nullptr, "FmtEntero"},
    {"Proyecto", "Proyecto", Code | NullBlank, -1, "TluProyectos", "TqzPY010"},
    {"LineaOP", "Nº Línea O.P.", Hidden},
    {"LineaOT", "Nº Línea O.T."},
    {"IntrastatCodigoNC", "Intrastat - Cód. NC", Code | NullBlank, -1, "TluIntraestatCodigosNC"},
    {"IntrastatPaisOrigen", "Intrastat - País Origen", Code | NullBlank, -1, "TluPaises"},
    {"IntrastatRegimenEstadistico", "Intrastat - Rég. Estadís.", NullBlank},
    {"IntrastatMasaNeta", "Intrastat - Masa Neta", NullBlank, -1, nullptr, nullptr, "FmtCantidad"},
    {"IntrastatUnidadSuplementaria", "Intrastat - Und. Suplementaria", NullBlank, -1, nullptr, nullptr, "FmtCantidad"},
    {"IntrastatImporteFacturado", "Intrastat - Imp. Facturado", NullBlank, -1, nullptr, nullptr, "FmtMoneda"},
    {"IntrastatValorEstadistico", "Intrastat - Valor Estadís.", NullBlank, -1, nullptr, nullptr, "FmtMoneda"},
    {"DimVariantes", "Dimensiones Variantes", ReadOnly},
    {"LibreClave1", nullptr, Code | NullBlank, -1, "TluCTC_Producto1"},
    {"LibreClave2", nullptr, Code | NullBlank, -1, "TluCTC_Producto2"},
    {"ToleranciaHumedImpur", "Tolerancia Humed. Impur.", 0, -1, nullptr, nullptr, "FmtDtos"},
    {"ToleranciaAcidez", "Tolerancia Acidez", 0, -1, nullptr, nullptr, "FmtDtos"},
};

} // namespace

// The order of the tests decides the result: quantity 2 with a unit of factor 12 gives 24, but
// without a unit the factor is not even read and a leftover 12 still gives 2. Only the last case
// hands `propias` back, so a caller that passes the line's own units and compares them with the
// result finds them equal there, whatever they are.
Money UnidadesLineaCompra(const TkxDataComponent& lin, Money cantidad, Money propias)
{
    if (cantidad.IsZero()) return Money();
    if (Blank(lin, "UnidadMedida")) return cantidad;
    const Money factor = Cur(lin, "CantPorUnidadMedida");
    if (!factor.IsZero()) return cantidad * factor;
    // CantPorEnvase is only tested for being above 0 and is not multiplied: quantity 5 with 6 per
    // package gives 5, not 30.
    return F(lin, "CantPorEnvase")->AsFloat() > 0 ? cantidad : propias;
}

// Units 24 give quantity 2 with a unit of factor 12, and 24 with no unit or no factor.
// CantPorEnvase plays no part, so for a unit with neither factor nor package the result can differ
// from a Cantidad that ValidarLineaCompra accepts.
Money CantidadLineaCompra(const TkxDataComponent& lin)
{
    const Money unidades = Cur(lin, "Unidades");
    // Zero units tell nothing about the quantity, so the line's own one is returned instead of 0.
    if (unidades.IsZero()) return Cur(lin, "Cantidad");
    const Money factor = Cur(lin, "CantPorUnidadMedida");
    if (!Blank(lin, "UnidadMedida") && !factor.IsZero()) return unidades / factor;
    return unidades;
}

// The first test that holds wins. A product gives 0 even with no quantity; without one, a quantity
// of 3 gives 2 whether or not there is a description, and only at quantity 0 does the description
// tell a text line from an empty one.
int TipoLineaCompra(const TkxDataComponent& lin)
{
    if (!Blank(lin, "Producto")) return 0;
    if (!Cur(lin, "Cantidad").IsZero()) return 2;
    return Blank(lin, "Descripcion") ? 3 : 1;
}

void CalcularImportesLineaCompra(TkxDataComponent& lin, const TkxDataComponent& cab, Money sumar)
{
    documents::TMonedaDocumento moneda;
    moneda.Decimales = static_cast<uint8_t>(F(cab, "MonedaDecimales")->AsInteger());
    moneda.Cotizacion = F(cab, "Cotizacion")->AsFloat();
    const QList<Money> dtos{Cur(lin, "DtoLinea1"), Cur(lin, "DtoLinea2"), Cur(lin, "DtoCantidad"), Cur(lin, "DtoProveedor")};
    const Money cantAFacturar = Cur(lin, "CantAFacturar");
    const Money precio = Cur(lin, "PrecioCompra");
    // The levy follows Cantidad while the price follows CantAFacturar: with 10 and 6 of them and
    // an IPV of 0.50, the levy is 5.00 although only 6 are charged at the price.
    const Money impuesto = documents::MultiplicarGuardado(Cur(lin, "Cantidad"), Cur(lin, "IPV"));
    const Money rendimiento = Cur(lin, "PorcRendimientoFS");
    const Money pesoBruto = Money::FromDouble(F(lin, "PesoBruto")->AsFloat());
    documents::TLineaImportes l;
    // Pricing by yield needs both the percentage and the gross weight; with either at 0 the line
    // falls back to price times quantity.
    if (!rendimiento.IsZero() && !pesoBruto.IsZero()) {
        // Priced by yield: the amount of the yield (none for a zero gross,
        // levy and all), to which a note's freight and surcharge add.
        l.ImporteRecargo =
            products::CalcImporteLinea(moneda.Decimales, dtos, cantAFacturar, precio, impuesto, rendimiento, pesoBruto) + sumar;
    } else {
        // Price, quantity and discounts are handed over in this branch only. Under yield pricing
        // ImporteRecargo already carries the discounted amount, and filling these in as well would
        // count the goods twice.
        l.Precio = precio;
        l.CantAFacturar = cantAFacturar;
        l.Dtos = dtos;
        l.ImporteRecargo = impuesto + sumar;
    }
    l.ConUnidadMedida = !Blank(lin, "UnidadMedida") && !Cur(lin, "CantPorUnidadMedida").IsZero();
    l.UnidadesNeto = Cur(lin, "Unidades");
    l.CantidadNeto = Cur(lin, "Cantidad");
    // Without quantities the net price stays as it is.
    l.PrecioNetoDL = Cur(lin, "PrecioNetoDL");
    const documents::TImportesLinea r = documents::CalcImportesLinea(moneda, l);
    F(lin, "Importe")->SetAsCurrency(r.Importe);
    // What the discounts take off the quantity at the price, under yield
    // pricing too.
    F(lin, "ImporteDtos")
        ->SetAsCurrency(products::CalcImporteDescuentos(moneda.Decimales, dtos, documents::MultiplicarGuardado(precio, cantAFacturar)));
    F(lin, "PrecioNetoDL")->SetAsCurrency(r.PrecioNetoDL);
    F(lin, "ImporteDL")->SetAsCurrency(r.ImporteDL);
    // What the purchase totals sum with the VAT: the amount and its VAT and
    // surcharge quotas, at the document's decimals.
    F(lin, "ImporteConIVA")
        ->SetAsCurrency(r.Importe + products::CalcCuotasImpuestos(moneda.Decimales, r.Importe, Cur(lin, "IVA"), Cur(lin, "RE")));
}

// The checks run in a fixed order, and the first that fails is the one reported. Each reads the
// row as it stands and nothing is corrected here, so units and quantities must be brought into
// line before posting. Negative quantities are accepted when the pair agrees, such as -2 and -24
// with a factor of 12.
void ValidarLineaCompra(TkxDataComponent& lin, bool recibidas, bool cantidadConPrecio)
{
    TField* producto = F(lin, "Producto");
    if (Cur(lin, "PrecioCompra") < Money()) RaiseFieldError(F(lin, "PrecioCompra"), QStringLiteral("No puede ser Negativo"), producto);
    // Checks one pair of units and quantity, so that the received figures obey the same rule as
    // the main ones. Both at 0 is a line without quantity and passes; one of them alone at 0 fails
    // before the rule is asked.
    const auto comprobar = [&](const char* unidades, const char* cantidad) {
        const Money u = Cur(lin, unidades);
        const Money c = Cur(lin, cantidad);
        if (c.IsZero() && u.IsZero()) return;
        // Quantity 2 with factor 12 demands exactly 24 units, and 23 raises the error. `u` goes in
        // as the line's own units, so a unit with neither factor nor package accepts any pair
        // without a zero.
        if (c.IsZero() || u.IsZero() || UnidadesLineaCompra(lin, c, u) != u) RaiseFieldError(F(lin, unidades), kValorIncorrecto, producto);
    };
    comprobar("Unidades", "Cantidad");
    if (recibidas) comprobar("UnidadesRecibidas", "CantRecibida");
    // A zero quantity here means zero units as well, since the pair has already been checked
    // above.
    if (cantidadConPrecio && !Cur(lin, "PrecioCompra").IsZero() && Cur(lin, "Cantidad").IsZero())
        RaiseFieldError(F(lin, "Cantidad"), QStringLiteral("No puede ser 0"), producto);
}

void DecorarCabeceraCompra(TkxDataComponent& cab)
{
    for (const masters::TCampo& campo : kCabecera) masters::AplicarCampo(cab, campo);
    F(cab, "Serie")->SetDisplayFormat(GetSeriesLetterPickList());
    // Both codes are looked up within a supplier, so the row's ComProveedor goes in front of them
    // in the key.
    for (const char* clave : {"EnvCodigo", "CtaPago"}) GetFieldAnnex(F(cab, clave))->KeyPrefixFields = QStringLiteral("ComProveedor");
}

// Moneda, the supplier and the document's own dates are left to the caller. The rate and decimals
// are set here because CalcularImportesLineaCompra reads them from the header as soon as a line is
// calculated.
void NuevaCabeceraCompra(TkxDataComponent& cab)
{
    const QDateTime ahora = CurrentDateTime();
    F(cab, "Serie")->SetAsInteger(1);
    F(cab, "FechaCreado")->SetAsDateTime(ahora);
    F(cab, "FechaActualizado")->SetAsDateTime(ahora);
    F(cab, "Conforme")->SetAsInteger(1);
    F(cab, "Cotizacion")->SetAsFloat(1);
    F(cab, "MonedaDecimales")->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
    F(cab, "IntrastatDeclarar")->SetAsInteger(0);
    F(cab, "AplicarIPV")->SetAsInteger(0);
}

void SellarCabeceraCompra(TkxDataComponent& cab)
{
    F(cab, "FechaActualizado")->SetAsDateTime(CurrentDateTime());
    F(cab, "Operador")->SetAsInteger(CurrentUserNumber());
}

void DecorarLineaCompra(TkxDataComponent& lin)
{
    for (const masters::TCampo& campo : kCampos) masters::AplicarCampo(lin, campo);
    // The three parts are the formats of positive, negative and zero values; the blank last one
    // keeps a count of 0 from showing.
    F(lin, "Envases")->SetDisplayFormat(QStringLiteral("#,##0.###;; "));
    // The empty first option takes position 0, so that values 1 to 5 fall on the captions with the
    // same numbers.
    F(lin, "IntrastatRegimenEstadistico")
        ->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("1. Destino Final"), QStringLiteral("2. Temp.Reintroduc. / Dest. Final Otro"),
                                        QStringLiteral("3. Temp. Reparadas / Temp. Transform."), QStringLiteral("4. Devueltas mismo Estado"),
                                        QStringLiteral("5. Devueltas Trasform.")}));
    // Variants and units of measure are looked up within a product, so the row's Producto goes in
    // front of their codes. Atributo4 has no list and needs no prefix.
    for (const char* variante : {"Atributo1", "Atributo2", "Atributo3", "UnidadMedida"})
        GetFieldAnnex(F(lin, variante))->KeyPrefixFields = QStringLiteral("Producto");
}

} // namespace purchases
