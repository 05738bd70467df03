// The record set files of the company folder and its manifest.
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxPostChecks.h"
#include "framework/data/kxXmlImport.h"
#include "masters/qzZEVEmpresas.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

// The namespaces of the XML form in which ADO saves a recordset. The reader compares these URIs
// and not the prefixes, so they must stay the same to the letter, while a file with other prefixes
// still reads.
const QString kNsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kNsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kNsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kNsZ = QStringLiteral("#RowsetSchema");

// The type name written in the schema section. The reader does not use it, since it types values
// by the table's declaration. WriteRecordsetFile also relies on the answer "string" to find the
// columns whose text needs checking.
const char* DataType(TFieldType type)
{
    switch (type) {
    case TFieldType::Smallint: return "i2";
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc: return "int";
    case TFieldType::Largeint: return "i8";
    case TFieldType::Boolean: return "boolean";
    case TFieldType::Float: return "float";
    case TFieldType::Currency:
    case TFieldType::BCD: return "number";
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return "dateTime";
    case TFieldType::Blob: return "bin.hex";
    default: return "string";
    }
}

// Carries milliseconds and no time zone, as in 2024-03-05T09:07:00.000, a form TextValue reads
// with Qt::ISODateWithMs.
const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// The counterpart of TextValue: whatever is written here must read back there as the same value,
// so the two have to change together. It is called only for values that are not empty.
QString ValueText(const Variant& value, TFieldType type)
{
    switch (type) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
    case TFieldType::Largeint: return QString::number(value.ToInt64());
    case TFieldType::Boolean: return value.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Seventeen significant digits are enough for any double to read back exactly; 0.1 is written
    // as 0.10000000000000001.
    case TFieldType::Float: return QString::number(value.ToDouble(), 'g', 17);
    case TFieldType::Currency:
    // Amounts go through Money's own text and not through a double, which cannot hold most decimal
    // fractions exactly.
    case TFieldType::BCD: return value.ToMoney().ToSqlText();
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return value.ToDateTime().toString(kDateFormat);
    case TFieldType::Blob: return QString::fromLatin1(value.ToBlob().toHex());
    default: return value.ToString();
    }
}

// The value of a text as the column's type; nullopt when it does not read.
std::optional<Variant> TextValue(const QString& text, TFieldType type)
{
    bool ok = true;
    switch (type) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
    case TFieldType::Largeint: {
        // The integer types share one 64-bit reading. An empty text does not convert and so gives
        // nullopt.
        const qlonglong v = text.toLongLong(&ok);
        return ok ? std::optional<Variant>(Variant(v)) : std::nullopt;
    }
    case TFieldType::Boolean:
        // ValueText writes True and False; any letter case is accepted, and so are 1 and 0.
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) return Variant(true);
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) return Variant(false);
        return std::nullopt;
    case TFieldType::Float: {
        const double v = text.toDouble(&ok);
        return ok ? std::optional<Variant>(Variant(v)) : std::nullopt;
    }
    case TFieldType::Currency:
    case TFieldType::BCD: {
        const std::optional<Money> m = Money::FromSqlText(text);
        return m ? std::optional<Variant>(Variant(*m)) : std::nullopt;
    }
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: {
        const QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
        return d.isValid() ? std::optional<Variant>(Variant(d)) : std::nullopt;
    }
    case TFieldType::Blob: {
        const QByteArray hex = text.toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex reports no error, so the lengths are compared. ABCD gives 2 bytes for 4
        // characters and passes; ABC gives 2 bytes for 3 characters and is refused.
        if (bytes.size() * 2 != hex.size()) return std::nullopt;
        return Variant(bytes);
    }
    default: return Variant(text);
    }
}

// How a message names a row: "fila con Key=value, ..." by its key, or
// "fila <n>" (1-based, in the order written) for a table without key.
QString RowText(const TkxTableDecl& table, const VariantList& row, int index)
{
    // Key columns appear in the order of the primary key. A key of Empresa and Codigo with values
    // 3 and null reads "fila con Empresa=3, Codigo=NULL"; without a key, index 0 reads "fila 1".
    QStringList parts;
    for (const QString& key : table.PrimaryKey)
        for (int c = 0; c < table.Columns.size() && c < row.size(); ++c)
            if (table.Columns[c].Name.compare(key, Qt::CaseInsensitive) == 0)
                parts << table.Columns[c].Name + u'=' + (row[c].IsEmpty() ? QStringLiteral("NULL") : row[c].ToString());
    return parts.isEmpty() ? QStringLiteral("fila %1").arg(index + 1) : QStringLiteral("fila con ") + parts.join(QStringLiteral(", "));
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file of the company folder, written for the user only (0600) into a new
// file beside it that takes its name once whole, so that a failed write
// leaves the old file as it was. A name that is a symbolic link or a
// special file is refused: nothing is written outside the folder or into
// a device.
class TFolderFileWriter : public QIODevice {
public:
    explicit TFolderFileWriter(const QString& path) : m_path(path), m_hash(QCryptographicHash::Sha256)
    {
        // Checked first so that a name that cannot be used fails before any content is produced.
        // Commit() checks again, because the name may have changed in the meantime.
        CheckTarget();
        const QFileInfo info(path);
        // The temporary file lies in the target's own folder because rename() works only within
        // one file system. For VAVAZ_Empresa.xml it is .VAVAZ_Empresa.xml. plus six characters
        // that mkostemp chooses to make the name unique; mkostemp also creates it with mode 0600.
        QByteArray temp = QFile::encodeName(info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
        m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (m_fd < 0) throw EkxException(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, SystemErrorText(errno)));
        m_temp = temp;
        // QIODevice keeps no buffer of its own here, so all pending bytes are in m_buffer, where
        // Flush() can account for them.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~TFolderFileWriter() override
    {
        // Cleans up when Commit() was not reached or threw. After a successful Commit() both
        // members are cleared and nothing is left to do.
        if (m_fd >= 0) ::close(m_fd);
        if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    }
    bool Failed() const { return m_error != 0; }
    QString Reason() const { return SystemErrorText(m_error); }
    // The digest is set by Commit(), so this is complete only after it.
    TCompanyManifest::Entry Written() const { return {m_size, m_digest}; }

    // Writes what is buffered; a failure shows in Failed().
    void Flush()
    {
        const char* p = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0 && !Failed()) {
            // write() may take fewer bytes than offered, so the loop carries on from where it
            // stopped: of 65536 bytes with 40000 taken, 25536 are left. A call interrupted by a
            // signal (EINTR) is repeated; any other error ends the loop.
            const ssize_t n = ::write(m_fd, p, size_t(left));
            if (n < 0) {
                if (errno != EINTR) m_error = errno;
                continue;
            }
            p += n;
            left -= n;
        }
        // Emptied after a failure too; m_error remains set and keeps Commit() from putting the
        // file in place.
        m_buffer.clear();
    }
    // Puts the file in its place, or raises naming it and the reason.
    void Commit()
    {
        Flush();
        // The contents are forced to disk before the rename, so that after a crash the final name
        // does not stand for a file whose data was lost.
        if (!Failed() && ::fsync(m_fd) != 0) m_error = errno;
        // The member is cleared before closing, so the destructor cannot close the same descriptor
        // twice. An error from close() counts as a failed write, since some file systems report
        // one only then.
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 && !Failed()) m_error = errno;
        if (Failed()) throw EkxException(QStringLiteral("No se puede escribir el fichero %1: %2").arg(m_path, Reason()));
        CheckTarget();
        // rename() replaces the name itself: it never follows a link there.
        if (::rename(m_temp.constData(), QFile::encodeName(m_path).constData()) != 0)
            throw EkxException(QStringLiteral("No se puede escribir el fichero %1: %2").arg(m_path, SystemErrorText(errno)));
        // The temporary name no longer exists after the rename, and clearing it tells the
        // destructor not to remove it.
        m_temp.clear();
        m_digest = m_hash.result();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Once a write has failed all later ones are refused, and -1 passes the failure on to the
        // XML writer.
        if (Failed()) return -1;
        // Checksum and size are built from the bytes as they arrive, so the manifest entry needs
        // no second reading of the file.
        m_hash.addData(QByteArrayView(data, size));
        m_size += size;
        m_buffer.append(data, size);
        // The XML writer produces many small pieces; collecting 65536 bytes (1 << 16) before
        // writing saves a system call for each.
        if (m_buffer.size() >= (1 << 16)) Flush();
        return Failed() ? -1 : size;
    }

private:
    void CheckTarget() const
    {
        struct stat st{};
        // lstat() describes the name itself and does not follow a link, so a link is seen as one
        // even when its target is missing.
        if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0) return; // not there yet
        if (S_ISLNK(st.st_mode))
            throw EkxException(QStringLiteral("No se escribe el fichero %1: es un enlace simbólico, y una exportación no escribe "
                                              "fuera de su carpeta.")
                                   .arg(m_path));
        if (!S_ISREG(st.st_mode))
            throw EkxException(QStringLiteral("No se escribe el fichero %1: no es un fichero normal (es una carpeta, una tubería o "
                                              "un dispositivo).")
                                   .arg(m_path));
    }

    QString m_path;
    // Not empty as long as there is a temporary file to remove.
    QByteArray m_temp;
    int m_fd = -1;
    // The errno of the first failure, or 0. Later errors do not replace it, so the message gives
    // the original cause.
    int m_error = 0;
    qint64 m_size = 0;
    QByteArray m_buffer;
    QCryptographicHash m_hash;
    QByteArray m_digest;
};

// Read() compares the header and the state as exact text, so changing these words would make
// manifests already written unusable.
const QString kManifestHeader = QStringLiteral("VAVAZ exportación de empresa");
const QString kExportDone = QStringLiteral("Completa");
const QString kExportRunning = QStringLiteral("En curso");
// 1 << 20 is 1048576 bytes, the size limit Read() passes when it opens a manifest.
constexpr qint64 kManifestMaxBytes = qint64(1) << 20;

// The size and SHA-256 checksum of a file as it is now.
TCompanyManifest::Entry MeasureFile(const QString& path)
{
    QFile file;
    OpenRegularFileForReading(file, path, kxXmlMaxCompanyFileBytes);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes straight from the device, so the file is not loaded whole. False means the end was
    // not reached and the digest would cover only a part.
    if (!hash.addData(&file))
        throw EkxException(QStringLiteral("No se puede leer el fichero %1: %2").arg(path, file.errorString()));
    return {file.size(), hash.result()};
}

} // namespace

void WriteRecordsetFile(const QString& path, const TkxTableDecl& table, const QList<VariantList>& rows,
                        TCompanyManifest* manifest)
{
    // Every value must read back as the database holds it: a text the file
    // cannot carry is refused before anything is written.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < table.Columns.size() && c < rows[r].size(); ++c) {
            const Variant& v = rows[r][c];
            // Only text columns can hold such a character; the other types are written as digits,
            // dates, hexadecimal or True and False.
            if (v.IsEmpty() || std::string_view(DataType(table.Columns[c].Type)) != "string") continue;
            // The result is 0 for a text the file can carry. Otherwise the message shows the code
            // with at least four digits: character 11 appears as U+000B.
            if (const char32_t bad = FirstRefusedCharacter(v.ToString()))
                throw EkxException(QStringLiteral("La tabla %1, %2, columna %3, contiene un carácter que el fichero XML no "
                                                  "admite (U+%4): no se ha escrito el fichero %5.")
                                       .arg(table.Name, RowText(table, rows[r], r), table.Columns[c].Name,
                                            QString::number(uint(bad), 16).toUpper().rightJustified(4, u'0'), path));
        }
    // From here on an exception destroys this object, which removes the temporary file and leaves
    // an earlier file in place.
    TFolderFileWriter file(path);
    QXmlStreamWriter xml(&file);
    // Raises once a write has failed, naming the row being written (-1:
    // none yet).
    const auto check = [&](int row) {
        // The file buffers its output, so the row named is the one in progress when the failure
        // showed, not necessarily the one whose bytes were lost.
        if (file.Failed() || xml.hasError())
            throw EkxException(QStringLiteral("No se puede escribir el fichero %1 (tabla %2%3): %4")
                                   .arg(path, table.Name, row < 0 ? QString() : QStringLiteral(", ") + RowText(table, rows[row], row),
                                        file.Failed() ? file.Reason() : QStringLiteral("error del escritor XML")));
    };
    xml.setAutoFormatting(true);
    xml.writeStartElement(QStringLiteral("xml"));
    xml.writeNamespace(kNsS, QStringLiteral("s"));
    xml.writeNamespace(kNsDt, QStringLiteral("dt"));
    xml.writeNamespace(kNsRs, QStringLiteral("rs"));
    xml.writeNamespace(kNsZ, QStringLiteral("z"));
    xml.writeStartElement(kNsS, QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    xml.writeStartElement(kNsS, QStringLiteral("ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (int c = 0; c < table.Columns.size(); ++c) {
        const TkxColumnDecl& col = table.Columns[c];
        xml.writeStartElement(kNsS, QStringLiteral("AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), col.Name);
        xml.writeAttribute(kNsRs, QStringLiteral("number"), QString::number(c + 1));
        if (!col.NotNull) xml.writeAttribute(kNsRs, QStringLiteral("nullable"), QStringLiteral("true"));
        // Attributes written after writeEmptyElement still belong to that element, so the type,
        // dbtype and maxLength below describe datatype. The writeEndElement after them closes
        // AttributeType.
        xml.writeEmptyElement(kNsS, QStringLiteral("datatype"));
        xml.writeAttribute(kNsDt, QStringLiteral("type"), QString::fromLatin1(DataType(col.Type)));
        if (col.Type == TFieldType::Currency || col.Type == TFieldType::BCD)
            xml.writeAttribute(kNsRs, QStringLiteral("dbtype"), QStringLiteral("currency"));
        if (col.Type == TFieldType::String && col.Size > 0)
            xml.writeAttribute(kNsDt, QStringLiteral("maxLength"), QString::number(col.Size));
        xml.writeEndElement();
    }
    xml.writeEmptyElement(kNsS, QStringLiteral("extends"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    xml.writeEndElement(); // ElementType
    xml.writeEndElement(); // Schema
    check(-1);
    xml.writeStartElement(kNsRs, QStringLiteral("data"));
    for (int r = 0; r < rows.size(); ++r) {
        const VariantList& row = rows[r];
        xml.writeEmptyElement(kNsZ, QStringLiteral("row"));
        // An attribute left out reads back as null, because the reader starts each row filled with
        // nulls.
        for (int c = 0; c < table.Columns.size() && c < row.size(); ++c)
            if (!row[c].IsEmpty()) xml.writeAttribute(table.Columns[c].Name, ValueText(row[c], table.Columns[c].Type));
        check(r);
    }
    xml.writeEndElement(); // data
    xml.writeEndElement(); // xml
    // Pushes out the last buffered bytes now, so that a failure is still reported with the table
    // and the last row. Without rows the index is -1, which names none.
    file.Flush();
    check(int(rows.size()) - 1);
    file.Commit();
    // Added only after Commit(), when the file has its final name and its digest is set.
    if (manifest) manifest->Add(QFileInfo(path).fileName(), file.Written());
}

TkxRecordsetRows ReadRecordsetFile(const QString& path, const TkxTableDecl& table, const TCompanyManifest* manifest)
{
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path)) throw EkxException(QStringLiteral("No existe el fichero %1").arg(name));
    // The whole file is compared with the manifest before parsing begins, so a changed file is
    // refused before any value is taken from it.
    if (manifest) manifest->Check(path);
    TkxXmlImportReader reader(path, kxXmlMaxCompanyFileBytes);
    QXmlStreamReader& xml = reader.Xml();
    TkxRecordsetRows result;
    QList<TFieldType> types;        // of the columns kept
    QHash<QString, int> byName;     // file name in lower case -> index of the column kept
    // The sections must come in order: schema, data, rows. A row that appears before both were
    // seen ends the loop, and the test after it then refuses the file.
    bool schema = false, data = false;
    while (!reader.AtEnd()) {
        if (reader.ReadNext() != QXmlStreamReader::StartElement) continue;
        const QStringView ns = xml.namespaceUri();
        const QStringView local = xml.name();
        if (ns == kNsS && local == QLatin1String("Schema")) schema = true;
        else if (ns == kNsS && local == QLatin1String("AttributeType")) {
            const QString column = xml.attributes().value(QLatin1String("name")).toString();
            const TkxColumnDecl* decl = FindColumn(table, column);
            // Takes each declared column once, under the declaration's spelling. Its position is
            // the size of the list before it is added, so Columns, types and the rows share one
            // index.
            if (decl && !byName.contains(column.toLower())) {
                byName.insert(column.toLower(), int(result.Columns.size()));
                result.Columns << decl->Name;
                types << decl->Type;
            }
        } else if (ns == kNsRs && local == QLatin1String("data")) data = true;
        else if (ns == kNsZ && local == QLatin1String("row")) {
            if (!schema || !data) break;
            VariantList row(result.Columns.size(), Variant::Null());
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                const auto it = byName.constFind(a.name().toString().toLower());
                // Passes over attributes whose column was not kept, such as one the table does not
                // declare.
                if (it == byName.constEnd()) continue;
                // The type is the one the table declares, whatever the schema section of the file
                // says.
                const std::optional<Variant> v = TextValue(a.value().toString(), types[*it]);
                if (!v)
                    throw EkxException(QStringLiteral("Valor \"%1\" no válido en la columna %2 del fichero %3, línea %4")
                                           .arg(a.value().toString(), result.Columns[*it], name)
                                           .arg(xml.lineNumber()));
                row[*it] = *v;
            }
            result.Rows << std::move(row);
        }
    }
    // The loop also ends on malformed or cut-off XML; throwing here discards the rows read up to
    // that point.
    if (xml.hasError())
        throw EkxException(QStringLiteral("El fichero %1 no se puede leer (línea %2): %3").arg(name).arg(xml.lineNumber()).arg(xml.errorString()));
    if (!schema || !data) throw EkxException(QStringLiteral("El fichero %1 no es un fichero de datos de empresa").arg(name));
    return result;
}

// ------------------------------------------------------------ manifest

QString CompanyManifestFileName()
{
    // The .txt ending keeps it apart from the table files, which CompanyFileName() ends in .xml.
    return QStringLiteral("VAVAZ_Manifiesto.txt");
}

TCompanyManifest TCompanyManifest::Begin(const QString& folder, int company)
{
    TCompanyManifest manifest;
    manifest.m_folder = folder;
    manifest.m_company = company;
    manifest.m_stamp = QDateTime::currentDateTime();
    manifest.m_present = true;
    // Saved at once, before the export writes any data file, with the state En curso and no files
    // listed. Finish() reuses the same m_stamp, so the date in a complete manifest is the start of
    // the export.
    manifest.Save(false);
    return manifest;
}

void TCompanyManifest::Add(const QString& fileName, const Entry& entry)
{
    m_files.insert(fileName, entry);
}

void TCompanyManifest::Finish()
{
    Save(true);
}

void TCompanyManifest::Save(bool complete) const
{
    // After the header come lines of the form key=value, such as Estado=Completa and Empresa=3. A
    // Fichero line holds name, size and the checksum in hexadecimal, separated by bars. Read()
    // depends on this layout.
    QStringList lines{kManifestHeader, QStringLiteral("Estado=") + (complete ? kExportDone : kExportRunning),
                      QStringLiteral("Empresa=") + QString::number(m_company),
                      QStringLiteral("Fecha=") + m_stamp.toString(Qt::ISODateWithMs)};
    if (complete)
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            lines << QStringLiteral("Fichero=%1|%2|%3").arg(it.key()).arg(it->Size).arg(QString::fromLatin1(it->Sha256.toHex()));
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    // The manifest takes its name only once whole, so the one that says the export is in progress
    // stays until the complete one replaces it. A failed write() needs no test here, because
    // Commit() throws for it.
    TFolderFileWriter file(QDir(m_folder).filePath(CompanyManifestFileName()));
    file.write(bytes);
    file.Commit();
}

QString TCompanyManifest::StampText() const
{
    // For messages only; the manifest itself stores the date in ISO form.
    return m_stamp.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}

TCompanyManifest TCompanyManifest::Read(const QString& folder)
{
    TCompanyManifest manifest;
    manifest.m_folder = folder;
    const QString path = QDir(folder).filePath(CompanyManifestFileName());
    // exists() follows links and is false for one whose target is missing. The second test keeps
    // such a link from passing as a folder without a manifest. For a folder that has none,
    // m_present stays false and Check() has nothing to compare.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return manifest; // an export of an earlier version
    manifest.m_present = true;
    QFile file;
    OpenRegularFileForReading(file, path, kManifestMaxBytes);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const auto unreadable = [&] {
        return EkxException(QStringLiteral("El manifiesto %1 de la carpeta no se puede leer: no se importa la carpeta.").arg(path));
    };
    // value(0) gives an empty text for an empty file, which is then refused like any other wrong
    // header.
    if (lines.value(0) != kManifestHeader) throw unreadable();
    QString state;
    for (const QString& line : lines.mid(1)) {
        // Only the first equals sign separates, so a value may contain more of them. A line
        // without one makes the manifest unreadable, while a key not known below is passed over.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) throw unreadable();
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("Estado")) {
            state = value;
        } else if (key == QLatin1String("Empresa")) {
            manifest.m_company = value.toInt();
        } else if (key == QLatin1String("Fecha")) {
            manifest.m_stamp = QDateTime::fromString(value, Qt::ISODateWithMs);
        } else if (key == QLatin1String("Fichero")) {
            const QStringList parts = value.split(u'|');
            bool ok = false;
            const qint64 size = parts.value(1).toLongLong(&ok);
            const QByteArray digest = QByteArray::fromHex(parts.value(2).toLatin1());
            // value() returns an empty text for a missing part, so the conversions above can run
            // before the count is tested. A SHA-256 digest has 32 bytes, written as 64 hexadecimal
            // digits.
            if (parts.size() != 3 || !ok || digest.size() != 32) throw unreadable();
            manifest.m_files.insert(parts[0], Entry{size, digest});
        }
    }
    // A manifest without an Estado line leaves state empty and is refused as well.
    if (state != kExportDone)
        throw EkxException(QStringLiteral("La exportación de la carpeta %1, empezada el %2, no terminó: no se importa. Exporte la "
                                          "empresa de nuevo.")
                               .arg(folder, manifest.StampText()));
    return manifest;
}

void TCompanyManifest::Check(const QString& path) const
{
    if (!m_present) return;
    const QString name = QFileInfo(path).fileName();
    // The lookup uses the bare file name with its exact letter case, the form in which
    // WriteRecordsetFile added it.
    const auto it = m_files.constFind(name);
    if (it == m_files.cend())
        throw EkxException(QStringLiteral("El fichero %1 no es de la exportación del %2 que describe el manifiesto de la carpeta.")
                               .arg(name, StampText()));
    // Reads the file in full to hash it; ReadRecordsetFile then opens it again to parse it.
    const Entry now = MeasureFile(path);
    if (now.Size != it->Size || now.Sha256 != it->Sha256)
        throw EkxException(QStringLiteral("El fichero %1 no es el que escribió la exportación del %2: su contenido ha cambiado.")
                               .arg(name, StampText()));
}

} // namespace masters
