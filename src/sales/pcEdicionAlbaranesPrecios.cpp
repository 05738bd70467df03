// The pricing of a delivery-note line: price and discounts from the price
// finder, the net and VAT-inclusive prices, the chained discounts, VAT and
// surcharge, cost, commission and the line's amounts.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/qzVentasBuscarComision.h"
#include "sales/salesEdicionPrecios_p.h"
#include "stock/qzStock.h"

namespace sales {

// ------------------------------------------------------------ installation

void TpcEdicionAlbaranesVentas::InstalarReglasPrecios()
{
    precios::TReglasPrecioLinea reglas;
    reglas.Cab = m_cab;
    reglas.Lin = m_lin;
    // The flags go in by address, so the rules see their value at the moment of each change and
    // not the one at installation. This object must therefore outlive the rules.
    reglas.CalculandoPrecio = &m_calculandoPrecio;
    reglas.AplicandoProducto = &m_aplicandoProducto;
    reglas.CambiandoDtoCantidad = &m_recalculandoDtoCantidad;
    reglas.AsignandoDtoCliente = &m_asignandoDtoCliente;
    reglas.Calcular = [this] { CalcularImportesLinea(); };
    reglas.Medidas = [this] { CalcularMedidas(); };
    reglas.CalcImporteRecargo = [this] { m_lin->CalcImporteRecargo(m_cab); };
    reglas.TiposIVA = [this]() -> masters::TdcTiposIVA& { return *GetTiposIVA(); };
    precios::InstalarReglasPrecioLinea(reglas);
    // Set after the common rules, so this handler is the one that stays on the field. The
    // surcharge is worked out before the line's amounts.
    LinCampo(QStringLiteral("CantAFacturar"))->OnChange = [this](TField*) {
        m_lin->CalcImporteRecargo(m_cab);
        CalcularImportesLinea();
    };

    TField* referencia = LinCampo(QStringLiteral("CodigoClienteProducto"));
    referencia->OnValidate = [this](TField* f) { ValidarReferenciaCliente(f->AsString().trimmed()); };
    referencia->OnChange = [this](TField* f) {
        // While a product is being applied or lines are rewritten in bulk, the reference is
        // written by the program, and it is neither checked nor stored for the customer.
        if (m_aplicandoProducto || m_recalculandoLineas) return;
        precios::GuardarReferenciaCliente(*m_cab, *m_lin, *BuscadorPrecios(), f->AsString().trimmed());
    };
}

TqzVentasBuscarPrecioYDtos* TpcEdicionAlbaranesVentas::BuscadorPrecios()
{
    // Created on first use and then shared by the price search, the quantity discount and the
    // customer references.
    if (!m_buscarPrecio) m_buscarPrecio = new TqzVentasBuscarPrecioYDtos(this, m_connection);
    return m_buscarPrecio;
}

// ------------------------------------------------------------ price and discounts

void TpcEdicionAlbaranesVentas::BuscarPrecioLinea()
{
    const TqzPrecioYDtos r = BuscadorPrecios()->Execute(precios::ArgumentosBuscarPrecio(*m_cab, *m_lin));
    // When the finder has nothing to apply, the line keeps its price, discounts and code.
    if (!r.Aplicar) return;
    precios::AplicarPrecioYDtos(*m_cab, *m_lin, r, m_calculandoPrecio);
    // The code is written under its own flag, and not at all if a code is already being assigned,
    // so that this write can be told from one made by the user.
    if (!r.CodEAN.isEmpty() && !m_asignandoCodigo) {
        TGuardaAlbaran guarda(m_asignandoCodigo);
        LinCampo(QStringLiteral("CodEAN"))->SetAsString(r.CodEAN);
    }
    precios::AplicarPromocion(*m_lin, r, m_cambiandoCantidad, m_cambiandoUnidades, false);
}

void TpcEdicionAlbaranesVentas::RecalcularDtoCantidad()
{
    // The flag is the one handed to the price rules as CambiandoDtoCantidad, so it must be set
    // before the discount is touched. The discount is cleared first and stays at zero unless
    // scaled tariffs apply, in which case the new search may fill it again.
    TGuardaAlbaran guarda(m_recalculandoDtoCantidad);
    LinCampo(QStringLiteral("DtoCantidad"))->SetAsCurrency(Money());
    if (precios::ConTarifasEscalares(*m_lin, *BuscadorPrecios())) BuscarPrecioLinea();
}

void TpcEdicionAlbaranesVentas::AsignarDtoClienteLinea()
{
    precios::CopiarDtoCliente(*m_cab, *m_lin, m_asignandoDtoCliente);
}

void TpcEdicionAlbaranesVentas::AsignarCosteLinea()
{
    precios::AsignarCosteStock(*m_lin, *m_stock);
}

void TpcEdicionAlbaranesVentas::CalcularComision()
{
    // The commission finder is passed as a function, so it is created only if the calculation asks
    // for it, and then reused.
    precios::AsignarComisionLinea(*m_cab, *m_lin, [this]() -> TqzVentasBuscarComision& {
        if (!m_buscarComision) m_buscarComision = new TqzVentasBuscarComision(this, m_connection);
        return *m_buscarComision;
    });
}

// The common end of the price rules, the measures and the price pickers; the header goes along
// because the amounts are calculated with it.
void TpcEdicionAlbaranesVentas::CalcularImportesLinea() { m_lin->CalcularImportes(m_cab); }

// ------------------------------------------------------------ price history, references

bool TpcEdicionAlbaranesVentas::PuedeCambiarPrecios() const
{
    // Before a login the program works on its own.
    return !Session().UserLoggedIn || Session().UserCanChangePrices;
}

void TpcEdicionAlbaranesVentas::VerPreciosProducto()
{
    if (EsLineaSinProducto()) return;
    TPrecioElegido elegido;
    if (!ElegirPrecio ||
        !ElegirPrecio(CabCampo(QStringLiteral("VenCliente"))->AsInteger(), LinCampo(QStringLiteral("Producto"))->AsString(),
                      CabCampo(QStringLiteral("Fecha"))->AsDateTime().date(), elegido))
        return;
    // The right is checked after the choice: anyone may look at the earlier prices, but only a
    // user who may change prices can bring one to the line.
    if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
    precios::AplicarPrecioElegido(*m_cab, *m_lin, elegido, m_calculandoPrecio);
    CalcularImportesLinea();
}

void TpcEdicionAlbaranesVentas::VerTarifasProducto()
{
    if (EsLineaSinProducto()) return;
    Money precio;
    if (!ElegirTarifa || !ElegirTarifa(LinCampo(QStringLiteral("Producto"))->AsString(), precio)) return;
    if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
    // Only the price is filled in; the other members keep their defaults. From here on the path is
    // the same as in VerPreciosProducto.
    TPrecioElegido elegido;
    elegido.Precio = precio;
    precios::AplicarPrecioElegido(*m_cab, *m_lin, elegido, m_calculandoPrecio);
    CalcularImportesLinea();
}

void TpcEdicionAlbaranesVentas::ValidarReferenciaCliente(const QString& referencia)
{
    if (m_aplicandoProducto || m_recalculandoLineas) return;
    precios::ValidarReferenciaCliente(*m_cab, *m_lin, *BuscadorPrecios(), referencia);
}

void TpcEdicionAlbaranesVentas::BuscarReferenciaCliente()
{
    const int cliente = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
    CargarCliente(cliente);
    QString producto, referencia;
    if (!ElegirReferenciaCliente ||
        !ElegirReferenciaCliente(cliente, LinCampo(QStringLiteral("CodigoClienteProducto"))->AsString(), producto,
                                 referencia))
        return;
    // A line already being edited or inserted is left in that state; Edit is called just for one
    // that is only being viewed.
    if (m_lin->GetState() != TDataSetState::Edit && m_lin->GetState() != TDataSetState::Insert) m_lin->Edit();
    // This assignment runs the rules set in InstalarReglasPrecios, which validate the reference
    // and then store it for the customer.
    LinCampo(QStringLiteral("CodigoClienteProducto"))->SetAsString(referencia);
}

} // namespace sales
