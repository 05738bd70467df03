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
};

// The conditions of a trigger on document lines: " AND DocumentoLin =
// <row>.Linea" for a movement of the row's line, and the line of the row
// among the lines aliased L.
QString DeLinea(const QString& row);
QString LineaDe(const QString& row);

// The triggers of the lines (named TablaLineas + "_Movimientos") and of
// the note.
QList<TkxRowTriggerDecl> TriggersMovimientosNota(const TMovimientosNota& nota);

} // namespace stock
