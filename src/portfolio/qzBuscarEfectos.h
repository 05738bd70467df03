// The search of the bill finders ("Buscar Efectos a Cobrar", "Buscar
// Efectos a Pagar") and of the bill selections of an entry or a cash desk,
// written into the query maker of their window, whose first source is a
// TdcEfectos (the table Efectos).
//
// The simple search text: trimmed, "*" any text, each blank any text, any
// text before and after ("ab cd" finds "xabycdz"), matched with LIKE against
// the bill's name, document and account; a text that reads as a number
// ("100,50" or "100.50") also finds the bills of that pending amount. The
// text reaches the database only as bound values: the user's "%", "_" and
// "\" stand for themselves, the amount is a bound number.
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>
#include <optional>

class TkxQueryMaker;

namespace portfolio {

// The LIKE pattern of the simple search, with "\" as its escape character:
// "ab cd" gives "%ab%cd%", "a%b*c" gives "%a\%b%c%". Empty for a blank text.
QString PatronBuscarEfectos(const QString& texto);

// The amount a search text reads as: digits with at most one decimal comma
// or point (and a minus sign); nothing otherwise.
std::optional<Money> ImporteBuscarEfectos(const QString& texto);

struct TBuscarEfectos {
    // The portfolio searched: 0 bills to collect, 1 bills to pay, -1 both.
    int Cartera = -1;
    // The selections (of an entry, of a cash desk): only bills neither
    // remitted nor accounted (Estado below 2), outside any remittance and
    // not settled.
    bool Seleccion = false;
    // A value handed in by the caller through the window link: the search is
    // only on that value of CampoVinculo (Numero for the finders, Cuenta for
    // the selections); an empty value runs no search at all.
    bool ConVinculo = false;
    QString Vinculo;
    QString CampoVinculo = QStringLiteral("Numero");
    // The simple search text; blank, no condition of its own.
    QString Texto;
};

// Adds to the maker the filters of the search (and their bound values to
// its SQLParams, which it empties first). False, and nothing added, when
// the search is not to run (a link handed in empty).
bool FiltrarBuscarEfectos(TkxQueryMaker& q, const TBuscarEfectos& busqueda);

// A window's search of bills run on its query maker (its design already
// copied in): the bill's number as the rows' key, the open company, the
// maker's own filter rows kept only for an advanced search (`avanzada`)
// without a link, the search's filters; prepared and opened unless the
// search is not to run.
void AbrirBuscarEfectos(TkxQueryMaker& q, const TBuscarEfectos& busqueda, bool avanzada);

} // namespace portfolio
