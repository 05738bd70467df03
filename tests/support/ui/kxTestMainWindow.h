// The stage of the window tests: a test database with the framework's
// tables and the test's own, the libraries and windows of the test
// registered, an administrator logged in to company 1, the program's main
// window shown offscreen, and the message boxes answered by the test.
#pragma once

#include "framework/data/kxDB.h"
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// The main window without its start-up: no login, no database check, no
// security policy.
class TkxTestMainForm : public TkxMainForm {
public:
    TkxTestMainForm() { AutoStart = false; }

protected:
    void CheckDatabaseVersion() override {}
    void AfterLogin() override {}
    void LoadSecurityPolicy() override {}
};

class TkxMainWindowTest : public ::testing::Test, protected TkxMoreTestTables {
protected:
    // Tables of the test besides the framework's (a fixture adds more
    // through MoreTables; the tests' database is a copy of a template made
    // once for each set of tables and name).
    virtual QList<TkxTableDecl> TestTables() const { return {}; }
    // The libraries registered (the window library by default).
    virtual TkxLibraryList Libraries() const;
    // Registers the test's own windows.
    virtual void RegisterWindows() {}

    // The session (user 5 of group ADMIN, logged in to company 1, with the
    // design and delete rights, no audit of data changes), the user's
    // settings in a fresh folder, the database, the libraries and windows,
    // the main window and the message boxes; the derived SetUp adds to it.
    void SetUp() override;
    // Closes every window (message boxes answered "No"), then undoes SetUp.
    void TearDown() override;

    // Delivers the deferred deletions and pending events.
    static void FlushDeletes();
    // Opens a window by class name (OpenModule) and lets it show.
    template <typename W>
    W* Open(const QString& className)
    {
        auto* w = dynamic_cast<W*>(OpenModule(className));
        QApplication::processEvents();
        return w;
    }
    void Exec(const QString& sql);
    // Every row of a query as text, its columns joined by "|" (KxQueryRows).
    QStringList Rows(const QString& sql);
    // "sqlite" or "postgresql".
    QString Backend() const;
    // Saves the main window's picture as <name>_<backend>.png in the test's
    // folder, checked: nothing of its windows cut and the data in sight
    // (KxCheckedShot), texts among what they show.
    void Screenshot(const QString& name, const QStringList& texts = {});

    // The main window's size when shown.
    QSize MainWindowSize{1000, 640};
    // The program's main window as it opens, maximized, on the smallest
    // screen it is made for (1280×800): the room its record windows of many
    // fields are sized for.
    static constexpr QSize kProgramWindowSize{1280, 800};
    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TkxTestMainForm> main;
    // Every message box's text and caption, in order; each is answered by
    // the first of answers (taken), else by answer.
    QStringList asked;
    QStringList captions;
    QList<int> answers;
    int answer = mrYes;

private:
    TkxMessagePresenter m_presenter;
    QTemporaryDir m_config;
    QByteArray m_savedConfig;
    bool m_hadConfig = false;
};
