// Where a product is used: every kit of the company that holds it, directly
// or through other kits, with the depth (0 for the product itself, 1 for a
// kit that holds it directly, ...) and the quantity of the product per kit
// (the product of the line quantities along the way). One recursive query on
// either backend; a kit already on the way up (a cycle written into the
// data) is not entered again, so the expansion always ends.
#pragma once

#include <QList>
#include <QString>

class TkxConnection;

namespace products {

struct TExpansionRow {
    int Nivel = 0;
    QString Conjunto;
    double Cant = 0;
};

// The recursive statement, ready to be wrapped by a select of its own:
// "WITH RECURSIVE Arbol (Nivel, Conjunto, Cant, Ruta) AS (...)" over the
// parameters :PARAM_EMPRESA and :PARAM_ELEMENTO. Codes may be as long as
// the kit lines' declared columns.
QString ExpandirElementoCTE(const TkxConnection& connection);

// The where-used window's statement: each kit above the product (level 1
// on) with its level, code, name, attributes 1 to 4 and quantity, of the
// status :PARAM_ESTATUS (0 active, 1 discontinued), by level and code.
// Parameters :PARAM_EMPRESA, :PARAM_ELEMENTO, :PARAM_ELEMENTO2 (both the
// product's code) and :PARAM_ESTATUS.
QString UsadoEnConjuntosSQL(const TkxConnection& connection);

// Every row of the expansion of the product in the company, the product's
// own row (level 0) first, then by level and kit code.
QList<TExpansionRow> ExpandirElemento(TkxConnection& connection, int company, const QString& elemento);

} // namespace products
