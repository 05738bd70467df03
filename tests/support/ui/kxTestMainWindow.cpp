/*
 * Builds the main window's surroundings from the outside in: settings folder, session, database
 * connection, libraries and windows, then the form itself. TearDown closes the windows while
 * connection and presenter still stand, then takes the rest down. Settings folder, session, main
 * connection and presenter are process-wide, so what a test changes must be put back for the next.
 */
#include "support/ui/kxTestMainWindow.h"

#include "framework/data/kxDB.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

TkxLibraryList TkxMainWindowTest::Libraries() const { return {&FrameworkWindowsLibrary()}; }

void TkxMainWindowTest::SetUp()
{
    // qgetenv gives an empty value both for an unset and for an empty variable; the flag lets
    // TearDown tell them apart.
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    saved = Session();
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 5;
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    Session().UserLoggedIn = true;
    Session().UserCanDesign = true;
    Session().UserCanDelete = true;
    Session().AuditDataChanges = false;
    // The test's tables name its template: a table is declared once.
    const QList<TkxTableDecl> tables = TestTables();
    // Tables A and B with the further name X give the key "main window tables A B and X".
    QString key = QStringLiteral("main window tables");
    for (const TkxTableDecl& t : tables) key += u' ' + t.Name;
    key += QStringLiteral(" and ") + MoreTablesName();
    conn = KxConnectTestDatabase(db, key, [this, &tables](TkxConnection& c) {
        CreateTables(c, FrameworkTables());
        if (!tables.isEmpty()) CreateTables(c, tables);
        MoreTables(c);
    });
    SetMainConnection(conn.get());
    RegisterLibraries(Libraries());
    RegisterWindows();
    main = std::make_unique<TkxTestMainForm>();
    main->resize(MainWindowSize);
    main->show();
    m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
        asked << r.message;
        captions << r.caption;
        return answers.isEmpty() ? answer : answers.takeFirst();
    });
}

void TkxMainWindowTest::TearDown()
{
    // Leftover answers would be taken before answer, so both are set before any window closes and
    // asks.
    answers.clear();
    answer = mrNo;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList()) sub->close();
    FlushDeletes();
    SetMessagePresenter(m_presenter);
    main.reset();
    FlushDeletes();
    // The main connection is a bare pointer to conn's object, so it is cleared before that is
    // destroyed.
    SetMainConnection(nullptr);
    conn.reset();
    Session() = saved;
    if (m_hadConfig) qputenv("XDG_CONFIG_HOME", m_savedConfig);
    else qunsetenv("XDG_CONFIG_HOME");
}

void TkxMainWindowTest::FlushDeletes()
{
    // processEvents alone may leave deleteLater objects waiting for an outer event loop, so their
    // deletions are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void TkxMainWindowTest::Exec(const QString& sql) { conn->ExecuteDirect(sql); }

QStringList TkxMainWindowTest::Rows(const QString& sql) { return KxQueryRows(*conn, sql); }

QString TkxMainWindowTest::Backend() const
{
    return db.Backend() == TkxBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

void TkxMainWindowTest::Screenshot(const QString& name, const QStringList& texts)
{
    QApplication::processEvents();
    const QString file = KxScreenshotPath(name + u'_' + Backend() + QStringLiteral(".png"));
    // A failed assertion leaves only this function; the calling test runs on.
    ASSERT_TRUE(KxSaveCheckedShot(main.get(), file, texts)) << file.toStdString();
}
