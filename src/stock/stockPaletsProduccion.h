// The production pallets as the label reprint (PR338, "Reimprimir
// etiqueta Palet") and the locations of a batch ("Ubicación" of the batch
// pickers) reach them. The pallets and their labels belong to
// production, which sits beside stock: it registers here how a pallet is
// found by its SSCC, how its box count changes and how its label prints.
// Until it does no pallet is found.
//
// Changing a pallet's box count needs the pallet-edit right: the write
// right on products of a logged-in user (Session().UserProductsRight 0),
// checked here, not only in the window; every change is audited.
#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class TkxConnection;
class TkxQuery;

namespace stock {

// A production pallet of a company, as its label reprint finds it.
struct TPaletEtiqueta {
    int Numero = 0;      // the production order
    int Linea = 0;       // its output line
    int NumeroOrden = 0; // the pallet's number in the line
    QString Producto;
    QString CodFabricante; // the product's maker code: the label's view
    int CantPorPalet = 0;  // boxes on the pallet
};

// What production registers.
struct TPaletsProduccion {
    std::function<std::optional<TPaletEtiqueta>(TkxConnection* connection, int empresa, const QString& sscc)> Buscar;
    // Writes the pallet's new box count on the connection (in the caller's
    // transaction).
    std::function<void(TkxConnection* connection, int empresa, const TPaletEtiqueta& palet, int cajas)> CambiarCajas;
    // Prints the pallet's label (a window of production's).
    std::function<void(const TPaletEtiqueta& palet)> ImprimirEtiqueta;
};
void RegistrarPaletsProduccion(TPaletsProduccion palets);
const TPaletsProduccion& PaletsProduccion();

// ": No encontrado", after the SSCC of a pallet that is not found.
extern const QString kPaletNoEncontrado;

// The pallet of the current company with that SSCC (trimmed); none when
// production has registered nothing or has no such pallet.
std::optional<TPaletEtiqueta> BuscarPaletEtiqueta(TkxConnection* connection, const QString& sscc);

// Whether the current user may change a production pallet.
bool PuedeEditarPalets();

// The pallet's box count changed to `cajas` in one transaction, the change
// audited (table OrdenesProduccionPalets, always written). Without the
// pallet-edit right: "No tiene permiso para realizar esta acción" and
// nothing changes; the same count changes nothing.
void CambiarCajasPalet(TkxConnection* connection, const TPaletEtiqueta& palet, int cajas);

// A batch of a product in a warehouse (no expiry date: a null one).
struct TLoteUbicacion {
    QString Almacen, Producto, Lote;
    QDate FechaCaducidad;
};
// What production registers: sets the query's text and binds its values so
// that it lists, in a column Ubicacion, the distinct locations of the
// company's pallets that hold the batch.
using TConsultaUbicacionesLote = std::function<void(TkxQuery& query, int empresa, const TLoteUbicacion& lote)>;
void RegistrarUbicacionesLote(TConsultaUbicacionesLote consulta);
// The query made ready (not opened) for the batch of the current company:
// with nothing registered, a statement of no rows with the same column.
void PrepararUbicacionesLote(TkxQuery& query, const TLoteUbicacion& lote);

} // namespace stock
