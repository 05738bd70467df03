// The rules of the product card that need more than the product record:
// automatic codes from counter 2 with the number given back when unused,
// the barcode reader's input, the card's warehouse, the read-only card of a
// user without the products right, the VAT-inclusive price typed into the
// card, the issued EAN-13 code, the traceability switch, the phytosanitary
// data, the information bar, the kit cost, the copy of another product into
// a new one and the product's statistics. No windows: the card asks and
// shows through kxMessages.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcContadores;
}
namespace products {
class TdcProductos;
}

namespace stock {

class TqzExisteProducto;

// The counter kind of automatic product codes.
inline constexpr uint8_t kContadorProductos = 2;
// The messages of the card.
inline const QString kAccesoRestringidoConjunto = QStringLiteral("Acceso Restringido a este Conjunto");
inline const QString kCodigoInexistente = QStringLiteral("Codigo Inexistente: ");
inline const QString kSinCodigoBarras = QStringLiteral("No existe ningun Producto con el Código de Barras: %s");
inline const QString kNoDesactivarTrazabilidad =
    QStringLiteral("No es posible desactivar la trazabilidad, porque el producto ya tiene movimientos");
inline const QString kActivarTrazabilidad = QStringLiteral(
    "ATENCION: Este producto tiene movimientos. ¿Esta seguro que quiere activar la trazabilidad?\r\n\r\n"
    "NOTA: Una vez activada la trazabilidad para este producto ya no podra desactivarla");
inline const QString kNoPuedeQuedarSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

// The automatic codes of new products: the next number of counter 2 of
// today (series 0, five digits when the counter is new). The number drawn
// for an insert goes back to the counter when the insert is cancelled, when
// the product is saved under another code, and at once when a product has
// that code already.
class TNumeracionProductos {
public:
    TNumeracionProductos(QObject* owner, TkxConnection* connection);
    // Draws a number (a number drawn before and not used goes back first);
    // returns it, or an empty text when a product has it (it went back) or
    // the counter gave none.
    QString Asignar();
    // After a cancel: the drawn number goes back.
    void Cancelado();
    // After a post under the code: a drawn number not used goes back.
    void Guardado(const QString& codigo);
    // The number drawn for the insert, empty when none.
    const QString& Tomado() const { return m_tomado; }

private:
    void Devolver();
    masters::TdcContadores* m_contadores;
    TqzExisteProducto* m_existe;
    QString m_tomado;
};

// The barcode of a barcode reader's input: when the reader's prefix
// character is set and leads the text, the characters after it (at most
// 20); otherwise an empty text.
QString CodigoLectorOptico(const QString& texto, const QString& prefijo);

// The warehouse the card shows the stock of: the company's central
// warehouse, or the warehouse of the user's centre when that centre is in
// Centros.
QString AlmacenFicha(TkxConnection* connection);

// Whether the logged-in user may only read products (his products
// permission is not 0).
bool ProductosSoloLectura();
// The installation's name entry by measures (value "NombrePorMedidas" = 1 of
// the installation settings, key "Instalacion"; off when missing): F3 in the
// card's name opens the measures dialog instead of "Extracto".
bool NombrePorMedidas();
// The name the measures dialog's text gives: that text without its ">="
// prefix.
QString NombreDeMedidas(const QString& textoMedidas);

// The net sale tariff of a typed VAT-inclusive price: the price less the
// VAT of the product's VAT type (no surcharge, no per-unit tax). The text is
// read as a user types amounts ("12,10"); nothing happens for a text
// without digits. True when TVTarifaVenta was set.
bool AplicarPrecioConIVA(products::TdcProductos& producto, const QString& texto);

// The next EAN-13 code the company issues: its manufacturer number
// (NumeroEANFabricante, written with as many digits as it has) and the
// next number of counter 34. Stops before drawing a number when the
// manufacturer number is not set.
QString SiguienteCodigoEAN(TkxConnection* connection);

// A change of Trazabilidad of a saved product with movements: switching it
// off stops (EStop); switching it on asks, a No stops silently (EAbort).
// Without movements, or for a product being inserted, nothing.
void ValidarTrazabilidad(products::TdcProductos& producto, bool activar);

// Before a product is saved: a phytosanitary product needs its register
// number and (unless `clasificacion` is false) its classes.
void ComprobarFitosanitario(products::TdcProductos& producto, bool clasificacion);

// The text of the information bar: "BAJA " for a discontinued product,
// "BLOQUEADO " for a blocked one, and its warning text; empty for none.
QString TextoInfoBar(const products::TdcProductos& producto);

// The kit cost: the options "&Solo de este" (0) and "&De este y de todos
// los Conjuntos en que participe" (1); -1 when the question was closed.
int PreguntarCalcularCoste(const QString& codigo, const QString& nombre);
// With option 0 or 1: a kit's standard cost becomes its current cost
// (saved), its sale tariff and special tariffs recalculated asking first;
// with option 1, every kit holding the product is costed again. With -1
// nothing changes. True when special tariffs were recalculated.
bool CalcularCoste(products::TdcProductos& producto, int opcion);

// Copies the product `origen` into the product being inserted (every field
// but the code, stamps, operator and barcode). When the source has tariffs
// or variants, the new product is saved with copies of them in one
// transaction: a failure leaves nothing saved and raises EStop saying what
// failed. False when the source does not exist or nothing was saved.
bool CopiarDeProducto(products::TdcProductos& destino, const QString& origen);

// The statistics of a product: units sold per month of a year and the
// year before (through products::UnidadesVendidasPorMes), and the dates of
// its last movement, purchase (origin 4) and sale (origin 5).
struct TEstadisticasProducto {
    int Anyo = 0;
    std::array<Money, 12> Actual{};
    std::array<Money, 12> Anterior{};
    Money TotalActual, TotalAnterior;
    QDate UltimoMovimiento, UltimaCompra, UltimaVenta;
};
TEstadisticasProducto LeerEstadisticasProducto(TkxConnection* connection, int empresa, const QString& producto,
                                               QDate hoy);

} // namespace stock
