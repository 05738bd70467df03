// A database with the framework's tables, a main window shown offscreen
// and the message boxes answered by the test: the set-up of the tests of
// module windows that keep their variables per user.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestTables.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

// The three overrides have empty bodies and AutoStart is cleared before the form is shown, so a
// test gets a plain main window that does not check the database version, act on a login or load a
// security policy.
class TWindowTestMainForm : public TkxMainForm {
public:
    TWindowTestMainForm() { AutoStart = false; }

protected:
    void CheckDatabaseVersion() override {}
    void AfterLogin() override {}
    void LoadSecurityPolicy() override {}
};

// Derived tests fill in TestTables and RegisterWindows; SetUp calls both, so an override needs no
// SetUp of its own.
class ModuleWindowDbTest : public ::testing::Test {
protected:
    // Tables of the test besides the framework's.
    virtual QList<TkxTableDecl> TestTables() const { return {}; }
    // Called when the main connection is set but main is still null, so an override can register
    // classes and not touch the form.
    virtual void RegisterWindows() {}

    void SetUp() override
    {
        // Session() is shared by the whole process; this copy is what TearDown puts back for the
        // next test.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        Session().UserCanDesign = true;
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        const QList<TkxTableDecl> tables = TestTables();
        if (!tables.isEmpty()) CreateTables(*conn, tables);
        SetMainConnection(conn.get());
        RegisterLibraries({&FrameworkWindowsLibrary()});
        RegisterWindows();
        main = std::make_unique<TWindowTestMainForm>();
        main->resize(1000, 640);
        main->show();
        // The presenter captures this, so TearDown has to remove it. It reads answer at the time
        // of each message, which lets a test change the reply between two steps.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            captions << r.caption;
            return answer;
        });
    }
    void TearDown() override
    {
        // With No as the answer, windows still open with changes do not save them. They are closed
        // while the presenter, the form and the connection still exist, as closing may need all
        // three.
        answer = mrNo;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList()) sub->close();
        FlushDeletes();
        SetMessagePresenter({});
        main.reset();
        FlushDeletes();
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    static void FlushDeletes()
    {
        // processEvents alone leaves objects under deleteLater alive here, so their DeferredDelete
        // events are sent by hand first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <typename W>
    W* Open(const QString& name)
    {
        // Null when the window opened is not a W, so callers check the result before using it.
        auto* w = dynamic_cast<W*>(OpenModule(name));
        QApplication::processEvents();
        return w;
    }
    void Exec(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.ExecSQL();
    }
    QString Backend() const
    {
        return db.Backend() == TkxBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
    }
    void Screenshot(const QString& name)
    {
        QApplication::processEvents();
        // The backend in the name keeps the picture of one run from overwriting that of the other.
        const QString file = QDir::current().filePath(name + u'_' + Backend() + QStringLiteral(".png"));
        ASSERT_TRUE(main->grab().save(file, "PNG"));
    }

    TkxSession saved;
    // Declared before conn and main, and so destroyed after them.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TWindowTestMainForm> main;
    QStringList asked;
    QStringList captions;
    int answer = mrYes;
};
