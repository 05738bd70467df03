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
#include "products/pcConversiones.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/qzVentasBuscarComision.h"
#include "sales/salesOptions.h"
#include "stock/qzStock.h"

namespace sales {

namespace {

const char* const kAlbPreDescuentos[] = {"DtoLinea1", "DtoLinea2", "DtoLinea3", "DtoCantidad", "DtoCliente"};

bool albpreEditando(const TkxDataComponent* dc)
{
    const TDataSetState st = dc->GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

} // namespace

// ------------------------------------------------------------ installation

void TpcEdicionAlbaranesVentas::InstalarReglasPrecios()
{
    LinCampo(QStringLiteral("PrecioVenta"))->OnChange = [this](TField*) {
        if (m_calculandoPrecio || m_aplicandoProducto) return;
        TGuardaAlbaran guarda(m_calculandoPrecio);
        m_lin->CalcPrecioVentaConIVA();
        if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() > 0) CalcularMedidas();
        CalcularImportesLinea();
    };
    LinCampo(QStringLiteral("PrecioVentaConIVA"))->OnChange = [this](TField*) {
        if (m_calculandoPrecio || m_aplicandoProducto) return;
        TGuardaAlbaran guarda(m_calculandoPrecio);
        m_lin->CalcPrecioVentaFromConIVA();
        CalcularImportesLinea();
    };
    LinCampo(QStringLiteral("IVA"))->OnChange = [this](TField*) { CambioImpuestosLinea(); };
    LinCampo(QStringLiteral("RE"))->OnChange = [this](TField*) { CambioImpuestosLinea(); };
    LinCampo(QStringLiteral("IPV"))->OnChange = [this](TField*) {
        m_lin->CalcImporteRecargo(m_cab);
        CambioImpuestosLinea();
    };
    LinCampo(QStringLiteral("ImporteRecargo"))->OnChange = [this](TField*) { CalcularImportesLinea(); };
    LinCampo(QStringLiteral("CantAFacturar"))->OnChange = [this](TField*) {
        m_lin->CalcImporteRecargo(m_cab);
        CalcularImportesLinea();
    };

    TField* tipoIVA = LinCampo(QStringLiteral("TipoIVA"));
    tipoIVA->OnValidate = [this](TField* f) {
        if (!f->AsString().trimmed().isEmpty()) GetTiposIVA()->SelectByPKOrRaise(Variant(f->AsString()));
    };
    tipoIVA->OnChange = [this](TField*) { AssignIVAREAlbaranLin(*m_cab, *m_lin, *GetTiposIVA()); };

    for (const char* dto : kAlbPreDescuentos)
        LinCampo(QString::fromLatin1(dto))->OnChange = [this](TField*) {
            if (m_recalculandoDtoCantidad || m_asignandoDtoCliente) return;
            if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() > 0) CalcularMedidas();
            CalcularImportesLinea();
        };

    LinCampo(QStringLiteral("PrecioCosteDL"))->OnChange = [this](TField*) {
        if (!m_aplicandoProducto) CalcularImportesLinea();
    };
    TField* costeManual = LinCampo(QStringLiteral("PrecioCosteManualDL"));
    costeManual->OnValidate = [this](TField* f) {
        if (!f->AsCurrency().IsZero() && m_lin->GetTipoLinea() != 2)
            RaiseFieldError(f, QStringLiteral("Solo es posible rellenar este campo en lineas manuales (lineas sin codigo)"),
                            LinCampo(QStringLiteral("Producto")));
    };
    costeManual->OnChange = [this](TField* f) {
        if (m_aplicandoProducto) return;
        LinCampo(QStringLiteral("PrecioCosteDL"))->SetAsCurrency(f->AsCurrency());
        CalcularImportesLinea();
    };

    TField* referencia = LinCampo(QStringLiteral("CodigoClienteProducto"));
    referencia->OnValidate = [this](TField* f) { ValidarReferenciaCliente(f->AsString().trimmed()); };
    referencia->OnChange = [this](TField* f) {
        if (m_aplicandoProducto || m_recalculandoLineas) return;
        const QString texto = f->AsString().trimmed();
        if (texto.isEmpty() || EsLineaSinProducto()) return;
        BuscadorPrecios()->SetReferenciaCliente(CabCampo(QStringLiteral("VenCliente"))->AsInteger(),
                                                LinCampo(QStringLiteral("Producto"))->AsString(), texto);
    };
}

TqzVentasBuscarPrecioYDtos* TpcEdicionAlbaranesVentas::BuscadorPrecios()
{
    if (!m_buscarPrecio) m_buscarPrecio = new TqzVentasBuscarPrecioYDtos(this, m_connection);
    return m_buscarPrecio;
}

void TpcEdicionAlbaranesVentas::CambioImpuestosLinea()
{
    if (m_calculandoPrecio || m_aplicandoProducto) return;
    TGuardaAlbaran guarda(m_calculandoPrecio);
    if (CabCampo(QStringLiteral("PreciosConIVAIncluido"))->AsInteger() != 0) m_lin->CalcPrecioVentaFromConIVA();
    else m_lin->CalcPrecioVentaConIVA();
    CalcularImportesLinea();
}

// ------------------------------------------------------------ price and discounts

void TpcEdicionAlbaranesVentas::BuscarPrecioLinea()
{
    TBuscarPrecioLinea l;
    l.Cliente = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
    l.Producto = LinCampo(QStringLiteral("Producto"))->AsString();
    l.PromocionLinea = LinCampo(QStringLiteral("CodPromocion"))->AsString();
    l.DimVariantes = LinCampo(QStringLiteral("DimVariantes"))->AsInteger();
    l.PermitePromociones = true;
    l.Proyecto = CabCampo(QStringLiteral("Proyecto"))->AsString();
    l.PermiteDtoCant = CabCampo(QStringLiteral("PermiteDtoCant"))->AsInteger();
    l.Cantidad = LinCampo(QStringLiteral("Cantidad"))->AsCurrency();
    l.IVA = LinCampo(QStringLiteral("IVA"))->AsCurrency();
    l.Moneda = CabCampo(QStringLiteral("Moneda"))->AsString();
    l.CantidadPorUnidad = LinCampo(QStringLiteral("CantPorUnidadMedida"))->AsCurrency();
    l.UnidadMedida = LinCampo(QStringLiteral("UnidadMedida"))->AsString();
    l.Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime();
    l.Tarifa = CabCampo(QStringLiteral("Tarifa"))->AsString();
    l.Atributo1 = LinCampo(QStringLiteral("Atributo1"))->AsString();
    l.Atributo2 = LinCampo(QStringLiteral("Atributo2"))->AsString();
    l.Atributo3 = LinCampo(QStringLiteral("Atributo3"))->AsString();
    const TqzPrecioYDtos r = BuscadorPrecios()->Execute(l);
    if (!r.Aplicar) return;

    if (!r.PrecioVenta.IsZero()) {
        // SetPrecioVenta writes both prices: their own rules stay out.
        TGuardaAlbaran guarda(m_calculandoPrecio);
        m_lin->SetPrecioVenta(m_cab, r.PrecioVenta);
    }
    LinCampo(QStringLiteral("DtoLinea1"))->SetAsCurrency(r.Dto1);
    LinCampo(QStringLiteral("DtoLinea2"))->SetAsCurrency(r.Dto2);
    LinCampo(QStringLiteral("DtoLinea3"))->SetAsCurrency(r.Dto3);
    LinCampo(QStringLiteral("DtoCantidad"))->SetAsCurrency(r.DtoCantidad);
    LinCampo(QStringLiteral("CodigoClienteProducto"))->SetAsString(r.ReferenciaCliente);
    if (!r.CodEAN.isEmpty() && !m_asignandoCodigo) {
        TGuardaAlbaran guarda(m_asignandoCodigo);
        LinCampo(QStringLiteral("CodEAN"))->SetAsString(r.CodEAN);
    }
    if (!r.CodPromocion.isEmpty()) {
        TGuardaAlbaran cantidad(m_cambiandoCantidad);
        TGuardaAlbaran unidades(m_cambiandoUnidades);
        LinCampo(QStringLiteral("CodPromocion"))->SetAsString(r.CodPromocion);
        LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(r.Cantidad);
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(r.CantAFacturar);
        LinCampo(QStringLiteral("Unidades"))->SetAsCurrency(r.Unidades);
        TField* envases = LinCampo(QStringLiteral("Envases"));
        envases->SetAsFloat(products::CalcEnvasesFromCantidad(r.Unidades, envases->AsFloat(),
                                                              LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    } else {
        LinCampo(QStringLiteral("CodPromocion"))->Clear();
    }
}

void TpcEdicionAlbaranesVentas::RecalcularDtoCantidad()
{
    TGuardaAlbaran guarda(m_recalculandoDtoCantidad);
    LinCampo(QStringLiteral("DtoCantidad"))->SetAsCurrency(Money());
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (!producto.trimmed().isEmpty() && BuscadorPrecios()->TieneTarifasEscalares(producto)) BuscarPrecioLinea();
}

void TpcEdicionAlbaranesVentas::AsignarDtoClienteLinea()
{
    TGuardaAlbaran guarda(m_asignandoDtoCliente);
    LinCampo(QStringLiteral("DtoCliente"))->SetAsCurrency(CabCampo(QStringLiteral("DtoCliente"))->AsCurrency());
}

void TpcEdicionAlbaranesVentas::AsignarCosteLinea()
{
    LinCampo(QStringLiteral("PrecioCosteDL"))
        ->SetAsCurrency(m_stock->GetCosteMovimiento(LinCampo(QStringLiteral("Producto"))->AsString(),
                                                    LinCampo(QStringLiteral("Almacen"))->AsString(),
                                                    LinCampo(QStringLiteral("FechaCaducidad"))->AsDateTime().date(),
                                                    LinCampo(QStringLiteral("NumeroSerie"))->AsString()));
}

void TpcEdicionAlbaranesVentas::CalcularComision()
{
    TField* comision = LinCampo(QStringLiteral("Comision"));
    comision->SetAsCurrency(Money());
    if (EsLineaSinProducto() || !SalesOptions().CalculoComisiones) return;
    const int modalidad = CabCampo(QStringLiteral("ModalidadComision"))->AsInteger();
    if (modalidad == 2) return;
    if (!m_buscarComision) m_buscarComision = new TqzVentasBuscarComision(this, m_connection);
    comision->SetAsCurrency(m_buscarComision->Execute(CabCampo(QStringLiteral("GrupoComision"))->AsString(), modalidad,
                                                      CabCampo(QStringLiteral("Fecha"))->AsDateTime().date(),
                                                      LinCampo(QStringLiteral("Producto"))->AsString()));
}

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
    if (!PuedeCambiarPrecios()) RaiseStop(kSinPermisoAccion);
    TGuardaAlbaran guarda(m_calculandoPrecio);
    if (!albpreEditando(m_lin)) m_lin->Edit();
    if (elegido.Precio) m_lin->SetPrecioVenta(m_cab, *elegido.Precio);
    const std::optional<Money>* dtos[] = {&elegido.Dto1, &elegido.Dto2, &elegido.Dto3, &elegido.DtoCantidad,
                                          &elegido.DtoCliente};
    for (int i = 0; i < 5; ++i)
        if (*dtos[i]) LinCampo(QString::fromLatin1(kAlbPreDescuentos[i]))->SetAsCurrency(**dtos[i]);
    CalcularImportesLinea();
}

void TpcEdicionAlbaranesVentas::ValidarReferenciaCliente(const QString& referencia)
{
    if (m_aplicandoProducto || m_recalculandoLineas || referencia.isEmpty()) return;
    const int cliente = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
    TField* producto = LinCampo(QStringLiteral("Producto"));
    const QString encontrado = BuscadorPrecios()->GetProductoDeReferencia(cliente, referencia);
    if (!encontrado.isEmpty()) {
        const QString actual = producto->AsString();
        if (!actual.trimmed().isEmpty() && actual != encontrado &&
            !ConfirmYesNo(QStringLiteral("¿Confirma el cambio de Producto para esta línea?")))
            throw EAbort(QString());
        producto->SetAsString(encontrado);
        return;
    }
    if (producto->AsString().trimmed().isEmpty()) return;
    const QString suya = BuscadorPrecios()->GetReferenciaCliente(cliente, producto->AsString());
    if (!suya.isEmpty() && suya != producto->AsString())
        RaiseStop(QStringLiteral("Este producto tiene asignada la referencia de cliente: ") + suya);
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
    if (!albpreEditando(m_lin)) m_lin->Edit();
    LinCampo(QStringLiteral("CodigoClienteProducto"))->SetAsString(referencia);
}

} // namespace sales
