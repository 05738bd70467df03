#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLazyLibrary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <link.h>

#include <cstring>

namespace {

// Whether a shared object whose path contains `fragment` is mapped now.
bool Mapped(const char* fragment)
{
    struct Search {
        const char* fragment;
        bool found;
    } search{fragment, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->fragment)) s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

// The client libraries that a SQLite start must not map.
const char* const kLazyLibraries[] = {"libpq.so", "libcurl.so", "libxmlsec1", "libxml2.so", "libsecret-1.so", "libcrypto.so"};

} // namespace

TEST(LazyLibrary, AMissingLibraryOrFunctionIsNamedWithWhatNeededIt)
{
    try {
        TkxLazyLibrary missing("libkx-no-such-library.so.0", "probar la carga");
        FAIL() << "a missing library loaded";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("libkx-no-such-library.so.0"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("probar la carga"))) << e.Message().toStdString();
    }
    const TkxLazyLibrary libm("libm.so.6", "calcular");
    EXPECT_EQ(libm.Function<double (*)(double)>("cos")(0.0), 1.0);
    try {
        libm.Symbol("kx_no_such_function");
        FAIL() << "a missing function was found";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("kx_no_such_function"))) << e.Message().toStdString();
    }
}

// In a process of its own (a death test runs the test program again for
// this test alone): working on SQLite maps none of the libraries that other
// work loads when it first needs them.
TEST(LazyLibraryDeathTest, SqliteWorkLeavesTheOtherClientLibrariesUnloaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int code = 0;
            for (const char* lib : kLazyLibraries)
                if (Mapped(lib)) code = 1;
            QTemporaryDir dir;
            TkxConnection connection;
            connection.SetBackend(TkxBackend::SQLite);
            connection.SetDatabase(dir.filePath(QStringLiteral("lazy.db")));
            connection.Open();
            connection.ExecuteDirect(QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1)"));
            TkxQuery q;
            q.SetConnection(&connection);
            q.SetSQLText(QStringLiteral("SELECT a FROM t"));
            q.Open();
            if (q.Fields()[0]->AsInteger() != 1) code = 2;
            for (const char* lib : kLazyLibraries)
                if (Mapped(lib)) code = 3;
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}
