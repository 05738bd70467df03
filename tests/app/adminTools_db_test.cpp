// Every administration tool checks the rights its window asks for in the
// core, before it reads or writes anything: run through the library, as a
// script would, by a plain user, by an administrator without the
// restricted-area permission and by an administrator who holds it.
#include "usersFixture.h"

#include "app/kxHelpXML.h"
#include "app/pcBackup.h"
#include "app/pcSesiones.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxModulesXML.h"
#include "masters/qzEmpresaBorrar.h"
#include "masters/qzVAVAZEmpresas.h"
#include "masters/qzZEVEmpresas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace app;

namespace {

const QString kNoPermission = QStringLiteral("No tiene permiso para realizar esta acción");
const QString kRan = QStringLiteral("<ran>");

class AdminTools : public Users {
protected:
    void SetUp() override
    {
        Users::SetUp();
        AddUser(1, "jefe", "", "Admin", "", 1);
        AddUser(2, "ana", "", "Admin", "", 0);
        AddUser(4, "eva", "", "Ventas", "", 0);
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
        // A table of movements for the deletion of movements.
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Efectos (Empresa SMALLINT, Serie SMALLINT)"));
        m_savedMain = MainConnection();
        SetMainConnection(conn.get());

        // A company folder whose counter differs from the database's, a
        // help file and a designs file: each tool has something to change.
        Counter(QStringLiteral("A9"));
        ASSERT_EQ(masters::TTALVOEmpresas(conn.get()).ExportCompany(1, importFolder.path()), QStringList());
        // A backup of the database as it stands now, with no movement.
        target = BackupTargetOf(*conn);
        backupFile = work.filePath(QStringLiteral("copia.bak"));
        BackupDatabase(target, backupFile);
        helpFile = work.filePath(QStringLiteral("ayuda.xml"));
        Write(helpFile, "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp Version=\"1.0\">\r\n"
                        "   <Modulo id=\"TqzPrueba\" Idioma=\"ESP\">\r\n<Texto><![CDATA[ayuda]]></Texto>\r\n   </Modulo>\r\n"
                        "</VavazHelp>\r\n");
        designsFile = work.filePath(QStringLiteral("disenos.xml"));
        Write(designsFile, "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n"
                           "   <VavazModule ID=\"TqzPrueba\" Name=\"Ficha\" Type=\"1\" Desc=\"\">\r\n"
                           "<Form><![CDATA[object Form]]></Form>\r\n   </VavazModule>\r\n</VavazModules>\r\n");
    }
    void TearDown() override
    {
        SetMainConnection(m_savedMain);
        Users::TearDown();
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Company 1's one counter, with that last number.
    void Counter(const QString& last)
    {
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Contadores"));
        TkxConnection::Prepared& p = conn->Prepare(
            QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 10, 0, :F, :U)"));
        p.Statement->Bind(0, Variant(QDateTime(QDate(2025, 1, 1), QTime(0, 0))));
        p.Statement->Bind(1, Variant(last));
        p.Statement->Execute();
        p.Statement->Reset();
    }
    // What any of the tools changes, as it stands before each run: company
    // 1 and its counter, no row in company 2, one movement, no help text, no
    // design, an empty export folder.
    void Prepare()
    {
        conn->ExecuteDirect(
            QStringLiteral("INSERT INTO Empresa (ID, Nombre) SELECT 1, 'Uno' WHERE NOT EXISTS (SELECT 1 FROM Empresa WHERE ID = 1)"));
        Counter(QStringLiteral("A1"));
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Efectos"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Serie) VALUES (1, 1)"));
        conn->ExecuteDirect(QStringLiteral("DELETE FROM HelpModulo"));
        conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules WHERE ID = 'TqzPrueba'"));
        QDir(exportFolder.path()).removeRecursively();
        QDir().mkpath(exportFolder.path());
    }
    QString State()
    {
        return Column(QStringLiteral("SELECT Empresa || ':' || UltimoUsado FROM Contadores ORDER BY Empresa")).join(u',') +
               QStringLiteral(" efectos=") + Scalar(QStringLiteral("SELECT COUNT(*) FROM Efectos")) +
               QStringLiteral(" ayuda=") + Scalar(QStringLiteral("SELECT COUNT(*) FROM HelpModulo")) +
               QStringLiteral(" disenos=") + Scalar(QStringLiteral("SELECT COUNT(*) FROM _Modules WHERE ID = 'TqzPrueba'")) +
               QStringLiteral(" ficheros=") + QString::number(QDir(exportFolder.path()).entryList(QDir::Files).size());
    }
    void LogIn(int id)
    {
        TdcUsuarios2 users(nullptr, conn.get());
        ASSERT_TRUE(users.SelectByPK(id));
        Session().CurrentUserNumber = id;
        Session().CurrentUserLogin = users.FieldByName("Login")->AsString();
        Session().CurrentCompany = 1;
        LoadCurrentUser(&users);
    }

    // The restore replaces the database under a closed connection, opened
    // again whatever it ends with.
    void Restore()
    {
        conn.reset();
        struct Reopen {
            AdminTools* t;
            ~Reopen()
            {
                t->conn = KxConnectTestDatabase(t->db);
                SetMainConnection(t->conn.get());
            }
        } reopen{this};
        RestoreDatabase(target, backupFile);
    }

    QTemporaryDir work, importFolder, exportFolder;
    QString helpFile, designsFile, backupFile;
    TkxBackupTarget target;

private:
    TkxConnection* m_savedMain = nullptr;
};

// The error a call raises, or kRan.
QString Outcome(const std::function<void()>& run)
{
    try {
        run();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return kRan;
}

} // namespace

TEST_F(AdminTools, EveryEntryPointChecksTheRightsOfItsWindow)
{
    const QString restricted = QStringLiteral("El usuario ana no tiene activado el permiso para acceder en areas restringidas");
    const QString before = QStringLiteral("1:A1 efectos=1 ayuda=0 disenos=0 ficheros=0");
    struct Tool {
        const char* name;
        std::function<void()> run;
        QString admin;       // what an administrator without the restricted-area permission meets
        QString changed;     // the state after a run
        QString plain = kNoPermission; // what a plain user meets
    };
    const QList<Tool> tools = {
        {"delete a company", [&] { masters::TEmpresaBorrar(conn.get()).DeleteCompany(1); }, kRan,
         QStringLiteral(" efectos=1 ayuda=0 disenos=0 ficheros=0")},
        {"empty a company", [&] { masters::TNUREmpresas(conn.get()).EmptyCompany(1); }, restricted,
         QStringLiteral(" efectos=1 ayuda=0 disenos=0 ficheros=0")},
        {"copy a company", [&] { masters::TNUREmpresas(conn.get()).CopyCompany(1, 2, QStringLiteral("Dos")); }, restricted,
         QStringLiteral("1:A1,2:A1 efectos=1 ayuda=0 disenos=0 ficheros=0")},
        {"export a company", [&] { masters::TNUREmpresas(conn.get()).ExportCompany(1, exportFolder.path()); }, restricted,
         QStringLiteral("1:A1 efectos=1 ayuda=0 disenos=0 ficheros=%1")},
        {"import a company", [&] { masters::TNUREmpresas(conn.get()).ImportCompany(1, importFolder.path()); }, restricted,
         QStringLiteral("1:A9 efectos=1 ayuda=0 disenos=0 ficheros=0")},
        {"export the whole company", [&] { masters::TTALVOEmpresas(conn.get()).ExportCompany(1, exportFolder.path()); },
         restricted, QStringLiteral("1:A1 efectos=1 ayuda=0 disenos=0 ficheros=%1")},
        {"import the whole company", [&] { masters::TTALVOEmpresas(conn.get()).ImportCompany(1, importFolder.path()); },
         restricted, QStringLiteral("1:A9 efectos=1 ayuda=0 disenos=0 ficheros=0")},
        {"delete the movements", [&] { DeleteMovements(*conn, 1, 0); }, restricted,
         QStringLiteral("1:A1 efectos=0 ayuda=0 disenos=0 ficheros=0")},
        {"import the help texts", [&] { TkxHelpXML::ImportHelp(helpFile, *conn); }, kRan,
         QStringLiteral("1:A1 efectos=1 ayuda=1 disenos=0 ficheros=0")},
        {"import every design", [&] { TkxModulesXML().ImportAll(designsFile, conn.get()); }, kRan,
         QStringLiteral("1:A1 efectos=1 ayuda=0 disenos=1 ficheros=0")},
        {"back up the database", [&] { BackupDatabase(target, QDir(exportFolder.path()).filePath(QStringLiteral("copia.bak"))); },
         restricted, QStringLiteral("1:A1 efectos=1 ayuda=0 disenos=0 ficheros=1"), RestrictedAreaRefusal(QStringLiteral("eva"))},
        {"restore the database", [&] { Restore(); }, restricted, QStringLiteral("1:A9 efectos=0 ayuda=0 disenos=0 ficheros=0"),
         RestrictedAreaRefusal(QStringLiteral("eva"))},
    };
    // Every company table's file, the company record's and the manifest.
    const int exportFiles = int(masters::CompanyTables().size()) + 2;
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        const QString changed = tool.changed.contains(u'%') ? tool.changed.arg(exportFiles) : tool.changed;
        const struct {
            int user;
            QString outcome;
        } users[] = {{4, tool.plain}, {2, tool.admin}, {1, kRan}};
        for (const auto& u : users) {
            SCOPED_TRACE(u.user);
            Session() = TkxSession();
            Prepare();
            ASSERT_EQ(State(), before);
            LogIn(u.user);
            EXPECT_EQ(Outcome(tool.run), u.outcome);
            EXPECT_EQ(State(), u.outcome == kRan ? changed : before);
        }
    }
}
