// The record set files of the company folder.
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "masters/qzZEVEmpresas.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace masters {

namespace {

const QString kNsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kNsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kNsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kNsZ = QStringLiteral("#RowsetSchema");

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

const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

QString ValueText(const Variant& value, TFieldType type)
{
    switch (type) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
    case TFieldType::Largeint: return QString::number(value.ToInt64());
    case TFieldType::Boolean: return value.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::Float: return QString::number(value.ToDouble(), 'g', 17);
    case TFieldType::Currency:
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
        const qlonglong v = text.toLongLong(&ok);
        return ok ? std::optional<Variant>(Variant(v)) : std::nullopt;
    }
    case TFieldType::Boolean:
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
        if (bytes.size() * 2 != hex.size()) return std::nullopt;
        return Variant(bytes);
    }
    default: return Variant(text);
    }
}

} // namespace

void WriteRecordsetFile(const QString& path, const TkxTableDecl& table, const QList<VariantList>& rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EkxException(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, file.errorString()));
    QXmlStreamWriter xml(&file);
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
    xml.writeStartElement(kNsRs, QStringLiteral("data"));
    for (const VariantList& row : rows) {
        xml.writeEmptyElement(kNsZ, QStringLiteral("row"));
        for (int c = 0; c < table.Columns.size() && c < row.size(); ++c)
            if (!row[c].IsEmpty()) xml.writeAttribute(table.Columns[c].Name, ValueText(row[c], table.Columns[c].Type));
    }
    xml.writeEndElement(); // data
    xml.writeEndElement(); // xml
    if (xml.hasError() || !file.commit())
        throw EkxException(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, file.errorString()));
}

TkxRecordsetRows ReadRecordsetFile(const QString& path, const TkxTableDecl& table)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) throw EkxException(QStringLiteral("No existe el fichero %1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw EkxException(QStringLiteral("No se puede leer el fichero %1: %2").arg(name, file.errorString()));
    QXmlStreamReader xml(&file);
    TkxRecordsetRows result;
    QList<TFieldType> types;        // of the columns kept
    QHash<QString, int> byName;     // file name in lower case -> index of the column kept
    bool schema = false, data = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView ns = xml.namespaceUri();
        const QStringView local = xml.name();
        if (ns == kNsS && local == QLatin1String("Schema")) schema = true;
        else if (ns == kNsS && local == QLatin1String("AttributeType")) {
            const QString column = xml.attributes().value(QLatin1String("name")).toString();
            const TkxColumnDecl* decl = FindColumn(table, column);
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
                if (it == byName.constEnd()) continue;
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
    if (xml.hasError())
        throw EkxException(QStringLiteral("El fichero %1 no se puede leer (línea %2): %3").arg(name).arg(xml.lineNumber()).arg(xml.errorString()));
    if (!schema || !data) throw EkxException(QStringLiteral("El fichero %1 no es un fichero de datos de empresa").arg(name));
    return result;
}

} // namespace masters
