/*
 * Decorates the fields that the headers and lines of stock documents share, and works out a line's
 * amount, net price, expected units and expected quantity. The decorating functions set labels,
 * flags, formats and option texts on fields looked up by name, so the component must already have
 * them. The line functions read the current record; of these, CalcImporteLinea alone writes to it.
 * ValidarPrecioYCantidadesLinea compares the typed units with UnidadesEsperadasLinea, so a change
 * to that rule also changes which lines are accepted.
 */
#include "stock/dmDocumentosStock.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "masters/mastersCampos.h"
#include "masters/qzOpcionesEmpresa.h"
#include "products/productsOptions.h"
#include "stock/dmMovimientos.h"

namespace stock {

namespace {

TField* LsCampo(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

Money LsAbs(Money m) { return m < Money() ? -m : m; }

bool LsConUnidadMedida(const TkxDataComponent& linea)
{
    return !LsCampo(linea, "UnidadMedida")->AsString().isEmpty();
}

} // namespace

QStringList SeriesOptions()
{
    // The list is a local copy, so blanking its first text leaves the source list as it was.
    // ValoresSeries must give at least one text, since position 0 is written without a test.
    QStringList series = masters::ValoresSeries();
    series[0] = QStringLiteral(" ");
    return series;
}

// The texts go to two places, the annex's option list and the display format as one joined string.
// Both come from the same list, so a stored value has the same text in each.
void OpcionesCampo(TField* campo, const QStringList& opciones)
{
    *GetFieldAnnex(campo)->GetOptions() = opciones;
    campo->SetDisplayFormat(JoinOptions(opciones));
}

void DecorarCamposCabecera(TkxDataComponent& cabecera)
{
    using namespace masters;
    AplicarCampos(cabecera, {
        {"Numero", "Número", kCodigo | kSoloNuevo, 10},
        {"Serie", "Serie", kRequerido | kSoloNuevo | kIzquierda, 3},
        {"Fecha", "Fecha", kRequerido},
        {"Centro", "Centro", kRequerido | kCodigo | kNuloSiVacio, -1, "TluCentros"},
        {"DocumentoExterno", "Documento Externo"},
        {"Estado", "Estado", kSoloLectura | kIzquierda},
        {"OrigenEmpresa", "Empresa Origen", kSoloLectura},
        {"OrigenTipoDoc", "Tipo Documento Origen", kSoloLectura | kIzquierda},
        {"OrigenNumDoc", "Nº Documento Origen", kSoloLectura},
        {"DestinoEmpresa", "Empresa Destino", kSoloLectura},
        {"DestinoTipoDoc", "Tipo Documento Destino", kSoloLectura | kIzquierda},
        {"DestinoNumDoc", "Nº Documento Destino", kSoloLectura},
        {"FechaCreado", "Fecha Creado", kSoloLectura},
        {"FechaActualizado", "Fecha Actualizado", kSoloLectura},
        {"Operador", "Operador", kSoloLectura, -1, "TluUsuarios"},
        {"LibreClave1", "Libre Clave 1"},
        {"LibreClave2", "Libre Clave 2"},
        {"LibreTexto1", "Libre Texto 1"},
        {"LibreTexto2", "Libre Texto 2"},
        {"LibreFecha1", "Libre Fecha 1"},
        {"LibreEntero1", "Libre Entero 1"},
        {"LibreNumerico1", "Libre Numérico 1"},
    });
    // Origin and destination share one list, so the same number reads alike in both: 4 is "Compra"
    // and 8 is "OT" whichever side of the link it stands on.
    const std::pair<const char*, QStringList> opciones[] = {{"Serie", SeriesOptions()},
                                                            {"Estado", EstadoDocumentoStockOptions()},
                                                            {"OrigenTipoDoc", OrigenMovimientoOptions()},
                                                            {"DestinoTipoDoc", OrigenMovimientoOptions()}};
    for (const auto& [name, options] : opciones) OpcionesCampo(LsCampo(cabecera, name), options);
}

void CalcImporteLinea(TkxDataComponent& linea)
{
    // The arithmetic is left to the overload on plain values, which needs no record, so both ways
    // of calling it give the same figures.
    const TImporteLinea r = CalcImporteLinea(LsCampo(linea, "Cantidad")->AsCurrency(), LsCampo(linea, "Unidades")->AsCurrency(),
                                             LsCampo(linea, "Precio")->AsCurrency(), LsCampo(linea, "UnidadMedida")->AsString(),
                                             LsCampo(linea, "CantPorUnidadMedida")->AsCurrency(),
                                             LsCampo(linea, "PrecioNeto")->AsCurrency());
    LsCampo(linea, "Importe")->SetAsCurrency(r.Importe);
    // Without a divisor the net price is not assigned at all, so a price already in the record
    // stays.
    if (r.ConPrecioNeto) LsCampo(linea, "PrecioNeto")->SetAsCurrency(r.PrecioNeto);
}

TImporteLinea CalcImporteLinea(Money cantidad, Money unidades, Money precio, const QString& unidadMedida,
                               Money cantPorUnidadMedida, Money precioNeto)
{
    // Starts from the net price passed in. For example, Cantidad 3 at Precio 10 with factor 12 and
    // Unidades 36 gives Importe 30 and PrecioNeto 30 / 36 = 0.8333; without a unit of measure it
    // is 30 / 3 = 10.
    TImporteLinea r{cantidad * precio, precioNeto, true};
    const bool porUnidades = !unidadMedida.isEmpty() && !cantPorUnidadMedida.IsZero() && !unidades.IsZero();
    // Each division is reached after its divisor has been tested for zero. The absolute value
    // keeps the net price positive on negative lines: Cantidad -3 at 10 gives Importe -30 but
    // PrecioNeto 10.
    if (porUnidades) r.PrecioNeto = LsAbs(r.Importe / unidades);
    else if (!cantidad.IsZero()) r.PrecioNeto = LsAbs(r.Importe / cantidad);
    else r.ConPrecioNeto = false;
    return r;
}

Money UnidadesEsperadasLinea(const TkxDataComponent& linea)
{
    const Money cantidad = LsCampo(linea, "Cantidad")->AsCurrency();
    // This test comes first, so a line without a quantity expects 0 units whatever its unit of
    // measure says.
    if (cantidad.IsZero()) return Money();
    if (!LsConUnidadMedida(linea)) return cantidad;
    const Money factor = LsCampo(linea, "CantPorUnidadMedida")->AsCurrency();
    // Cantidad 5 with a factor of 12 stands for 60 units.
    if (!factor.IsZero()) return cantidad * factor;
    // CantPorEnvase is tested but does not multiply: Cantidad 5 with 6 per container is still 5
    // units.
    if (LsCampo(linea, "CantPorEnvase")->AsFloat() > 0) return cantidad;
    // Nothing fixes the units here, so the typed ones are returned and the comparison in
    // ValidarPrecioYCantidadesLinea finds them equal.
    return LsCampo(linea, "Unidades")->AsCurrency();
}

Money CantidadEsperadaLinea(const TkxDataComponent& linea)
{
    const Money unidades = LsCampo(linea, "Unidades")->AsCurrency();
    if (unidades.IsZero()) return LsCampo(linea, "Cantidad")->AsCurrency();
    const Money factor = LsCampo(linea, "CantPorUnidadMedida")->AsCurrency();
    // The reverse of UnidadesEsperadasLinea: 60 units with a factor of 12 give a quantity of 5.
    // The factor is tested before it divides.
    if (LsConUnidadMedida(linea) && !factor.IsZero()) return unidades / factor;
    return unidades;
}

void ValidarPrecioYCantidadesLinea(const TkxDataComponent& linea)
{
    const TField* key = LsCampo(linea, "Producto");
    const TField* precio = LsCampo(linea, "Precio");
    // A price of 0 passes; the price is checked even on a line without quantities.
    if (precio->AsCurrency() < Money()) RaiseFieldError(precio, QStringLiteral("No puede ser Negativo"), key);
    const Money cantidad = LsCampo(linea, "Cantidad")->AsCurrency();
    const TField* unidades = LsCampo(linea, "Unidades");
    if (cantidad.IsZero() && unidades->AsCurrency().IsZero()) return;
    // The zero tests are needed beside the comparison: where the units are free,
    // UnidadesEsperadasLinea returns Unidades itself, so a quantity with 0 units would compare
    // equal. With Cantidad 5 and factor 12, 50 units are refused because 60 are expected.
    if (cantidad.IsZero() || unidades->AsCurrency().IsZero() || UnidadesEsperadasLinea(linea) != unidades->AsCurrency())
        RaiseFieldError(unidades, QStringLiteral("Valor Incorrecto"), key);
}

void DecorarAtributosVariante(TkxDataComponent& dc)
{
    const products::TProductsOptions& o = products::ProductsOptions();
    const char* const listas[] = {"TluVariante1", "TluVariante2", "TluVariante3"};
    for (int n = 1; n <= 4; ++n) {
        // Attributes count from 1 and the option arrays from 0, so Atributo1 takes title and mask
        // 0.
        TField* f = dc.FieldByName(QStringLiteral("Atributo%1").arg(n));
        f->SetDisplayLabel(o.ProAtributoTitulo[n - 1]);
        f->SetEditMask(o.ProAtributoMascara[n - 1]);
        TkxFieldAnnex* annex = GetFieldAnnex(f);
        annex->SetIsCode(true);
        annex->NullIfBlank = true;
        // The fourth attribute is a free code with no list to pick from. Leaving here also keeps
        // the index within the three names of listas.
        if (n == 4) continue;
        annex->LookupListClass = LookUpListClassByName(QString::fromLatin1(listas[n - 1]));
        annex->KeyPrefixFields = QStringLiteral("Producto");
    }
}

void DecorarCamposLinea(TkxDataComponent& linea)
{
    using namespace masters;
    // Precio and PrecioNeto are not in this list, so a caller that wants them labelled or
    // formatted must decorate them itself.
    AplicarCampos(linea, {
        {"Producto", "Producto", kCodigo | kMayusculas | kNuloSiVacio, 10, nullptr, "TqzPR010"},
        {"Descripcion", "Descripción", 0, 35},
        {"NumeroSerie", "Lote", kCodigo | kMayusculas | kNuloSiVacio},
        {"FechaCaducidad", "Fecha Caducidad"},
        {"UnidadMedida", "Unidad Medida", kCodigo | kNuloSiVacio, -1, "TluProductosUnidadesMed"},
        {"Unidades", "Unidades", 0, 6, nullptr, nullptr, "FmtCantidad"},
        {"Cantidad", "Cantidad", 0, 6, nullptr, nullptr, "FmtCantidad"},
        {"CantPorEnvase", "Cant. por Envase"},
        {"Importe", "Importe", kSoloLectura, -1, nullptr, nullptr, "FmtMoneda"},
        {"CantPorUnidadMedida", "Cant. por Und. Medida", kSoloLectura, -1, nullptr, nullptr, "FmtCantidad"},
        {"DimVariantes", "Dimensiones Variantes", kSoloLectura},
    });
    GetFieldAnnex(LsCampo(linea, "UnidadMedida"))->KeyPrefixFields = QStringLiteral("Producto");
    DecorarAtributosVariante(linea);
    const products::TProductsOptions& o = products::ProductsOptions();
    // Pairs each free field with a pointer to its title in the company's product options, so the
    // titles are not copied.
    const std::pair<const char*, const QString*> libres[] = {
        {"LibreClave1", &o.ProLibreClave1Titulo},     {"LibreClave2", &o.ProLibreClave2Titulo},
        {"LibreTexto1", &o.ProLibreTexto1Titulo},     {"LibreNumerico1", &o.ProLibreNumerico1Titulo},
        {"LibreEntero1", &o.ProLibreEntero1Titulo},   {"LibreFecha1", &o.ProLibreFecha1Titulo}};
    for (const auto& [name, title] : libres) LsCampo(linea, name)->SetDisplayLabel(*title);
}

} // namespace stock
