// The document formats file: the exact lines an export writes, what an
// import adds, replaces, keeps and skips, and designs that read back as they
// were written.
#include "framework/reports/kxReportsXML.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsSchema.h"
#include "support/kxTestConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the export and import of TLineReportsXML against a fresh database with the framework and
// report tables, and a temporary folder for the files. Export tests insert designs and compare the
// bytes of the file; import tests write a file byte by byte and compare the rows left in the
// header and line tables. The round trip test joins both. An import has three outcomes the tests
// keep apart: true when designs were stored, false when the file is missing, malformed or holds
// none, and an EkxException when its content is refused.
class ReportsXML : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before the audit setting is switched off, so that TearDown gives back the earlier
        // session.
        saved = Session();
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, FrameworkReportsTables());
        });
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    // Inserts a line without a header row, which is enough for an export. The values are bound as
    // parameters, so a design may hold quotes, line breaks or any other character without
    // escaping.
    void AddLine(const QString& format, int kind, const QString& design)
    {
        TkxDBCommand c;
        c.SetConnection(conn.get());
        c.SetCommandText(QStringLiteral("INSERT INTO FormatosDocumentosLin (Formato, TipoDoc, Objeto) VALUES (:F, :T, :O)"));
        c.ParamByName(QStringLiteral("F")).SetAsString(format);
        c.ParamByName(QStringLiteral("T")).SetAsInteger(kind);
        c.ParamByName(QStringLiteral("O")).SetAsString(design);
        c.Execute();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        // Opened without text mode, so the bytes and their CR LF pairs reach the disk exactly as
        // given on each platform.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        // A file that cannot be opened reads as empty, which makes a comparison with the expected
        // content fail.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Headers() { return KxQueryRows(*conn, QStringLiteral("SELECT Codigo, Descripcion FROM FormatosDocumentosCab ORDER BY Codigo")); }
    // Rows come back as texts with the columns joined by "|", as in "A1|0|...". The ORDER BY fixes
    // their order so that whole lists can be compared.
    QStringList Lines()
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT Formato, TipoDoc, Objeto FROM FormatosDocumentosLin ORDER BY Formato, TipoDoc"));
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    // Removed with its contents when the fixture object goes, so each test starts with an empty
    // folder.
    QTemporaryDir dir;
};

TEST_F(ReportsXML, ExportOfAnEmptyTableWritesTheThreeFixedLines)
{
    TLineReportsXML xml;
    xml.ExportAll(Path("empty.xml"), conn.get());
    EXPECT_EQ(Read("empty.xml"), QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
                                            "<VavazReports Version=\"1.0\">\r\n"
                                            "</VavazReports>\r\n"));
}

TEST_F(ReportsXML, ExportWritesThreeLinesPerDesignWithTheKindName)
{
    // The blank space around the design is dropped on export, while the line break inside it is
    // kept. An XML reader turns CR LF into LF, so the CR is written as &#13;, and outside the
    // CDATA section because references are not resolved inside one. Desc comes from the kind, 3,
    // as there is no header row to take it from.
    AddLine(QStringLiteral("STD"), 3, QStringLiteral("  \r\nobject Factura\r\nend\r\n\t "));
    TLineReportsXML xml;
    xml.ExportAll(Path("one.xml"), conn.get());
    EXPECT_EQ(Read("one.xml"), QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
                                          "<VavazReports Version=\"1.0\">\r\n"
                                          "   <VavazReport ID=\"STD\" Type=\"3\" Desc=\"Factura Ventas\">\r\n"
                                          "<Report><![CDATA[object Factura]]>&#13;<![CDATA[\nend]]></Report>\r\n"
                                          "   </VavazReport>\r\n"
                                          "</VavazReports>\r\n"));
}

TEST_F(ReportsXML, KindNamesFollowTheKindsList)
{
    // The list runs from 0 to 8; the numbers just outside it, 9 and -1, give an empty name.
    const struct {
        int Kind;
        const char* Name;
    } cases[] = {{0, "Presupuesto Ventas"}, {1, "Pedido Ventas"},   {2, "Albaran Ventas"},
                 {3, "Factura Ventas"},     {4, "Recibo Cobros"},   {5, "Pedido Compras"},
                 {6, "Ticket"},             {7, "Presupuesto Compras"}, {8, "Factura Simplificada"},
                 {9, ""},                   {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(DocumentKindName(c.Kind), QString::fromUtf8(c.Name)) << c.Kind;
}

TEST_F(ReportsXML, ImportIntoAnEmptyDatabaseMakesOneHeaderPerCode)
{
    // The byte f1 is ñ in ISO-8859-1, so this also checks that the declared encoding is obeyed.
    // Types 9, x and -1 are not valid kinds, and the last Report stands outside any VavazReport.
    Write("in.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
                    "<VavazReports Version=\"1.0\">\r\n"
                    "   <VavazReport ID=\"A1\" Type=\"0\" Desc=\"Presupuesto Ventas\">\r\n"
                    "<Report><![CDATA[dise\xf1o A1 0]]></Report>\r\n"
                    "   </VavazReport>\r\n"
                    "   <VavazReport ID=\"A1\" Type=\"8\" Desc=\"whatever\">\r\n"
                    "<Report><![CDATA[A1 8]]></Report>\r\n"
                    "   </VavazReport>\r\n"
                    "   <VavazReport ID=\"B2\" Type=\"9\" Desc=\"\">\r\n"
                    "<Report><![CDATA[B2 9]]></Report>\r\n"
                    "   </VavazReport>\r\n"
                    "   <VavazReport ID=\"B2\" Type=\"x\" Desc=\"\">\r\n"
                    "<Report><![CDATA[B2 x]]></Report>\r\n"
                    "   </VavazReport>\r\n"
                    "   <VavazReport ID=\"C3\" Type=\"-1\" Desc=\"\">\r\n"
                    "<Report><![CDATA[C3 -1]]></Report>\r\n"
                    "   </VavazReport>\r\n"
                    "<Report><![CDATA[outside]]></Report>\r\n"
                    "</VavazReports>\r\n");
    TLineReportsXML xml;
    // Skipped entries do not make the import fail. B2 and C3 had no usable design, so they get no
    // header either, and A1 gets its code as description, not the Desc of the file.
    EXPECT_TRUE(xml.ImportAll(Path("in.xml"), conn.get()));
    EXPECT_EQ(Headers(), QStringList{QStringLiteral("A1|A1")});
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("A1|0|diseño A1 0"), QStringLiteral("A1|8|A1 8")}));

    // The same file again rewrites the designs only.
    EXPECT_TRUE(xml.ImportAll(Path("in.xml"), conn.get()));
    EXPECT_EQ(Headers(), QStringList{QStringLiteral("A1|A1")});
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("A1|0|diseño A1 0"), QStringLiteral("A1|8|A1 8")}));
}

TEST_F(ReportsXML, ImportReplacesPresentDesignsAndKeepsTheRest)
{
    // The description differs from the code on purpose: an import that rewrote the header would
    // turn it into "STD" and show up below.
    Exec(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES ('STD', 'Estándar')"));
    AddLine(QStringLiteral("STD"), 1, QStringLiteral("old 1"));
    AddLine(QStringLiteral("STD"), 2, QStringLiteral("old 2"));
    Write("in.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
                    "<VavazReports Version=\"1.0\">\r\n"
                    "   <VavazReport ID=\"STD\" Type=\"1\" Desc=\"Pedido Ventas\">\r\n"
                    "<Report><![CDATA[new 1]]></Report>\r\n"
                    "   </VavazReport>\r\n"
                    "</VavazReports>\r\n");
    TLineReportsXML xml;
    EXPECT_TRUE(xml.ImportAll(Path("in.xml"), conn.get()));
    EXPECT_EQ(Headers(), QStringList{QStringLiteral("STD|Estándar")});
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("STD|1|new 1"), QStringLiteral("STD|2|old 2")}));
}

TEST_F(ReportsXML, UnreadableOrEmptyFilesImportNothing)
{
    // A1 is complete and correct before the bad closing tag of A2, yet it must not be stored: a
    // malformed file imports nothing, not the part that could be read.
    Write("broken.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
                        "<VavazReports Version=\"1.0\">\r\n"
                        "   <VavazReport ID=\"A1\" Type=\"1\" Desc=\"\">\r\n"
                        "<Report><![CDATA[A1 1]]></Report>\r\n"
                        "   </VavazReport>\r\n"
                        "   <VavazReport ID=\"A2\" Type=\"1\" Desc=\"\">\r\n"
                        "<Report><![CDATA[A2 1]]></Rep>\r\n");
    // Well formed but without designs, which also counts as nothing imported.
    Write("none.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazReports Version=\"1.0\">\r\n</VavazReports>\r\n");
    TLineReportsXML xml;
    EXPECT_FALSE(xml.ImportAll(Path("missing.xml"), conn.get()));
    EXPECT_FALSE(xml.ImportAll(Path("broken.xml"), conn.get()));
    EXPECT_FALSE(xml.ImportAll(Path("none.xml"), conn.get()));
    EXPECT_TRUE(Headers().isEmpty());
    EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(ReportsXML, AnyDesignReadsBackAsItWasWritten)
{
    // Markup, a CDATA end marker, line breaks and characters outside
    // ISO-8859-1, in the code and in the design.
    const QString code = QStringLiteral("F<&\"'>€");
    // Holds "]]>", which would close a CDATA section early, and ends in "]]", right against the
    // closing marker. It has both CR LF and a lone LF, which must stay different. It neither
    // starts nor ends with blank space, since the export would trim that.
    const QString design = QStringLiteral("a ]]> b <x> & \"c\"\r\nline 2 € 漢字 ñ\n]]");
    AddLine(code, 4, design);
    AddLine(QStringLiteral("Z"), 7, QStringLiteral("z"));
    TLineReportsXML xml;
    xml.ExportAll(Path("round.xml"), conn.get());
    // Without the old lines, what is read back can only come from the file.
    Exec(QStringLiteral("DELETE FROM FormatosDocumentosLin"));
    EXPECT_TRUE(xml.ImportAll(Path("round.xml"), conn.get()));
    EXPECT_EQ(Lines(), (QStringList{code + QStringLiteral("|4|") + design, QStringLiteral("Z|7|z")}));
    // There were no header rows before, so the import made them, with the code as description.
    EXPECT_EQ(Headers(), (QStringList{code + QStringLiteral("|") + code, QStringLiteral("Z|Z")}));
    // Only ISO-8859-1 bytes in the file: the declaration holds.
    const QByteArray bytes = Read("round.xml");
    EXPECT_EQ(QString::fromLatin1(bytes).toLatin1(), bytes);
    // These are the UTF-8 bytes of the euro sign. ISO-8859-1 has no such character, so it must be
    // in the file in another form, such as a character reference.
    EXPECT_FALSE(bytes.contains("\xe2\x82\xac"));
}

TEST_F(ReportsXML, MarkupEntitiesAndDeepNestingAreRefusedNotDropped)
{
    const QByteArray head = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazReports Version=\"1.0\">\r\n"
                            "   <VavazReport ID=\"A1\" Type=\"1\" Desc=\"\">\r\n";
    const QByteArray tail = "\r\n   </VavazReport>\r\n</VavazReports>\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"an element", head + "<Report>uno <b>dos</b></Report>" + tail, "(línea 4): el formato \"A1\" contiene marcas XML"},
        {"a comment", head + "<Report>uno<!-- x --></Report>" + tail, "(línea 4): el formato \"A1\" contiene marcas XML"},
        {"an external entity",
         "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<!DOCTYPE VavazReports [<!ENTITY f SYSTEM '/etc/hostname'>]>\r\n"
         "<VavazReports Version=\"1.0\">\r\n   <VavazReport ID=\"A1\" Type=\"1\" Desc=\"\">\r\n<Report>&f;</Report>" + tail,
         "declara la entidad externa \"f\""},
        {"deep nesting", head + QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000) + tail,
         "se anidan a más de 64 niveles"},
    };
    TLineReportsXML xml;
    for (const auto& c : cases) {
        Write("hostile.xml", c.bytes);
        // Stays empty if the import does not throw, so a quiet false or true also fails the check
        // on the reason.
        QString message;
        try {
            xml.ImportAll(Path("hostile.xml"), conn.get());
        } catch (const EkxException& e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << message.toStdString();
        // Checked after each case, so a design stored in part is reported with the case that
        // caused it.
        EXPECT_TRUE(Lines().isEmpty()) << c.what;
    }
}

TEST_F(ReportsXML, TheDefaultFileIsInTheProgramsFolder)
{
    // The path is built from the program's folder, so it does not depend on the current working
    // directory.
    EXPECT_EQ(TLineReportsXML::DefaultFileName(),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VavazReports.xml")));
}

} // namespace
