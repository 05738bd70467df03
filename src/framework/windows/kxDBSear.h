// Search in a dataset: the settings of one search and the scan that moves
// the dataset to the matching row (TkxDBSearch); the dialog that every
// search shares is TkxDBSearchForm (kxDBSeaF.h).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDataSet;
class TField;

// What a data grid offers a search: the fields of its columns, in column
// order (columns without a field are left out). The data grids implement it.
class TkxSearchGridColumns {
public:
    virtual ~TkxSearchGridColumns() = default;
    virtual QList<TField*> SearchColumnFields() const = 0;
};

// Match modes of a search.
enum : int { kxMatchBeginning = 0, kxMatchAnywhere = 1, kxMatchExact = 2 };

// Whether the display text matches the text sought in the mode; the
// locale's comparison, without case when ignoreCase.
bool kxSearchTextMatches(const QString& displayText, const QString& text, int matchMode, bool ignoreCase);

// Adds a text to a search history (most recent first, at most 41 texts):
// nothing for an empty text; an equal entry moves to the top.
void kxAddSearchHistory(QStringList& history, const QString& text);

// The messages of a search that found nothing.
extern QString kxSearchNotFoundMsg;        // "\"%s\": no hallado."
extern QString kxSearchNotFoundInColumnMsg; // "\"%s\": no hallado en columna %s."

class TkxDBSearch : public QObject {
    Q_OBJECT
public:
    explicit TkxDBSearch(QObject* owner = nullptr);
    ~TkxDBSearch() override;

    TDataSet* DataSet = nullptr;
    // When not empty: the columns searched and offered (instead of the grid's).
    QList<TField*> SearchFields;
    TkxSearchGridColumns* Grid = nullptr;
    // Empty: all columns; "-1": all visible fields of the dataset.
    QString FieldName;
    QString Text;
    int MatchMode = kxMatchAnywhere;
    bool IgnoreCase = true;
    bool ShowMessages = true;
    std::function<void(TkxDBSearch*)> OnBeforeSearch, OnAfterSearch;

    bool Found() const { return m_found; }
    bool Searching() const { return m_searching; }
    bool FromFirst() const { return m_fromFirst; }
    QWidget* OwnerForm() const { return m_ownerForm; }
    void SetOwnerForm(QWidget* form) { m_ownerForm = form; }

    // Shows the shared dialog (not modal) with these settings.
    void Execute();
    void SetSearch(const QString& fieldName, const QString& text, bool ignoreCase, int matchMode);
    bool FindFirst(const QString& fieldName, const QString& text, bool ignoreCase, int matchMode);
    bool FindNext(const QString& fieldName, const QString& text, bool ignoreCase, int matchMode);
    // FindNext with the stored settings.
    bool FindAgain();
    // The display label of the field as the dialog lists it; empty when absent.
    QString GetFieldCaption(const QString& fieldName) const;
    // The columns the dialog offers (without the "all columns" entry).
    QList<TField*> OfferedFields() const;

private:
    bool Find(bool fromFirst, const QString& fieldName, const QString& text, bool ignoreCase, int matchMode);
    bool Scan();
    QList<TField*> FieldsToSearch() const;

    bool m_found = false;
    bool m_searching = false;
    bool m_fromFirst = true;
    QPointer<QWidget> m_ownerForm;
};
