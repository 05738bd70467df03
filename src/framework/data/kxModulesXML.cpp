/*
 * Writes stored window designs to an XML file and reads them back into the database. An export
 * collects its rows in memory, checks them, and then writes the file line by line through the two
 * escaping functions. An import runs one streaming loop inside a transaction; the public import
 * methods steer it with a callback that gives each module element the type to store it with, or -1
 * to skip it, and ImportModule adds a second callback that can end the reading early. Writer and
 * reader depend on each other: the sections and references that the escaping produces are joined
 * again by the loop, so a change to one must suit the other.
 */
#include "framework/data/kxModulesXML.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxProgramFolder.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxXmlImport.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <functional>

namespace {

const QString kRoot = QStringLiteral("VavazModules");
const QString kModule = QStringLiteral("VavazModule");
const QString kForm = QStringLiteral("Form");

// Decimal form: U+20AC gives a reference to 8364.
QString CharRef(char32_t cp) { return QStringLiteral("&#%1;").arg(static_cast<uint>(cp)); }

// Leading and trailing blanks, tabs and line breaks (every character up to a blank).
QString TrimDesign(const QString& text)
{
    // "\n  a b \r\n" has 9 characters; b stops at 3 and e at 6, which leaves "a b". In a text of
    // blanks only, b reaches e and the result is empty.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ') ++b;
    while (e > b && text[e - 1].unicode() <= u' ') --e;
    return text.mid(b, e - b);
}

// One module element to be written. Desc only travels outward: ReadFileIn takes ID, Name and Type
// from the attributes and ignores it.
struct Row {
    QString ID, Name, Desc, Object;
    int Type = 0;
};

// Characters an XML 1.0 file cannot hold, not even as references: the
// file's own reader would refuse them (or they would read back as others).
bool XmlCannotHold(char32_t cp)
{
    if (cp < 0x20) return cp != U'\t' && cp != U'\n' && cp != U'\r';
    // The surrogate range can only match an unpaired half, because FirstUnwritable joins valid
    // pairs before asking.
    return (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF;
}

// The first character of the text that the file cannot hold (unpaired
// surrogates included); 0 when there is none.
char32_t FirstUnwritable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // U+1F600 is stored as D83D DE00: the pair is judged as one character and the extra ++i
        // steps over its second half. A D83D without its partner falls through to the test below
        // and is returned.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1]);
            if (XmlCannotHold(cp)) return cp;
            ++i;
            continue;
        }
        if (XmlCannotHold(c.unicode())) return c.unicode();
    }
    return 0;
}

// Every design must read back as it is written: one that cannot is refused,
// before anything is written.
void CheckWritable(const QList<Row>& rows);

void WriteFile(const QString& fileName, const QList<Row>& rows)
{
    // Has to come before Open: a refused design then leaves an existing file of that name as it
    // was.
    CheckWritable(rows);
    TkxTextFile file;
    file.SetFileName(fileName);
    file.SetMode(TkxTextFileMode::Rewrite);
    // Every character above U+00FF is written as a character reference, so
    // the bytes are exactly the ISO-8859-1 the declaration names.
    file.SetEncoding(TkxTextFileEncoding::Latin1);
    file.ConfirmOverwrite = false;
    file.Open();
    auto line = [&](const QString& text) {
        file.Line = text;
        file.WriteLine();
    };
    line(QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>"));
    line(QStringLiteral("<VavazModules Version=\"1.0\">"));
    for (const Row& r : rows) {
        // The four texts go into a single arg call, which fills all places in one pass. With
        // chained calls, a "%3" inside a name would be taken for a place to fill.
        line(QStringLiteral("   <VavazModule ID=\"%1\" Name=\"%2\" Type=\"%3\" Desc=\"%4\">")
                 .arg(ModulesXMLAttribute(r.ID), ModulesXMLAttribute(r.Name), QString::number(r.Type),
                      ModulesXMLAttribute(r.Desc)));
        // The tags stand directly against the content because the reader collects all text inside
        // Form; indentation or a line break here would become part of the design.
        line(QStringLiteral("<Form>") + ModulesXMLFormContent(TrimDesign(r.Object)) + QStringLiteral("</Form>"));
        line(QStringLiteral("   </VavazModule>"));
    }
    line(QStringLiteral("</VavazModules>"));
    file.Close();
}

void CheckWritable(const QList<Row>& rows)
{
    for (const Row& r : rows) {
        // The design is tested in its trimmed form, the one WriteFile writes, so a control
        // character at either end does not block the export.
        for (const QString& text : {r.ID, r.Name, r.Desc, TrimDesign(r.Object)}) {
            // The code is shown with at least four hex digits: 11 becomes "b", then "B", then
            // "000B".
            if (const char32_t cp = FirstUnwritable(text))
                throw EkxException(QStringLiteral("El diseño \"%1\" de %2 contiene un carácter que el fichero XML no admite "
                                                  "(U+%3); no se ha exportado nada.")
                                       .arg(r.Name, r.ID,
                                            QString::number(static_cast<uint>(cp), 16).toUpper().rightJustified(4, u'0')));
        }
    }
}

// One element of the file as the reader sees it.
struct Element {
    QString ID, Name;
    int Type = -1;
};

// Reads the file; accept decides at every <VavazModule> whether its Form is
// imported and with which type (-1: not imported); stop is asked at every
// </VavazModule>. Returns the number of designs stored; designs that could
// not be stored are reported together at the end.
int ReadFileIn(const QString& fileName, TkxConnection* connection, const std::function<int(const Element&)>& accept,
               const std::function<bool(int stored)>& stop)
{
    // The default name applies to imports only; the exports pass their file name on as given.
    const QString path = fileName.isEmpty() ? TkxModulesXML::DefaultFileName() : fileName;
    TkxXmlImportReader reader(path);
    QXmlStreamReader& xml = reader.Xml();
    TkxDCFormStore store(connection);
    Element current;
    int type = -1;          // type the current element is stored with, -1: skipped
    bool inForm = false, gotText = false;
    QString text;
    int stored = 0;
    while (!reader.AtEnd()) {
        switch (reader.ReadNext()) {
        case QXmlStreamReader::StartElement:
            if (inForm)
                // Markup inside a design would be lost: the text is refused, not stripped.
                reader.Fail(QStringLiteral("el diseño %1 \"%2\" contiene el elemento <%3>; un diseño no lleva marcas XML "
                                           "(en el fichero van dentro de CDATA).")
                                .arg(current.ID, current.Name, xml.name().toString()));
            if (xml.name() == kModule) {
                const QXmlStreamAttributes a = xml.attributes();
                current.ID = a.value(QStringLiteral("ID")).toString();
                current.Name = a.value(QStringLiteral("Name")).toString();
                bool ok = false;
                current.Type = a.value(QStringLiteral("Type")).toInt(&ok);
                // toInt returns 0 on failure, and 0 is a valid type; without this line a missing
                // or unreadable Type would be imported as type 0.
                if (!ok) current.Type = -1;
                // The answer holds until the module element closes, so it covers each Form inside
                // it. A Form in a skipped module never sets inForm, and its markup is not
                // examined.
                type = accept(current);
            } else if (xml.name() == kForm && type >= 0) {
                inForm = true;
                gotText = false;
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (inForm) {
                // One design can arrive in several pieces, since ModulesXMLFormContent alternates
                // CDATA sections with references; appending puts them together again.
                text += xml.text();
                gotText = true;
            }
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (inForm)
                reader.Fail(QStringLiteral("el diseño %1 \"%2\" contiene un comentario o una instrucción XML; un diseño no "
                                           "lleva marcas XML (en el fichero van dentro de CDATA).")
                                .arg(current.ID, current.Name));
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == kForm && inForm) {
                inForm = false;
                // A Form element with no character data at all stores nothing and is not counted.
                if (gotText) {
                    // The first design that cannot be stored ends the import here, and the
                    // exception also takes back those stored before it.
                    if (!store.WriteDesign(current.ID, current.Name, text, type))
                        throw EkxException(QStringLiteral("No se ha podido guardar el diseño %1 \"%2\" (línea %3 del fichero %4): %5")
                                               .arg(current.ID, current.Name)
                                               .arg(xml.lineNumber())
                                               .arg(path, store.LastError()));
                    ++stored;
                }
            } else if (xml.name() == kModule) {
                // Returning here leaves the rest of the file unread, including the error check
                // after the loop. The stop function is empty for ImportAll and ImportByPrefix,
                // hence the test before the call.
                if (stop && stop(stored)) return stored;
                type = -1;
            }
            break;
        default: break;
        }
    }
    // Qt's reader records malformed XML as a state instead of throwing. The exception makes the
    // whole import fail, even when designs were stored before the bad line.
    if (xml.hasError())
        throw EkxException(QStringLiteral("El fichero %1 no es un XML válido (línea %2): %3")
                               .arg(path)
                               .arg(xml.lineNumber())
                               .arg(xml.errorString()));
    return stored;
}

// The whole file is stored in one transaction: a fault anywhere in it
// leaves the designs as they were.
int ReadFile(const QString& fileName, TkxConnection* connection, const std::function<int(const Element&)>& accept,
             const std::function<bool(int stored)>& stop = {})
{
    int stored = 0;
    try {
        // The exception must leave RunInTransaction before it is caught; caught inside the lambda,
        // the fault would look like a normal end of the work.
        RunInTransaction(*connection, [&] { stored = ReadFileIn(fileName, connection, accept, stop); });
    } catch (const EkxException& e) {
        throw EkxException(e.Message() + QStringLiteral("\nNo se ha importado ningún diseño."));
    }
    return stored;
}

// Also rejects the -1 that stands for an unreadable Type. ImportModule does not use it, as its
// type comes from the caller.
bool ValidType(int type) { return type >= 0 && type <= 4; }

} // namespace

QString ModulesXMLAttribute(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // Goes by code points, not UTF-16 units: U+1F600 becomes one reference to 128512, where two
    // references to surrogate halves would be invalid XML.
    for (char32_t cp : value.toUcs4()) {
        switch (cp) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'"': out += QStringLiteral("&quot;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        // Kept as they are (a parser turns them into blanks otherwise).
        case U'\t': case U'\n': case U'\r': out += CharRef(cp); break;
        default:
            if (cp > 0xFF) out += CharRef(cp);
            else out += QChar(static_cast<char16_t>(cp));
        }
    }
    return out;
}

QString ModulesXMLFormContent(const QString& text)
{
    static const QString open = QStringLiteral("<![CDATA["), close = QStringLiteral("]]>");
    if (text.isEmpty()) return open + close;
    QString out;
    bool inCData = false;
    auto begin = [&] {
        if (!inCData) out += open;
        inCData = true;
    };
    auto end = [&] {
        if (inCData) out += close;
        inCData = false;
    };
    const QList<uint> cps = text.toUcs4();
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        // References are not expanded inside a CDATA section, so the open one is closed first.
        // "a\r\nb" becomes a section with "a", a reference to 13, and a section with the line feed
        // and "b".
        if (cp > 0xFF || cp == U'\r') {
            // A CR inside a section would read back as a line feed.
            end();
            out += CharRef(cp);
        } else if (cp == U']' && i + 2 < cps.size() && cps[i + 1] == U']' && cps[i + 2] == U'>') {
            // "]]>" cannot stand inside a section: "]]" ends one, ">" opens the next.
            begin();
            out += QStringLiteral("]]");
            end();
            begin();
            out += u'>';
            i += 2;
        } else {
            begin();
            out += QChar(static_cast<char16_t>(cp));
        }
    }
    end();
    return out;
}

void TkxModulesXML::ExportAll(const QString& fileName, TkxConnection* connection)
{
    QList<Row> rows;
    // Each row keeps its own description and type here, while ExportModule gives all its rows the
    // caller's. With no designs the file is still written, holding just the root element.
    for (const auto& d : TkxDCFormStore(connection).AllDesigns()) rows << Row{d.ID, d.Name, d.Description, d.Object, d.Type};
    WriteFile(fileName, rows);
}

void TkxModulesXML::ExportModule(const QString& fileName, int type, TkxConnection* connection, const QString& desc,
                                 const QString& name, const QString& classId)
{
    if (classId.isEmpty()) return;
    TkxDCFormStore store(connection);
    QList<TkxDCFormStore::Design> designs;
    if (name.isEmpty()) {
        designs = store.Designs(classId, type);
    } else {
        TkxDCFormStore::Design d;
        if (store.ReadDesign(classId, name, type, d)) designs << d;
    }
    if (designs.isEmpty()) return;
    QList<Row> rows;
    for (const auto& d : designs) rows << Row{classId, d.Name, desc, d.Object, type};
    WriteFile(fileName, rows);
}

bool TkxModulesXML::ImportModule(const QString& fileName, int type, TkxConnection* connection,
                                 const QString& nameFilter, const QString& classId)
{
    const QString wanted = classId.toUpper(), wantedName = nameFilter.toUpper();
    bool matched = false;
    const int stored = ReadFile(
        fileName, connection,
        [&](const Element& e) {
            // Class and name are compared without regard to case. With filter "Main", a module
            // "Other" of the class leaves matched false and is skipped; "main" sets it. The Type
            // in the file plays no part.
            if (e.ID.toUpper() == wanted) matched = nameFilter.isEmpty() || matched || e.Name.toUpper() == wantedName;
            return matched ? type : -1;
        },
        [&](int storedSoFar) {
            // Counts stored designs, not matching elements: a match whose Form is empty leaves the
            // count at 0 and the search goes on.
            if (!nameFilter.isEmpty() && storedSoFar > 0) return true;
            matched = false;
            return false;
        });
    return stored > 0;
}

int TkxModulesXML::ImportByPrefix(const QString& fileName, const QString& prefix, TkxConnection* connection)
{
    const QString wanted = prefix.toUpper();
    return ReadFile(fileName, connection, [&](const Element& e) {
        // Ignores case: prefix "tfr" accepts the class "TFrmX".
        return e.ID.toUpper().startsWith(wanted) && ValidType(e.Type) ? e.Type : -1;
    });
}

bool TkxModulesXML::ImportAll(const QString& fileName, TkxConnection* connection)
{
    CheckToolRights({true, false, {}});
    return ReadFile(fileName, connection, [](const Element& e) { return ValidType(e.Type) ? e.Type : -1; }) > 0;
}

QString TkxModulesXML::DefaultFileName()
{
    return QDir(ProgramDataFolder()).filePath(QStringLiteral("VavazModules.xml"));
}
