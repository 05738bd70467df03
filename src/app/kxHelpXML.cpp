#include "app/kxHelpXML.h"

#include "app/dmHelp.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <memory>

namespace app {

namespace {

const QString kIndent = QStringLiteral("   ");

// ISO-8859-1 holds the first 256 code points.
QString CharRef(char32_t c) { return QStringLiteral("&#") + QString::number(uint(c)) + u';'; }

QString Attribute(const QString& value)
{
    QString out;
    for (char32_t c : value.toUcs4()) {
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        case U'"': out += QStringLiteral("&quot;"); break;
        default:
            if (c > 0xFF || c < 0x20) out += CharRef(c);
            else out += QChar(char16_t(c));
        }
    }
    return out;
}

// The text line: the text in CDATA; "]]>" and characters outside
// ISO-8859-1 break the section and go as character references.
QString TextLine(const QString& text)
{
    QString body = QStringLiteral("<![CDATA[");
    const std::u32string chars = text.trimmed().toStdU32String();
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U']' && i + 2 < chars.size() && chars[i + 1] == U']' && chars[i + 2] == U'>') {
            body += QStringLiteral("]]]]><![CDATA[>");
            i += 2;
        } else if (c > 0xFF) {
            body += QStringLiteral("]]>") + CharRef(c) + QStringLiteral("<![CDATA[");
        } else {
            body += QChar(char16_t(c));
        }
    }
    body += QStringLiteral("]]>");
    return QStringLiteral("<Texto>") + body + QStringLiteral("</Texto>");
}

struct Row {
    QString Id, Language, Text;
};

QList<Row> ReadRows(TkxConnection& connection, const QString& sql, const QStringList& params = {})
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(sql);
    for (int i = 0; i < params.size(); ++i) q.ParamByName(QStringLiteral("P%1").arg(i)).SetValue(params[i]);
    q.Open();
    QList<Row> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows.push_back({q.Fields()[0]->AsString(), q.Fields()[1]->AsString(), q.Fields()[2]->AsString()});
    return rows;
}

void Fail(const QString& fileName, const QString& why)
{
    throw EkxException(QStringLiteral("Fichero de ayuda ") + fileName + QStringLiteral(": ") + why);
}

} // namespace

QString TkxHelpXML::DefaultFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VavazHelp.xml"));
}

void TkxHelpXML::ExportHelp(const QString& fileName, TkxConnection& connection)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>") << QStringLiteral("<VavazHelp Version=\"1.0\">");
    const auto section = [&](const QString& outer, const QString& inner, const QString& table, const QString& key,
                             const QString& childTable, const QString& childKey) {
        for (const Row& r : ReadRows(connection, QStringLiteral("SELECT %1, Idioma, Texto FROM %2 ORDER BY %1, Idioma").arg(key, table))) {
            lines << kIndent + QStringLiteral("<%1 id=\"%2\" Idioma=\"%3\">").arg(outer, Attribute(r.Id), Attribute(r.Language));
            lines << TextLine(r.Text);
            const QString sql = QStringLiteral("SELECT %1, Idioma, Texto FROM %2 WHERE %3 = :P0 AND Idioma = :P1 ORDER BY %1")
                                    .arg(childKey, childTable, key);
            for (const Row& c : ReadRows(connection, sql, {r.Id, r.Language})) {
                lines << kIndent + QStringLiteral("<%1 id=\"%2\">").arg(inner, Attribute(c.Id));
                lines << TextLine(c.Text);
                lines << kIndent + QStringLiteral("</%1>").arg(inner);
            }
            lines << kIndent + QStringLiteral("</%1>").arg(outer);
        }
    };
    section(QStringLiteral("Modulo"), QStringLiteral("Tema"), QStringLiteral("HelpModulo"), QStringLiteral("Modulo"),
            QStringLiteral("HelpModuloTemas"), QStringLiteral("Tema"));
    section(QStringLiteral("Tabla"), QStringLiteral("Campo"), QStringLiteral("HelpTabla"), QStringLiteral("Tabla"),
            QStringLiteral("HelpTablaCampos"), QStringLiteral("Campo"));
    lines << QStringLiteral("</VavazHelp>");

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) Fail(fileName, file.errorString());
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit()) Fail(fileName, file.errorString());
}

void TkxHelpXML::ImportHelp(const QString& name, TkxConnection& connection)
{
    const QString fileName = name.isEmpty() ? DefaultFileName() : name;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) Fail(fileName, file.errorString());
    const QByteArray bytes = file.readAll();

    // One pass per kind: the outer element (Modulo or Tabla) and the inner
    // one (Tema or Campo), into the outer and inner tables.
    const auto pass = [&](const QString& outer, const QString& inner, TkxDataComponent* outerDc, TkxDataComponent* innerDc) {
        QXmlStreamReader xml(bytes);
        bool outerOpen = false, innerOpen = false;
        QString id, language, innerId;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto tag = xml.name();
                if (tag == outer) {
                    id = xml.attributes().value(QStringLiteral("id")).toString();
                    language = xml.attributes().value(QStringLiteral("Idioma")).toString();
                    outerOpen = true;
                } else if (tag == inner) {
                    innerId = xml.attributes().value(QStringLiteral("id")).toString();
                    innerOpen = true;
                } else if (tag == QStringLiteral("Texto")) {
                    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (xml.hasError()) break;
                    if (!outerOpen) continue;
                    if (innerOpen) StoreHelpText(innerDc, {id, language, innerId}, text);
                    else StoreHelpText(outerDc, {id, language}, text);
                }
            } else if (xml.isEndElement()) {
                if (xml.name() == outer) outerOpen = false;
                else if (xml.name() == inner) innerOpen = false;
            }
        }
        if (xml.hasError()) Fail(fileName, xml.errorString() + QStringLiteral(" (línea %1)").arg(xml.lineNumber()));
    };
    std::unique_ptr<TdcHelpModulo> modules(CreateDataComponent<TdcHelpModulo>(nullptr, &connection));
    std::unique_ptr<TdcHelpModuloTemas> topics(CreateDataComponent<TdcHelpModuloTemas>(nullptr, &connection));
    pass(QStringLiteral("Modulo"), QStringLiteral("Tema"), modules.get(), topics.get());
    std::unique_ptr<TdcHelpTabla> tables(CreateDataComponent<TdcHelpTabla>(nullptr, &connection));
    std::unique_ptr<TdcHelpTablaCampos> fields(CreateDataComponent<TdcHelpTablaCampos>(nullptr, &connection));
    pass(QStringLiteral("Tabla"), QStringLiteral("Campo"), tables.get(), fields.get());
}

} // namespace app
