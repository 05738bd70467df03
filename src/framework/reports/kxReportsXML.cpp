/*
 * Moves print designs between FormatosDocumentosLin and an XML file, in both directions. Export
 * collects the rows in memory, checks that XML can hold their characters, and then opens the file,
 * so a refused design leaves an existing file as it was. Import parses the whole file into the
 * same kind of Design list before the first database write, so a file that fails to parse changes
 * no rows. After that the designs are saved one by one, in file order.
 */
#include "framework/reports/kxReportsXML.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxXmlImport.h"
#include "framework/reports/kxFormatosDocumentos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QXmlStreamReader>

namespace {

const QString kRoot = QStringLiteral("VavazReports");
const QString kReport = QStringLiteral("VavazReport");
const QString kText = QStringLiteral("Report");

// Leading and trailing blanks and control characters (every character up to a blank).
QString TrimDesign(const QString& text)
{
    // b and e bound a half-open range: "\r\n AB \n" ends with b = 3 and e = 5 and gives "AB". A
    // text of blanks alone ends with b == e and gives an empty string; the b < e tests keep both
    // loops inside the text.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ') ++b;
    while (e > b && text[e - 1].unicode() <= u' ') --e;
    return text.mid(b, e - b);
}

// Carries one design between table and file: ID is the row's Formato (and the header's Codigo),
// Type its TipoDoc, Text its Objeto.
struct Design {
    QString ID;
    int Type = -1;
    QString Text;
};

bool XmlCannotHold(char32_t cp)
{
    // Tab, line feed and carriage return are the characters below U+0020 that XML 1.0 allows, so
    // designs of several lines pass.
    if (cp < 0x20) return cp != U'\t' && cp != U'\n' && cp != U'\r';
    return (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF;
}

void CheckWritable(const QList<Design>& designs)
{
    for (const Design& d : designs) {
        for (const QString& text : {d.ID, d.Text}) {
            // Checked as whole code points rather than UTF-16 units: the surrogate pair of U+1F600
            // becomes one value and passes, while its two halves would each fall in the refused
            // D800..DFFF range.
            const QList<uint> cps = text.toUcs4();
            for (uint cp : cps) {
                if (!XmlCannotHold(cp)) continue;
                throw EkxException(QStringLiteral("El formato \"%1\" (documento %2) contiene un carácter que el fichero XML "
                                                  "no admite (U+%3); no se ha exportado nada.")
                                       .arg(d.ID)
                                       .arg(d.Type)
                                       .arg(QString::number(cp, 16).toUpper().rightJustified(4, u'0')));
            }
        }
    }
}

// The designs of the file, in file order; false when the file is missing
// or is not well-formed XML. The limits of kxXmlImport.h, and markup inside
// a design, raise EkxException naming the file and the line.
bool ReadDesigns(const QString& path, QList<Design>& designs)
{
    if (!QFileInfo::exists(path)) return false;
    TkxXmlImportReader reader(path);
    QXmlStreamReader& xml = reader.Xml();
    QString id;
    int type = -1;
    // inside is true within a VavazReport element, inText within its Report. id and type come from
    // the outer start tag and are used when Report closes.
    bool inside = false, inText = false;
    QString text;
    while (!reader.AtEnd()) {
        const QXmlStreamReader::TokenType token = reader.ReadNext();
        if (inText && (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Comment ||
                       token == QXmlStreamReader::ProcessingInstruction))
            // Markup inside a format would be lost: the file is refused, not stripped.
            reader.Fail(QStringLiteral("el formato \"%1\" contiene marcas XML; un formato no las lleva (en el fichero van "
                                       "dentro de CDATA).")
                            .arg(id));
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == kReport) {
                const QXmlStreamAttributes a = xml.attributes();
                id = a.value(QStringLiteral("ID")).toString();
                bool ok = false;
                type = a.value(QStringLiteral("Type")).toInt(&ok);
                // A missing or non-numeric Type becomes -1, so the range test at the end tag skips
                // that design and the rest of the file is still read.
                if (!ok) type = -1;
                inside = true;
            } else if (xml.name() == kText && inside) {
                inText = true;
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // One text can arrive in several Characters tokens, for instance where CDATA and plain
            // text alternate, so the pieces are joined.
            if (inText) text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == kText && inText) {
                inText = false;
                if (type >= 0 && type <= 8) designs << Design{id, type, text};
            } else if (xml.name() == kReport) {
                inside = false;
            }
            break;
        default: break;
        }
    }
    // On a syntax error the list may already hold the designs read before it, so a caller must
    // discard the list when this gives false, as ImportAll does.
    return !xml.hasError();
}

// Makes sure the header row exists and then writes the design row: an UPDATE first, and an INSERT
// when it changed no row. If a file repeats an ID and Type, the later text therefore replaces the
// earlier one.
void SaveDesign(TkxConnection* connection, const Design& d)
{
    TkxQuery header(nullptr);
    header.SetConnection(connection);
    header.SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM FormatosDocumentosCab WHERE Codigo = :ID"));
    header.ParamByName(QStringLiteral("ID")).SetAsString(d.ID);
    header.Open();
    const bool hasHeader = header.FieldByName(QStringLiteral("N"))->AsInteger() > 0;
    header.Close();
    // A header that exists is left untouched, so its Descripcion survives the import.
    if (!hasHeader) {
        TkxDBCommand add;
        add.SetConnection(connection);
        add.SetCommandText(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES (:ID, :DESCR)"));
        add.ParamByName(QStringLiteral("ID")).SetAsString(d.ID);
        add.ParamByName(QStringLiteral("DESCR")).SetAsString(d.ID);
        add.Execute();
    }
    TkxDBCommand update;
    update.SetConnection(connection);
    update.SetCommandText(
        QStringLiteral("UPDATE FormatosDocumentosLin SET Objeto = :OBJETO WHERE Formato = :ID AND TipoDoc = :TIPO"));
    update.ParamByName(QStringLiteral("OBJETO")).SetAsString(d.Text);
    update.ParamByName(QStringLiteral("ID")).SetAsString(d.ID);
    update.ParamByName(QStringLiteral("TIPO")).SetAsInteger(d.Type);
    if (update.Execute() > 0) return;
    TkxDBCommand add;
    add.SetConnection(connection);
    add.SetCommandText(
        QStringLiteral("INSERT INTO FormatosDocumentosLin (Formato, TipoDoc, Objeto) VALUES (:ID, :TIPO, :OBJETO)"));
    add.ParamByName(QStringLiteral("ID")).SetAsString(d.ID);
    add.ParamByName(QStringLiteral("TIPO")).SetAsInteger(d.Type);
    add.ParamByName(QStringLiteral("OBJETO")).SetAsString(d.Text);
    add.Execute();
}

} // namespace

QString DocumentKindName(int kind)
{
    const QStringList& names = DocumentKindCaptions();
    return kind >= 0 && kind < names.size() ? names[kind] : QString();
}

void TLineReportsXML::ExportAll(const QString& fileName, TkxConnection* connection)
{
    QList<Design> designs;
    TkxQuery query(nullptr);
    query.SetConnection(connection);
    query.SetSQLText(QStringLiteral("SELECT Formato, TipoDoc, Objeto FROM FormatosDocumentosLin"));
    query.Open();
    while (!query.Eof()) {
        designs << Design{query.FieldByName(QStringLiteral("Formato"))->AsString(),
                          query.FieldByName(QStringLiteral("TipoDoc"))->AsInteger(),
                          TrimDesign(query.FieldByName(QStringLiteral("Objeto"))->AsString())};
        query.Next();
    }
    query.Close();
    CheckWritable(designs);

    TkxTextFile file;
    file.SetFileName(fileName);
    file.SetMode(TkxTextFileMode::Rewrite);
    // Characters above U+00FF go as character references: the bytes are
    // exactly the ISO-8859-1 the declaration names.
    file.SetEncoding(TkxTextFileEncoding::Latin1);
    file.ConfirmOverwrite = false;
    file.Open();
    auto line = [&](const QString& text) {
        file.Line = text;
        file.WriteLine();
    };
    line(QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>"));
    line(QStringLiteral("<VavazReports Version=\"1.0\">"));
    for (const Design& d : designs) {
        // The three values are filled in by one arg call, in a single pass, so an ID that contains
        // "%2" is not taken for a placeholder.
        line(QStringLiteral("   <VavazReport ID=\"%1\" Type=\"%2\" Desc=\"%3\">")
                 .arg(ModulesXMLAttribute(d.ID), QString::number(d.Type), ModulesXMLAttribute(DocumentKindName(d.Type))));
        // Tags and text are joined without indentation, because ReadDesigns takes every character
        // between the Report tags as part of the design.
        line(QStringLiteral("<Report>") + ModulesXMLFormContent(d.Text) + QStringLiteral("</Report>"));
        line(QStringLiteral("   </VavazReport>"));
    }
    line(QStringLiteral("</VavazReports>"));
    file.Close();
}

bool TLineReportsXML::ImportAll(const QString& fileName, TkxConnection* connection)
{
    const QString path = fileName.isEmpty() ? DefaultFileName() : fileName;
    QList<Design> designs;
    if (!ReadDesigns(path, designs)) return false;
    for (const Design& d : designs) SaveDesign(connection, d);
    // A well-formed file whose designs were all skipped for their Type also gives false.
    return !designs.isEmpty();
}

QString TLineReportsXML::DefaultFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VavazReports.xml"));
}
