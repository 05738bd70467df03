/*
 * Turns the help tables into one XML file and back. Export reads an outer row, then the rows under
 * it, and gathers the lines in memory; the file is opened only after the last query, so a database
 * error leaves an existing file alone. Import walks the XML tokens, remembers the id and language
 * of the surrounding elements and stores a text when its element closes. Both directions rely on
 * the same element and attribute names, so a change on one side needs the matching change on the
 * other.
 */
#include "app/kxHelpXML.h"

#include "app/dmHelp.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxXmlImport.h"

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

// Works on code points, not UTF-16 units, so that a character held as a surrogate pair gives one
// reference: U+1F600 is written as decimal 128512, not as two halves.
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
            // Above 0xFF a character would be lost in toLatin1. Below 0x20 a raw tab or line break
            // would be read back from an attribute as a space, while a reference keeps it. The
            // euro sign, U+20AC, becomes reference 8364.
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
            // Ends the section after the two brackets and starts the next with the greater-than
            // sign, so the terminator is never whole inside one: a]]>b gives the sections a]] and
            // >b. The extra 2 on i skips the characters already written.
            body += QStringLiteral("]]]]><![CDATA[>");
            i += 2;
        } else if (c > 0xFF) {
            // References are not decoded inside CDATA, so the section must be closed before one
            // and reopened after it.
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

// Takes the first three columns by position as Id, Language and Text, and binds params in list
// order to P0, P1 and so on. The rows are copied and the query is gone on return, so a caller can
// run further queries while looping over them.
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
    // Writes one outer table, with a second query per row for its children. Table and column names
    // go into the SQL as text and come from the constants below; ids and languages are bound as
    // parameters.
    const auto section = [&](const QString& outer, const QString& inner, const QString& table, const QString& key,
                             const QString& childTable, const QString& childKey) {
        for (const Row& r : ReadRows(connection, QStringLiteral("SELECT %1, Idioma, Texto FROM %2 ORDER BY %1, Idioma").arg(key, table))) {
            lines << kIndent + QStringLiteral("<%1 id=\"%2\" Idioma=\"%3\">").arg(outer, Attribute(r.Id), Attribute(r.Language));
            lines << TextLine(r.Text);
            // Idioma is not written for a child, but ReadRows expects the text in the third
            // column.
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

    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) Fail(fileName, file.errorString());
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit()) Fail(fileName, file.errorString());
}

void TkxHelpXML::ImportHelp(const QString& name, TkxConnection& connection)
{
    CheckToolRights({true, false, {}});
    const QString fileName = name.isEmpty() ? DefaultFileName() : name;
    TkxXmlImportReader reader(fileName);
    QXmlStreamReader& xml = reader.Xml();
    std::unique_ptr<TdcHelpModulo> modules(CreateDataComponent<TdcHelpModulo>(nullptr, &connection));
    std::unique_ptr<TdcHelpModuloTemas> topics(CreateDataComponent<TdcHelpModuloTemas>(nullptr, &connection));
    std::unique_ptr<TdcHelpTabla> tables(CreateDataComponent<TdcHelpTabla>(nullptr, &connection));
    std::unique_ptr<TdcHelpTablaCampos> fields(CreateDataComponent<TdcHelpTablaCampos>(nullptr, &connection));
    // A window's element holds its topics, a table's its fields.
    const auto innerOf = [](QStringView outer) { return outer == u"Modulo" ? QStringLiteral("Tema") : QStringLiteral("Campo"); };
    const auto isOuter = [](QStringView tag) { return tag == u"Modulo" || tag == u"Tabla"; };

    // Runs inside the transaction below. For the field Nombre of table Clientes in ESP, the key
    // handed to StoreHelpText is Clientes, ESP, Nombre.
    const auto read = [&] {
        QStringList open;            // the elements around the current token
        QString id, language, innerId;
        QString text;
        bool inText = false;
        TkxDataComponent* target = nullptr; // where the text being read goes
        QStringList key;
        while (!reader.AtEnd()) {
            switch (reader.ReadNext()) {
            case QXmlStreamReader::StartElement: {
                const QString tag = xml.name().toString();
                if (inText)
                    reader.Fail(QStringLiteral("el texto contiene el elemento <%1>; un texto de ayuda no lleva marcas.").arg(tag));
                // Both are taken before the new tag is pushed. At the root the indexes are -1 and
                // -2, for which QList::value returns an empty string, so no separate test is
                // needed.
                const QString parent = open.value(open.size() - 1);
                const QString grandParent = open.value(open.size() - 2);
                open << tag;
                if (isOuter(tag)) {
                    // Id and language stay in force for the inner elements that follow, which
                    // carry no language of their own.
                    id = xml.attributes().value(QStringLiteral("id")).toString();
                    language = xml.attributes().value(QStringLiteral("Idioma")).toString();
                } else if (isOuter(parent) && tag == innerOf(parent)) {
                    innerId = xml.attributes().value(QStringLiteral("id")).toString();
                } else if (tag == QLatin1String("Texto")) {
                    inText = true;
                    text = QStringLiteral("");
                    // Under a parent that is not recognised below, target stays null and the text
                    // is read but not stored.
                    target = nullptr;
                    if (parent == QLatin1String("Modulo") || parent == QLatin1String("Tabla")) {
                        target = parent == QLatin1String("Modulo") ? static_cast<TkxDataComponent*>(modules.get()) : tables.get();
                        key = QStringList{id, language};
                    } else if (isOuter(grandParent) && parent == innerOf(grandParent)) {
                        target = grandParent == QLatin1String("Modulo") ? static_cast<TkxDataComponent*>(topics.get()) : fields.get();
                        key = QStringList{id, language, innerId};
                    }
                }
                break;
            }
            case QXmlStreamReader::Characters:
                // Appended because one text can arrive in several tokens, split by CDATA sections
                // and character references.
                if (inText) text += xml.text();
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                if (inText) reader.Fail(QStringLiteral("el texto contiene un comentario o una instrucción XML; un texto de ayuda no lleva marcas."));
                break;
            case QXmlStreamReader::EndElement:
                if (!open.isEmpty()) open.removeLast();
                if (inText && xml.name() == QLatin1String("Texto")) {
                    inText = false;
                    if (target) {
                        try {
                            StoreHelpText(target, key, text);
                        } catch (const EkxBase& e) {
                            reader.Fail(QStringLiteral("no se ha podido guardar el texto de %1: %2").arg(key.join(u'/'), e.Message()));
                        }
                    }
                }
                break;
            default: break;
            }
        }
        // Malformed XML sets an error on the stream reader instead of throwing. Raising it here,
        // still inside the transaction, also undoes the texts already stored.
        if (xml.hasError()) reader.Fail(xml.errorString());
    };
    try {
        // All or nothing: a fault anywhere in the file leaves the texts as they were.
        RunInTransaction(connection, read);
    } catch (const EkxBase& e) {
        throw EkxException(e.Message() + QStringLiteral("\nNo se ha importado ningún texto."));
    }
}

} // namespace app
