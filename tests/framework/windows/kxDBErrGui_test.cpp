/*
 * Checks how the widget application describes its current window in the error log and what becomes
 * of exceptions that nothing catches. InstallWidgetExceptionHandling sets a describer, which names
 * the active window for each log line, and a reporter, which shows the message and may log it. The
 * fixture replaces the message box with a list and the log with a temporary file, so tests compare
 * both. The last test throws from an event handler to follow an exception through the application
 * object to the same reporter.
 */
#include "framework/windows/kxApplication.h"
#include "framework/data/kxDBErr.h"
#include "framework/windows/kxDBErrGui.h"

#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Records the boxes, sends the log to a temporary file and restores the
// process-wide handlers afterwards.
class WidgetExceptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetErrorLogFile(m_dir.filePath(QStringLiteral("VURaru.LOG")));
        // The presenter answers at once, so no box blocks the test. It captures the fixture, so
        // TearDown must put the earlier one back before the fixture is destroyed.
        m_savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            m_shown.append(r.message);
            return mrOk;
        });
        // Both functions return references to process-wide handlers; copies are kept here because
        // the tests overwrite the originals.
        m_savedDescriber = ActiveWindowDescriber();
        m_savedReporter = ErrorReporter();
    }
    void TearDown() override
    {
        SetErrorLogFile(QString());
        SetMessagePresenter(m_savedPresenter);
        ActiveWindowDescriber() = m_savedDescriber;
        ErrorReporter() = m_savedReporter;
    }
    QStringList LogLines() const
    {
        QFile file(m_dir.filePath(QStringLiteral("VURaru.LOG")));
        // A log that has not been written yet counts as no lines, so tests can take a count before
        // the first error.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The describer may be empty, and calling an empty std::function would throw, so that case is
    // reported as no window.
    QString Describe() const { return ActiveWindowDescriber() ? ActiveWindowDescriber()() : QString(); }

    QTemporaryDir m_dir;
    QStringList m_shown;
    TkxMessagePresenter m_savedPresenter;
    std::function<QString()> m_savedDescriber;
    TkxErrorReporter m_savedReporter;
};

TEST_F(WidgetExceptionTest, DescribesTheCurrentModuleWindow)
{
    // Held by pointer so that the main window can be destroyed in the middle of the test.
    auto area = std::make_unique<QMdiArea>();
    InstallWidgetExceptionHandling(area.get());
    area->show();
    EXPECT_EQ(Describe(), QString()); // no module window open

    auto* label = new QLabel;
    label->setWindowTitle(QStringLiteral("Pedidos de clientes"));
    QMdiSubWindow* sub = area->addSubWindow(label);
    sub->show();
    area->setActiveSubWindow(sub);
    EXPECT_EQ(Describe(), QStringLiteral("QLabel (Pedidos de clientes)"));

    // A window named after its class is described by that name.
    label->setObjectName(QStringLiteral("TqzVE302"));
    EXPECT_EQ(Describe(), QStringLiteral("TqzVE302 (Pedidos de clientes)"));
    WriteErrorLog(QStringLiteral("fallo"));
    ASSERT_EQ(LogLines().size(), 1);
    EXPECT_TRUE(LogLines()[0].endsWith(QStringLiteral(" fallo - Modulo: TqzVE302 (Pedidos de clientes)")));

    // Once the main window is gone no window is named.
    area.reset();
    // The describer is still installed here, so it has to notice that its area is gone instead of
    // using the old pointer.
    EXPECT_EQ(Describe(), QString());

    InstallWidgetExceptionHandling(nullptr);
    EXPECT_FALSE(ActiveWindowDescriber());
}

TEST_F(WidgetExceptionTest, ReportedErrorsReachTheHandler)
{
    // Without an area there is no describer, but the reporter is installed all the same; with it
    // in place, ReportOrThrow shows and logs the error and does not throw.
    InstallWidgetExceptionHandling(nullptr);
    ReportOrThrow(std::make_exception_ptr(std::runtime_error("no se pudo leer")));
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("no se pudo leer")});
    EXPECT_EQ(LogLines().size(), 1);
}

// An object whose handler of a user event throws what the event carries.
class TThrowingObject : public QObject {
public:
    std::function<void()> thrower;
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User) return QObject::event(e);
        // Counted before the throw, so that deliveries ending in an exception count too.
        ++handled;
        thrower();
        return true;
    }
};

TEST_F(WidgetExceptionTest, EventLoopHandsEscapingExceptionsToTheHandler)
{
    // The exceptions are caught by this application class, so the test needs the test program to
    // have created one.
    ASSERT_NE(dynamic_cast<TkxApplication*>(QCoreApplication::instance()), nullptr);
    struct Case {
        const char* name;
        std::function<void()> thrower;
        QString shown;
        bool logged;
    };
    // EStop is a message meant for the user: shown but not logged. Unexpected errors are both
    // shown and logged, and a thrown value that is no exception class gets a general text.
    const std::vector<Case> cases = {
        {"stop", [] { throw EStop(QStringLiteral("Falta el cliente.")); }, QStringLiteral("Falta el cliente."), false},
        {"unexpected", [] { throw std::logic_error("estado no válido"); }, QStringLiteral("estado no válido"), true},
        {"not an exception class", [] { throw 42; }, QStringLiteral("Error desconocido."), true},
    };
    TThrowingObject target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shown.clear();
        // The log keeps growing from case to case, so only the difference is compared.
        const qsizetype linesBefore = LogLines().size();
        target.thrower = c.thrower;

        // Sent directly and posted through the event loop, which goes on.
        QEvent sent(QEvent::User);
        // The event counts as not handled, because the handler never got to return true. The
        // posted one is allocated with new since the event queue takes ownership of it.
        EXPECT_FALSE(QCoreApplication::sendEvent(&target, &sent));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::processEvents();

        EXPECT_EQ(m_shown, QStringList({c.shown, c.shown}));
        EXPECT_EQ(LogLines().size(), linesBefore + (c.logged ? 2 : 0));
    }
    // Three cases with two deliveries each: no exception kept a later event from arriving.
    EXPECT_EQ(target.handled, 6);
}

} // namespace
