/*
 * Takes designs through the whole cycle of the XML file: TkxDCFormStore writes them to _Modules,
 * TkxModulesXML exports them, the table is emptied, and an import must bring them back. Other
 * tests write the file's bytes by hand, to reach filters, invalid types and faults that an export
 * would not produce. Results are checked in the raw bytes of the file, in the store and in the
 * text of the exceptions. An import that finds nothing to take returns false or 0, while a faulty
 * file or a failing store raises EkxException.
 */
#include "framework/data/kxModulesXML.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "support/kxTestConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so the database, the directory and the file path
// are never shared between tests.
class ModulesXML : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        // Only the path is set here. No file exists until a test exports or writes one, and the
        // checks that an export left no file depend on that.
        file = dir.filePath(QStringLiteral("TqzVE302.xml"));
    }
    void TearDown() override { conn.reset(); }

    // EXPECT is used because ASSERT needs a function that returns void; a file that does not open
    // gives a failure and an empty array. Without the Text flag the CR LF pairs arrive untouched.
    QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Replaces the whole content. The QFile closes on return, so the bytes are on disk before the
    // import opens the path. A failed ASSERT leaves only this helper, and the test goes on.
    void WriteBytes(const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Object(const QString& id, const QString& name, int type)
    {
        TkxDCFormStore::Design d;
        return TkxDCFormStore(conn.get()).ReadDesign(id, name, type, d) ? d.Object : QStringLiteral("<none>");
    }

    // Declared before conn so that it is destroyed after it: the connection closes while its
    // database still exists.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QTemporaryDir dir;
    QString file;
    TkxModulesXML xml;
};


// Fixes the format byte for byte. The blank lines and indent around the object do not reach the
// file, while the CR LF inside it does, with the indent of its second line.
TEST_F(ModulesXML, PlainDesignsGiveTheDocumentedBytes)
{
    TkxDCFormStore st(conn.get());
    st.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Ficha"),
                   QStringLiteral("\r\n  object qzVE302: TqzVE302\r\n  end\r\n\r\n"), 1);
    xml.ExportModule(file, 1, conn.get(), QStringLiteral("Artículos"), QString(), QStringLiteral("TqzVE302"));
    // The í of the description is the single byte ED of ISO-8859-1. The literal is cut after it
    // because the c of "culos" is a hexadecimal digit and would be read as part of the escape.
    const QByteArray expected = QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
                                           "<VavazModules Version=\"1.0\">\r\n"
                                           "   <VavazModule ID=\"TqzVE302\" Name=\"Ficha\" Type=\"1\" Desc=\"Art\xED" "culos\">\r\n"
                                           // A CR stands as a reference: inside the section a
                                           // reader would turn CR LF into LF.
                                           "<Form><![CDATA[object qzVE302: TqzVE302]]>&#13;<![CDATA[\n  end]]></Form>\r\n"
                                           "   </VavazModule>\r\n"
                                           "</VavazModules>\r\n");
    EXPECT_EQ(Bytes(file), expected);
}

TEST_F(ModulesXML, MarkupCharactersEndMarkerAndEuroRoundTrip)
{
    TkxDCFormStore st(conn.get());
    struct Case {
        QString Name, Object;
    };
    // The names need escaping as attributes: a quote, an ampersand, a less-than sign. The objects
    // try the end of a CDATA section: "]]>" inside the text, twice in a row, and a final "]]" that
    // touches the section's own end marker.
    const QList<Case> cases = {
        {QStringLiteral("Vista \"A\""), QStringLiteral("a]]>b")},
        {QStringLiteral("Compras & Ventas"), QStringLiteral("]]>]]>")},
        {QStringLiteral("Menor <10"), QStringLiteral("Precio 5 € <![CDATA[x]]>")},
        {QStringLiteral("Año €"), QStringLiteral("línea 1\nlínea 2 ]]")},
    };
    for (const Case& c : cases) ASSERT_TRUE(st.WriteDesign(QStringLiteral("TqzVE302"), c.Name, c.Object, 2));
    xml.ExportModule(file, 2, conn.get(), QStringLiteral("Desc & \"€\""), QString(), QStringLiteral("TqzVE302"));
    EXPECT_FALSE(Bytes(file).contains("\x80")); // "€" is a character reference, not a Windows-1252 byte

    // With the table empty, whatever the store returns below can only come from the file.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    // The class is written in lower case on purpose, as the filter ignores case. The empty name
    // lets every design of the class through.
    EXPECT_TRUE(xml.ImportModule(file, 2, conn.get(), QString(), QStringLiteral("tqzve302")));
    for (const Case& c : cases) EXPECT_EQ(Object(QStringLiteral("TqzVE302"), c.Name, 2), c.Object) << c.Name.toStdString();
}

TEST_F(ModulesXML, ImportModuleFiltersByClassAndNameAndTakesTheGivenType)
{
    // Two elements share a class and have names that differ only in case, DOS before dos, so the
    // object stored shows which one was taken.
    WriteBytes("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n"
               "   <VavazModule ID=\"TqzVE302\" Name=\"Uno\" Type=\"1\" Desc=\"\">\r\n<Form><![CDATA[u1]]></Form>\r\n   </VavazModule>\r\n"
               "   <VavazModule ID=\"TqzVE303\" Name=\"Uno\" Type=\"1\" Desc=\"\">\r\n<Form><![CDATA[x]]></Form>\r\n   </VavazModule>\r\n"
               "   <VavazModule ID=\"TqzVE302\" Name=\"DOS\" Type=\"1\" Desc=\"\">\r\n<Form><![CDATA[d1]]></Form>\r\n   </VavazModule>\r\n"
               "   <VavazModule ID=\"TqzVE302\" Name=\"dos\" Type=\"1\" Desc=\"\">\r\n<Form><![CDATA[d2]]></Form>\r\n   </VavazModule>\r\n"
               "</VavazModules>\r\n");
    TkxDCFormStore st(conn.get());
    EXPECT_FALSE(xml.ImportModule(file, 2, conn.get(), QString(), QStringLiteral("TqzOTHER")));
    EXPECT_TRUE(st.AllDesigns().isEmpty());

    // With a name filter the import stops after the first match.
    EXPECT_TRUE(xml.ImportModule(file, 3, conn.get(), QStringLiteral("dos"), QStringLiteral("TQZVE302")));
    // "dos" matches DOS, the first in the file, so d1 is stored and d2 is not reached. It is
    // stored under type 3, the argument, although the element says 1.
    EXPECT_EQ(Object(QStringLiteral("TqzVE302"), QStringLiteral("DOS"), 3), QStringLiteral("d1"));
    EXPECT_EQ(st.AllDesigns().size(), 1);

    // The prefix matches both classes, and the count is of elements, so DOS and dos count
    // separately. No type is passed here: the one in the file applies, as the next check shows.
    EXPECT_EQ(xml.ImportByPrefix(file, QStringLiteral("tqzve30"), conn.get()), 4);
    EXPECT_EQ(Object(QStringLiteral("TqzVE303"), QStringLiteral("Uno"), 1), QStringLiteral("x"));
}

// The types are a number out of range, a text and a missing attribute. Such elements are passed
// over without an exception, and as none is left the import returns false.
TEST_F(ModulesXML, ImportAllSkipsElementsWithoutAValidType)
{
    WriteBytes("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n"
               "   <VavazModule ID=\"A\" Name=\"n\" Type=\"5\" Desc=\"\">\r\n<Form><![CDATA[a]]></Form>\r\n   </VavazModule>\r\n"
               "   <VavazModule ID=\"B\" Name=\"n\" Type=\"x\" Desc=\"\">\r\n<Form><![CDATA[b]]></Form>\r\n   </VavazModule>\r\n"
               "   <VavazModule ID=\"C\" Name=\"n\" Desc=\"\">\r\n<Form><![CDATA[c]]></Form>\r\n   </VavazModule>\r\n"
               "</VavazModules>\r\n");
    EXPECT_FALSE(xml.ImportAll(file, conn.get()));
    EXPECT_EQ(xml.ImportByPrefix(file, QString(), conn.get()), 0);
}

// ImportAll receives no type, so types 1 and 4 must travel in the file. The results of WriteDesign
// are not asserted; a failed write would show in the final comparisons.
TEST_F(ModulesXML, ExportAllRoundTripsEveryDesign)
{
    TkxDCFormStore st(conn.get());
    st.WriteDesign(QStringLiteral("TqzA"), QStringLiteral("x"), QStringLiteral("1"), 1);
    st.WriteDesign(QStringLiteral("TqzB"), QStringLiteral("y"), QStringLiteral("2"), 4);
    xml.ExportAll(file, conn.get());
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    EXPECT_TRUE(xml.ImportAll(file, conn.get()));
    EXPECT_EQ(Object(QStringLiteral("TqzA"), QStringLiteral("x"), 1), QStringLiteral("1"));
    EXPECT_EQ(Object(QStringLiteral("TqzB"), QStringLiteral("y"), 4), QStringLiteral("2"));
}

// Three ways of finding nothing in an empty table: a name that is not there, a class without
// designs and an empty class. None raises an exception or leaves a file with an empty root.
TEST_F(ModulesXML, ExportOfAMissingDesignWritesNoFile)
{
    xml.ExportModule(file, 1, conn.get(), QString(), QStringLiteral("Nada"), QStringLiteral("TqzVE302"));
    xml.ExportModule(file, 1, conn.get(), QString(), QString(), QStringLiteral("TqzVE302"));
    xml.ExportModule(file, 1, conn.get(), QString(), QString(), QString());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ModulesXML, AnImportThatCannotStoreReportsTheFailure)
{
    TkxDCFormStore st(conn.get());
    st.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Ficha"), QStringLiteral("obj"), 1);
    xml.ExportModule(file, 1, conn.get(), QString(), QString(), QStringLiteral("TqzVE302"));
    // The table is dropped after the export, so the file is valid and only the storing can fail.
    // That must raise an exception, since false already means that nothing matched.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE _Modules"));
    EXPECT_THROW(xml.ImportModule(file, 1, conn.get(), QString(), QStringLiteral("TqzVE302")), EkxException);
    EXPECT_THROW(xml.ImportAll(file, conn.get()), EkxException);
}

TEST_F(ModulesXML, ABrokenFileIsReported)
{
    // The quote after the first a closes the attribute, and the b that follows makes the tag
    // malformed.
    WriteBytes("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n"
               "   <VavazModule ID=\"A\" Name=\"a\"b\" Type=\"1\" Desc=\"\">\r\n");
    EXPECT_THROW(xml.ImportAll(file, conn.get()), EkxException);
}

// A fault anywhere in the file leaves every design as it was, and the
// message names the line of the fault.
TEST_F(ModulesXML, AFaultyFileStoresNothingAndNamesTheLine)
{
    // The first two designs are valid and come before the fault, so their absence afterwards
    // proves that nothing was kept. The reference &#1; names a character XML 1.0 does not allow,
    // and it stands in the tenth line.
    WriteBytes("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n"
               "   <VavazModule ID=\"TqzA\" Name=\"x\" Type=\"1\" Desc=\"\">\r\n<Form><![CDATA[uno]]></Form>\r\n   </VavazModule>\r\n"
               "   <VavazModule ID=\"TqzB\" Name=\"y\" Type=\"1\" Desc=\"\">\r\n<Form><![CDATA[dos]]></Form>\r\n   </VavazModule>\r\n"
               "   <VavazModule ID=\"TqzC\" Name=\"z\" Type=\"1\" Desc=\"\">\r\n<Form>tres &#1; </Form>\r\n   </VavazModule>\r\n"
               "</VavazModules>\r\n");
    try {
        xml.ImportAll(file, conn.get());
        ADD_FAILURE() << "no exception";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("línea 10"))) << e.what();
    }
    EXPECT_EQ(Object(QStringLiteral("TqzA"), QStringLiteral("x"), 1), QStringLiteral("<none>"));
    EXPECT_EQ(Object(QStringLiteral("TqzB"), QStringLiteral("y"), 1), QStringLiteral("<none>"));
    // A failed import must not leave its transaction open on the caller's connection.
    EXPECT_FALSE(conn->InTransaction());
}

// What the export writes reads back identical: line ends as they were, and
// characters the file cannot hold refused before anything is written: a
// design posted with one is refused by the post, and one a database holds
// from before (written by a statement) by the export.
TEST_F(ModulesXML, ExportedDesignsReadBackIdenticalOrAreRefused)
{
    TkxDCFormStore st(conn.get());
    // Holds each kind of line end (CR LF, a lone CR, a lone LF), a tab, the CDATA end marker, a
    // Latin-1 letter, and two characters outside ISO-8859-1, the last a surrogate pair in the
    // QString.
    const QString kept = QStringLiteral("linea 1\r\nlinea 2\rlinea 3\n\tfin ]]> \u00e9\u20ac \U0001F600");
    ASSERT_TRUE(st.WriteDesign(QStringLiteral("TqzA"), QStringLiteral("x"), kept, 1));
    xml.ExportModule(file, 1, conn.get(), QStringLiteral("Ficha\r\n"), QString(), QStringLiteral("TqzA"));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    ASSERT_TRUE(xml.ImportModule(file, 1, conn.get(), QString(), QStringLiteral("TqzA")));
    EXPECT_EQ(Object(QStringLiteral("TqzA"), QStringLiteral("x"), 1), kept);

    for (const char16_t bad : {u'\x01', u'\x0b', u'\x1f', u'\xfffe'}) {
        SCOPED_TRACE(static_cast<int>(bad));
        // The export above, which succeeded, left a file; it has to go for the last check of the
        // loop to mean anything.
        QFile::remove(file);
        conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
        const QString malo = QStringLiteral("a") + QChar(bad) + u'b';
        EXPECT_FALSE(st.WriteDesign(QStringLiteral("TqzA"), QStringLiteral("x"), malo, 1));
        EXPECT_TRUE(st.LastError().contains(QStringLiteral("contiene un carácter no admitido"))) << st.LastError().toStdString();
        // The clean design gives the UPDATE a row to change. The statement then plants the
        // character without passing through the store's check.
        ASSERT_TRUE(st.WriteDesign(QStringLiteral("TqzA"), QStringLiteral("x"), QStringLiteral("ab"), 1));
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("UPDATE _Modules SET Object = :Objeto WHERE Name = 'x'"));
        q.ParamByName(QStringLiteral("Objeto")).SetAsString(malo);
        q.ExecSQL();
        // A second, valid design of the same class shows that one bad design stops the whole
        // export, not just its own element.
        ASSERT_TRUE(st.WriteDesign(QStringLiteral("TqzA"), QStringLiteral("y"), QStringLiteral("bien"), 1));
        EXPECT_THROW(xml.ExportModule(file, 1, conn.get(), QString(), QString(), QStringLiteral("TqzA")), EkxException);
        EXPECT_THROW(xml.ExportAll(file, conn.get()), EkxException);
        EXPECT_FALSE(QFile::exists(file));
    }
}

// Markup inside a design, external entities and nesting no design file has
// are refused with the line, never stripped or dropped without a word; the
// designs stay as they were.
TEST_F(ModulesXML, MarkupEntitiesAndDeepNestingAreRefusedNotDropped)
{
    const QByteArray head = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n"
                            "   <VavazModule ID=\"TqzA\" Name=\"x\" Type=\"1\" Desc=\"\">\r\n<Form><![CDATA[uno]]></Form>\r\n"
                            "   </VavazModule>\r\n   <VavazModule ID=\"TqzB\" Name=\"y\" Type=\"1\" Desc=\"\">\r\n";
    const QByteArray tail = "\r\n   </VavazModule>\r\n</VavazModules>\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"an element", head + "<Form>object <b>Form</b> end</Form>" + tail,
         "(línea 7): el diseño TqzB \"y\" contiene el elemento <b>"},
        {"a comment", head + "<Form>object<!-- nota --> end</Form>" + tail,
         "(línea 7): el diseño TqzB \"y\" contiene un comentario o una instrucción XML"},
        {"an instruction", head + "<Form>object<?php x ?> end</Form>" + tail,
         "(línea 7): el diseño TqzB \"y\" contiene un comentario o una instrucción XML"},
        {"an external entity",
         "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<!DOCTYPE VavazModules [<!ENTITY f SYSTEM 'file:///etc/hostname'>]>\r\n"
         "<VavazModules Version=\"1.0\">\r\n   <VavazModule ID=\"TqzA\" Name=\"x\" Type=\"1\" Desc=\"\">\r\n"
         "<Form>object &f; end</Form>" + tail,
         "declara la entidad externa \"f\""},
        {"deep nesting", head + QByteArray("<x>").repeated(100000) + "<Form>a</Form>" + QByteArray("</x>").repeated(100000) + tail,
         "se anidan a más de 64 niveles"},
    };
    for (const auto& c : cases) {
        WriteBytes(c.bytes);
        // Stays empty if nothing is thrown, and then the check of the reason fails, so no separate
        // failure is needed.
        QString message;
        try {
            xml.ImportAll(file, conn.get());
        } catch (const EkxException& e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("No se ha importado ningún diseño."))) << c.what;
        EXPECT_EQ(Object(QStringLiteral("TqzA"), QStringLiteral("x"), 1), QStringLiteral("<none>")) << c.what;
        EXPECT_EQ(Object(QStringLiteral("TqzB"), QStringLiteral("y"), 1), QStringLiteral("<none>")) << c.what;
    }
}

} // namespace
