#include "purchases/dmDocumentosCompras.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxPrecios.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

namespace {

constexpr unsigned Required = masters::kRequerido, Code = masters::kCodigo, Upper = masters::kMayusculas,
                   NullBlank = masters::kNuloSiVacio, Words = masters::kPalabras, SiNo = masters::kSiNo,
                   Hidden = masters::kOculto, ReadOnly = masters::kSoloLectura, NewOnly = masters::kSoloNuevo,
                   Left = masters::kIzquierda;

const QString kValorIncorrecto = QStringLiteral("Valor Incorrecto");

TField* DcF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }
Money DcCur(const TkxDataComponent& dc, const char* name) { return DcF(dc, name)->AsCurrency(); }
bool DcBlank(const TkxDataComponent& dc, const char* name) { return DcF(dc, name)->AsString().trimmed().isEmpty(); }

// The quantity rule: the base units a quantity in the line's unit of
// measure stands for; `propias` when the unit has no factor nor package.
Money DcUnidadesDe(const TkxDataComponent& lin, Money cantidad, Money propias)
{
    if (cantidad.IsZero()) return Money();
    if (DcBlank(lin, "UnidadMedida")) return cantidad;
    const Money factor = DcCur(lin, "CantPorUnidadMedida");
    if (!factor.IsZero()) return cantidad * factor;
    return DcF(lin, "CantPorEnvase")->AsFloat() > 0 ? cantidad : propias;
}

} // namespace

// ------------------------------------------------------------ header

void TdcDocumentosComprasCab::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("DocumentosComprasCab"));
}

void TdcDocumentosComprasCab::DefineFields()
{
    SetCaption(QStringLiteral("Documentos Compras Cabeceras"));
    AuditFieldNames = QStringLiteral("ComProveedor;ComNombre");
    masters::AplicarCampos(*this, {
        {"TipoDoc", "Tipo Documento", ReadOnly | Left},
        {"Serie", "Serie", Required | NewOnly | Left, 3},
        {"Numero", "No Pedido", Code, 10},
        {"Fecha", "Fecha", Required},
        {"FechaEntrega", "Fecha Entrega"},
        {"Estado", "Estado", ReadOnly | Left},
        {"Conforme", "Conforme", SiNo},
        {"Centro", "Centro", Code | NullBlank, -1, "TluCentros"},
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
        {"CtaPago", "Cód. Transferencia", Code | NullBlank},
        {"RegimenIVA", "Régimen IVA"},
        {"TipoIRPF", "Tipo IRPF", Code | NullBlank, -1, "TluTiposIRPF"},
        {"DtoProveedor", "% Dto. Proveedor", 0, -1, nullptr, nullptr, "FmtDtos"},
        {"GrupoContable", "Grp. Contable Negocio", Code | NullBlank, -1, "TluGruposContablesNegocio"},
        {"Comprador", "Comprador", Code | NullBlank, -1, "TluVendedores"},
        {"Almacen", "Almacén", Code | NullBlank, -1, "TluAlmacenes"},
        {"Transportista", "Transportista", Code | NullBlank, -1, "TluTransportistas"},
        {"Portes", "Portes", Code | NullBlank, -1, "TluPortes"},
        {"AplicarIPV", "Aplicar Impto. Especial (RAEE/IBEE/PV, ...)", SiNo},
        {"IncotermsCodigo", "Incoterms (Intrastat)", Code | NullBlank},
        {"IncotermsPoblacion", "Incoterms Población", NullBlank},
        {"IntrastatDeclarar", "Intrastat - Incluir en Declaración", SiNo},
        {"IntrastatNaturaleza", "Intrastat - Naturaleza Transacción", Code | NullBlank},
        {"IntrastatModoTransporte", "Intrastat - Modo Transporte", Code | NullBlank},
        {"IntrastatPuerto", "Intrastat - Cód. Puerto", Code | NullBlank},
        {"Bultos", "Bultos"},
        {"Moneda", "Moneda", Code | NullBlank, -1, "TluMonedas"},
        {"Cotizacion", "Cotización", Required | ReadOnly},
        {"MonedaDecimales", "Decimales Moneda", ReadOnly},
        {"NumAlbaran", "Albaran No.", Code},
        {"Comentario", "Comentario"},
        {"Peso", "Peso"},
        {"Volumen", "Volumen"},
        {"FechaCreado", "Fecha Creado", ReadOnly},
        {"FechaActualizado", "Fecha Actualizado", ReadOnly},
        {"Operador", "Operador", ReadOnly, -1, "TluUsuarios"},
        {"LibreClave1", nullptr, Code | NullBlank},
        {"LibreClave2", nullptr, Code | NullBlank},
    });
    DcF(*this, "TipoDoc")->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("Presupuesto"), QStringLiteral("Pedido")}));
    DcF(*this, "Serie")->SetDisplayFormat(GetSeriesLetterPickList());
    DcF(*this, "Estado")->SetDisplayFormat(
        JoinOptions({QString::fromUtf8("Edición"), QStringLiteral("Impreso"), QString::fromUtf8("Histórico")}));
    GetFieldAnnex(DcF(*this, "EnvCodigo"))->KeyPrefixFields = QStringLiteral("ComProveedor");
    GetFieldAnnex(DcF(*this, "CtaPago"))->KeyPrefixFields = QStringLiteral("ComProveedor");
}

void TdcDocumentosComprasCab::SetTipoDoc(int tipo)
{
    m_tipoDoc = tipo;
    if (tipo != kTipoDocPresupuestoCompra && tipo != kTipoDocPedidoCompra) return;
    const bool presupuesto = tipo == kTipoDocPresupuestoCompra;
    TField* numero = DcF(*this, "Numero");
    GetFieldAnnex(numero)->LookupModule = presupuesto ? QStringLiteral("TqzPV101") : QStringLiteral("TqzPV201");
    numero->SetDisplayLabel(presupuesto ? QString::fromUtf8("Nº Presupuesto") : QString::fromUtf8("Nº Pedido"));
    DcF(*this, "Fecha")->SetDisplayLabel(presupuesto ? QStringLiteral("Fecha Presupuesto") : QStringLiteral("Fecha Pedido"));
    if (presupuesto) DcF(*this, "NumAlbaran")->SetDisplayLabel(QString::fromUtf8("Nº Pedido Destino"));
}

void TdcDocumentosComprasCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    const QDateTime ahora = CurrentDateTime();
    const QDateTime hoy(CurrentDate(), QTime(0, 0));
    DcF(*this, "TipoDoc")->SetAsInteger(m_tipoDoc);
    DcF(*this, "Serie")->SetAsInteger(1);
    DcF(*this, "Fecha")->SetAsDateTime(hoy);
    DcF(*this, "FechaEntrega")->SetAsDateTime(hoy);
    DcF(*this, "FechaCreado")->SetAsDateTime(ahora);
    DcF(*this, "FechaActualizado")->SetAsDateTime(ahora);
    DcF(*this, "Conforme")->SetAsInteger(1);
    DcF(*this, "Cotizacion")->SetAsFloat(1);
    DcF(*this, "MonedaDecimales")->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
    DcF(*this, "IntrastatDeclarar")->SetAsInteger(0);
    DcF(*this, "AplicarIPV")->SetAsInteger(0);
}

void TdcDocumentosComprasCab::BeforePost()
{
    DcF(*this, "FechaActualizado")->SetAsDateTime(CurrentDateTime());
    DcF(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

bool TdcDocumentosComprasCab::DoNavigate(int direction)
{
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
    const char* dtos = "FmtDtos";
    const char* moneda = "FmtMoneda";
    masters::AplicarCampos(*this, {
        {"TipoDoc", "Tipo Documento", Left},
        {"Numero", "Nº Pedido Compra", Required | Code, 10},
        {"Linea", "Nº Línea", Required},
        {"Producto", "Producto", Code | Upper | NullBlank, 8, nullptr, "TqzPR010"},
        {"Descripcion", "Descripción", 0, 35},
        {"CodEAN", "Cód. EAN", Code | NullBlank},
        {"Referencia", "Referencia Proveedor", Code | NullBlank, 15, nullptr, "TqzPR012"},
        {"Atributo1", nullptr, Code | NullBlank, -1, "TluVariante1"},
        {"Atributo2", nullptr, Code | NullBlank, -1, "TluVariante2"},
        {"Atributo3", nullptr, Code | NullBlank, -1, "TluVariante3"},
        {"Atributo4", nullptr, NullBlank},
        {"Almacen", "Almacén", Code | NullBlank, -1, "TluAlmacenes"},
        {"UnidadMedida", "Und. Medida", Code | NullBlank, -1, "TluProductosUnidadesMed"},
        {"NumeroSerie", "Lote", Code | Upper | NullBlank},
        {"FechaCaducidad", "Fecha Caducidad"},
        {"TipoIVA", "Tipo IVA", Code | NullBlank, -1, "TluTiposIVA"},
        {"GrupoContable", "Grupo Contable", Code | NullBlank, -1, "TluGruposContablesProductos"},
        {"Unidades", "Unidades", 0, 6, nullptr, nullptr, cantidad},
        {"UnidadesRecibidas", "Unidades Recibidas", 0, 6, nullptr, nullptr, cantidad},
        {"Cantidad", "Cantidad", 0, 6, nullptr, nullptr, cantidad},
        {"CantRecibida", "Cant. Recibida", 0, 6, nullptr, nullptr, cantidad},
        {"CantAFacturar", "Cant. a Facturar", 0, 6, nullptr, nullptr, cantidad},
        {"CantPorEnvase", "Cant. por Envase"},
        {"Envases", "Envases", 0, 6},
        {"EnvasesRecibidos", "Envases Recibidos", 0, 6},
        {"PrecioCompra", "Precio", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
        {"DtoLinea1", "% Dto. 1", 0, 4, nullptr, nullptr, dtos},
        {"DtoLinea2", "% Dto. 2", 0, 4, nullptr, nullptr, dtos},
        {"DtoCantidad", "% Dto. por Cant.", 0, 4, nullptr, nullptr, dtos},
        {"DtoProveedor", "% Dto. Proveedor", 0, 4, nullptr, nullptr, dtos},
        {"Importe", "Importe", ReadOnly, -1, nullptr, nullptr, moneda},
        {"ImporteDL", "Importe (DL)", ReadOnly, -1, nullptr, nullptr, moneda},
        {"ImporteDtos", "Importe Dtos.", ReadOnly, -1, nullptr, nullptr, moneda},
        {"PrecioNetoDL", "Precio Neto (DL)", ReadOnly, -1, nullptr, nullptr, "FmtPrecioCoste"},
        {"FechaEntrega", "Fecha Entrega"},
        {"IVA", "% IVA", ReadOnly, 6, nullptr, nullptr, "FmtPorcImptos"},
        {"RE", "% RE", ReadOnly, 6, nullptr, nullptr, "FmtPorcImptos"},
        {"IPV", "Impto. Especial (RAEE/IBEE/PV,...)", 0, 6, nullptr, nullptr, "FmtFlotante"},
        {"TotUnidadesRecibidas", "Tot. Unid. Recibidas", ReadOnly, 6, nullptr, nullptr, cantidad},
        {"TotCantRecibida", "Tot. Cant. Recibida", ReadOnly, -1, nullptr, nullptr, cantidad},
        {"TotEnvasesRecibidos", "Tot. Envases Recibidos", ReadOnly, 6},
        {"CantPorUnidadMedida", "Cant. por Und. Medida", ReadOnly, -1, nullptr, nullptr, cantidad},
        {"PesoBruto", "Peso Bruto Unidad", 0, -1, nullptr, nullptr, "FmtPeso"},
        {"PesoNeto", "Peso Neto Unidad", 0, -1, nullptr, nullptr, "FmtPeso"},
        {"Volumen", "Volumen Unidad", 0, -1, nullptr, nullptr, "FmtVolumen"},
        {"PorcRendimientoFS", "% Rendimiento Frutos Secos"},
        {"PedidoVentaNumero", "Nº Pedido Venta", Code, 10},
        {"PedidoVentaLinea", "Línea Pedido Venta ", 0, -1, nullptr, nullptr, "FmtEntero"},
        {"Proyecto", "Proyecto", Code | NullBlank, -1, "TluProyectos", "TqzPY010"},
        {"NumeroOP", "Nº O.P.", 0, 10},
        {"LineaOP", "Nº Línea O.P.", Hidden},
        {"NumeroOT", "Nº O.T.", 0, 10},
        {"LineaOT", "Nº Línea O.T."},
        {"IntrastatCodigoNC", "Intrastat - Cód. NC", Code | NullBlank},
        {"IntrastatPaisOrigen", "Intrastat - País Origen", Code | NullBlank, -1, "TluPaises"},
        {"IntrastatRegimenEstadistico", "Intrastat - Rég. Estadís.", NullBlank},
        {"IntrastatMasaNeta", "Intrastat - Masa Neta", NullBlank, -1, nullptr, nullptr, cantidad},
        {"IntrastatUnidadSuplementaria", "Intrastat - Und. Suplementaria", NullBlank, -1, nullptr, nullptr, cantidad},
        {"IntrastatImporteFacturado", "Intrastat - Imp. Facturado", NullBlank, -1, nullptr, nullptr, moneda},
        {"IntrastatValorEstadistico", "Intrastat - Valor Estadís.", NullBlank, -1, nullptr, nullptr, moneda},
        {"DimVariantes", "Dimensiones Variantes", ReadOnly},
        {"LibreClave1", nullptr, Code | NullBlank},
        {"LibreClave2", nullptr, Code | NullBlank},
        {"ToleranciaHumedImpur", "Tolerancia Humed. Impur.", 0, -1, nullptr, nullptr, dtos},
        {"ToleranciaAcidez", "Tolerancia Acidez", 0, -1, nullptr, nullptr, dtos},
    });
    DcF(*this, "TipoDoc")->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("Presupuesto"), QStringLiteral("Pedido")}));
    for (const char* paquetes : {"Envases", "EnvasesRecibidos", "TotEnvasesRecibidos"})
        DcF(*this, paquetes)->SetDisplayFormat(QStringLiteral("#,##0.###;; "));
    for (const char* variante : {"Atributo1", "Atributo2", "Atributo3", "UnidadMedida"})
        GetFieldAnnex(DcF(*this, variante))->KeyPrefixFields = QStringLiteral("Producto");
}

void TdcDocumentosComprasLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    DcF(*this, "CantPorEnvase")->SetAsFloat(1);
    DcF(*this, "DimVariantes")->SetAsInteger(0);
}

Money TdcDocumentosComprasLin::GetUnidadesCalculadas() const
{
    return DcUnidadesDe(*this, DcCur(*this, "Cantidad"), DcCur(*this, "Unidades"));
}

Money TdcDocumentosComprasLin::GetUnidadesRecibidasCalculadas() const
{
    return DcUnidadesDe(*this, DcCur(*this, "CantRecibida"), DcCur(*this, "UnidadesRecibidas"));
}

Money TdcDocumentosComprasLin::GetCantidadCalculada() const
{
    const Money unidades = DcCur(*this, "Unidades");
    if (unidades.IsZero()) return DcCur(*this, "Cantidad");
    const Money factor = DcCur(*this, "CantPorUnidadMedida");
    if (!DcBlank(*this, "UnidadMedida") && !factor.IsZero()) return unidades / factor;
    return unidades;
}

int TdcDocumentosComprasLin::GetTipoLinea() const
{
    if (!DcBlank(*this, "Producto")) return 0;
    if (!DcCur(*this, "Cantidad").IsZero()) return 2;
    return DcBlank(*this, "Descripcion") ? 3 : 1;
}

void TdcDocumentosComprasLin::Validate()
{
    TField* producto = DcF(*this, "Producto");
    if (DcCur(*this, "PrecioCompra") < Money()) RaiseFieldError(DcF(*this, "PrecioCompra"), QStringLiteral("No puede ser Negativo"), producto);
    const auto comprobar = [&](const char* unidades, const char* cantidad, Money calculadas) {
        const Money u = DcCur(*this, unidades);
        const Money c = DcCur(*this, cantidad);
        if (c.IsZero() && u.IsZero()) return;
        if (c.IsZero() || u.IsZero() || calculadas != u) RaiseFieldError(DcF(*this, unidades), kValorIncorrecto, producto);
    };
    comprobar("Unidades", "Cantidad", GetUnidadesCalculadas());
    comprobar("UnidadesRecibidas", "CantRecibida", GetUnidadesRecibidasCalculadas());
}

void TdcDocumentosComprasLin::CalcularImportes(const TkxDataComponent* cab)
{
    if (!cab) return;
    const uint8_t decimales = static_cast<uint8_t>(DcF(*cab, "MonedaDecimales")->AsInteger());
    const QList<Money> dtos{DcCur(*this, "DtoLinea1"), DcCur(*this, "DtoLinea2"), DcCur(*this, "DtoCantidad"), DcCur(*this, "DtoProveedor")};
    const Money cantAFacturar = DcCur(*this, "CantAFacturar");
    const Money precio = DcCur(*this, "PrecioCompra");
    const Money recargo = DcCur(*this, "Cantidad") * DcCur(*this, "IPV");
    const Money rendimiento = DcCur(*this, "PorcRendimientoFS");
    const Money pesoBruto = Money::FromDouble(DcF(*this, "PesoBruto")->AsFloat());
    const Money bruto = cantAFacturar * precio;
    Money importe;
    if (!rendimiento.IsZero() && !pesoBruto.IsZero())
        importe = products::CalcImporteLinea(decimales, dtos, cantAFacturar, precio, recargo, rendimiento, pesoBruto);
    else
        importe = products::ApplyDescuentosRounded(decimales, dtos, bruto, recargo);
    DcF(*this, "Importe")->SetAsCurrency(importe);
    DcF(*this, "ImporteDtos")->SetAsCurrency(products::CalcImporteDescuentos(decimales, dtos, bruto));
    const double cotizacion = DcF(*cab, "Cotizacion")->AsFloat();
    const Money tasa = cotizacion == 0 ? Money::FromInt(1) : Money::FromDouble(cotizacion);
    const auto abs = [](Money m) { return m < Money() ? -m : m; };
    const Money unidades = DcCur(*this, "Unidades");
    const Money cantidad = DcCur(*this, "Cantidad");
    if (!DcBlank(*this, "UnidadMedida") && !DcCur(*this, "CantPorUnidadMedida").IsZero() && !unidades.IsZero())
        DcF(*this, "PrecioNetoDL")->SetAsCurrency(abs(importe * tasa / unidades));
    else if (!cantidad.IsZero())
        DcF(*this, "PrecioNetoDL")->SetAsCurrency(abs(importe * tasa / cantidad));
    DcF(*this, "ImporteDL")->SetAsCurrency(tasa == Money::FromInt(1) ? importe : RoundCurr(2, importe * tasa));
}

} // namespace purchases
