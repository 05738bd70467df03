/*
 * Builds the centre search on a query maker. mfOnCreate fixes the source, order and columns once;
 * each RunSearch then replaces only the filters and the row limit and reopens the query.
 * AcceptRecord takes the code from the current row of that same query, so a search must have
 * opened it first.
 */
#include "masters/ui/qzGN041.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "masters/dmAuxiliaresComercial.h"

namespace masters {

namespace {

const QString kCentros = QStringLiteral("Centros");

} // namespace

void TqzGN041::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Centro"));
    dcCentros = CreateDataComponent<TdcCentros>(this, Connection());
    m_maker = new TkxQueryMaker(this);
    m_maker->SetConnection(Connection());
    m_maker->Sources.Add(dcCentros);
    m_maker->Order.Add(kCentros, QStringLiteral("Codigo"));
    m_maker->SetApplyFieldAttributes(true);
    for (TField* f : dcCentros->DataSet()->Fields()) {
        // Calculated fields are worked out in the program, so the SQL has no column to select for
        // them.
        if (f->Calculated()) continue;
        m_maker->Columns.Add(kCentros, f->FieldName())->DisplayLabel = f->DisplayLabel();
    }
    SetDataSet(m_maker->GetQuery());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    OptionsSheet->BeginUpdate();
    AddMaxRowsOption();
    OptionsSheet->EndUpdate();
    AddOkMenu();
}

void TqzGN041::BeforeShowModule()
{
    TkxLocateForm::BeforeShowModule();
    const Variant& input = Link().InputValue;
    if (input.IsNull() || input.ToString().isEmpty()) Search(QString());
}

void TqzGN041::RunSearch(const QString& text)
{
    // Closed first, so a search that fails below leaves no rows of the previous one.
    m_maker->Close();
    m_maker->Filters.Clear();
    m_maker->Top = GetMaxRows();
    // Typing " 12 " filters Codigo by ">=12", "norte" filters Descripcion by "*norte*", and blanks
    // alone add no filter.
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        // The text goes through the filter syntax, whose values are bound
        // as parameters.
        if (!t.front().isDigit())
            m_maker->Filters.Add(kCentros, QStringLiteral("Descripcion"))->Expression = u'*' + t + u'*';
        else
            m_maker->Filters.Add(kCentros, QStringLiteral("Codigo"))->Expression = QStringLiteral(">=") + t;
    }
    // A text that cannot be prepared just ends the search with the query closed; no error reaches
    // the user.
    try {
        m_maker->Prepare();
    } catch (const std::exception&) {
        return;
    }
    m_maker->Open();
}

void TqzGN041::AcceptRecord()
{
    TkxQuery* query = m_maker->GetQuery();
    // With the query closed there is no row to take: the link and the modal result stay untouched.
    if (!query->Active()) return;
    Link().ResultValue = query->FieldByName(QStringLiteral("Codigo"))->Value();
    Link().SetResultKind(QStringLiteral("PK"));
    SetModalResult(mrOk);
}

} // namespace masters
