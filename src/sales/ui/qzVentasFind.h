// What the four sales-document find windows share: the totals columns read
// from the sales views, the simple search over number, name and reference
// (plus the customer number for a text of digits), the filter of a user
// limited to his own sales agent's customers, and the row chosen.
#pragma once

#include <QString>
#include <QStringList>

class TkxModuleFind;
class TkxQueryMaker;

namespace sales {

struct TVentasFind {
    QString Table;            // the document header table
    QString CustomerField;    // VenCliente or Cliente
    QStringList SearchFields; // matched with the words' prefix pattern
    // The customer number only (invoices): a text of digits is the filter
    // row of the customer field, not an addition to the search.
    bool DigitsSearchCustomerOnly = false;
    QString KindFilter;       // "1" or "2" on TipoDoc; empty: none
    QString TotalsView;       // empty: no totals columns
    QStringList TotalsKey;    // the view's columns matched with the header's
};

// The LIKE pattern of the simple search: the trimmed text, "*" any text,
// its blanks any text, and any text after it ("ab cd" gives "ab%cd%"); "%",
// "_" and "\" stand for themselves.
QString VentasSearchPattern(const QString& text);

// The five totals columns of a document, TOTALES.SumaImportes,
// SumaImportesConIVA, SumaSuplidos, SumaCostes and Lineas, in the maker's
// catalogue of computed columns (the design's and the run query's). Each
// sums the rows of that document in the view; a document without lines
// has them empty. The amounts are money in the company's money format, the
// lines a whole number.
void AddTotalesColumns(TkxQueryMaker& maker, const TVentasFind& find);

// The run query of a window from its design and the search: the key handed
// in (a LOOKUP value), the simple text or the design's filter rows; then
// the kind, the own-customers rule, the columns and the order, with the
// company and today as they are now. Opens it.
void BuildVentasQuery(TkxModuleFind& window, const TVentasFind& find);

// The row chosen: in LOOKUP mode its value (the number) goes back and the
// window closes; otherwise the document window opens on the key values
// ("PK") and the find window stays.
void SelectVentasDocument(TkxModuleFind& window, const QString& documentWindow, bool numberOnly);

} // namespace sales
