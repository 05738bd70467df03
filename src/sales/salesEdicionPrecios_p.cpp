/*
 * Keeps the price, discounts, taxes, cost and commission of a sales line consistent while it is
 * edited. InstalarReglasPrecioLinea hangs handlers on the line's fields, which derive one price
 * from the other and then call the editor's Calcular; the remaining functions write search
 * results, promotions or a chosen price into those same fields. Because such writes fire the
 * handlers, both sides share the caller's boolean flags, and a function raises the flag that
 * silences the rules it must not trigger. Header and line must be on their current rows before any
 * of this is used.
 */
#include "sales/salesEdicionPrecios_p.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "products/pcConversiones.h"
#include "sales/dmLineasVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/qzVentasBuscarComision.h"
#include "sales/salesOptions.h"
#include "stock/qzStock.h"

namespace sales::precios {

namespace {

TField* campo(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

bool sinProducto(const TkxDataComponent& lin) { return campo(lin, "Producto")->AsString().trimmed().isEmpty(); }

// Leaves a line already being edited or inserted as it is; otherwise opens it for editing so that
// its fields accept values.
void aEdicion(TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    if (st != TDataSetState::Edit && st != TDataSetState::Insert) dc.Edit();
}

} // namespace

// The handlers copy `r` but keep references to the header and line, and the flags behind its
// pointers belong to the caller. All of these must outlive the fields' handlers.
void InstalarReglasPrecioLinea(const TReglasPrecioLinea& r)
{
    const TkxDataComponent& cab = *r.Cab;
    TdcLineaVentas& lin = *r.Lin;
    // Sets the price pair's guard for the life of the object.
    struct TGuarda {
        bool& g;
        explicit TGuarda(bool& b) : g(b) { g = true; }
        // Running in the destructor, this lowers the flag even when a calculation throws. Setting
        // false instead of the earlier value is enough, as each handler returns before making a
        // guard if the flag is already up.
        ~TGuarda() { g = false; }
    };
    const auto porMedida = [&lin] { return campo(lin, "FacturacionPor")->AsInteger() > 0; };

    campo(lin, "PrecioVenta")->OnChange = [r, &lin, porMedida](TField*) {
        // Each price rule writes the other price, so without this flag the two would keep calling
        // each other. AplicandoProducto silences them while a whole product is being filled in.
        if (*r.CalculandoPrecio || *r.AplicandoProducto) return;
        TGuarda guarda(*r.CalculandoPrecio);
        lin.CalcPrecioVentaConIVA();
        // On lines billed by measure Medidas goes before Calcular, so that the calculation works
        // on whatever it changes.
        if (porMedida()) r.Medidas();
        r.Calcular();
    };
    campo(lin, "PrecioVentaConIVA")->OnChange = [r, &lin](TField*) {
        if (*r.CalculandoPrecio || *r.AplicandoProducto) return;
        TGuarda guarda(*r.CalculandoPrecio);
        lin.CalcPrecioVentaFromConIVA();
        r.Calcular();
    };
    // Shared by IVA, RE and IPV: a tax change keeps the price the header treats as the entered one
    // and derives the other.
    const auto impuestos = [r, &cab, &lin] {
        if (*r.CalculandoPrecio || *r.AplicandoProducto) return;
        TGuarda guarda(*r.CalculandoPrecio);
        DerivarPrecios(cab, lin);
        r.Calcular();
    };
    campo(lin, "IVA")->OnChange = [impuestos](TField*) { impuestos(); };
    campo(lin, "RE")->OnChange = [impuestos](TField*) { impuestos(); };
    campo(lin, "IPV")->OnChange = [r, impuestos](TField*) {
        // The surcharge is brought up to date before prices are derived, and this happens even
        // with the flags up, because only `impuestos` tests them.
        r.CalcImporteRecargo();
        impuestos();
    };
    campo(lin, "ImporteRecargo")->OnChange = [r](TField*) { r.Calcular(); };

    TField* tipoIVA = campo(lin, "TipoIVA");
    tipoIVA->OnValidate = [r](TField* f) {
        // A blank type is accepted; an unknown code raises here, before the change rule copies any
        // rates.
        if (!f->AsString().trimmed().isEmpty()) r.TiposIVA().SelectByPKOrRaise(Variant(f->AsString()));
    };
    tipoIVA->OnChange = [r, &cab, &lin](TField*) { AsignarIVARE(cab, lin, r.TiposIVA()); };

    for (const char* dto : kDescuentos)
        campo(lin, dto)->OnChange = [r, porMedida](TField*) {
            // Discount rules have their own two flags and ignore CalculandoPrecio, so raising only
            // that one does not stop them from recalculating.
            if (*r.CambiandoDtoCantidad || *r.AsignandoDtoCliente) return;
            if (porMedida()) r.Medidas();
            r.Calcular();
        };

    campo(lin, "PrecioCosteDL")->OnChange = [r](TField*) {
        if (!*r.AplicandoProducto) r.Calcular();
    };
    TField* costeManual = campo(lin, "PrecioCosteManualDL");
    costeManual->OnValidate = [&lin](TField* f) { ValidarCosteManual(lin, f); };
    costeManual->OnChange = [r, &lin](TField* f) {
        if (*r.AplicandoProducto) return;
        campo(lin, "PrecioCosteDL")->SetAsCurrency(f->AsCurrency());
        r.Calcular();
    };
}

// Gathers the search criteria from both records: customer, date, rate, currency and project come
// from the header, and product, variant, unit and quantities from the line. Promotions are always
// allowed, while PermiteDtoCant follows the header.
TBuscarPrecioLinea ArgumentosBuscarPrecio(const TkxDataComponent& cab, const TkxDataComponent& lin)
{
    TBuscarPrecioLinea l;
    l.Cliente = campo(cab, "VenCliente")->AsInteger();
    l.Producto = campo(lin, "Producto")->AsString();
    l.PromocionLinea = campo(lin, "CodPromocion")->AsString();
    l.DimVariantes = campo(lin, "DimVariantes")->AsInteger();
    l.PermitePromociones = true;
    l.Proyecto = campo(cab, "Proyecto")->AsString();
    l.PermiteDtoCant = campo(cab, "PermiteDtoCant")->AsInteger();
    l.Cantidad = campo(lin, "Cantidad")->AsCurrency();
    l.IVA = campo(lin, "IVA")->AsCurrency();
    l.Moneda = campo(cab, "Moneda")->AsString();
    l.CantidadPorUnidad = campo(lin, "CantPorUnidadMedida")->AsCurrency();
    l.UnidadMedida = campo(lin, "UnidadMedida")->AsString();
    l.Fecha = campo(cab, "Fecha")->AsDateTime();
    l.Tarifa = campo(cab, "Tarifa")->AsString();
    l.Atributo1 = campo(lin, "Atributo1")->AsString();
    l.Atributo2 = campo(lin, "Atributo2")->AsString();
    l.Atributo3 = campo(lin, "Atributo3")->AsString();
    return l;
}

void AplicarPrecioYDtos(const TkxDataComponent& cab, TdcLineaVentas& lin, const TqzPrecioYDtos& r, bool& calculandoPrecio)
{
    // A price of 0 means none to apply and leaves the line's own price, yet the discounts below
    // are written regardless. With a result of price 0 and Dto1 5, a line at 20 stays at 20 and
    // gets 5 in DtoLinea1; zeros clear older discounts.
    if (!r.PrecioVenta.IsZero()) {
        // SetPrecioVenta writes both prices: their own rules stay out.
        const bool antes = calculandoPrecio;
        calculandoPrecio = true;
        try {
            lin.SetPrecioVenta(&cab, r.PrecioVenta);
        } catch (...) {
            // The earlier value is restored, not false, because the caller may already have the
            // flag up.
            calculandoPrecio = antes;
            throw;
        }
        calculandoPrecio = antes;
    }
    campo(lin, "DtoLinea1")->SetAsCurrency(r.Dto1);
    campo(lin, "DtoLinea2")->SetAsCurrency(r.Dto2);
    campo(lin, "DtoLinea3")->SetAsCurrency(r.Dto3);
    campo(lin, "DtoCantidad")->SetAsCurrency(r.DtoCantidad);
    campo(lin, "CodigoClienteProducto")->SetAsString(r.ReferenciaCliente);
}

void AplicarPromocion(const TkxDataComponent& lin, const TqzPrecioYDtos& r, bool& cambiandoCantidad, bool& cambiandoUnidades,
                      bool aEnviar)
{
    // Without a promotion only the code is cleared; quantities left by an earlier one stay as they
    // are.
    if (r.CodPromocion.isEmpty()) {
        campo(lin, "CodPromocion")->Clear();
        return;
    }
    // Both flags go up together because units and quantity are written one after the other, and a
    // rule deriving one from the other would overwrite the promotion's figures. They end as false
    // whatever they were, so a caller cannot keep them raised across this call.
    cambiandoCantidad = true;
    cambiandoUnidades = true;
    try {
        campo(lin, "CodPromocion")->SetAsString(r.CodPromocion);
        campo(lin, "Unidades")->SetAsCurrency(r.Unidades);
        // `aEnviar` has to be true only for lines that own the two fields to be sent, since they
        // are looked up by name.
        if (aEnviar) campo(lin, "UnidadesAEnviar")->SetAsCurrency(r.Unidades);
        campo(lin, "Cantidad")->SetAsCurrency(r.Cantidad);
        if (aEnviar) campo(lin, "CantAEnviar")->SetAsCurrency(r.Cantidad);
        campo(lin, "CantAFacturar")->SetAsCurrency(r.CantAFacturar);
        TField* envases = campo(lin, "Envases");
        envases->SetAsFloat(
            products::CalcEnvasesFromCantidad(r.Unidades, envases->AsFloat(), campo(lin, "CantPorEnvase")->AsFloat()));
    } catch (...) {
        cambiandoCantidad = false;
        cambiandoUnidades = false;
        throw;
    }
    cambiandoCantidad = false;
    cambiandoUnidades = false;
}

void CopiarDtoCliente(const TkxDataComponent& cab, const TkxDataComponent& lin, bool& asignandoDtoCliente)
{
    // The flag keeps the DtoCliente rule from recalculating, so the caller has to calculate
    // afterwards if the amounts must reflect the new discount.
    asignandoDtoCliente = true;
    try {
        campo(lin, "DtoCliente")->SetAsCurrency(campo(cab, "DtoCliente")->AsCurrency());
    } catch (...) {
        asignandoDtoCliente = false;
        throw;
    }
    asignandoDtoCliente = false;
}

bool ConTarifasEscalares(const TkxDataComponent& lin, TqzVentasBuscarPrecioYDtos& buscador)
{
    const QString producto = campo(lin, "Producto")->AsString();
    // A blank product is answered here without consulting the searcher.
    return !producto.trimmed().isEmpty() && buscador.TieneTarifasEscalares(producto);
}

void DerivarPrecios(const TkxDataComponent& cab, TdcLineaVentas& lin)
{
    if (campo(cab, "PreciosConIVAIncluido")->AsInteger() != 0) lin.CalcPrecioVentaFromConIVA();
    else lin.CalcPrecioVentaConIVA();
}

void AsignarIVARE(const TkxDataComponent& cab, const TkxDataComponent& lin, TkxDataComponent& tiposIVA)
{
    // Both rates are zeroed first, so a blank type or a failed lookup leaves none from the
    // previous type. Going from 21 to 10, IVA passes through 0, and the change rules may run at
    // each step.
    campo(lin, "IVA")->SetAsCurrency(Money());
    campo(lin, "RE")->SetAsCurrency(Money());
    const QString tipo = campo(lin, "TipoIVA")->AsString();
    if (tipo.trimmed().isEmpty()) return;
    tiposIVA.SelectByPKOrRaise(Variant(tipo));
    campo(lin, "IVA")->SetAsCurrency(campo(tiposIVA, "IVA")->AsCurrency());
    // RE is copied only under regime 1; under any other it keeps the 0 written above.
    if (campo(cab, "RegimenIVA")->AsInteger() == 1) campo(lin, "RE")->SetAsCurrency(campo(tiposIVA, "RE")->AsCurrency());
}

void AsignarCosteStock(const TkxDataComponent& lin, stock::TqzStock& stock)
{
    // The cost depends on the serial number and expiry date as well as product and warehouse, so
    // it needs asking again when any of the four changes.
    campo(lin, "PrecioCosteDL")
        ->SetAsCurrency(stock.GetCosteMovimiento(campo(lin, "Producto")->AsString(), campo(lin, "Almacen")->AsString(),
                                                 campo(lin, "NumeroSerie")->AsString(),
                                                 campo(lin, "FechaCaducidad")->AsDateTime()));
}

void AsignarComisionLinea(const TkxDataComponent& cab, const TkxDataComponent& lin,
                          const std::function<TqzVentasBuscarComision&()>& buscador)
{
    TField* comision = campo(lin, "Comision");
    // Zero is written before the tests so that every early return leaves the line without
    // commission instead of with an old one.
    comision->SetAsCurrency(Money());
    if (sinProducto(lin) || !SalesOptions().CalculoComisiones) return;
    const int modalidad = campo(cab, "ModalidadComision")->AsInteger();
    if (modalidad == 2) return;
    // The searcher comes through a function, so it is requested only when a commission really has
    // to be looked up.
    comision->SetAsCurrency(buscador().Execute(campo(cab, "GrupoComision")->AsString(), modalidad,
                                               campo(cab, "Fecha")->AsDateTime().date(), campo(lin, "Producto")->AsString()));
}

void ValidarCosteManual(const TdcLineaVentas& lin, const TField* coste)
{
    // Clearing the cost to 0 is accepted on every kind of line; only a non-zero value needs line
    // type 2.
    if (!coste->AsCurrency().IsZero() && lin.GetTipoLinea() != 2)
        RaiseFieldError(coste, QStringLiteral("Solo es posible rellenar este campo en lineas manuales (lineas sin codigo)"),
                        campo(lin, "Producto"));
}

void ValidarReferenciaCliente(const TkxDataComponent& cab, const TkxDataComponent& lin, TqzVentasBuscarPrecioYDtos& buscador,
                              const QString& referencia)
{
    if (referencia.isEmpty()) return;
    const int cliente = campo(cab, "VenCliente")->AsInteger();
    TField* producto = campo(lin, "Producto");
    // The reference is first sought among this customer's own. A match puts its product on the
    // line, asking only if a different one is there; answering No aborts before Producto is
    // touched.
    const QString encontrado = buscador.GetProductoDeReferencia(cliente, referencia);
    if (!encontrado.isEmpty()) {
        const QString actual = producto->AsString();
        if (!actual.trimmed().isEmpty() && actual != encontrado &&
            !ConfirmYesNo(QStringLiteral("¿Confirma el cambio de Producto para esta línea?")))
            throw EAbort(QString());
        producto->SetAsString(encontrado);
        return;
    }
    if (producto->AsString().trimmed().isEmpty()) return;
    const QString suya = buscador.GetReferenciaCliente(cliente, producto->AsString());
    // Reached when the typed reference is unknown. A product that already has another reference
    // for this customer stops the entry, but one equal to the product's own code counts as none:
    // for A100, "A100" passes and "X7" stops.
    if (!suya.isEmpty() && suya != producto->AsString())
        RaiseStop(QStringLiteral("Este producto tiene asignada la referencia de cliente: ") + suya);
}

void GuardarReferenciaCliente(const TkxDataComponent& cab, const TkxDataComponent& lin, TqzVentasBuscarPrecioYDtos& buscador,
                              const QString& referencia)
{
    // A blank reference returns without saving, so emptying the field does not erase the one
    // already stored.
    if (referencia.isEmpty() || sinProducto(lin)) return;
    buscador.SetReferenciaCliente(campo(cab, "VenCliente")->AsInteger(), campo(lin, "Producto")->AsString(), referencia);
}

// Absent values leave their fields alone, while a present 0 is written. This differs from
// AplicarPrecioYDtos, where a zero price is skipped and every discount is overwritten.
void AplicarPrecioElegido(const TkxDataComponent& cab, TdcLineaVentas& lin, const TPrecioElegido& elegido,
                          bool& calculandoPrecio)
{
    const bool antes = calculandoPrecio;
    calculandoPrecio = true;
    try {
        aEdicion(lin);
        if (!elegido.UnidadMedida.isEmpty()) campo(lin, "UnidadMedida")->SetAsString(elegido.UnidadMedida);
        if (elegido.Precio) lin.SetPrecioVenta(&cab, *elegido.Precio);
        // The pointers are matched to kDescuentos by index, so both lists must keep the same order
        // and at least these five entries.
        const std::optional<Money>* dtos[] = {&elegido.Dto1, &elegido.Dto2, &elegido.Dto3, &elegido.DtoCantidad,
                                              &elegido.DtoCliente};
        for (int i = 0; i < 5; ++i)
            if (*dtos[i]) campo(lin, kDescuentos[i])->SetAsCurrency(**dtos[i]);
    } catch (...) {
        calculandoPrecio = antes;
        throw;
    }
    calculandoPrecio = antes;
}

} // namespace sales::precios
