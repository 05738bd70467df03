/*
 * Fills an HTML letter template once for each record and hands each result to one writer function
 * shared by the whole program. The usual order is columns, then a record and its fields, then the
 * template, then Execute. Execute reads the template once, finds a distinct file name for each
 * record and lists the paths as the letters are written. A missing template, writer or output
 * folder is raised as EMailMergeError before the first letter.
 */
#include "tax/MailMerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace tax {

namespace {

TMailMergeWriter& MergeWriter()
{
    // Built on the first call, so a writer registered during static initialisation finds it ready.
    // It stays empty until then, which Execute tests for.
    static TMailMergeWriter writer;
    return writer;
}

// A value as a file name takes it: letters, digits, "-" and "_" only.
QString NombreFicheroCarta(const QString& valor)
{
    QString out;
    // Other characters are dropped, not replaced: "Año 1/2" gives "Ao12". A value with none left
    // gives an empty text, and Execute then uses the record's number.
    for (QChar c : valor.trimmed())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-' || c == u'_') out += c;
    return out;
}

} // namespace

void RegisterMailMergeWriter(TMailMergeWriter writer)
{
    MergeWriter() = std::move(writer);
}

TMailMerge::TMailMerge(QObject* owner) : QObject(owner)
{
    Clear();
}

TMailMerge::~TMailMerge() = default;

// OutputFolder, FilePrefix and FileNameColumn keep their values, so they survive from one batch to
// the next.
void TMailMerge::Clear()
{
    m_records.clear();
    m_columns.clear();
    m_current = 0;
    m_document.clear();
    m_merged.clear();
    SetStatus(QStringLiteral("Idle"));
}

void TMailMerge::SetDocument(const QString& fileName)
{
    // Both checks come before the assignment, so a refused name leaves the previous template in
    // place.
    if (!QDir::isAbsolutePath(fileName))
        throw EMailMergeError(QStringLiteral("document file \"%1\" must be a full path and file name").arg(fileName));
    if (!QFileInfo(fileName).isFile()) throw EMailMergeError(QStringLiteral("Document file not found: %1").arg(fileName));
    m_document = fileName;
}

QString TMailMerge::Columns() const
{
    return m_columns.join(u';');
}

void TMailMerge::SetColumns(const QString& names)
{
    QStringList partes = names.split(u';');
    // "A;B;" splits into "A", "B" and an empty part, which is dropped. An empty text also splits
    // into one empty part and so adds no column.
    if (!partes.isEmpty() && partes.last().trimmed().isEmpty()) partes.removeLast();
    for (const QString& p : partes) m_columns << p.trimmed();
    // Records already present grow with empty values, because SetField indexes a record by column
    // position without checking its size.
    for (QStringList& r : m_records)
        while (r.size() < m_columns.size()) r << QString();
}

int TMailMerge::IndexOfColumn(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TMailMerge::AddRecord()
{
    QStringList r;
    for (int i = 0; i < m_columns.size(); ++i) r << QString();
    m_records.push_back(r);
    m_current = static_cast<int>(m_records.size()) - 1;
}

void TMailMerge::SetField(const QString& column, const QString& value)
{
    // m_current is 0 even without records, so the list itself has to be tested.
    if (m_records.empty()) throw EMailMergeError(QStringLiteral("No current record"));
    const int i = IndexOfColumn(column);
    if (i < 0) throw EMailMergeError(QStringLiteral("Column name does not exist: %1").arg(column));
    m_records[static_cast<size_t>(m_current)][i] = value;
}

QString TMailMerge::Merge(const QString& plantilla, int record) const
{
    // An index out of range raises std::out_of_range, as Record uses at().
    const QStringList& valores = Record(record);
    QString out;
    out.reserve(plantilla.size() + 256);
    qsizetype i = 0;
    while (i < plantilla.size()) {
        const qsizetype abre = plantilla.indexOf(u'«', i);
        const qsizetype cierra = abre < 0 ? -1 : plantilla.indexOf(u'»', abre + 1);
        // Without a complete field ahead, the rest of the template is copied as it stands and the
        // scan ends.
        if (cierra < 0) {
            out += QStringView(plantilla).mid(i);
            break;
        }
        out += QStringView(plantilla).mid(i, abre - i);
        const QString nombre = plantilla.mid(abre + 1, cierra - abre - 1).trimmed();
        const int c = IndexOfColumn(nombre);
        if (c < 0) out += QStringView(plantilla).mid(abre, cierra - abre + 1); // not a field of ours: as written
        else out += valores.value(c).toHtmlEscaped();
        // The scan goes on in the template, never in the output, so a value that itself contains
        // «Nombre» is not expanded again.
        i = cierra + 1;
    }
    return out;
}

void TMailMerge::Execute()
{
    // Emptied first, so a run that fails does not show the letters of an earlier one.
    m_merged.clear();
    if (m_document.isEmpty()) throw EMailMergeError(QStringLiteral("Document filename not set."));
    SetStatus(QStringLiteral("Opening template"));
    QFile f(m_document);
    if (!f.open(QIODevice::ReadOnly)) throw EMailMergeError(QStringLiteral("Document file not found: %1").arg(m_document));
    const QString plantilla = QString::fromUtf8(f.readAll());
    f.close();
    if (!MergeWriter()) throw EMailMergeError(QStringLiteral("No PDF writer registered"));
    SetStatus(QStringLiteral("Opening datasource"));
    const QString carpeta = OutputFolder.isEmpty() ? QFileInfo(m_document).absolutePath() : OutputFolder;
    if (!QDir().mkpath(carpeta)) throw EMailMergeError(QStringLiteral("Unable to create folder %1").arg(carpeta));
    // An unknown column name gives -1 too, and the letters are then named by record number.
    const int columnaNombre = FileNameColumn.isEmpty() ? -1 : IndexOfColumn(FileNameColumn);
    SetStatus(QStringLiteral("Merging"));
    QSet<QString> usados;
    for (int r = 0; r < RecordCount(); ++r) {
        QString base = columnaNombre >= 0 ? NombreFicheroCarta(Record(r).value(columnaNombre)) : QString();
        if (base.isEmpty()) base = QString::number(r + 1);
        QString nombre = FilePrefix + base;
        // Names are compared in upper case, so "Ana" and "ana" count as equal and become Carta_Ana
        // and Carta_ana_2 even where the file system ignores case.
        for (int n = 2; usados.contains(nombre.toUpper()); ++n) nombre = FilePrefix + base + u'_' + QString::number(n);
        usados.insert(nombre.toUpper());
        const QString pdf = QDir(carpeta).filePath(nombre + QStringLiteral(".pdf"));
        MergeWriter()(Merge(plantilla, r), pdf);
        // Listed after the writer returns, so a letter whose writing raised is left out.
        m_merged << pdf;
    }
    SetStatus(QStringLiteral("Closing template"));
    SetStatus(QStringLiteral("Done!"));
}

void TMailMerge::SetStatus(const QString& text)
{
    // Stored before the call, so the handler can read the new text through Status().
    m_status = text;
    if (OnStatusMessage) OnStatusMessage(this);
}

} // namespace tax
