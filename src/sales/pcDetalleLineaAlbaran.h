// The line detail of a delivery note ("Línea", TqzVE302D) and its print
// ("Imprimir Línea", TqzVE302DI), without a widget: the latest inspection of
// the line's warehouse on or before the note's date, and the number of
// copies the print makes.
#pragma once

#include <QDateTime>
#include <QString>

namespace products {
class TdcAlmacenesInspecciones;
}

namespace sales {

// Loads into `inspecciones` the latest inspection of the warehouse dated on
// or before `fecha` (at most one row); none for an empty warehouse or when
// every inspection is later. True when one was found.
bool BuscarInspeccionAlmacen(products::TdcAlmacenesInspecciones& inspecciones, const QString& almacen,
                             const QDateTime& fecha);

// The copies of the line print: "Copias" outside 1 to 100 prints one.
int CopiasLineaAlbaran(int copias);

} // namespace sales
