// The designs window on a real database, once per backend: every design by
// class, one design's text in its own window, a design loaded from and
// saved to a ".fmt" file, and the import of a group of designs by the
// beginning of their class names from the designs XML file.
#include "app/ui/qzGN099.h"
#include <QFileInfo>
#include <QAction>
#include "app/appSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestMainWindow.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace app;

namespace {

// Starts each test with four stored designs and the designs window registered. The window's file
// dialog and input box are replaced by functions in the tests, while its messages are collected in
// "asked" and its questions get the reply held in "answer".
class DesignsStoreDbTest : public TkxMainWindowTest {
protected:
    // Set in the constructor, which runs before SetUp, so the size is already there when the base
    // class starts.
    DesignsStoreDbTest() { MainWindowSize = QSize(1000, 600); }
    void RegisterWindows() override
    {
        RegisterModuleClass<TqzGN099>(QStringLiteral("TqzGN099"));
        RegisterModuleClass<TqzGN099A>(QStringLiteral("TqzGN099A"));
    }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        Session().CurrentUserNumber = 3;
        Session().UserCanDesign = false;
        TkxDCFormStore store(conn.get());
        // The names are chosen for the import by prefix "TqzVE": one continues it, one matches
        // only when case is ignored, one is exactly the prefix, and "TqzGN014" must stay out.
        for (const char* id : {"TqzVE302", "TQZve100", "TqzGN014", "TqzVE"})
            ASSERT_TRUE(store.WriteDesign(QString::fromLatin1(id), QStringLiteral("Form"),
                                          QStringLiteral("diseño de ") + QString::fromLatin1(id), 1));
    }
    TqzGN099* Open()
    {
        auto* w = dynamic_cast<TqzGN099*>(CreateModule(QStringLiteral("TqzGN099")));
        if (!w) return nullptr;
        w->ShowModule();
        QApplication::processEvents();
        // A box shown while opening counts as a failure. The list is then emptied, so each test
        // sees only the boxes its own actions cause.
        for (const QString& m : asked) ADD_FAILURE() << m.toStdString();
        asked.clear();
        return w;
    }
    // Leaves the window's data set on the row found, and that row is the one the design commands
    // then work on. When the name is missing the data set ends past its last row.
    static bool GoTo(TqzGN099* w, const QString& id)
    {
        TDataSet* ds = w->Store()->Query();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("ID"))->AsString() == id) return true;
        return false;
    }
    // Reads the table by SQL and not through the window, so it shows what is really stored.
    QStringList Ids()
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT ID FROM _Modules ORDER BY ID"));
    }

    QTemporaryDir dir;
};

TEST_F(DesignsStoreDbTest, ListsEveryDesignByClassAndShowsOneInItsOwnWindow)
{
    TqzGN099* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Modules"));
    QStringList ids;
    TDataSet* ds = w->Store()->Query();
    for (ds->First(); !ds->Eof(); ds->Next()) ids << ds->FieldByName(QStringLiteral("ID"))->AsString();
    // Both sides are read from the same database, so the check holds whatever way the backend
    // sorts upper and lower case.
    EXPECT_EQ(ids, Ids());
    EXPECT_EQ(ids.size(), 4);

    ASSERT_TRUE(GoTo(w, QStringLiteral("TqzGN014")));
    // Opens the text of the current row, hence the GoTo before it.
    auto* text = dynamic_cast<TqzGN099A*>(w->EditDesignText());
    ASSERT_NE(text, nullptr);
    QApplication::processEvents();
    ASSERT_NE(text->Store(), nullptr); // its own data set
    EXPECT_EQ(text->Store()->FieldByName(QStringLiteral("Object"))->AsString(), QStringLiteral("diseño de TqzGN014"));
    EXPECT_EQ(text->DBMemo()->font().family(), QStringLiteral("Fixedsys"));
    EXPECT_FALSE(text->DBMemo()->WordWrap());
    // Saved there with the standard save.
    TDataSet* own = text->Store()->Query();
    own->Edit();
    own->FieldByName(QStringLiteral("Object"))->SetAsString(QStringLiteral("cambiado"));
    text->SaveData();
    // Read back by SQL, since the data set would show the new text even if it had not been saved.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Object FROM _Modules WHERE ID = 'TqzGN014'")),
              QStringList({"cambiado"}));
}

TEST_F(DesignsStoreDbTest, ADesignTravelsToAndFromAFmtFileNamedAfterItsClass)
{
    TqzGN099* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(GoTo(w, QStringLiteral("TqzVE302")));
    const QString file = dir.filePath(QStringLiteral("design.fmt"));
    TkxDesignFileRequest seen;
    // Stands in for the file dialog: it keeps the request for the checks and returns a path other
    // than the proposed one. It refers to local variables, so the window must not call it after
    // the test ends.
    w->FileDialog = [&](const TkxDesignFileRequest& r) {
        seen = r;
        return file;
    };
    w->SaveDesignFile();
    EXPECT_TRUE(seen.Save);
    // The proposed name is the program's folder plus the class, without extension; the extension
    // travels separately in the request.
    EXPECT_EQ(seen.FileName, QCoreApplication::applicationDirPath() + QStringLiteral("/TqzVE302"));
    EXPECT_EQ(seen.DefaultExt, QStringLiteral("FMT"));
    EXPECT_EQ(seen.Filter, QStringLiteral("Ficheros Formatos (*.fmt)|*.FMT"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the bare design text in UTF-8, with nothing before or after it; the "ñ" would
    // show a wrong encoding.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("diseño de TqzVE302"));
    f.close();

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A different text is written, so the load cannot pass by finding the design that was already
    // in the row.
    f.write(QStringLiteral("otro diseño").toUtf8());
    f.close();
    w->LoadDesignFile();
    // The same function served both dialogs, so the request now seen is that of the load.
    EXPECT_FALSE(seen.Save);
    EXPECT_EQ(seen.FileName, QCoreApplication::applicationDirPath() + QStringLiteral("/TqzVE302"));
    TDataSet* ds = w->Store()->Query();
    EXPECT_EQ(ds->State(), TDataSetState::Edit); // the user saves
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Object"))->AsString(), QStringLiteral("otro diseño"));
}

TEST_F(DesignsStoreDbTest, ImportsAGroupByTheBeginningOfTheClassInAnyCase)
{
    TqzGN099* w = Open();
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("modules.xml"));
    w->FileDialog = [&](const TkxDesignFileRequest&) { return file; };
    w->ExportAllDesigns();
    ASSERT_TRUE(QFile::exists(file));
    // The table is emptied after the export, so whatever the import leaves there came from the
    // file.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));

    QStringList prompts;
    // The text goes both ways: it arrives with the proposed prefix, noted before it is
    // overwritten, and leaves with the typed one. Returning true accepts the box.
    w->InputBox = [&prompts](const QString& caption, const QString& prompt, QString& text) {
        prompts << caption << prompt << text;
        text = QStringLiteral("TqzVE");
        return true;
    };
    EXPECT_EQ(w->ImportDesignGroup(), 3);
    EXPECT_EQ(prompts, QStringList({"Importar Grupo", "Los que empiezan por:", "Tqz"}));
    // One question before the import and one message with the count after it.
    EXPECT_EQ(asked, QStringList({"ATENCION: Todos los Formatos actuales seran sustituidos por estos nuevos ¿Esta Seguro?",
                                  "3 Modulos Importados"}));
    // "TqzGN014" is in the file but does not begin with the prefix. The expected order puts "Q"
    // before "q", as a comparison by character code does.
    EXPECT_EQ(Ids(), QStringList({"TQZve100", "TqzVE", "TqzVE302"}));
}

TEST_F(DesignsStoreDbTest, ImportingAGroupStopsOnCancelOrNo)
{
    TqzGN099* w = Open();
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("modules.xml"));
    w->FileDialog = [&](const TkxDesignFileRequest&) { return file; };
    w->ExportAllDesigns();
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    QString typed = QStringLiteral("   ");
    bool accept = true;
    // Captured by reference, so changing the typed text or the acceptance below changes what this
    // same box does on the next call.
    w->InputBox = [&](const QString&, const QString&, QString& text) {
        text = typed;
        return accept;
    };
    // A blank prefix, or a cancelled box: nothing asked, nothing imported.
    EXPECT_EQ(w->ImportDesignGroup(), 0);
    // The prefix is now a usable one, so only the cancelled box can be what stops the import.
    accept = false;
    typed = QStringLiteral("Tqz");
    EXPECT_EQ(w->ImportDesignGroup(), 0);
    EXPECT_TRUE(asked.isEmpty());
    // "No" ends without a message.
    accept = true;
    answer = mrNo;
    EXPECT_EQ(w->ImportDesignGroup(), 0);
    // The single box is the question itself; no count follows a "No".
    EXPECT_EQ(asked.size(), 1);
    // A cancelled file dialog still tells the number, 0.
    asked.clear();
    w->FileDialog = [](const TkxDesignFileRequest&) { return QString(); };
    EXPECT_EQ(w->ImportDesignGroup(), 0);
    // No question is among the boxes, so the file is asked for before the confirmation; without a
    // file the run goes straight to the count.
    EXPECT_EQ(asked, QStringList({"0 Modulos Importados"}));
    EXPECT_TRUE(Ids().isEmpty());
}

TEST_F(DesignsStoreDbTest, ImportingAllDesignsAsksFirst)
{
    TqzGN099* w = Open();
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("modules.xml"));
    TkxDesignFileRequest seen;
    w->FileDialog = [&](const TkxDesignFileRequest& r) {
        seen = r;
        return file;
    };
    w->ExportAllDesigns();
    EXPECT_EQ(seen.FileName, TkxModulesXML::DefaultFileName());
    EXPECT_EQ(seen.Filter, QStringLiteral("Modulos (*.xml)|*.XML"));
    EXPECT_TRUE(seen.AskOverwrite);
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));
    // The refusal is tried first, while the table is empty, so the same file can then be imported
    // with "Yes" and all four designs counted.
    answer = mrNo;
    w->ImportAllDesigns();
    EXPECT_TRUE(Ids().isEmpty());
    answer = mrYes;
    w->ImportAllDesigns();
    EXPECT_EQ(Ids().size(), 4);
    EXPECT_EQ(w->Store()->Query()->RecordCount(), 4);
}

// "&Ayuda": the help texts go to their file and, after the question,
// come back from it.
TEST_F(DesignsStoreDbTest, HelpTextsTravelToAndFromTheirFileAfterTheQuestion)
{
    // The help table belongs to the administration tables, which this test creates itself before
    // it can insert a text.
    CreateTables(*conn, AdministrationTables());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO HelpTabla (Tabla, Idioma, Texto) VALUES ('Clientes', 'ESP', 'Los clientes')"));
    TqzGN099* w = Open();
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("ayuda.xml"));
    TkxDesignFileRequest seen;
    w->FileDialog = [&](const TkxDesignFileRequest& r) {
        seen = r;
        return file;
    };
    // The menu actions are found by object name and triggered, so the test also covers their
    // connection to the window's code.
    w->findChild<QAction*>(QStringLiteral("actExportHelpTexts"))->trigger();
    EXPECT_TRUE(seen.FileName.endsWith(QStringLiteral("/VavazHelp.xml"))) << seen.FileName.toStdString();
    EXPECT_EQ(seen.Filter, QStringLiteral("Help (*.xml)|*.XML"));
    EXPECT_TRUE(seen.AskOverwrite);
    ASSERT_TRUE(QFileInfo::exists(file));
    // Emptied so that "No" can be seen to leave it empty and "Yes" to fill it from the file.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM HelpTabla"));
    const QString texts = QStringLiteral("SELECT Tabla, Texto FROM HelpTabla");
    answer = mrNo;
    w->findChild<QAction*>(QStringLiteral("actImportHelpTexts"))->trigger();
    EXPECT_TRUE(KxQueryRows(*conn, texts).isEmpty());
    // First box of the whole test, so the export before it showed none.
    EXPECT_EQ(asked.value(0), QStringLiteral("ATENCION: Toda la ayuda actual sera sustiuida por esta nueva ¿Esta Seguro?"));
    answer = mrYes;
    w->findChild<QAction*>(QStringLiteral("actImportHelpTexts"))->trigger();
    EXPECT_EQ(KxQueryRows(*conn, texts), QStringList{QStringLiteral("Clientes|Los clientes")});
}

} // namespace
