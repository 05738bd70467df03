// The search of the ship-to addresses of one customer (the window
// "Buscar Dirección Envío", TqzVE004B): a text of digits finds the codes
// that begin with it; any other text finds the addresses holding all its
// words in their order, with anything between them, in any of nine
// columns; the customer's own addresses only, whatever the text.
#pragma once

#include <QString>
#include <QStringList>

class TkxQueryMaker;

namespace sales {

// The nine columns of ClientesDirEnvio the words are looked for in.
const QStringList& DireccionesEnvioColumnasBusqueda();

// The LIKE pattern of a text: its words in order with any text before,
// between and after them ("a b" gives "%a%b%"); "%", "_" and "\" of the
// text stand for themselves (escaped with "\").
QString DireccionesEnvioPatron(const QString& texto);

// Adds to the search of a find window over ClientesDirEnvio the filters of
// the simple text (none for an empty one) and the customer's. The text
// reaches the database only as a bound value.
void FiltrarDireccionesEnvio(TkxQueryMaker& q, int cliente, const QString& texto);

// Adds the customer's filter alone (the advanced mode's own filters stay).
void FiltrarClienteDireccionesEnvio(TkxQueryMaker& q, int cliente);

} // namespace sales
