// What the find windows of commercial documents share, sales' and
// purchases' alike: the totals columns of each document read from a table
// or view of its lines, the simple search over number and name (plus the
// customer's or supplier's number for a text of digits), a kind that the
// window never leaves, the rows a side restricts, and the row chosen.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/windows/kxModulFind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TkxDataComponent;
class TkxDialect;
class TkxQueryMaker;

namespace documents {

// One totals column of a document, named TOTALES.<Name>: the sum over the
// document's rows of `Column` (an expression of the alias TOTALES: a column
// of the table or view, or "1" to count them). A document without rows has
// it empty. Money sums are exact and shown in the company's money format.
struct TDocumentosTotal {
    QString Name;
    QString Caption;
    QString Column;
    bool Money = true;
};

struct TDocumentosFind {
    QString Table;            // the document header table
    QString PartyField;       // the customer's or supplier's number
    QStringList SearchFields; // matched with the words' prefix pattern
    // The party's number only (sales invoices): a text of digits is the
    // filter row of the party field, not an addition to the search.
    bool DigitsSearchPartyOnly = false;
    QString KindFilter;       // "1" or "2" on TipoDoc; empty: none
    QString TotalsView;       // empty: no totals columns
    QStringList TotalsKey;    // the view's columns matched with the header's
    QList<TDocumentosTotal> Totals;
    // The rows a side leaves out whatever the search (a user limited to
    // his own customers, say): conditions added to the run query.
    std::function<void(TkxQueryMaker&, const TkxDialect&)> RestrictRows;
};

// The LIKE pattern of the simple search: the trimmed text, "*" any text,
// its blanks any text, and any text after it ("ab cd" gives "ab%cd%"); "%",
// "_" and "\" stand for themselves.
QString DocumentosSearchPattern(const QString& text);

// The totals columns of the find, in the maker's catalogue of computed
// columns (the design's and the run query's).
void AddTotalesColumns(TkxQueryMaker& maker, const TDocumentosFind& find);

// A window's searches over the header component `header` (on the window's
// main connection): its sources, its key as the rows' values, the totals
// columns and the menu " Selecciona ".
void PrepareDocumentosFind(TkxModuleFind& window, TkxDataComponent* header, const TDocumentosFind& find);

// The run query of a window from its design and the search: the key handed
// in (a LOOKUP value), the simple text or the design's filter rows; then
// the kind, the side's restriction, the columns and the order, with the
// company as it is now. The text reaches the database only as bound
// values. Opens it.
void BuildDocumentosQuery(TkxModuleFind& window, const TDocumentosFind& find);

// The row chosen: in LOOKUP mode its value (the number alone with
// numberOnly) goes back and the window closes; otherwise the document
// window opens on the key values ("PK") and the find window stays.
void SelectDocumento(TkxModuleFind& window, const QString& documentWindow, bool numberOnly);

// A find window of documents: its search is Busqueda's, its chosen row opens
// ModuloDocumento (in the "LOOKUP" mode: its number alone with NumeroSolo,
// else its key). A descendant makes its header component in mfOnCreate and
// hands it to Preparar.
class TqzDocumentosFind : public TkxModuleFind {
    Q_OBJECT
public:
    using TkxModuleFind::TkxModuleFind;
    void BuildQuery() override;
    void SelectRecord() override;

    // The document window opened on the chosen row.
    QString ModuloDocumento;

protected:
    virtual TDocumentosFind Busqueda() const = 0;
    void Preparar(TkxDataComponent* header) { PrepareDocumentosFind(*this, header, Busqueda()); }
    bool NumeroSolo = true;
};

// The find window of one kind (1 quotes, 2 orders) of the documents of the
// header component Cab, on the main connection.
template <class Cab>
class TqzDocumentosTipoFind : public TqzDocumentosFind {
public:
    using TqzDocumentosFind::TqzDocumentosFind;
    void mfOnCreate() override
    {
        dcDocumentos = CreateDataComponent<Cab>(this, MainConnection());
        Preparar(dcDocumentos);
    }
    void SetTipoDoc(int tipo) { dcDocumentos->SetTipoDoc(tipo); }
    int GetTipoDoc() const { return dcDocumentos->TipoDoc(); }

    Cab* dcDocumentos = nullptr;

protected:
    // The window's title, its kind and the document window it opens.
    void Tipo(const QString& titulo, int tipo, const QString& modulo)
    {
        SetTitle(titulo);
        SetTipoDoc(tipo);
        ModuloDocumento = modulo;
    }
};

} // namespace documents
