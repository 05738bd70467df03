/*
 * Opens a small registered window on a fresh SQLite database and checks where it is placed, which
 * variables it keeps and how its designs travel through a file. The fixture signs in as user 5 of
 * company 1 and supplies the MDI area, the main connection and a message presenter that records
 * texts. Most tests follow one path: open the window, change or close it, run the deferred
 * deletes, then read the stored rows through a separate object. The session, the connection and
 * the two globals below are shared by all windows, so whatever a test changes there must be put
 * back.
 */
#include "framework/windows/kxModulsStore.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Empty makes the dialog answer as if cancelled; SetUp points it into the temporary folder.
QString gDesignFile; // the file the design dialogs "choose"
// Read while a window is being created, so a test sets it before opening and restores it
// afterwards.
QSize gWindowSize(300, 200); // the size the test window builds itself with

class TqzStoreTest : public TkxModuleStoreForm {
public:
    using TkxModuleStoreForm::TkxModuleStoreForm;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Ventana con variables"));
        resize(gWindowSize);
    }

protected:
    // The flag is ignored, so an export and the import after it use the same file without showing
    // a dialog.
    bool AskDesignFileName(bool, QString& fileName) override
    {
        fileName = gDesignFile;
        return !gDesignFile.isEmpty();
    }
};

// Variables of the window class and user, as stored.
QString StoredPosition(TkxConnection* conn, int company, int usr)
{
    TdcFormsUser vars(conn);
    vars.SelectForCompany(company, QStringLiteral("TqzSTO01"), usr);
    return vars.ReadString(QStringLiteral("Position"), QStringLiteral("<none>"));
}

class ModuleStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        RegisterModuleClass<TqzStoreTest>(QStringLiteral("TqzSTO01"));
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        SetModuleMdiArea(area);
        // Records the text and answers at once; a real message box would wait for a user.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
        gDesignFile = dir.filePath(QStringLiteral("TqzSTO01.xml"));
    }
    void TearDown() override
    {
        // The presenter captures this fixture, so it must not outlive it.
        SetMessagePresenter({});
        // Windows store their position on closing, so they have to go while the main connection is
        // still set.
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        FlushDeletes();
        SetModuleMdiArea(nullptr);
        main.reset();
        FlushDeletes();
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    static void FlushDeletes()
    {
        // Deferred deletes are sent explicitly because processEvents alone does not deliver them
        // in every case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    TkxModuleStoreForm* Open() { return static_cast<TkxModuleStoreForm*>(OpenModule(QStringLiteral("TqzSTO01"))); }

    TkxSession saved;
    // Declared before the connection, so it is destroyed after it.
    TkxTestDatabase db{TkxBackend::SQLite};
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    QStringList messages;
    QTemporaryDir dir;
};

TEST_F(ModuleStoreTest, FirstTimeUserGetsTheModelUsersVariablesAndPosition)
{
    TdcFormsUser model(conn.get());
    // User 0 is the model that a user without variables starts from.
    model.Select(QStringLiteral("TqzSTO01"), 0);
    // A place inside the main window's client area (900 x 600), away from
    // where the quarter rule would put the window.
    model.WriteString(QStringLiteral("Position"), QStringLiteral("500 300 320 210"));
    model.WriteInteger(QStringLiteral("Pagina"), 4);

    TkxModuleStoreForm* w = Open();
    // Written as "Pagina" and read as "PAGINA": names match regardless of case.
    EXPECT_EQ(w->ReadUserInteger(QStringLiteral("PAGINA"), 0), 4);
    // Applied as stored.
    EXPECT_EQ(w->SubWindow()->geometry(), QRect(500, 300, 320, 210));
    // The user's own copy exists as soon as the window opens, before any close saves it.
    EXPECT_EQ(StoredPosition(conn.get(), 1, 5), QStringLiteral("500 300 320 210"));

    w->SubWindow()->move(40, 50);
    w->SubWindow()->close();
    FlushDeletes();
    // Only the first two numbers, left and top, change with the move; the model's row keeps its
    // own.
    EXPECT_EQ(StoredPosition(conn.get(), 1, 5), QStringLiteral("40 50 320 210"));
    EXPECT_EQ(StoredPosition(conn.get(), 1, 0), QStringLiteral("500 300 320 210"));
}

TEST_F(ModuleStoreTest, QuarterRuleThenCascadeBelowANormalWindowOfTheSameClass)
{
    TkxModuleStoreForm* first = Open();
    const QRect r1 = first->SubWindow()->geometry();
    const QSize client = area->viewport()->size();
    // A quarter of the free room goes before the window: in an area 900 wide, a window 300 wide
    // starts at (900 - 300) / 4 = 150.
    EXPECT_EQ(r1.topLeft(), QPoint((client.width() - r1.width()) / 4, (client.height() - r1.height()) / 4));
    EXPECT_FALSE(first->Cascaded());

    TkxModuleStoreForm* second = Open();
    EXPECT_TRUE(second->Cascaded());
    EXPECT_EQ(second->SubWindow()->geometry(), r1.translated(20, 20));
    second->SubWindow()->move(10, 10);
    second->SubWindow()->close(); // a cascaded window keeps no position
    FlushDeletes();
    EXPECT_EQ(StoredPosition(conn.get(), 1, 5), QStringLiteral("<none>"));

    // The second window is gone and the first is no longer in its normal state, so there is
    // nothing to cascade from.
    first->SubWindow()->showMinimized();
    TkxModuleStoreForm* third = Open();
    EXPECT_FALSE(third->Cascaded());
}

// A window without a stored position that does not fit in the main
// window's client area at a quarter of the free room starts 6 pixels from
// the edge it would pass; a position it fits keeps the quarter.
TEST_F(ModuleStoreTest, AnOversizedWindowStartsSixPixelsFromTheEdgeItPasses)
{
    const QSize client = area->viewport()->size();
    struct Case {
        const char* what;
        QSize size;
        bool clampLeft, clampTop;
    };
    // With a window 100 wider than the area, the quarter would be -100 / 4 = -25, outside the
    // edge, so 6 is expected. The other direction still follows the quarter.
    const Case cases[] = {
        {"wider than the client area", QSize(client.width() + 100, 200), true, false},
        {"taller than the client area", QSize(300, client.height() + 100), false, true},
        {"larger both ways", client + QSize(80, 80), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gWindowSize = c.size;
        TkxModuleStoreForm* w = Open();
        const QRect r = w->SubWindow()->geometry();
        EXPECT_EQ(r.left(), c.clampLeft ? 6 : (client.width() - r.width()) / 4);
        EXPECT_EQ(r.top(), c.clampTop ? 6 : (client.height() - r.height()) / 4);
        w->SubWindow()->close();
        FlushDeletes();
        // The closed window stored its place; the next case starts afresh.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM _ModulesUser"));
    }
    gWindowSize = QSize(300, 200);
}

TEST_F(ModuleStoreTest, LineReportPreviewsNeverCascade)
{
    // The same C++ class under another name, so only the registered name can explain why the
    // second window does not cascade.
    RegisterModuleClass<TqzStoreTest>(QStringLiteral("TkxModuleLReportPreview"));
    OpenModule(QStringLiteral("TkxModuleLReportPreview"));
    auto* second = static_cast<TkxModuleStoreForm*>(OpenModule(QStringLiteral("TkxModuleLReportPreview")));
    EXPECT_FALSE(second->Cascaded());
}

TEST_F(ModuleStoreTest, VariablesPerUserAndForAllUsers)
{
    TkxModuleStoreForm* w = Open();
    w->WriteUserString(QStringLiteral("Filtro"), QStringLiteral("abc"));
    w->WriteUserBool(QStringLiteral("Ver"), true);
    w->WriteUserMemo(QStringLiteral("Rejilla"), QStringLiteral("l1\nl2"));
    w->WriteCommonInteger(QStringLiteral("Serie"), 7);
    w->WriteCommonString(QStringLiteral("Cuenta"), QStringLiteral("572"));
    EXPECT_EQ(w->ReadUserString(QStringLiteral("filtro"), QString()), QStringLiteral("abc"));
    EXPECT_TRUE(w->ReadUserBool(QStringLiteral("ver"), false));
    EXPECT_EQ(w->ReadUserMemo(QStringLiteral("rejilla"), QString()), QStringLiteral("l1\nl2"));
    EXPECT_EQ(w->ReadCommonInteger(QStringLiteral("serie"), 0), 7);
    // "Filtro" was written for the user only, so the common read falls back to its default.
    EXPECT_EQ(w->ReadCommonString(QStringLiteral("Filtro"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_FALSE(w->ReadCommonBool(QStringLiteral("Nada"), false));

    // Reads the common variable by class name, without going through the window.
    TkxManageModuleParam params(nullptr, QStringLiteral("TqzSTO01"), conn.get());
    EXPECT_EQ(params.ReadString(QStringLiteral("cuenta"), QString()), QStringLiteral("572"));
}

TEST_F(ModuleStoreTest, DesignExchangeNeedsTheDesignRight)
{
    TkxModuleStoreForm* w = Open();
    Session().UserCanDesign = false;
    // Both directions must throw while the right is missing.
    for (auto action : {&TkxModuleStoreForm::ImportDesign, &TkxModuleStoreForm::ExportDesign}) {
        try {
            (w->*action)(QString(), 1);
            ADD_FAILURE() << "no exception";
        } catch (const EkxException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("No tiene permisos para realizar esta acción."));
        }
    }

    Session().UserCanDesign = true;
    TkxDCFormStore store(conn.get());
    // The & and <> would break an XML file if written unescaped, so they test the round trip.
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzSTO01"), QStringLiteral("Ficha"), QStringLiteral("obj & <x>"), 1));
    w->ExportDesign(QString(), 1);
    // With the rows gone, the design read at the end can only have come from the file.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Modules"));

    // The file holds a design for "Ficha" only; asking for "Otra" gives a message and leaves the
    // window open.
    w->ImportDesign(QStringLiteral("Otra"), 1);
    EXPECT_EQ(messages.value(0), QStringLiteral("No se han encontrado ningun diseño valido para este módulo."));

    // Turns null when the window is destroyed; w must not be used after the import below.
    QPointer<TkxModuleStoreForm> guard(w);
    w->ImportDesign(QString(), 1);
    EXPECT_EQ(messages.value(1),
              QStringLiteral("Para ver los cambios es necesario cerrar el formulario y volverlo a abrir."));
    FlushDeletes();
    EXPECT_TRUE(guard.isNull()); // the window closed
    TkxDCFormStore::Design d;
    ASSERT_TRUE(store.ReadDesign(QStringLiteral("TqzSTO01"), QStringLiteral("Ficha"), 1, d));
    EXPECT_EQ(d.Object, QStringLiteral("obj & <x>"));
}

} // namespace
