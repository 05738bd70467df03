/*
 * Checks the text and value rules of connections and queries without opening any of them. The
 * connection string combines the connection's own settings with the global application name and
 * password; the other tests set values in and out of range and read back what was kept.
 */
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

TEST(TkxConnection, ConnectionStringKeysWithoutPassword)
{
    struct Case { QString user, server; const char* expected; };
    DBApplicationName() = QStringLiteral("ZEV sql - Prueba");
    DBPassword() = QStringLiteral("secreto");
    // An empty user switches to integrated security and drops User ID; an empty server drops Data
    // Source, so the string ends in the semicolon after User ID.
    const Case cases[] = {
        {"sa", "SRV", "Provider=SQLite;Persist Security Info=False;Initial Catalog=VAVAZ;App=ZEV sql - Prueba;User ID=sa;Data Source=SRV"},
        {"", "SRV", "Provider=SQLite;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=VAVAZ;App=ZEV sql - Prueba;Data Source=SRV"},
        {"sa", "", "Provider=SQLite;Persist Security Info=False;Initial Catalog=VAVAZ;App=ZEV sql - Prueba;User ID=sa;"},
    };
    for (const Case& c : cases) {
        TkxConnection conn;
        conn.SetDatabase(QStringLiteral("VAVAZ"));
        conn.SetUserName(c.user);
        conn.SetServer(c.server);
        conn.BuildConnectionString();
        EXPECT_EQ(conn.ConnectionString().toStdString(), c.expected);
        EXPECT_FALSE(conn.ConnectionString().contains(QStringLiteral("secreto")));
    }
    DBPassword().clear();
}

TEST(TkxConnection, ModesOutsideOneToSevenAreUnspecified)
{
    TkxConnection conn;
    EXPECT_EQ(conn.Mode(), 0);
    // One connection takes these in turn, so 9 right after 7 shows that a bad mode resets to 0
    // instead of leaving the old one.
    const std::pair<int, int> cases[] = {{1, 1}, {0, 0}, {7, 7}, {9, 0}, {3, 3}, {8, 0}, {-1, 0}};
    for (const auto& [mode, kept] : cases) {
        conn.SetMode(mode);
        EXPECT_EQ(conn.Mode(), kept) << mode;
    }
}

TEST(TkxQuery, ParamsFollowTheTextAndUnknownNamesFail)
{
    TkxQuery q;
    q.SetSQLText(QStringLiteral("SELECT * FROM T WHERE Empresa = :PARAM_EMPRESA AND Codigo = :@Codigo"));
    ASSERT_EQ(q.Params().Count(), 2);
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(1);
    // PARAM_EMPRESA is still in the text, so its value 1 survives; @Codigo is gone and its lookup
    // throws.
    q.SetSQLText(QStringLiteral("SELECT * FROM T WHERE Empresa = :PARAM_EMPRESA"));
    EXPECT_EQ(q.ParamByName(QStringLiteral("param_empresa")).Value(), Variant(1));
    EXPECT_THROW(q.ParamByName(QStringLiteral("@Codigo")), EDatabaseError);
    q.SetCursorType(7);
    EXPECT_EQ(q.CursorType(), 0);
    q.SetCursorType(3);
    EXPECT_EQ(q.CursorType(), 3);
}
