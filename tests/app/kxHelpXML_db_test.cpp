// The help texts: the file's exact layout, import (twice, a topic outside
// any window, notes kept), a round trip through a second database, the
// escaping of awkward texts, and the table a component name stands for.
#include "app/kxHelpXML.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/dmHelp.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsLibrary.h"
#include "masters/mastersLibrary.h"
#include "support/kxTestConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace app;

namespace {

class HelpTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session() = TkxSession();
        RegisterLibraries({&FrameworkDataLibrary(), &FrameworkReportsLibrary(), &masters::Library(), &app::Library()});
        conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = TkxSession();
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray Read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList Rows(TkxConnection& c, const char* sql) { return KxQueryRows(c, QString::fromLatin1(sql), true); }
    QStringList All(TkxConnection& c)
    {
        return Rows(c, "SELECT Modulo, Idioma, Texto, Notas FROM HelpModulo ORDER BY Modulo, Idioma") +
               Rows(c, "SELECT Modulo, Idioma, Tema, Texto FROM HelpModuloTemas ORDER BY Modulo, Idioma, Tema") +
               Rows(c, "SELECT Tabla, Idioma, Texto FROM HelpTabla ORDER BY Tabla, Idioma") +
               Rows(c, "SELECT Tabla, Idioma, Campo, Texto FROM HelpTablaCampos ORDER BY Tabla, Idioma, Campo");
    }

    QTemporaryDir dir;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// The layout the file has, line by line (CR LF), in ISO-8859-1.
const QByteArray kExpected =
    "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
    "<VavazHelp Version=\"1.0\">\r\n"
    "   <Modulo id=\"TqzGN907\" Idioma=\"ESP\">\r\n"
    "<Texto><![CDATA[]]></Texto>\r\n"
    "   <Tema id=\"actCerrarSesion\">\r\n"
    "<Texto><![CDATA[Cierra la sesi\xf3n]]></Texto>\r\n"
    "   </Tema>\r\n"
    "   <Tema id=\"actMostrar\">\r\n"
    "<Texto><![CDATA[Muestra]]></Texto>\r\n"
    "   </Tema>\r\n"
    "   </Modulo>\r\n"
    "   <Tabla id=\"Clientes\" Idioma=\"ESP\">\r\n"
    "<Texto><![CDATA[Los clientes]]></Texto>\r\n"
    "   <Campo id=\"Nombre\">\r\n"
    "<Texto><![CDATA[Raz\xf3n social\r\nsegunda l\xednea]]></Texto>\r\n"
    "   </Campo>\r\n"
    "   </Tabla>\r\n"
    "</VavazHelp>\r\n";

} // namespace

TEST_F(HelpTexts, ExportWritesTheFileLayout)
{
    // A window with topics and no text of its own, its notes not exchanged;
    // a topic of another language stays out of this window's element.
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto, Notas) VALUES ('TqzGN907', 'ESP', '', 'nota')"));
    Exec(QStringLiteral("INSERT INTO HelpModuloTemas (Modulo, Idioma, Tema, Texto) VALUES "
                        "('TqzGN907', 'ESP', 'actMostrar', 'Muestra'), ('TqzGN907', 'ESP', 'actCerrarSesion', '  Cierra la sesión \n'), "
                        "('TqzGN907', 'ENG', 'actMostrar', 'Shows')"));
    Exec(QStringLiteral("INSERT INTO HelpTabla (Tabla, Idioma, Texto) VALUES ('Clientes', 'ESP', 'Los clientes')"));
    Exec(QStringLiteral("INSERT INTO HelpTablaCampos (Tabla, Idioma, Campo, Texto) VALUES "
                        "('Clientes', 'ESP', 'Nombre', 'Razón social\r\nsegunda línea')"));
    const QString file = File("VavazHelp.xml");
    Write(file, "old contents that are replaced");
    TkxHelpXML::ExportHelp(file, *conn);
    EXPECT_EQ(Read(file), kExpected);
}

TEST_F(HelpTexts, ImportStoresByKeyTwiceTheSameAndKeepsNotes)
{
    const QString file = File("VavazHelp.xml");
    Write(file, kExpected);
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto, Notas) VALUES ('TqzGN907', 'ESP', 'antes', 'mis notas')"));
    TkxHelpXML::ImportHelp(file, *conn);
    const QStringList once = All(*conn);
    EXPECT_EQ(once, (QStringList{
                        "TqzGN907|ESP||mis notas",
                        "TqzGN907|ESP|actCerrarSesion|Cierra la sesión",
                        "TqzGN907|ESP|actMostrar|Muestra",
                        "Clientes|ESP|Los clientes",
                        QStringLiteral("Clientes|ESP|Nombre|Razón social\nsegunda línea"),
                    }));
    TkxHelpXML::ImportHelp(file, *conn);
    EXPECT_EQ(All(*conn), once);
}

TEST_F(HelpTexts, ATopicOutsideAnyWindowIsNotStored)
{
    const QString file = File("h.xml");
    Write(file, "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp Version=\"1.0\">\r\n"
                "   <Tema id=\"suelto\">\r\n<Texto><![CDATA[nada]]></Texto>\r\n   </Tema>\r\n"
                "   <Campo id=\"suelto\">\r\n<Texto><![CDATA[nada]]></Texto>\r\n   </Campo>\r\n"
                "   <Modulo id=\"M\" Idioma=\"ESP\">\r\n<Texto><![CDATA[m]]></Texto>\r\n   </Modulo>\r\n"
                "   <Tema id=\"despues\">\r\n<Texto><![CDATA[nada]]></Texto>\r\n   </Tema>\r\n"
                "</VavazHelp>\r\n");
    TkxHelpXML::ImportHelp(file, *conn);
    EXPECT_EQ(All(*conn), QStringList{"M|ESP|m|<null>"});
}

TEST_F(HelpTexts, RoundTripThroughAnotherDatabaseKeepsAwkwardTexts)
{
    // Quotes and markup in ids, "]]>" and characters ISO-8859-1 lacks in texts.
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto) VALUES ('Tq\"<&>', 'ESP', ' a ]]> b ')"));
    Exec(QStringLiteral("INSERT INTO HelpModuloTemas (Modulo, Idioma, Tema, Texto) VALUES ('Tq\"<&>', 'ESP', 'T', 'Precio en € — ]]]>')"));
    Exec(QStringLiteral("INSERT INTO HelpTabla (Tabla, Idioma, Texto) VALUES ('Clientes', 'ESP', '{\\rtf1 Ñandú}')"));
    const QString first = File("first.xml");
    TkxHelpXML::ExportHelp(first, *conn);

    TkxTestDatabase otherDb;
    std::unique_ptr<TkxConnection> other = KxConnectTestDatabase(otherDb);
    InitializeDatabase(*other);
    TkxHelpXML::ImportHelp(first, *other);
    // Texts arrive trimmed.
    EXPECT_EQ(All(*other), (QStringList{
                               QStringLiteral("Tq\"<&>|ESP|a ]]> b|<null>"),
                               QStringLiteral("Tq\"<&>|ESP|T|Precio en € — ]]]>"),
                               QStringLiteral("Clientes|ESP|{\\rtf1 Ñandú}"),
                           }));
    const QString second = File("second.xml");
    TkxHelpXML::ExportHelp(second, *other);
    EXPECT_EQ(Read(second), Read(first));
    other.reset();
}

TEST_F(HelpTexts, ErrorsReachTheCaller)
{
    EXPECT_THROW(TkxHelpXML::ImportHelp(File("missing.xml"), *conn), EkxException);
    const QString broken = File("broken.xml");
    Write(broken, "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp>\r\n   <Modulo id=\"M\" Idioma=\"ESP\">\r\n"
                  "<Texto><![CDATA[m]]></Texto>\r\n   </Tabla>\r\n");
    EXPECT_THROW(TkxHelpXML::ImportHelp(broken, *conn), EkxException);
    EXPECT_THROW(TkxHelpXML::ExportHelp(File("no/such/folder/h.xml"), *conn), EkxException);
    EXPECT_TRUE(TkxHelpXML::DefaultFileName().endsWith(QStringLiteral("/VavazHelp.xml")));
}

TEST(HelpTableOfComponent, LeadingDcGoes)
{
    const struct {
        const char* Component;
        const char* Table;
    } cases[] = {{"dcClientes", "Clientes"}, {"DCProductos", "Productos"}, {"Clientes", "Clientes"}, {"d", "d"}};
    for (const auto& c : cases)
        EXPECT_EQ(HelpTableOfComponent(QString::fromLatin1(c.Component)), QString::fromLatin1(c.Table)) << c.Component;
}
