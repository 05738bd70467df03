// The program's own mail merge: a letter template (an HTML document whose
// merge fields are written «Column») merged with a list of records into
// one PDF letter per record.
//
// The component keeps the columns and the records; Execute reads the
// template as data only (its text; nothing it names is fetched or run),
// puts each record's values, HTML-escaped and as they are otherwise, in
// place of the fields and hands every merged letter to the PDF writer the
// window library registers (RegisterMailMergeWriter). Values are never
// written to an intermediate data source, so no value can shift another.
#pragma once

#include "framework/data/kxExceptions.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tax {

// The component's error (message only).
KX_EXCEPTION(EMailMergeError, EkxBase)

// Writes the merged HTML letter as a PDF file; raises on failure.
using TMailMergeWriter = std::function<void(const QString& html, const QString& pdfFile)>;
void RegisterMailMergeWriter(TMailMergeWriter writer);

class TMailMerge : public QObject {
public:
    explicit TMailMerge(QObject* owner = nullptr);
    ~TMailMerge() override;

    // No records, no columns, current record 0, no template, status "Idle".
    void Clear();
    // The template: an absolute path ("document file \"<name>\" must be a
    // full path and file name") of an existing file ("Document file not
    // found: <name>").
    void SetDocument(const QString& fileName);
    const QString& Document() const { return m_document; }

    // The column names joined by ";"; setting adds the ";"-separated names,
    // each trimmed (a trailing ";" adds none).
    QString Columns() const;
    void SetColumns(const QString& names);
    // 0-based position of the column, compared without regard to case; -1
    // when absent.
    int IndexOfColumn(const QString& name) const;

    // Appends a record of empty values and makes it current.
    void AddRecord();
    // The value of the column in the current record ("No current record",
    // "Column name does not exist: <name>").
    void SetField(const QString& column, const QString& value);
    int RecordCount() const { return static_cast<int>(m_records.size()); }
    const QStringList& Record(int index) const { return m_records.at(static_cast<size_t>(index)); }

    // The folder the letters go to (created with its parents), the start
    // of their file names and the column whose value ends them (the
    // record's number when empty).
    QString OutputFolder;
    QString FilePrefix = QStringLiteral("Carta_");
    QString FileNameColumn;

    // Merges every record and writes its letter ("Document filename not
    // set." without template). The letters written, in record order.
    void Execute();
    const QStringList& MergedDocuments() const { return m_merged; }
    // The template's text with the record's values in place of its fields.
    QString Merge(const QString& plantilla, int record) const;

    const QString& Status() const { return m_status; }
    // Called after every change of the status text.
    std::function<void(TMailMerge* sender)> OnStatusMessage;

private:
    void SetStatus(const QString& text);

    QStringList m_columns;
    std::vector<QStringList> m_records;
    int m_current = 0;
    QString m_document;
    QString m_status;
    QStringList m_merged;
};

} // namespace tax
