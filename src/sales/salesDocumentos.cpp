/*
 * Shared steps for sales document headers, lines and components, working on whichever dataset the
 * caller passes through its field names. Some set the defaults of a new record or stamp a change;
 * others move values between a line's fields and the plain structures used by the price and amount
 * calculations. For amounts, LeerLinea gathers the inputs and EscribirImportes stores the results,
 * with the calculation between them left to the caller. The checks raise an error on the offending
 * field, and nothing here posts the record.
 */
#include "sales/salesDocumentos_p.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxCristales.h"
#include "products/pcConversiones.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"

#include <QDateTime>

namespace sales::docs {

namespace {

TField* F(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

} // namespace

Money Cur(const TkxDataComponent& dc, const char* name) { return F(dc, name)->AsCurrency(); }

void SetCur(const TkxDataComponent& dc, const char* name, Money value) { F(dc, name)->SetAsCurrency(value); }

QString Str(const TkxDataComponent& dc, const char* name) { return F(dc, name)->AsString(); }

TMonedaDocumento MonedaDe(const TkxDataComponent& cab)
{
    TMonedaDocumento m;
    // Clamped before the cast because a negative value would wrap in an unsigned byte: -1 would
    // become 255 decimals.
    m.Decimales = static_cast<uint8_t>(std::clamp(F(cab, "MonedaDecimales")->AsInteger(), 0, 4));
    m.Cotizacion = F(cab, "Cotizacion")->AsFloat();
    m.PreciosConIVAIncluido = F(cab, "PreciosConIVAIncluido")->AsInteger() != 0;
    return m;
}

void NuevaCabecera(const TkxDataComponent& cab)
{
    // Taken once so that the creation and update stamps of a new document are identical. Fecha
    // holds only the day, at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    F(cab, "Serie")->SetAsInteger(1);
    F(cab, "Fecha")->SetAsDateTime(QDateTime(CurrentDate(), QTime(0, 0)));
    F(cab, "FechaCreado")->SetAsDateTime(now);
    F(cab, "FechaActualizado")->SetAsDateTime(now);
    F(cab, "Conforme")->SetAsInteger(1);
    F(cab, "PermiteDtoCant")->SetAsInteger(1);
    F(cab, "Cotizacion")->SetAsFloat(1);
    F(cab, "MonedaDecimales")->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
    F(cab, "ProyectoIncluirEnCertificacion")->SetAsInteger(1);
    F(cab, "IntrastatDeclarar")->SetAsInteger(0);
    F(cab, "PreciosConIVAIncluido")->SetAsInteger(products::ProductsOptions().VentasConIVAIncluido ? 1 : 0);
    F(cab, "AplicarIPV")->SetAsInteger(0);
}

void Estampar(const TkxDataComponent& dc)
{
    F(dc, "FechaActualizado")->SetAsDateTime(QDateTime::currentDateTime());
    F(dc, "Operador")->SetAsInteger(CurrentUserNumber());
}

// Separators are dropped before cutting, so "1234-5678-9012-3456" gives "3456". With fewer than
// four digits all of them come back, and with none the result is empty.
QString UltimosCuatroDigitos(const QString& numero)
{
    QString digits;
    for (const QChar c : numero)
        if (c.isDigit()) digits += c;
    return digits.right(4);
}

void RecortarTarjeta(const TkxDataComponent& cab)
{
    TField* numero = F(cab, "PagoTarjetaNumero");
    if (numero->IsNull()) return;
    const QString corto = UltimosCuatroDigitos(numero->AsString());
    // Written only when it differs, so a number already cut is not touched again on a later call.
    if (corto != numero->AsString()) numero->SetAsString(corto);
}

// ------------------------------------------------------------ lines

void SetPrecioVenta(const TkxDataComponent& lin, const TkxDataComponent& cab, Money precio)
{
    // The percentages come from the line, so they must be set before the price. The header
    // decides, through MonedaDe, whether prices include VAT.
    const documents::TPreciosLinea p = CalcPreciosLinea(MonedaDe(cab), precio, Cur(lin, "IVA"), Cur(lin, "RE"), Cur(lin, "IPV"));
    // The net price last: a window that follows it then sees both prices set.
    SetCur(lin, "PrecioVentaConIVA", p.PrecioConIVA);
    SetCur(lin, "PrecioVenta", p.Precio);
}

// Takes the net price as the source; CalcPrecioVentaFromConIVA goes the other way. Call the one
// whose source the user changed, since the other would overwrite that entry.
void CalcPrecioVentaConIVA(const TkxDataComponent& lin)
{
    SetCur(lin, "PrecioVentaConIVA",
           products::CalcPrecioConIVA(Cur(lin, "PrecioVenta"), Cur(lin, "IVA"), Cur(lin, "RE"), Cur(lin, "IPV")));
}

// The price with VAT stays as entered and the net price is derived from it with the line's own
// percentages.
void CalcPrecioVentaFromConIVA(const TkxDataComponent& lin)
{
    SetCur(lin, "PrecioVenta", products::CalcBaseFromPrecioConIVA(Cur(lin, "PrecioVentaConIVA"), Cur(lin, "IVA"),
                                                                  Cur(lin, "RE"), Cur(lin, "IPV")));
}

int TipoLinea(const TkxDataComponent& lin)
{
    if (!Str(lin, "Producto").trimmed().isEmpty()) return 0;
    if (!Cur(lin, "Cantidad").IsZero()) return 2;
    if (!Str(lin, "Descripcion").trimmed().isEmpty()) return 1;
    return 3;
}

// Needs both the unit and a quantity per unit other than zero; a unit alone does not count.
bool ConUnidadMedida(const TkxDataComponent& lin)
{
    return !Str(lin, "UnidadMedida").trimmed().isEmpty() && !Cur(lin, "CantPorUnidadMedida").IsZero();
}

// Gives the units that correspond to the quantity, although the function it calls is named the
// other way round; CheckUnidades compares the result with the stored units. The caller names the
// two fields, so one calculation serves several pairs of columns.
Money UnidadesDeCantidad(const TkxDataComponent& lin, const char* unidades, const char* cantidad)
{
    return products::CalcCantidadFromUnidades(Str(lin, "UnidadMedida").trimmed(), Cur(lin, unidades), Cur(lin, cantidad),
                                              Cur(lin, "CantPorUnidadMedida"), F(lin, "CantPorEnvase")->AsFloat());
}

// The opposite calculation, always on Unidades and Cantidad, and without the quantity per package.
Money CantidadDeUnidades(const TkxDataComponent& lin)
{
    return products::CalcUnidadesFromCantidad(Str(lin, "UnidadMedida").trimmed(), Cur(lin, "Unidades"),
                                              Cur(lin, "Cantidad"), Cur(lin, "CantPorUnidadMedida"));
}

TLineaImportes LeerLinea(const TkxDataComponent& lin, const char* unidadesNeto, const char* cantidadNeto)
{
    TLineaImportes l;
    l.Precio = Cur(lin, "PrecioVenta");
    l.PrecioConIVA = Cur(lin, "PrecioVentaConIVA");
    l.CantAFacturar = Cur(lin, "CantAFacturar");
    l.ImporteRecargo = Cur(lin, "ImporteRecargo");
    // The order of this list is part of the result: the three line discounts, then the quantity
    // discount, then the customer's.
    for (const char* d : {"DtoLinea1", "DtoLinea2", "DtoLinea3", "DtoCantidad", "DtoCliente"}) l.Dtos << Cur(lin, d);
    l.ConUnidadMedida = ConUnidadMedida(lin);
    l.UnidadesNeto = Cur(lin, unidadesNeto);
    l.CantidadNeto = Cur(lin, cantidadNeto);
    l.PrecioNetoDL = Cur(lin, "PrecioNetoDL");
    l.Unidades = Cur(lin, "Unidades");
    l.Cantidad = Cur(lin, "Cantidad");
    l.SinProducto = Str(lin, "Producto").trimmed().isEmpty();
    l.PrecioCosteDL = Cur(lin, "PrecioCosteDL");
    l.PrecioCosteManualDL = Cur(lin, "PrecioCosteManualDL");
    // Only some line datasets have this field; without it the structure keeps its initial value.
    if (lin.FindField(QStringLiteral("CostePortes"))) l.CostePortes = Cur(lin, "CostePortes");
    return l;
}

// PrecioNetoDL is also one of LeerLinea's inputs, so reading the line again after this gives the
// new net price.
void EscribirImportes(const TkxDataComponent& lin, const TImportesLinea& i)
{
    SetCur(lin, "ImporteConIVA", i.ImporteConIVA);
    SetCur(lin, "Importe", i.Importe);
    SetCur(lin, "ImporteDtos", i.ImporteDtos);
    SetCur(lin, "PrecioNetoDL", i.PrecioNetoDL);
    SetCur(lin, "ImporteCoste", i.ImporteCoste);
    SetCur(lin, "ImporteDL", i.ImporteDL);
}

void CheckPreciosYUnidades(const TkxDataComponent& lin, const char* unidades, const char* cantidad)
{
    TField* producto = F(lin, "Producto");
    // Zero is accepted; only values below it are refused.
    for (const char* name : {"PrecioVenta", "PrecioCosteDL", "PrecioCosteManualDL"})
        if (Cur(lin, name) < Money()) RaiseFieldError(F(lin, name), QStringLiteral("No puede ser Negativo"), producto);
    // A manual cost is only for lines without a product: 5.00 on a line with one is refused, while
    // a line of type 2 may carry it.
    if (TipoLinea(lin) == 0 && !Cur(lin, "PrecioCosteManualDL").IsZero())
        RaiseFieldError(F(lin, "PrecioCosteManualDL"), QStringLiteral("El valor debe ser 0"), producto);
    CheckUnidades(lin, unidades, cantidad);
}

void CheckUnidades(const TkxDataComponent& lin, const char* unidades, const char* cantidad)
{
    const Money u = Cur(lin, unidades);
    const Money c = Cur(lin, cantidad);
    if (u.IsZero() && c.IsZero()) return;
    TField* field = F(lin, unidades);
    // Units and quantity must be both zero or both filled: 5 units with a quantity of 0 is an
    // error.
    if (u.IsZero() != c.IsZero()) RaiseFieldError(field, QStringLiteral("Valor Incorrecto"), F(lin, "Producto"));
    // Only with FacturacionPor at 0 must the units match those worked out from the quantity; in
    // the other modes the zero test above is the only one.
    if (F(lin, "FacturacionPor")->AsInteger() == 0 && UnidadesDeCantidad(lin, unidades, cantidad) != u)
        RaiseFieldError(field, QStringLiteral("Valor Incorrecto"), F(lin, "Producto"));
}

// These fields have to exist before CalcMedidasEImporteBruto runs, as it writes to them by name.
void AddCamposMedidas(TkxDataComponent& lin)
{
    lin.AddField(QStringLiteral("CALM2Superficie"), TFieldType::Float);
    lin.AddField(QStringLiteral("CALMLineales"), TFieldType::Float);
    lin.AddField(QStringLiteral("CALImporteBruto"), TFieldType::BCD);
}

void CalcMedidasEImporteBruto(const TkxDataComponent& lin)
{
    // An amount of 110.00 that includes a surcharge of 10.00 shows 100.00 gross.
    SetCur(lin, "CALImporteBruto", Cur(lin, "Importe") - Cur(lin, "ImporteRecargo"));
    // Below 1 the line is not billed by measures, and the two measure fields are left as they
    // were.
    if (F(lin, "FacturacionPor")->AsInteger() < 1) return;
    const double ancho = F(lin, "MedidaAncho")->AsFloat();
    const double alto = F(lin, "MedidaAlto")->AsFloat();
    F(lin, "CALMLineales")->SetAsFloat(products::CalcPerimetroCristal(ancho, alto));
    F(lin, "CALM2Superficie")->SetAsFloat(products::CalcSuperficieCristal(ancho, alto));
}

void NuevoComponente(const TkxDataComponent& dc)
{
    // Cantidad is not among the fields set here, so the caller provides it before the amount is
    // calculated.
    for (const char* name : {"PrecioCoste", "PrecioVenta", "Dto", "Dto2", "Dto3", "Importe"}) SetCur(dc, name, Money());
    F(dc, "Imprimir")->SetAsInteger(1);
    F(dc, "Explosionar")->SetAsInteger(0);
    F(dc, "AccesoRestringido")->SetAsInteger(0);
}

void CalcularImporteComponente(const TkxDataComponent& dc)
{
    // Uses the company's decimals, not those of the document's currency that MonedaDe reads. The
    // three discounts are passed in order.
    SetCur(dc, "Importe",
           documents::CalcImporteComponente(masters::RegistroEmpresaActiva().Decimales, Cur(dc, "PrecioVenta"),
                                 F(dc, "Cantidad")->AsFloat(), {Cur(dc, "Dto"), Cur(dc, "Dto2"), Cur(dc, "Dto3")}));
}

} // namespace sales::docs
