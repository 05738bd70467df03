// What the packages of every document (a transfer's, a delivery note's)
// share: a statement over a document's lines and packages with the company
// and the document bound as parameters, and the totals per unit of measure
// that their windows show.
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <QString>

class TkxQuery;

namespace stock {

// A statement with the company (parameters named PEMPRESA...) and the
// document (every other parameter) bound, never quoted into the text.
struct TSQLEmbalaje {
    QString SQL;
    int Empresa = 0;
    QString Numero;
    // Sets the text on the query and binds its parameters.
    void Aplicar(TkxQuery& query) const;
};

// A line of the document and the containers of it that go in a package.
struct TLineaEmbalaje {
    int Linea = 0;
    Money Cantidad;
};

// One entry of a totals bar: a unit of measure and its containers.
struct TTotalEmbalaje {
    QString Unidad;
    Money Total;
};
// The totals per unit of measure, at most kMaxUnidadesEmbalaje units in
// order of first appearance; a value of a unit beyond them counts in Total
// only.
inline constexpr int kMaxUnidadesEmbalaje = 100;
struct TTotalesEmbalaje {
    QList<TTotalEmbalaje> Unidades;
    Money Total;
    void Clear()
    {
        Unidades.clear();
        Total = Money();
    }
};
// Adds the value under its unit, compared without case; a new unit keeps
// the text met first.
void AddTotalEmbalaje(const QString& unidad, Money valor, TTotalesEmbalaje& totales);

} // namespace stock
