// The translation table in memory: one row per base text of Textos, one
// column per language of Idiomas (named by its code) holding the text's
// translation, and the rules by which a row of it is written back to
// Textos and TextosIdiomas. Page reports read it to print fixed texts in a
// language; the translation window (GN029) edits it.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class TkxConnection;
class TkxMemoryDataSet;

namespace masters {

class TqzTextos : public QObject {
public:
    // Builds the table on the connection (nullptr: the program's).
    explicit TqzTextos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzTextos() override;

    // (Re)builds "TablaTextos": Id, Texto ("Texto Base"), a column per
    // language in the order of its code; ordered by Texto ignoring case, on
    // the first row.
    void Build();
    TkxMemoryDataSet* GetTable() const;
    // The language columns, in order.
    const QStringList& Languages() const;

    // Writes the current row (in edit or insert) to the database: the base
    // text cleaned (a new one is added and its Id copied into the row; a
    // base text gone from the table raises the key-not-found error), then
    // every language column: a cleaned, non-empty value is stored, an
    // empty one deletes the language's translation. All in one
    // transaction: on an error nothing is written and the row keeps no Id
    // it did not have.
    void SaveCurrentRow();
    // The table's posts and deletes run SaveCurrentRow / DeleteCurrentRow
    // (not while it is being built).
    void AttachSaving();
    // Deletes the base text of the current row, when it has one.
    void DeleteCurrentRow();

    // Opening with a text to translate: trimmed, and neither empty nor made
    // of digits only, one trailing ",", ".", ":" or ";" removed, then
    // located in Texto ignoring case (partial match). Found: true and
    // `missing` false. Not found as it is: the table stands on the nearest
    // entry, `missing` true and `text` is the text to add. Otherwise false.
    bool LocateText(const QString& linkValue, QString& text, bool& missing);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace masters
