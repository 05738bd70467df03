// A main window over a database with the masters' tables, the masters'
// windows registered and an administrator logged in to company 1: the
// stage of the masters' window tests.
#pragma once

#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersUiLibrary.h"
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The field names of a grid's columns, in order.
template <class Grid>
QStringList GridColumns(Grid* grid)
{
    QStringList l;
    for (int i = 0; i < grid->Columns().Count(); ++i) l << grid->Columns()[i]->FieldName();
    return l;
}

class TMastersTestMainForm : public TkxMainForm {
public:
    TMastersTestMainForm() { AutoStart = false; }

protected:
    void CheckDatabaseVersion() override {}
    void AfterLogin() override {}
    void LoadSecurityPolicy() override {}
};

class MastersWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        Session().UserCanDelete = true;
        Session().AuditDataChanges = false;
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, products::ProductsTables());
        SetMainConnection(conn.get());
        RegisterLibraries({&FrameworkWindowsLibrary(), &masters::Library(), &products::Library(), &masters::UiLibrary()});
        main = std::make_unique<TMastersTestMainForm>();
        main->resize(1100, 600);
        main->show();
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return mrNo;
        });
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList()) sub->close();
        FlushDeletes();
        SetMessagePresenter(presenter);
        main.reset();
        FlushDeletes();
        SetMainConnection(nullptr);
        conn.reset();
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session() = saved;
    }
    static void FlushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <class W>
    W* Open(const QString& className)
    {
        auto* w = dynamic_cast<W*>(OpenModule(className));
        QApplication::processEvents();
        return w;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    // The main window's data command (actDataSetInsert, actDataSetPost,
    // actDataSetDelete ...) on the active window.
    void Command(const char* action)
    {
        QAction* a = main->Action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }
    // Fills the fields of the current row as typed: "Field=text;...".
    static void Fill(TDataSet* ds, const char* values)
    {
        for (const QString& pair : QString::fromUtf8(values).split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            ds->FieldByName(pair.left(eq))->SetText(pair.mid(eq + 1));
        }
    }
    // A grid window opened by class name, with its title and columns, that
    // adds a row (typed as `fill`, read back by `select` as `added`), edits
    // it (`edit`, `edited`) and deletes it after "¿Borrar?" (answered as the
    // test's presenter answers), all through the main window's commands.
    struct TGridWindowCase {
        const char* window;
        const char* title;
        const char* columns;
        const char* fill;
        const char* select;
        const char* added;
        const char* edit;
        const char* edited;
    };
    void CheckGridWindow(const TGridWindowCase& c)
    {
        SCOPED_TRACE(c.window);
        auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(GridColumns(w->Grid()), QString::fromLatin1(c.columns).split(u';'));
        TDataSet* ds = w->GetGridDataSet();
        ASSERT_NE(ds, nullptr);
        const QString select = QString::fromLatin1(c.select);

        w->Grid()->setFocus();
        Command("actDataSetInsert");
        ASSERT_EQ(ds->State(), TDataSetState::Insert);
        Fill(ds, c.fill);
        Command("actDataSetPost");
        EXPECT_EQ(Rows(select), QStringList{QString::fromUtf8(c.added)});

        ds->Edit();
        Fill(ds, c.edit);
        Command("actDataSetPost");
        EXPECT_EQ(Rows(select), QStringList{QString::fromUtf8(c.edited)});

        asked.clear();
        w->Grid()->setFocus();
        w->DeleteRecord();
        EXPECT_EQ(asked, QStringList{QStringLiteral("¿Borrar?")});
        EXPECT_TRUE(Rows(select).isEmpty());
        w->close();
        FlushDeletes();
    }
    // A field's values in every row, in order.
    static QStringList Column(TDataSet* ds, const QString& field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }
    // Saves the main window's picture as <name>_<backend>.png in the test's folder.
    void SaveScreenshot(const QString& name)
    {
        QApplication::processEvents();
        const QString file = QDir::current().filePath(
            QStringLiteral("%1_%2.png").arg(name, db.Backend() == TkxBackend::SQLite ? "sqlite" : "postgresql"));
        ASSERT_TRUE(main->grab().save(file, "PNG")) << file.toStdString();
    }

    QTemporaryDir dir;
    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TMastersTestMainForm> main;
    QStringList asked;
    TkxMessagePresenter presenter;
};
