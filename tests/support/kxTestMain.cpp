// main() of every test program: a Qt application object for the test run.
// Widget tests define KxCreateTestApplication to make a QApplication instead.
#include "framework/data/kxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

__attribute__((weak)) std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

namespace {

// Every failed check again, after the summary, where a log cut in its middle
// (a CI excerpt keeps the head and the tail) still shows it.
class TFailureRecap : public ::testing::EmptyTestEventListener {
public:
    // The test's name is kept when it starts: gtest calls the listener
    // with its own lock held, so asking it for the current test here would
    // wait for ever.
    void OnTestStart(const ::testing::TestInfo& t) override { test_ = std::string(t.test_suite_name()) + '.' + t.name(); }
    void OnTestEnd(const ::testing::TestInfo&) override { test_ = "(between tests)"; }

    void OnTestPartResult(const ::testing::TestPartResult& r) override
    {
        if (!r.failed()) return;
        std::string message = r.message() ? r.message() : "";
        if (message.size() > 700) message = message.substr(0, 700) + " [...]";
        std::string entry = test_;
        entry += "  ";
        entry += r.file_name() ? r.file_name() : "?";
        entry += ':' + std::to_string(r.line_number()) + "\n    " + message;
        if (failures_.size() < 40) failures_.push_back(std::move(entry));
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        if (failures_.empty()) return;
        std::fflush(stderr);
        std::printf("\n[ recap    ] the failed checks:\n");
        for (const std::string& f : failures_) std::printf("[ recap    ] %s\n", f.c_str());
        std::fflush(stdout);
    }

private:
    std::string test_ = "(set-up)";
    std::vector<std::string> failures_;
};

// A home folder of the program's own: the documents, settings and caches a
// test writes stay apart from the user's and from another test program's
// running beside it (the same walk on the other backend saves a PDF of the
// same name in "Documents").
QString KxPrivateHome()
{
    QByteArray plantilla = QDir::tempPath().toLocal8Bit() + "/kx-home-XXXXXX";
    if (!mkdtemp(plantilla.data())) return QString();
    const QString home = QString::fromLocal8Bit(plantilla);
    QDir(home).mkpath(QStringLiteral("Documents"));
    qputenv("HOME", plantilla);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    return home;
}

} // namespace

int main(int argc, char** argv)
{
    const QString home = KxPrivateHome();
    InitTimeZone();
    InitMemoryAllocator();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFailureRecap);
    int rc = 0;
    {
        auto app = KxCreateTestApplication(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    if (!home.isEmpty()) QDir(home).removeRecursively();
    return rc;
}
