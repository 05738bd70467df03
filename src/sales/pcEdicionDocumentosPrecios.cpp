// The pricing of a quote or order line: price and discounts from the price
// finder, the net and VAT-inclusive prices, VAT and surcharge, the chained
// discounts, a typed margin that sets the price or a first discount, the
// cost, the commission, the customer's references, the price history and
// the line's amounts.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/qzVentasBuscarComision.h"
#include "sales/salesEdicionPrecios_p.h"
#include "stock/qzStock.h"

namespace sales {

// ------------------------------------------------------------ installation

void TpcEdicionDocumentosVentas::InstalarReglasPrecios()
{
    precios::TReglasPrecioLinea reglas;
    reglas.Cab = m_cab;
    reglas.Lin = m_lin;
    reglas.CalculandoPrecio = &m_calculandoPrecio;
    reglas.AplicandoProducto = &m_aplicandoProducto;
    reglas.CambiandoDtoCantidad = &m_cambiandoDtoCantidad;
    reglas.AsignandoDtoCliente = &m_asignandoDtoCliente;
    reglas.Calcular = [this] { CalcularLinea(); };
    reglas.Medidas = [this] { CalcularFacturacionPorMedida(nullptr); };
    reglas.CalcImporteRecargo = [this] { m_lin->CalcImporteRecargo(m_cab); };
    reglas.TiposIVA = [this]() -> masters::TdcTiposIVA& { return *GetTiposIVA(); };
    precios::InstalarReglasPrecioLinea(reglas);

    TField* margen = LinCampo(QStringLiteral("Margen"));
    margen->OnValidate = [this](TField* f) {
        if (m_calculandoImportes) return;
        const uint8_t tipo = products::ProductsOptions().TipoCalculoMArgen;
        // Without a margin kind there is no price to reach: a typed margin
        // would only wipe the price out with a 100 % discount (the 0 that
        // such a company's lines hold changes nothing).
        if (tipo != 1 && tipo != 2 && !f->AsCurrency().IsZero()) RaiseFieldError(f, QStringLiteral("Valor Incorrecto"));
        if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
        if (tipo == 2 && !LinCampo(QStringLiteral("PrecioCosteDL"))->AsCurrency().IsZero() &&
            f->AsFloat() > 99.99999)
            RaiseStop(f->DisplayLabel() + QStringLiteral(": El margen sobre venta no puede ser superior al ") +
                      QStringLiteral("100") + QStringLiteral(" %"));
    };
    margen->OnChange = [this](TField*) { AplicarMargen(); };

    TField* referencia = LinCampo(QStringLiteral("CodigoClienteProducto"));
    referencia->OnValidate = [this](TField* f) {
        if (m_aplicandoProducto || m_sinComprobarLineas) return;
        precios::ValidarReferenciaCliente(*m_cab, *m_lin, *BuscadorPrecios(), f->AsString().trimmed());
    };
    referencia->OnChange = [this](TField* f) {
        if (m_aplicandoProducto || m_sinComprobarLineas) return;
        precios::GuardarReferenciaCliente(*m_cab, *m_lin, *BuscadorPrecios(), f->AsString().trimmed());
    };
}

TqzVentasBuscarPrecioYDtos* TpcEdicionDocumentosVentas::BuscadorPrecios()
{
    if (!m_buscarPrecio) m_buscarPrecio = new TqzVentasBuscarPrecioYDtos(this, m_connection);
    return m_buscarPrecio;
}

// ------------------------------------------------------------ VAT, cost, commission

void TpcEdicionDocumentosVentas::AsignarTipoIVA() { AssignTipoIVADocumentoVentaLin(*m_cab, *m_lin, *GetProductos()); }

void TpcEdicionDocumentosVentas::AsignarCoste()
{
    LinCampo(QStringLiteral("PrecioCosteManualDL"))->SetAsCurrency(Money());
    precios::AsignarCosteStock(*m_lin, *m_stock);
}

void TpcEdicionDocumentosVentas::AsignarComision()
{
    precios::AsignarComisionLinea(*m_cab, *m_lin, [this]() -> TqzVentasBuscarComision& {
        if (!m_buscarComision) m_buscarComision = new TqzVentasBuscarComision(this, m_connection);
        return *m_buscarComision;
    });
}

// ------------------------------------------------------------ price and discounts

void TpcEdicionDocumentosVentas::BuscarPrecioYDtos()
{
    const TqzPrecioYDtos r = BuscadorPrecios()->Execute(precios::ArgumentosBuscarPrecio(*m_cab, *m_lin));
    if (!r.Aplicar) return;
    precios::AplicarPrecioYDtos(*m_cab, *m_lin, r, m_calculandoPrecio);
    precios::AplicarPromocion(*m_lin, r, m_cambiandoCantidad, m_cambiandoUnidades, true);
}

void TpcEdicionDocumentosVentas::AsignarDtoCliente()
{
    precios::CopiarDtoCliente(*m_cab, *m_lin, m_asignandoDtoCliente);
}

void TpcEdicionDocumentosVentas::RecalcularDtoCantidad()
{
    {
        TGuardaDocumento guarda(m_cambiandoDtoCantidad);
        LinCampo(QStringLiteral("DtoCantidad"))->SetAsCurrency(Money());
    }
    if (precios::ConTarifasEscalares(*m_lin, *BuscadorPrecios())) BuscarPrecioYDtos();
}

void TpcEdicionDocumentosVentas::CalcularLinea()
{
    if (m_aplicandoMargen) return;
    TGuardaDocumento guarda(m_calculandoImportes);
    m_lin->CalcularImportes(m_cab);
}

// ------------------------------------------------------------ typed margin

void TpcEdicionDocumentosVentas::AplicarMargen()
{
    if (m_calculandoImportes || m_aplicandoMargen) return;
    if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
    const uint8_t tipo = products::ProductsOptions().TipoCalculoMArgen;
    if (tipo != 1 && tipo != 2) return;
    TGuardaDocumento guarda(m_aplicandoMargen);

    // The rounding of the price: the product's, or the company's
    // decimals on a line without product.
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    int redondeo = masters::RegistroEmpresaActiva().Decimales;
    if (!producto.trimmed().isEmpty()) {
        CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
        products::TdcProductos* productos = GetProductos();
        if (!productos->DataSet()->Active() || productos->FieldByName(QStringLiteral("Codigo"))->AsString() != producto)
            productos->SelectByPKOrRaise(Variant(producto));
        redondeo = productos->FieldByName(QStringLiteral("TVRedondeo"))->AsInteger();
    }
    redondeo = products::ClampRedondeo(redondeo);

    // The price the margin asks for, in the document's currency.
    Money objetivo = products::CalcPrecioVentaFromCoste(
        tipo, static_cast<uint8_t>(redondeo),
        LinCampo(QStringLiteral("PrecioCosteDL"))->AsCurrency(), LinCampo(QStringLiteral("Margen"))->AsCurrency(),
        LinCampo(QStringLiteral("IVA"))->AsCurrency());
    const double cotizacion = CabCampo(QStringLiteral("Cotizacion"))->AsFloat();
    if (cotizacion != 0) objetivo = RoundCurr(4, objetivo / Money::FromDouble(cotizacion));

    // No discounts; a lower price rises to the target, a higher one
    // stays and a first discount brings it down to the target.
    for (const char* dto : precios::kDescuentos) LinCampo(QString::fromLatin1(dto))->SetAsCurrency(Money());
    const Money precio = LinCampo(QStringLiteral("PrecioVenta"))->AsCurrency();
    if (precio < objetivo) {
        TGuardaDocumento precioGuarda(m_calculandoPrecio);
        m_lin->SetPrecioVenta(m_cab, objetivo);
    } else if (!precio.IsZero()) {
        LinCampo(QStringLiteral("DtoLinea1"))->SetAsCurrency(RoundCurr(2, (precio - objetivo) * 100 / precio));
    }

    // The amounts (the margin they give back is not a typed one).
    TGuardaDocumento importes(m_calculandoImportes);
    m_lin->CalcularImportes(m_cab);
}

// ------------------------------------------------------------ price history

bool TpcEdicionDocumentosVentas::PuedeCambiarPrecios() const
{
    // Before a login the program works on its own.
    return !Session().UserLoggedIn || Session().UserCanChangePrices;
}

void TpcEdicionDocumentosVentas::VerPreciosProducto()
{
    if (LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) return;
    TPrecioElegido elegido;
    if (!ElegirPrecio ||
        !ElegirPrecio(CabCampo(QStringLiteral("VenCliente"))->AsInteger(), LinCampo(QStringLiteral("Producto"))->AsString(),
                      CabCampo(QStringLiteral("Fecha"))->AsDateTime().date(), elegido))
        return;
    if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
    precios::AplicarPrecioElegido(*m_cab, *m_lin, elegido, m_calculandoPrecio);
    CalcularLinea();
}

} // namespace sales
