/*
 * Turns the INI text of a structure file into settings and a record with one field per column.
 * LoadFromFile decodes the file, LeerIni sorts its lines into sections, and the small readers
 * (Valor, Entero, Logico, Caracter) fetch one key each with a fallback, so a missing or unusable
 * setting does not stop the load. The same settings are kept twice, in the object's own members
 * and in m_record, and both have to be changed together.
 */
#include "framework/data/kxEDD.h"

#include "framework/data/kxClassRecord.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"

#include <QFile>
#include <QHash>
#include <QStringList>

namespace {

// The keys of each section of an INI text, section and key names compared
// without regard to case; later keys of the same name win.
using TSecciones = QHash<QString, QList<QPair<QString, QString>>>;

// Comments, blank lines and lines without a key are dropped. Each line is trimmed whole, which
// also removes the CR of a Windows line end, but blanks just after the "=" stay in the value. A
// section met twice goes on filling the same list.
TSecciones LeerIni(const QString& text)
{
    TSecciones secciones;
    QString actual;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            actual = line.mid(1, line.size() - 2).trimmed().toLower();
            secciones[actual];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        secciones[actual].append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return secciones;
}

// The loop runs to the end instead of stopping at the first match, so the last of several equal
// keys wins. `found` tells a missing key from one with an empty value, which Caracter needs.
QString Valor(const TSecciones& s, const char* seccion, const char* clave, bool* found = nullptr)
{
    QString value;
    bool any = false;
    for (const auto& [k, v] : s.value(QString::fromLatin1(seccion).toLower()))
        if (k.compare(QLatin1String(clave), Qt::CaseInsensitive) == 0) {
            value = v;
            any = true;
        }
    if (found) *found = any;
    return value;
}

int Entero(const TSecciones& s, const char* clave, int defecto, int minimo, int maximo)
{
    bool found = false;
    bool ok = false;
    const int v = Valor(s, "Structure", clave, &found).trimmed().toInt(&ok);
    // A number out of range is replaced by the default, not clamped: StartRow=120 gives 1, not 99.
    return found && ok && v >= minimo && v <= maximo ? v : defecto;
}

bool Logico(const TSecciones& s, const char* clave, bool defecto)
{
    bool found = false;
    const QString v = Valor(s, "Structure", clave, &found).trimmed();
    if (!found || v.isEmpty()) return defecto;
    // Anything but "0" and "false" counts as true.
    return v != QStringLiteral("0") && v.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
}

QChar Caracter(const TSecciones& s, const char* clave, QChar defecto)
{
    bool found = false;
    const QString v = Valor(s, "Structure", clave, &found);
    if (!found) return defecto;
    // A key present without a value means no character at all, and only a missing key takes the
    // default.
    return v.isEmpty() ? QChar() : v.front();
}

} // namespace

TkxExternalDefinitionData::TkxExternalDefinitionData(QObject* owner) : QObject(owner), m_record(new TkxRecord(this)) { Reset(); }

TkxExternalDefinitionData::~TkxExternalDefinitionData() = default;

void TkxExternalDefinitionData::Reset()
{
    m_record->Fields().Clear();
    m_record->Layout = TkxRecordLayout::Delimited;
    m_record->Delimiter = QStringLiteral("\t");
    DelimiterType = 0;
    FieldDelimiter = QChar(9);
    Comment.clear();
    Origin = 0;
    DateOrder = 0;
    DateDelimiter = QLatin1Char('/');
    LongYear = true;
    TimeDelimiter = QLatin1Char(':');
    DecimalChar = QLatin1Char(',');
    StartRow = 1;
    ReadOnly = false;
}

void TkxExternalDefinitionData::LoadFromFile()
{
    QFile file(FileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) throw EkxException(FileName + QStringLiteral(": Fichero Fichero no encontrado."));
    // The file is read before Reset, so a file that cannot be opened leaves the earlier definition
    // as it was.
    const TSecciones s = LeerIni(FromWindows1252(file.readAll()));
    Reset();
    Comment = Valor(s, "Structure", "Comment");
    Origin = static_cast<uint8_t>(Entero(s, "Origin", 0, 0, 1));
    DelimiterType = static_cast<uint8_t>(Entero(s, "DelimiterType", 0, 0, 2));
    // Kept as the bare code; the record's delimiter below gets the Windows-1252 character instead,
    // so 128 becomes the euro sign there.
    FieldDelimiter = QChar(Entero(s, "FieldDelimiter", 9, 1, 255));
    StartRow = Entero(s, "StartRow", 1, 1, 99);
    DateOrder = static_cast<uint8_t>(Entero(s, "DateOrder", 0, 0, 2));
    DateDelimiter = Caracter(s, "DateDelimiter", QLatin1Char('/'));
    TimeDelimiter = Caracter(s, "TimeDelimiter", QLatin1Char(':'));
    DecimalChar = Caracter(s, "DecimalChar", QLatin1Char('.'));
    LongYear = Logico(s, "LongYear", true);
    ReadOnly = Logico(s, "ReadOnly", false);
    // The cast needs TkxRecordLayout to number its values as DelimiterType does; the range 0 to 2
    // checked above keeps other numbers out.
    m_record->Layout = static_cast<TkxRecordLayout>(DelimiterType);
    // A character above 127 is a Windows-1252 code.
    m_record->Delimiter = FromWindows1252(QByteArray(1, static_cast<char>(FieldDelimiter.unicode())));
    m_record->DecimalChar = DecimalChar;

    const QList<QPair<QString, QString>> campos = s.value(QStringLiteral("fields"));
    const int n = static_cast<int>(campos.size());
    // Every column gets its field first, still without a name, so that position i in Fields() is
    // column i even when its line is empty.
    for (int i = 0; i < n; ++i) m_record->AddField(QString(), TkxRecordFieldType::Text, Variant());
    for (int i = 0; i < n; ++i) {
        // Columns are looked up by number, not by their order in the file, and the number of lines
        // is the limit: with three lines the keys "0", "1" and "2" are read.
        const QString value = Valor(s, "Fields", QByteArray::number(i).constData());
        if (value.isEmpty()) continue;
        const qsizetype comma = value.indexOf(u',');
        TkxRecordField* f = m_record->Fields()[i];
        f->SetFieldName(comma < 0 ? value : value.left(comma));
        // "Codigo,10" gives the name Codigo and width 10; a width that is not a number becomes 0.
        if (comma >= 0) f->Width = static_cast<uint16_t>(value.mid(comma + 1).trimmed().toUInt());
    }
}

// DateOrder 1 with "-" and a short year gives "yy-mm-dd"; without a delimiter the parts are simply
// joined, as in "ddmmyyyy". Here "mm" is the month, which Qt's own date formats write "MM".
QString TkxExternalDefinitionData::GetDateFormat() const
{
    const QString d = DateDelimiter.isNull() ? QString() : QString(DateDelimiter);
    const QString y = LongYear ? QStringLiteral("yyyy") : QStringLiteral("yy");
    switch (DateOrder) {
    case 1: return y + d + QStringLiteral("mm") + d + QStringLiteral("dd");
    case 2: return QStringLiteral("mm") + d + QStringLiteral("dd") + d + y;
    default: return QStringLiteral("dd") + d + QStringLiteral("mm") + d + y;
    }
}
