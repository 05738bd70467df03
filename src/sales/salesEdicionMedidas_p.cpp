/*
 * Works out figures for sales lines billed by measure, reading the line and header and returning
 * values without writing to either. The product-dependent steps read the current row of the
 * products component, so ProductoDeLinea has to place it there before CargarCalculadora or
 * RecargoEnergeticoLinea is called with it. The measure obtained for one piece is then turned by
 * CantidadEquivalente into a billable quantity.
 */
#include "sales/salesEdicionMedidas_p.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "products/dmProductos.h"
#include "products/kxCristales.h"
#include "products/kxPrecios.h"

#include <algorithm>

namespace sales::edicion {

namespace {

TField* CampoMed(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

} // namespace

void ProductoDeLinea(const TkxDataComponent& lin, products::TdcProductos& productos)
{
    const QString producto = CampoMed(lin, "Producto")->AsString();
    // Reusing the row avoids a read, but only the code is compared, so changes made to the product
    // elsewhere since it was loaded are not picked up.
    if (productos.GetActive() && !productos.IsEmpty() &&
        productos.FieldByName(QStringLiteral("Codigo"))->AsString().compare(producto, Qt::CaseInsensitive) == 0)
        return;
    productos.SelectByPKOrRaise(Variant(producto));
}

void CargarCalculadora(products::TkxCalculoMultiplesCristal& cristal, const TkxDataComponent& lin,
                       const products::TdcProductos* productos)
{
    // All seven inputs are set on every call, so a calculator kept between lines carries none of
    // them over from the previous one.
    cristal.SetMedidaA(CampoMed(lin, "MedidaAncho")->AsFloat());
    cristal.SetMedidaB(CampoMed(lin, "MedidaAlto")->AsFloat());
    cristal.SetMultiploA(productos ? CampoMed(*productos, "MultiploAncho")->AsFloat() : 1);
    cristal.SetMultiploB(productos ? CampoMed(*productos, "MultiploAlto")->AsFloat() : 1);
    cristal.SetSuperficieMinima(productos ? CampoMed(*productos, "MinimoAFacturar")->AsFloat() : 0);
    cristal.SetCantosA(CampoMed(lin, "ManufacturaAncho")->AsInteger());
    cristal.SetCantosB(CampoMed(lin, "ManufacturaAlto")->AsInteger());
}

Money CantidadEquivalente(const TkxDataComponent& lin, const TkxDataComponent& cab, Money piezas, double medida)
{
    if (piezas.IsZero()) return Money();
    QList<Money> dtos;
    for (const char* dto : {"DtoLinea1", "DtoLinea2", "DtoLinea3", "DtoCantidad", "DtoCliente"})
        dtos << CampoMed(lin, dto)->AsCurrency();
    const Money neto = products::ApplyDescuentosRounded(4, dtos, CampoMed(lin, "PrecioVenta")->AsCurrency(), Money());
    // Nothing to divide by: the measure of every piece, as without a price.
    if (neto.IsZero()) return Money::FromDouble(medida * piezas.ToDouble()).Rounded(4);
    // The clamp keeps a header value outside 0 to 4 from reaching the rounding.
    const int decimales = std::clamp(CampoMed(cab, "MonedaDecimales")->AsInteger(), 0, 4);
    const Money pieza = RoundCurr(decimales, Money::FromDouble(medida * neto.ToDouble()));
    const Money importe = piezas * pieza;
    // Passing through text with four fixed decimals settles the rounding before the value becomes
    // Money; text that cannot be read back gives 0.
    const QString texto = QString::number(importe.ToDouble() / neto.ToDouble(), 'f', 4);
    return Money::FromSqlText(texto).value_or(Money());
}

void ValidarMedidasLinea(const TkxDataComponent& lin)
{
    const int por = CampoMed(lin, "FacturacionPor")->AsInteger();
    if (por >= 2) return;
    // The list order decides which field is reported, as the first non-zero one raises. Values of
    // 2 and above have left already, and negative ones are treated as 0.
    QList<const char*> nulos{"ManufacturaAncho", "ManufacturaAlto"};
    if (por < 1) nulos = {"MedidaAncho", "MedidaAlto", "ManufacturaAncho", "ManufacturaAlto"};
    for (const char* nombre : nulos) {
        TField* f = CampoMed(lin, nombre);
        if (f->AsFloat() != 0) RaiseFieldError(f, QStringLiteral("Valor Incorrecto"), CampoMed(lin, "Linea"));
    }
}

Money RecargoEnergeticoLinea(const TkxDataComponent& lin, const TkxDataComponent& cab,
                             const products::TdcProductos& productos)
{
    // RecargoEnergetico exists in two records with different meanings: on the product it is a
    // switch that must be 1, on the header it is the rate. A rate of 0.08 and a PesoBruto of 12.6
    // give 1.008, returned as 1.01.
    if (CampoMed(productos, "RecargoEnergetico")->AsInteger() != 1 || CampoMed(lin, "PrecioVenta")->AsCurrency().IsZero())
        return Money();
    const double tasa = CampoMed(cab, "RecargoEnergetico")->AsFloat();
    const double peso = CampoMed(lin, "PesoBruto")->AsFloat();
    return RoundCurr(2, Money::FromDouble(tasa * peso));
}

} // namespace sales::edicion
