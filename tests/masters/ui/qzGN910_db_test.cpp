// "Exportar Empresa" and "Importar Empresa": the folder row and its stored
// value, the questions, the end message, and a failed import that says so
// instead of "Importación Finalizada".
#include "masters/ui/qzGN910.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>

using namespace masters;

namespace {

// Runs the company export and import windows on a real test database and a temporary folder, so
// that the tests compare real files and rows. SetUp completes the tables and stores two companies;
// a test then opens a window, gives it the folder and the connection, clicks btnStart and checks
// the recorded messages. Two of the import tests export first, because the import reads the files
// left in that same folder. Session() says which company a window works on, so its number and name
// are changed together before a window opens.
class CompanyFolderWindows : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        // The whole company is every declared company table: those of
        // libraries other tests of this program registered too.
        for (const TkxTableDecl& t : DeclaredTables()) {
            // The query returns no rows and serves only as a probe: it throws when the table does
            // not exist, and just then the table is created. Tables that are already there are
            // left as they are.
            try {
                KxQueryRows(*conn, QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(t.Name));
            } catch (const EkxBase&) {
                CreateTables(*conn, {t});
            }
        }
        Session().CurrentCompanyName = QStringLiteral("Uno");
        // The windows open from restricted menu entries: their user holds
        // the restricted-area permission.
        Session().UserRestrictedAreaAccess = true;
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF) VALUES (1, 'Uno', 'B1')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF) VALUES (2, 'Dos', 'B2')"));
        // Company 1 gets a single project, so that the export has a row to write and the import
        // tests can tell whether P1 was replaced or kept.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion, Cliente, Estado, MetodoFacturacion) "
                                           "VALUES (1, 'P1', 'Obra', 7, 1, 0)"));
        ASSERT_TRUE(folder.isValid());
    }
    // Answers: Yes to every question.
    void AnswerYes()
    {
        // End messages pass through this presenter as well as questions, so asked and defaults
        // hold both, in the order shown.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            defaults << r.defaultButton;
            return mrYes;
        });
    }
    template <class W>
    QPointer<W> OpenOn(const QString& className, const QString& path)
    {
        // A QPointer turns null when the window is destroyed, which lets a test look at it after
        // the window closes. If the window could not be opened, the null pointer goes back to the
        // caller, whose ASSERT_NE stops the test.
        QPointer<W> w = Open<W>(className);
        if (!w) return w;
        w->ProcessConnection = conn.get();
        w->FolderRow()->SetValue(Variant(path));
        return w;
    }
    QTemporaryDir folder;
    QList<int> defaults;
};

TEST_F(CompanyFolderWindows, ExportAsksWritesTheFolderAndSaysSo)
{
    QPointer<TqzGN910> w = Open<TqzGN910>(QStringLiteral("TqzGN910"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Exportar Empresa"));
    EXPECT_EQ(w->FolderRow()->Caption(), QStringLiteral("Carpeta Destino"));
    // The row's button takes the folder the browser gives.
    auto saved = SelectFolderDialogHook();
    SelectFolderDialogHook() = [this](const QString&, const QString&, QString& chosen) {
        chosen = folder.path();
        return true;
    };
    w->FolderRow()->DoButtonClick();
    // The hook is shared and the lambda holds this fixture's pointer, so the former hook is put
    // back as soon as the button has been tried.
    SelectFolderDialogHook() = saved;
    EXPECT_EQ(w->FolderRow()->GetValue().ToString(), folder.path());
    Screenshot(QStringLiteral("exportar_empresa"));
    w->ProcessConnection = conn.get();

    // No: nothing written.
    w->btnStart->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Confirma la exportación de datos contables de la empresa: 1 - Uno?")});
    EXPECT_FALSE(QFile::exists(folder.filePath("VAVAZ_Empresa.xml")));

    AnswerYes();
    // Only asked needs clearing: defaults is filled by the presenter of AnswerYes alone, so it is
    // still empty and its first entry will be the confirmation of this second run.
    asked.clear();
    w->btnStart->click();
    FlushDeletes();
    EXPECT_EQ(defaults.value(0), 2); // No the default
    EXPECT_EQ(asked.value(1), QStringLiteral("Exportación Finalizada"));
    EXPECT_TRUE(QFile::exists(folder.filePath("VAVAZ_Empresa.xml")));
    EXPECT_TRUE(QFile::exists(folder.filePath("VAVAZ_Proyectos.xml")));
    // Closing may have destroyed the window or just hidden it; the null test comes first, so a
    // destroyed window is not dereferenced.
    EXPECT_TRUE(w.isNull() || !w->isVisible());

    // The folder is kept for the user.
    QPointer<TqzGN910> again = Open<TqzGN910>(QStringLiteral("TqzGN910"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FolderRow()->GetValue().ToString(), folder.path());
}

TEST_F(CompanyFolderWindows, ImportAsksTwiceAndReplacesTheOpenCompany)
{
    AnswerYes();
    // Company 2's data is exported, then imported over the open company 1.
    Session().CurrentCompany = 2;
    Session().CurrentCompanyName = QStringLiteral("Dos");
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion, Cliente, Estado, MetodoFacturacion) "
                                       "VALUES (2, 'P2', 'Otra', 8, 0, 0)"));
    QPointer<TqzGN910> e = OpenOn<TqzGN910>(QStringLiteral("TqzGN910"), folder.path());
    ASSERT_NE(e, nullptr);
    e->btnStart->click();
    FlushDeletes();
    // Back to company 1 as the target, while the folder still holds the files of company 2.
    Session().CurrentCompany = 1;
    Session().CurrentCompanyName = QStringLiteral("Uno");
    // Set to true beforehand, so that the check after the import shows the flag ends as it began.
    Session().AuditDataChanges = true;

    QPointer<TqzGN911> w = OpenOn<TqzGN911>(QStringLiteral("TqzGN911"), folder.path());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Importar Empresa"));
    EXPECT_EQ(w->FolderRow()->Caption(), QStringLiteral("Carpeta Origen"));
    Screenshot(QStringLiteral("importar_empresa"));
    asked.clear();
    defaults.clear();
    w->btnStart->click();
    FlushDeletes();
    // The source name Dos differs from the session's company, Uno, so the message must tell the
    // two apart.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Empresa Origen : Dos\r\nEmpresa Destino: 1 - Uno\r\n\r\n¿Confirma la importación?"),
                                  QStringLiteral("ATENCIÓN\r\n\r\nSi existen datos en la empresa [1 - Uno] estos seran sustituidos por "
                                                 "los que a continuación se importaran.\r\n\r\n¿Confirma la Importación?"),
                                  QStringLiteral("Importación Finalizada")}));
    // The third entry belongs to the end message, so only the two questions are compared.
    EXPECT_EQ(defaults.mid(0, 2), (QList<int>{2, 2}));
    EXPECT_TRUE(Session().AuditDataChanges);
    // Company 1 keeps its ID but takes the name and NIF of the source; likewise P2 arrives under
    // Empresa 1 and P1 is gone.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, Nombre, NIF FROM Empresa ORDER BY ID")), (QStringList{"1|Dos|B2", "2|Dos|B2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM Proyectos ORDER BY Empresa")), (QStringList{"1|P2", "2|P2"}));
}

TEST_F(CompanyFolderWindows, AFailedImportIsReportedNotFinished)
{
    AnswerYes();
    QPointer<TqzGN910> e = OpenOn<TqzGN910>(QStringLiteral("TqzGN910"), folder.path());
    ASSERT_NE(e, nullptr);
    e->btnStart->click();
    FlushDeletes();
    // The projects file holds one project twice.
    QFile file(folder.filePath("VAVAZ_Proyectos.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray xml = file.readAll();
    // Copies the first row element right behind itself. If it starts at 10 and its closing mark is
    // at 50, end is 52 and the 42 characters from 10 are inserted at 52.
    const int at = int(xml.indexOf("<z:row"));
    const int end = int(xml.indexOf("/>", at)) + 2;
    ASSERT_GT(at, 0);
    xml.insert(end, xml.mid(at, end - at));
    // The file is emptied before writing, so the longer text replaces the old one instead of
    // following it.
    file.resize(0);
    file.write(xml);
    file.close();

    QPointer<TqzGN911> w = OpenOn<TqzGN911>(QStringLiteral("TqzGN911"), folder.path());
    ASSERT_NE(w, nullptr);
    Session().AuditDataChanges = true;
    asked.clear();
    w->btnStart->click();
    FlushDeletes();
    EXPECT_TRUE(Session().AuditDataChanges); // restored after the failure too
    // Two questions and the failure message; the assertion also protects the access to asked[2].
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[2].startsWith(QStringLiteral("Problema al Importar la Tabla Proyectos: "))) << asked[2].toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("Importación Finalizada")));
    // Exactly one P1 is left: the failure neither empties the table nor leaves the duplicate in
    // it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM Proyectos")), QStringList{"1|P1"});
    EXPECT_FALSE(w.isNull());
}

TEST_F(CompanyFolderWindows, ImportFromAFolderWithoutACompanyStops)
{
    AnswerYes();
    QPointer<TqzGN911> w = OpenOn<TqzGN911>(QStringLiteral("TqzGN911"), folder.path());
    ASSERT_NE(w, nullptr);
    asked.clear();
    w->btnStart->click();
    // The single message shows that the import stops before its first question.
    EXPECT_EQ(asked, QStringList{QStringLiteral("No se ha encontrado ninguna empresa para importar en la carpeta: ") + folder.path()});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Proyectos")), QStringList{"P1"});
}

} // namespace
