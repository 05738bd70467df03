// The movements of a side's delivery notes, kept by row triggers: each
// line of a note (with a product, units and a warehouse, its own or the
// note's) stands in Movimientos as one movement of the note's origin,
// written again whenever the line changes and whenever its note's number,
// date, warehouse, party or project changes, and gone with the line or
// the note. Sales and purchases describe their notes; stock, which owns
// the movements, writes the triggers.
#pragma once

#include "framework/data/kxRowTriggers.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace stock {

struct TMovimientosNota {
    QString TablaLineas;   // "AlbaranesVentasLin" (alias L)
    QString TablaCabecera; // "AlbaranesVentasCab" (alias C)
    int Tipo = 0;          // 0 entry, 1 exit
    int Origen = 0;        // the Origen of its movements
    // Expressions over L and C for the movement's party code, party name,
    // cost and project.
    QString CodigoOrigen, NombreOrigen, CosteMedio, Proyecto;
    // The columns of a line and of a note whose change writes the
    // movements again.
    QStringList LineaCambios, CabeceraCambios;
    // The versions that brought the triggers of the lines and the note.
    int VersionLineas = 0, VersionCabecera = 0;
    // Changes written into the movements as they stand (their numbers,
    // places among the product's movements and kept totals stay): a line
    // whose LineaEnSitio columns alone change (none of the other
    // LineaCambios) has its movement given LineaSet, a note whose
    // CabeceraEnSitio columns alone change has its lines' movements given
    // CabeceraSet (assignments over NEW). Empty: every change writes the
    // movements again. VersionEnSitio brought them (the upgrade to it
    // writes the note's other triggers again).
    QStringList LineaEnSitio, CabeceraEnSitio;
    QString LineaSet, CabeceraSet;
    int VersionEnSitio = 0;
};

// The conditions of a trigger on document lines: " AND DocumentoLin =
// <row>.Linea" for a movement of the row's line, and the line of the row
// among the lines aliased L.
QString DeLinea(const QString& row);
QString LineaDe(const QString& row);

// The triggers of the lines (named TablaLineas + "_Movimientos") and of
// the note.
QList<TkxRowTriggerDecl> TriggersMovimientosNota(const TMovimientosNota& nota);

// The version that writes a price-only change of a stock journal's or a
// transfer's line into its movements in place.
inline constexpr int kPrecioEnSitioVersion = 74;

// The trigger (named `tabla` + "_Precios") by which a line of `tabla`
// whose net price or amount alone changes (none of `columnasMovimiento`)
// has them written into its movements as they stand (those of Origen
// `origen` and document and line of NEW): their numbers, their places
// among the product's movements and the kept totals stay; they wait for
// the cost recalculation again.
TkxRowTriggerDecl PreciosEnSitio(const QString& tabla, const QString& origen, const QStringList& columnasMovimiento);

} // namespace stock
