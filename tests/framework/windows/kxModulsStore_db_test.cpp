// The store window's variables and placement on a real database, once per
// backend: what one user saves comes back to him, stays hidden from other
// users and companies, and a new user starts from the model user's; only a
// window the user opens himself writes a module-access row.
#include "framework/windows/kxModulsStore.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "support/kxTestConnection.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

const QString kClass = QStringLiteral("TqzSTODB1");
const QString kMasterPos = QStringLiteral("MasterPos");
// Key values of the last record, TAB-separated as a browse window stores them.
const QString kLastKey = QStringLiteral("1\t00042\tAñó 7");

class TqzStoreDbTest : public TkxModuleStoreForm {
public:
    using TkxModuleStoreForm::TkxModuleStoreForm;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Ventana con variables"));
        resize(300, 200);
    }
};

class ModuleStoreDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        SetUser(1, 5);
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        RegisterModuleClass<TqzStoreDbTest>(kClass);
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        SetModuleMdiArea(area);
    }
    void TearDown() override
    {
        FreeAuditComponent();
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        FlushDeletes();
        SetModuleMdiArea(nullptr);
        main.reset();
        FlushDeletes();
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    static void SetUser(int company, int usr)
    {
        Session().CurrentCompany = company;
        Session().CurrentUserNumber = usr;
    }
    static void FlushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    TkxModuleStoreForm* Open()
    {
        auto* w = static_cast<TkxModuleStoreForm*>(OpenModule(kClass));
        return w && w->SubWindow() ? w : nullptr;
    }
    static void Close(TkxModuleStoreForm* w)
    {
        w->SubWindow()->close();
        FlushDeletes();
    }

    // A new audit writer on the test database, freed at tear-down.
    void StartAudit()
    {
        CreateAuditComponent();
        AuditWriter()->SetConnection(conn.get());
    }
    // The module-access rows of the test window's class by user 5.
    int AccessRows()
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM _Audit WHERE TableName = :C AND UserCode = 5"));
        q.ParamByName(QStringLiteral("C")).SetValue(kClass);
        q.Open();
        return q.Fields()[0]->AsInteger();
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
};

TEST_F(ModuleStoreDbTest, PositionAndMasterPosComeBackOnlyToTheirUserAndCompany)
{
    const QRect placed(60, 70, 340, 230);
    TkxModuleStoreForm* w = Open();
    ASSERT_NE(w, nullptr);
    w->SubWindow()->setGeometry(placed);
    w->WriteUserString(kMasterPos, kLastKey);
    Close(w);

    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Cascaded());
    EXPECT_EQ(w->SubWindow()->geometry(), placed);
    EXPECT_EQ(w->ReadUserString(kMasterPos, QString()), kLastKey);
    Close(w);

    // Nobody else sees them: neither another user of the company nor the
    // same user number in another company.
    struct Case {
        const char* who;
        int company, usr;
    };
    const Case others[] = {{"another user", 1, 6}, {"another company", 2, 5}};
    for (const Case& c : others) {
        SCOPED_TRACE(c.who);
        SetUser(c.company, c.usr);
        w = Open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ReadUserString(kMasterPos, QStringLiteral("<none>")), QStringLiteral("<none>"));
        EXPECT_NE(w->SubWindow()->geometry(), placed);
        Close(w);
    }

    // The owner's rows are untouched by the others' visits.
    TdcFormsUser stored(conn.get());
    stored.SelectForCompany(1, kClass, 5);
    EXPECT_EQ(stored.ReadString(kMasterPos, QString()), kLastKey);
    EXPECT_EQ(stored.ReadString(QStringLiteral("Position"), QString()), QStringLiteral("60 70 340 230"));
}

// A window docked in another fills its host: it neither takes its stored
// position nor stores the place it had there.
TEST_F(ModuleStoreDbTest, DockedWindowNeitherReadsNorSavesItsPosition)
{
    const QRect placed(60, 70, 340, 230);
    TkxModuleStoreForm* w = Open();
    ASSERT_NE(w, nullptr);
    w->SubWindow()->setGeometry(placed);
    Close(w);

    QWidget host;
    host.resize(500, 400);
    new QVBoxLayout(&host);
    QPointer<TkxModuleForm> docked(CreateModule(kClass));
    ShowModuleDocked(docked.data(), &host);
    host.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(docked->Docked());
    EXPECT_NE(docked->geometry().size(), placed.size());
    docked->setGeometry(5, 5, 120, 90);
    FreeModule(docked.data());
    FlushDeletes();

    TdcFormsUser stored(conn.get());
    stored.SelectForCompany(1, kClass, 5);
    EXPECT_EQ(stored.ReadString(QStringLiteral("Position"), QString()), QStringLiteral("60 70 340 230"));
}

// Opening a window writes its module-access row to the audit trail when the
// database's policy asks for it.
TEST_F(ModuleStoreDbTest, OpeningAWindowWritesItsModuleAccessRow)
{
    Session().AuditModuleAccess = true;
    StartAudit();
    EXPECT_EQ(AccessRows(), 0);
    TkxModuleStoreForm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(AccessRows(), 1);
    Close(w);
}

// Only a window the user opens is an access: one opened with a caller (a
// lookup), an embedded one and one in a modal loop write no row.
TEST_F(ModuleStoreDbTest, WindowsOpenedForAnotherWindowWriteNoModuleAccessRow)
{
    Session().AuditModuleAccess = true;
    QObject caller;
    QWidget host;
    host.resize(400, 300);
    host.show();
    struct Case {
        const char* how;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"with a caller",
         [&] {
             TkxModuleForm* w = CreateModule(kClass, &caller);
             w->ShowModule();
             FreeModule(w);
         }},
        {"embedded",
         [&] {
             TkxModuleForm* w = CreateModule(kClass, nullptr, true);
             ShowModuleDocked(w, &host);
             FreeModule(w);
         }},
        {"in a modal loop",
         [&] {
             TkxModuleForm* w = CreateModule(kClass);
             QTimer::singleShot(0, w, [w] { w->SetModalResult(mrOk); });
             EXPECT_EQ(w->ShowModuleModal(), mrOk);
             FreeModule(w);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        StartAudit(); // a fresh writer: no earlier access hides this one as a repeat
        c.open();
        FlushDeletes();
        EXPECT_EQ(AccessRows(), 0);
    }
}

TEST_F(ModuleStoreDbTest, NewUserStartsFromTheModelUsersVariables)
{
    SetUser(1, 0); // the model user prepares the window
    TkxModuleStoreForm* w = Open();
    ASSERT_NE(w, nullptr);
    w->SubWindow()->setGeometry(QRect(80, 90, 310, 220));
    w->WriteUserString(kMasterPos, kLastKey);
    w->WriteUserInteger(QStringLiteral("Pagina"), 3);
    Close(w);

    SetUser(1, 9);
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ReadUserString(kMasterPos, QString()), kLastKey);
    EXPECT_EQ(w->ReadUserInteger(QStringLiteral("pagina"), 0), 3);
    EXPECT_EQ(w->SubWindow()->geometry(), QRect(80, 90, 310, 220));
    // The copy is the new user's own: changing it leaves the model alone.
    w->WriteUserString(kMasterPos, QStringLiteral("2\t00001"));
    Close(w);

    TdcFormsUser model(conn.get());
    model.SelectForCompany(1, kClass, 0);
    EXPECT_EQ(model.ReadString(kMasterPos, QString()), kLastKey);
    TdcFormsUser copy(conn.get());
    copy.SelectForCompany(1, kClass, 9);
    EXPECT_EQ(copy.ReadString(kMasterPos, QString()), QStringLiteral("2\t00001"));

    // The model of one company is not copied into another.
    SetUser(2, 9);
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ReadUserString(kMasterPos, QStringLiteral("<none>")), QStringLiteral("<none>"));
}

// A grid layout stored as the user object "Grid" comes back to its user in
// its company only; others keep the default columns.
TEST_F(ModuleStoreDbTest, GridLayoutComesBackOnlyToItsUserAndCompany)
{
    RegisterGridClasses();
    TDataSet ds;
    for (const char* name : {"Codigo", "Nombre", "Ciudad"}) {
        auto* f = new TStringField(&ds);
        f->SetFieldName(QString::fromLatin1(name));
        f->SetSize(20);
        f->SetDataSet(&ds);
    }
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    auto panelOf = [&](TkxModuleStoreForm* w) {
        auto* panel = new TkxGridPanel(w);
        panel->SetDataSource(&source);
        panel->CreateGrid();
        SetGridColumns(QStringLiteral("Codigo;Nombre;Ciudad"), panel->Grid());
        return panel;
    };
    auto layout = [](TkxGridPanel* panel) {
        QStringList l;
        TDBGridColumns& columns = panel->Grid()->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            l << QStringLiteral("%1:%2:%3").arg(columns[i]->FieldName()).arg(columns[i]->Width()).arg(columns[i]->Visible());
        return l;
    };

    TkxModuleStoreForm* w = Open();
    ASSERT_NE(w, nullptr);
    TkxGridPanel* panel = panelOf(w);
    const QStringList defaults = layout(panel);
    panel->Grid()->Columns().Move(2, 0);
    panel->Grid()->Columns()[1]->SetWidth(133);
    panel->Grid()->Columns()[2]->SetVisible(false);
    const QStringList changed = layout(panel);
    ASSERT_NE(changed, defaults);
    w->WriteUserObject(QStringLiteral("Grid"), panel->Storage());
    Close(w);

    struct Case {
        const char* who;
        int company, usr;
        bool owner;
    };
    const Case cases[] = {{"the owner", 1, 5, true}, {"another user", 1, 6, false}, {"another company", 2, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        SetUser(c.company, c.usr);
        w = Open();
        ASSERT_NE(w, nullptr);
        panel = panelOf(w);
        w->ReadUserObject(QStringLiteral("Grid"), panel->Storage());
        EXPECT_EQ(layout(panel), c.owner ? changed : defaults);
        Close(w);
    }

    // Stored as the grid storage's component text.
    TdcFormsUser stored(conn.get());
    stored.SelectForCompany(1, kClass, 5);
    const QString text = stored.ReadMemo(QStringLiteral("Grid"), QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("object TkxGridStorage"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Width = 133"))) << text.toStdString();
}

} // namespace
