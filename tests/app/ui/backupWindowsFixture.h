// A main window with its MDI area over a test database, the program's
// settings pointed at that database, message boxes answered and recorded,
// and the user's settings in a folder of the test.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestConnection.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Gives each test a live main window over connected framework tables and puts the shared program
// state back afterwards. SetUp saves the session, settings and database folder before changing
// them, connects, then builds the window. TearDown closes the windows while the connection still
// exists, and only then drops it and restores what was saved. Tests queue replies in answers and
// read what was asked from messages and requests.
class WindowsOnDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        savedSession = Session();
        savedSettings = DBSettings();
        savedFolder = DatabaseFolder();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 3;
        Session().AuditDataChanges = false;
        Session().CurrentUserGroup = QStringLiteral("admin"); // the administration's windows
        // The program's settings name the test database.
        DBSettings().Backend = db.Backend();
        // A SQLite database is a file, so its path is split into folder and name without the last
        // suffix: /tmp/a/test.db gives /tmp/a and test.
        if (db.Backend() == TkxBackend::SQLite) {
            SetDatabaseFolder(QFileInfo(db.Params().Database).absolutePath());
            DBSettings().DatabaseName = QFileInfo(db.Params().Database).completeBaseName();
            DBSettings().Schema.clear();
        } else {
            DBSettings().DatabaseName = qEnvironmentVariable("PGDATABASE");
            DBSettings().Schema = db.Params().Schema;
        }
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        SetMainConnection(conn.get());
        // The call hands back the presenter it replaces. TearDown reinstates that one, because
        // this lambda captures the fixture and must not outlive it.
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            requests << r;
            return answers.isEmpty() ? DefaultAnswer(r.buttons, r.defaultButton) : answers.takeFirst();
        });
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        SetModuleMdiArea(area);
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        Flush();
        SetModuleMdiArea(nullptr);
        main.reset();
        Flush();
        SetMessagePresenter(presenter);
        // Cleared before conn is destroyed, so the program is not left holding a dead connection.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = savedSession;
        DBSettings() = savedSettings;
        SetDatabaseFolder(savedFolder);
    }
    static void Flush()
    {
        // processEvents alone does not deliver pending deleteLater requests, so they are sent
        // first; the null receiver covers every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    bool Sqlite() const { return db.Backend() == TkxBackend::SQLite; }

    QTemporaryDir config;
    TkxSession savedSession;
    TkxConnectionSettings savedSettings;
    QString savedFolder;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxMessagePresenter presenter;
    QStringList messages;
    QList<TkxMessageRequest> requests;
    QList<int> answers; // the answers given in turn; then each box's default
    std::unique_ptr<QMainWindow> main;
    // Owned by main as its Qt child, so valid only until main is reset.
    QMdiArea* area = nullptr;
};
