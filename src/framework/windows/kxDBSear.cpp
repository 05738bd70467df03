/*
 * Looks through a dataset row by row for a text and leaves the dataset on the row that matches.
 * The public find methods lead to Find, which stores the settings in the members, runs Scan
 * between the two callbacks and reports a miss. Scan takes its settings from those members and not
 * from arguments, so they must be in place before it starts. Execute hands the same members to the
 * shared dialog, which then acts for this search.
 */
#include "framework/windows/kxDBSear.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBSeaF.h"

#include <QApplication>

QString kxSearchNotFoundMsg = QStringLiteral("\"%s\": no hallado.");
QString kxSearchNotFoundInColumnMsg = QStringLiteral("\"%s\": no hallado en columna %s.");

namespace {

// Compares by the locale's collation. Both texts are lowered first when case is to be ignored,
// because localeAwareCompare has no option for that.
bool SameText(const QString& a, const QString& b, bool ignoreCase)
{
    if (ignoreCase) return QString::localeAwareCompare(a.toLower(), b.toLower()) == 0;
    return QString::localeAwareCompare(a, b) == 0;
}

// Fills the "%s" of a message in order.
QString FormatMessage(QString format, const QStringList& args)
{
    for (const QString& arg : args) {
        const qsizetype at = format.indexOf(QStringLiteral("%s"));
        // A message with fewer placeholders than arguments drops the ones left over.
        if (at < 0) break;
        format.replace(at, 2, arg);
    }
    return format;
}

// Shows the wait cursor for as long as the object lives. It leaves an override cursor set by
// someone else alone, and m_set records whether there is one of its own to take back.
class TSearchCursor {
public:
    TSearchCursor() : m_set(!QApplication::overrideCursor())
    {
        // The cast fails when the application object is not a QApplication; m_set then goes false,
        // so the destructor does not restore a cursor that was not set here.
        if (m_set && qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            m_set = false;
    }
    ~TSearchCursor()
    {
        if (m_set) QApplication::restoreOverrideCursor();
    }
    TSearchCursor(const TSearchCursor&) = delete;
    TSearchCursor& operator=(const TSearchCursor&) = delete;

private:
    bool m_set;
};

}  // namespace

bool kxSearchTextMatches(const QString& displayText, const QString& text, int matchMode, bool ignoreCase)
{
    const qsizetype n = text.size();
    switch (matchMode) {
    case kxMatchBeginning:
        // left(n) returns the whole text when it is shorter than n, so the length is checked
        // first.
        return displayText.size() >= n && SameText(displayText.left(n), text, ignoreCase);
    case kxMatchExact:
        return SameText(displayText, text, ignoreCase);
    default:
        // Slides a window of n characters: "ana" in "Juana" is compared with "Jua", "uan" and
        // "ana" and matches at the third. An empty text matches at once, even against an empty
        // display text. Unknown modes end up here too.
        for (qsizetype i = 0; i + n <= displayText.size(); ++i)
            if (SameText(displayText.mid(i, n), text, ignoreCase)) return true;
        return false;
    }
}

void kxAddSearchHistory(QStringList& history, const QString& text)
{
    if (text.isEmpty()) return;
    // This lookup respects case, so "Ana" and "ana" are two entries.
    const qsizetype at = history.indexOf(text);
    if (at >= 0) history.removeAt(at);
    // Before the text goes in: more than 40 left, or the text was found
    // beyond the 40th place.
    if ((history.size() > 40 || at >= 40) && !history.isEmpty()) history.removeLast();
    // With 41 texts stored, a new one first pushes out the oldest and then brings the count back
    // to 41.
    history.prepend(text);
}

TkxDBSearch::TkxDBSearch(QObject* owner) : QObject(owner) {}

TkxDBSearch::~TkxDBSearch()
{
    // An exception that left a destructor would end the process, so it is swallowed here.
    try {
        CloseSearchForm();
    } catch (...) {
    }
}

QList<TField*> TkxDBSearch::OfferedFields() const
{
    // An explicit list wins over the grid, and the grid over the visible fields of the dataset.
    if (!SearchFields.isEmpty()) return SearchFields;
    if (Grid) return Grid->SearchColumnFields();
    QList<TField*> fields;
    if (DataSet)
        for (TField* field : DataSet->Fields())
            if (field->Visible()) fields.append(field);
    return fields;
}

QString TkxDBSearch::GetFieldCaption(const QString& fieldName) const
{
    for (TField* field : OfferedFields())
        if (field && field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return field->DisplayLabel();
    return QString();
}

void TkxDBSearch::Execute()
{
    if (!DataSet) return;
    TkxDBSearchForm* form = SearchForm();
    // Bind comes before show, so the dialog already has this search's settings when it appears.
    form->Bind(this);
    form->show();
    form->raise();
}

void TkxDBSearch::SetSearch(const QString& fieldName, const QString& text, bool ignoreCase, int matchMode)
{
    FieldName = fieldName;
    Text = text;
    IgnoreCase = ignoreCase;
    MatchMode = matchMode;
}

bool TkxDBSearch::FindFirst(const QString& fieldName, const QString& text, bool ignoreCase, int matchMode)
{
    return Find(true, fieldName, text, ignoreCase, matchMode);
}

bool TkxDBSearch::FindNext(const QString& fieldName, const QString& text, bool ignoreCase, int matchMode)
{
    return Find(false, fieldName, text, ignoreCase, matchMode);
}

bool TkxDBSearch::FindAgain()
{
    // The members are passed by reference and SetSearch assigns them to themselves, which QString
    // permits.
    return FindNext(FieldName, Text, IgnoreCase, MatchMode);
}

bool TkxDBSearch::Find(bool fromFirst, const QString& fieldName, const QString& text, bool ignoreCase,
                       int matchMode)
{
    SetSearch(fieldName, text, ignoreCase, matchMode);
    m_fromFirst = fromFirst;
    // The handler sees the new settings and can still change them, as Scan has not read them yet.
    // Found() still holds the result of the previous search.
    if (OnBeforeSearch) OnBeforeSearch(this);
    try {
        m_found = Scan();
    } catch (const EConvertError&) {
        m_found = false;
        if (OnAfterSearch) OnAfterSearch(this);
        // From the top a conversion error ends the search silently; the
        // next match lets the application's handler report it.
        if (fromFirst) throw EAbort(QString());
        throw;
    }
    // This runs before the message, so a handler can look at Found() and switch ShowMessages off
    // for its own report.
    if (OnAfterSearch) OnAfterSearch(this);
    if (!m_found && ShowMessages) {
        const bool oneField = !FieldName.isEmpty() && FieldName != QLatin1String("-1");
        const QString message =
            oneField ? FormatMessage(kxSearchNotFoundInColumnMsg, {Text, GetFieldCaption(FieldName)})
                     : FormatMessage(kxSearchNotFoundMsg, {Text});
        ShowMessageKind(message, QString(), TMsgDlgType::mtInformation);
    }
    return m_found;
}

QList<TField*> TkxDBSearch::FieldsToSearch() const
{
    QList<TField*> fields;
    if (FieldName.isEmpty()) {
        if (!SearchFields.isEmpty()) return SearchFields;
        if (Grid) return Grid->SearchColumnFields();
    } else if (FieldName == QLatin1String("-1")) {
        for (TField* field : DataSet->Fields())
            if (field->Visible()) fields.append(field);
    } else {
        fields.append(DataSet->FieldByName(FieldName));
    }
    return fields;
}

// A match leaves the dataset on the matching row, a miss leaves it at the end. The local objects
// undo their effect in reverse order on return or exception.
bool TkxDBSearch::Scan()
{
    if (!DataSet) return false;
    if (FieldName.isEmpty() && !Grid) FieldName = QStringLiteral("-1");
    TSearchCursor cursor;
    TDisableControlsScope controls(DataSet);
    // Clears the flag on the way out, also when a conversion error leaves the scan, so Searching()
    // cannot stay true.
    struct TSearchingFlag {
        bool& flag;
        explicit TSearchingFlag(bool& f) : flag(f) { flag = true; }
        ~TSearchingFlag() { flag = false; }
    } searching(m_searching);

    const QList<TField*> fields = FieldsToSearch();
    // Continuing steps on first; otherwise the row of the last match would be found again.
    if (m_fromFirst)
        DataSet->First();
    else
        DataSet->Next();
    while (!DataSet->Eof()) {
        for (TField* field : fields)
            if (field && kxSearchTextMatches(field->DisplayText(), Text, MatchMode, IgnoreCase)) return true;
        DataSet->Next();
    }
    return false;
}
