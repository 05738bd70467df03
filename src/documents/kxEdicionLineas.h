// What the line entry of delivery notes, quotes and orders of sales and
// purchases shares: the
// company's weight barcodes, a barcode's product, the unit of measure of a
// line (its check, its factors and the quantities after a change of unit),
// the Intrastat copies and the batch picked for a line.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TField;
class TkxDataComponent;

namespace products {
class TdcProductos;
class TdcProductosUnidadesMed;
struct TVarianteSeleccionada;
} // namespace products
namespace stock {
class TqzBuscarPorEAN;
} // namespace stock

namespace documents::edicion {

// Runs body, then fin, also when body raises (the exception goes on).
template <class Body, class Fin>
void Finally(Body body, Fin fin)
{
    try {
        body();
    } catch (...) {
        fin();
        throw;
    }
    fin();
}

// A company weight barcode read with the company's layout: the product
// code after the prefix and the weight that follows it.
struct TEANPeso {
    QString Producto;
    Money Peso;
};
TEANPeso LeerEANPeso(const QString& codigo);

// The product, unit and variant attributes of the barcode the finder found.
struct TProductoEAN {
    QString Producto, UnidadMedida, Atributo1, Atributo2, Atributo3;
};
TProductoEAN ProductoDeEAN(const stock::TqzBuscarPorEAN& buscador);

// What a line does with a code that names a product: a barcode found (its
// product and the code to keep in CodEAN) and a company weight barcode.
// Both end the typing (they raise).
struct TAccionesCodigo {
    std::function<void(const TProductoEAN& producto, const QString& codEAN)> Anadir;
    std::function<void(const QString& codigo)> AnadirPeso;
};
// Text typed into Producto: with the reader's prefix, the barcode after it
// (none found: "No existe ningun Producto con el Código de Barras: %s");
// else a valid EAN, a weight barcode or one found. Returns when the text is
// no barcode (the caller stores it).
void TextoProducto(const QString& texto, stock::TqzBuscarPorEAN& buscador, const TAccionesCodigo& acciones);
// A code typed into CodEAN (trimmed, not empty): a weight barcode, a
// barcode found, a product's own code; else refused with the message above.
[[noreturn]] void CodigoBarrasTecleado(const QString& codigo, stock::TqzBuscarPorEAN& buscador,
                                       products::TdcProductos& productos, const TAccionesCodigo& acciones);
// The line of a barcode: product, barcode, unit (when the barcode names
// one; else the product's stays), attributes, and quantity 1 when it has
// none.
void RellenarLineaEAN(const TkxDataComponent& lin, const TProductoEAN& producto, const QString& codEAN);

// The line of a company weight barcode: its product, the barcode, one unit
// and the weight as the quantity.
void RellenarLineaEANPeso(const TkxDataComponent& lin, const QString& codigo);
// Each code of a "|"-separated list (blanks skipped) a line of its product
// and quantity 1, stored, the next one begun; true when any was added.
bool AnadirProductosALineas(TkxDataComponent& lin, const QString& lista);
// Each variant of the selector given a quantity other than 0 a line of
// the product with its three attributes and quantity, stored, the next one
// begun (the line in edition takes the first); true when any was added.
bool AnadirVariantesALineas(TkxDataComponent& lin, const QString& producto, const QList<products::TVarianteSeleccionada>& variantes);
// The line made from a code is posted, a new one appended, the grid sent to
// its first column (an error there is ignored), and the typing ends with a
// silent abort.
[[noreturn]] void TerminarLineaPorCodigo(TkxDataComponent& lin, const std::function<void(const QString&)>& enfocarColumna);

// What the product, attribute and unit rules of a line call back.
struct TReglasProducto {
    std::function<void()> Aplicar;
    std::function<void(const QString& codigo)> Validar;
    const bool* Aplicando = nullptr; // a product being applied
    QString* Anterior = nullptr;     // the product when the line's editing began
};
// A changed product is applied and remembered; a changed attribute of a
// variant product applies it again (not while one is being applied); a unit
// is checked against the product the line had.
void InstalarReglasProducto(const TkxDataComponent& lin, const TReglasProducto& reglas);

// The unit a product takes on the line must exist for it: the product's
// unit of the side (`campoUnidad`: the sales unit, or the purchase unit;
// its base unit when it has none) for a new product, the line's unit for
// the same product again. The product is the current row of `productos`; a
// missing unit raises the missing-key error.
void ComprobarUnidadProducto(const TkxDataComponent& lin, products::TdcProductos& productos,
                             products::TdcProductosUnidadesMed& unidadesMed, const QString& producto,
                             const QString& productoAnterior, const char* campoUnidad = "UnidadMedidaVenta");

// CantPorEnvase and CantPorUnidadMedida from the row of the line's unit, or
// no unit factor and the product's packages factor.
void AsignarFactoresUnidad(const TkxDataComponent& lin, products::TdcProductos& productos,
                           products::TdcProductosUnidadesMed& unidadesMed);

// The product's IPV when the header applies it (AplicarIPV 1).
void IPVDeProducto(const TkxDataComponent& lin, const TkxDataComponent& cab, const products::TdcProductos& productos);
// The product's gross and net weight and volume.
void PesosDeProducto(const TkxDataComponent& lin, const products::TdcProductos& productos);

// The factor of the line's unit before a change of unit: the packages
// factor, else the unit factor, else 0.
double FactorUnidad(const TkxDataComponent& lin);
// After a change of unit with the new factors loaded: the packages from
// the units when the packages factor changed, else the quantity from the
// units when the unit factor changed, else the quantity is the units.
void AjustarANuevaUnidad(const TkxDataComponent& lin, Money unidades, double factorAnterior);

// IntrastatMasaNeta from the quantity field and IntrastatUnidadSuplementaria
// from the units field when they differ (0 when equal).
void CantidadesIntrastat(const TkxDataComponent& lin, const char* cantidad, const char* unidades);
// The invoiced amount and statistical value of Intrastat from Importe.
void ImporteIntrastat(const TkxDataComponent& lin);

// A negative packages factor is refused ("Valor Incorrecto").
void ValidarCantPorEnvase(const TkxDataComponent& lin, TField* campo);

// The batch picked and its expiry date (cleared when it has none); the line
// goes into edit when it is not.
void AsignarLote(TkxDataComponent& lin, const QString& lote, const QDate& caducidad);

// The line's memo shown on one line (a grid's cell): every line break as
// " | ".
void MemoEnUnaLinea(TField* memo);

} // namespace documents::edicion
