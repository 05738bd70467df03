// The server dialog opened without a server name probes the local servers:
// "localhost", then libpq's default socket, each with 2 seconds to answer,
// under the hourglass; the first that answers fills the server field and
// selects the system's authentication, none leaves it empty and selects
// user and password, silently.
#include "app/ui/kxDlgServerConnect.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <vector>

using namespace app;

namespace {

// Runs the dialog against a probe of the test's own and notes what it was asked. The fixture swaps
// in a message presenter, so that a message would land in `messages`, and Probe() installs a
// function that stores each call as a TProbeCall. Each test sets the backend and installs the
// probe before show(), because the dialog probes as it opens, and processes the pending events
// before reading the calls and the fields.
struct TProbeCall {
    QString Server;
    int Timeout;
    bool Hourglass;
};

class ServerProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The presenter that was in place is kept for TearDown(). This one captures the fixture
        // and must not stay installed after it.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    void TearDown() override { SetMessagePresenter(m_presenter); }

    // A probe that answers with `answers(server)`, noting every call.
    void Probe(TfrmServerConnect& dialog, std::function<QString(const QString&)> answers)
    {
        // `answers` is captured by copy, because the dialog calls this function after Probe() has
        // returned.
        dialog.ProbeServer = [this, answers](const QString& server, int timeout) {
            // Read while the probe runs, as the cursor is expected to be gone afterwards. Without
            // an override cursor this is null, hence the test before shape().
            const QCursor* cursor = QApplication::overrideCursor();
            calls.push_back({server, timeout, cursor && cursor->shape() == Qt::WaitCursor});
            return answers(server);
        };
    }

    std::vector<TProbeCall> calls;
    QStringList messages;

private:
    TkxMessagePresenter m_presenter;
};

TEST_F(ServerProbe, OnlyTheDefaultSocketAnswers)
{
    TfrmServerConnect dialog;
    dialog.SetBackend(TkxBackend::PostgreSQL);
    // The answer differs from the name asked for: the empty name gives "/var/run/postgresql", and
    // that answer must reach the server field.
    Probe(dialog, [](const QString& server) {
        return server.isEmpty() ? QStringLiteral("/var/run/postgresql") : QString();
    });
    dialog.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Server, QStringLiteral("localhost"));
    EXPECT_EQ(calls[1].Server, QString());
    for (const TProbeCall& call : calls) {
        EXPECT_EQ(call.Timeout, 2);
        EXPECT_TRUE(call.Hourglass);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialog.Server(), QStringLiteral("/var/run/postgresql"));
    EXPECT_TRUE(dialog.IntegratedButton()->isChecked());
    EXPECT_FALSE(dialog.UserPasswordButton()->isChecked());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ServerProbe, TheFirstThatAnswersIsTheOne)
{
    TfrmServerConnect dialog;
    dialog.SetBackend(TkxBackend::PostgreSQL);
    // Deselected first, so that the checked button at the end comes from the probe's success and
    // not from the earlier state.
    dialog.SetIntegratedSecurity(false);
    // Both names would answer here, so a single recorded call shows that the search stops at the
    // first.
    Probe(dialog, [](const QString& server) { return server.isEmpty() ? QStringLiteral("/tmp") : server; });
    dialog.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(dialog.Server(), QStringLiteral("localhost"));
    EXPECT_TRUE(dialog.IntegratedButton()->isChecked());
}

TEST_F(ServerProbe, NoneAnswersSilentlyAndUserAndPasswordAreSelected)
{
    TfrmServerConnect dialog;
    dialog.SetBackend(TkxBackend::PostgreSQL);
    // Two ways of failing: blanks for "localhost" and an exception for the default socket. The
    // second call shows that blanks count as no answer, and the empty message list that the
    // exception is swallowed.
    Probe(dialog, [](const QString& server) -> QString {
        if (server.isEmpty()) throw EDBConnectionLost(QStringLiteral("could not connect to server"));
        return QStringLiteral("   ");
    });
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.Server().isEmpty());
    EXPECT_TRUE(dialog.UserPasswordButton()->isChecked());
    EXPECT_FALSE(dialog.IntegratedButton()->isChecked());
    // No password is proposed.
    EXPECT_TRUE(dialog.Password().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ServerProbe, ADialogWithAServerNameProbesNothing)
{
    TfrmServerConnect dialog;
    dialog.SetBackend(TkxBackend::PostgreSQL);
    dialog.SetServer(QStringLiteral("servidor"));
    // Would answer to any name, so only the name already set keeps `calls` empty.
    Probe(dialog, [](const QString& server) { return server; });
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dialog.Server(), QStringLiteral("servidor"));
    EXPECT_TRUE(dialog.IntegratedButton()->isChecked());
}

} // namespace
