// The sessions window: its list and columns, the end of a session of the
// program after the question, the refusal for another program's session,
// and on SQLite the text that says there are no server sessions.
#include "app/ui/qzGN907.h"

#include "app/pcSesiones.h"
#include "app/ui/backupWindowsFixture.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/ui/kxTestShots.h"

#include <QElapsedTimer>
#include <QLabel>

using namespace app;

namespace {

// Drives the real sessions window on the test database, one test for each kind of backend, and
// each test skips itself on the other. SetUp registers the window class so that Open can make it
// by name. OpenAs adds server sessions under a chosen application name and returns their process
// ids, which the test then looks for in the window's list. Questions and refusals are read back
// through the base fixture's `messages` and `answers`.
class SessionsWindow : public WindowsOnDatabase {
protected:
    void SetUp() override
    {
        WindowsOnDatabase::SetUp();
        RegisterModuleClass<TqzGN907>(QStringLiteral("TqzGN907"));
    }
    void TearDown() override
    {
        // Without this the vector would keep its connections open until the fixture is destroyed,
        // which is after the base TearDown.
        others.clear();
        WindowsOnDatabase::TearDown();
    }
    TqzGN907* Open()
    {
        auto* w = dynamic_cast<TqzGN907*>(OpenModule(QStringLiteral("TqzGN907")));
        return w && w->SubWindow() ? w : nullptr;
    }
    int OpenAs(const QString& name)
    {
        // The name must be in place before connecting, as the new session carries it. Afterwards
        // it becomes kProgram, whatever it was before.
        DBApplicationName() = name;
        others.push_back(KxConnectTestDatabase(db));
        DBApplicationName() = kProgram;
        // Asked on the new connection itself, so the id is that session's own, the `pid` of
        // pg_stat_activity.
        return KxQueryRows(*others.back(), QStringLiteral("SELECT pg_backend_pid()")).value(0).toInt();
    }
    const QString kProgram = QStringLiteral("ZEV sql - Pruebas");
    std::vector<std::unique_ptr<TkxConnection>> others;
};

} // namespace

TEST_F(SessionsWindow, SQLiteSaysThereAreNoServerSessions)
{
    if (!Sqlite()) GTEST_SKIP() << "PostgreSQL has sessions";
    TqzGN907* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SubWindow()->windowTitle(), QStringLiteral("Sesiones Activas del Servidor"));
    ASSERT_TRUE(w->lblSinSesiones);
    EXPECT_EQ(w->lblSinSesiones->text(), kNoServerSessionsText);
    EXPECT_TRUE(w->Sessions()->DataSet()->IsEmpty());
    Flush();
    const QImage shot = KxCheckedShot(w->SubWindow());
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("qzGN907.png")), "PNG"));
    // The notice is drawn, whole, inside the window.
    const QRect notice = KxRectIn(w->lblSinSesiones, w->SubWindow());
    EXPECT_TRUE(w->lblSinSesiones->isVisible());
    EXPECT_TRUE(w->SubWindow()->rect().contains(notice));
    // A visible label of the right size could still be blank; dark pixels show that its text was
    // painted.
    EXPECT_GT(KxDarkPixels(shot, notice, 0), 20);
}

TEST_F(SessionsWindow, ListsEndsTheProgramsSessionAndRefusesAnother)
{
    if (Sqlite()) GTEST_SKIP() << "SQLite has no sessions";
    DBApplicationName() = kProgram;
    const int foreign = OpenAs(QStringLiteral("Otro programa"));
    const int victim = OpenAs(kProgram);
    TqzGN907* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SubWindow()->windowTitle(), QStringLiteral("Sesiones Activas del Servidor"));
    EXPECT_FALSE(w->lblSinSesiones);
    TDataSet* ds = w->Sessions()->DataSet();
    // Locate also moves the list to the row found. KillSession takes no argument and works on the
    // current row, hence the Locate before its calls below.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(foreign)));
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(victim)));
    Flush();
    ASSERT_TRUE(KxSaveCheckedShot(w->SubWindow(), KxTestFilePath(QStringLiteral("qzGN907.png"))));

    // Another program's session: refused, nothing asked.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(foreign)));
    messages.clear();
    w->KillSession();
    EXPECT_EQ(messages, QStringList{QStringLiteral("No es posible cerrar esta sesión porque no pertenece a la aplicación ") + kProgram});

    // The program's session: the question, No keeps it.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(victim)));
    messages.clear();
    answers = {mrNo};
    w->KillSession();
    EXPECT_EQ(messages, QStringList{QStringLiteral("¿Confirma que desea Cerrar la sesión: ") + QString::number(victim)});
    // Asks the server, not the window's list, which could be out of date.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(victim)),
              QStringList{"1"});
    // Yes ends it and the list is read again without it.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(victim)));
    answers = {mrYes};
    w->KillSession();
    QElapsedTimer clock;
    clock.start();
    // A backend may take a moment to leave pg_stat_activity. Running out of the 5 seconds fails
    // nothing here; the Locate after the reload does.
    while (clock.elapsed() < 5000 &&
           KxQueryRows(*conn, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(victim)) != QStringList{"0"}) {}
    w->ReloadData();
    EXPECT_FALSE(ds->Locate(QStringLiteral("ID"), Variant(victim)));
    EXPECT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(foreign)));

    // An idle session runs no statement.
    messages.clear();
    // The last Locate left the list on the foreign session, whose pid query finished long ago.
    w->ShowSessionSQL();
    EXPECT_EQ(messages, QStringList{QStringLiteral("No es posible mostrar porque la sesión ya no tiene ningún comando SQL en ejecución")});
}
