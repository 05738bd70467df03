// The companies the company chooser lists: by number from the one typed,
// by a part of the name, all for a blank text, never those denied to the
// user's group, with the text typed reaching the database only as a value.
#include "masters/pcSeleccionEmpresa.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masters;

namespace {

class Chooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        // The two tables the search reads, as small as it needs them.
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Empresa (ID SMALLINT PRIMARY KEY, Nombre VARCHAR(100), NIF VARCHAR(20))"));
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE UsuariosGruposEmpresa (Grupo VARCHAR(50), Empresa SMALLINT)"));
        const char* names[] = {"Ana Frutas", "Banana SL", "Construcciones", "MARIANA 50%", "Hierros_Norte"};
        for (int i = 0; i < 5; ++i)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (%1, '%2')").arg(i + 1).arg(QLatin1String(names[i])));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa VALUES ('Ventas', 2)"));
        SetDeniedCompaniesQuery(QStringLiteral("SELECT Empresa FROM UsuariosGruposEmpresa WHERE UsuariosGruposEmpresa.Grupo = :PARAM_GRUPO"));
    }
    void TearDown() override
    {
        SetDeniedCompaniesQuery(QString());
        conn.reset();
    }
    QList<int> Search(const QString& text, const QString& group = QStringLiteral("Ventas"), int max = 0)
    {
        TkxQuery q;
        SearchCompanies(*conn, q, text, group, max);
        QList<int> ids;
        for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName(QStringLiteral("ID"))->AsInteger();
        return ids;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(Chooser, TextDecidesTheCompaniesListed)
{
    struct Case {
        QString text;
        QList<int> ids;
    } cases[] = {
        {"", {1, 3, 4, 5}},
        {"   ", {1, 3, 4, 5}},
        {"3", {3, 4, 5}},
        {"ana", {1, 4}},         // letter case ignored; Banana (2) is denied to Ventas
        {"a 50%", {4}},          // "%" is a character, not a wildcard
        {"a_f", {}},             // nor is "_" ("Ana Frutas" has no "_")
        {"_", {5}},
        {"9", {}},
        {"2abc", {}},            // a number that is not one lists none
        {"99999", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Search(c.text), c.ids) << c.text.toStdString();
}

TEST_F(Chooser, TheAdministratorsGroupInAnyCaseSeesEveryCompany)
{
    EXPECT_EQ(Search(QString(), QStringLiteral("aDmIn")), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Search(QStringLiteral("2"), QStringLiteral("ADMIN")), (QList<int>{2, 3, 4, 5}));
}

TEST_F(Chooser, ADeniedCompanyStaysHiddenAlsoWhenItsNumberIsTyped)
{
    EXPECT_EQ(Search(QStringLiteral("2")), (QList<int>{3, 4, 5}));
    EXPECT_EQ(Search(QStringLiteral("banana")), QList<int>{});
}

TEST_F(Chooser, TypedTextAndGroupAreValuesNotSql)
{
    // Texts that would widen or break the condition were they part of the SQL.
    EXPECT_EQ(Search(QStringLiteral("x' OR '1'='1")), QList<int>{});
    EXPECT_EQ(Search(QStringLiteral("%' OR 1=1 --")), QList<int>{});
    EXPECT_EQ(Search(QString(), QStringLiteral("Ventas' OR Grupo <> 'x")), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Search(QStringLiteral("Construcciones")), QList<int>{3});
}

TEST_F(Chooser, RowLimit)
{
    EXPECT_EQ(Search(QString(), QStringLiteral("Admin"), 2), (QList<int>{1, 2}));
}

TEST(ChooserProfile, SaveActiveCompanyWritesTheOpenProfile)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    Session().ProfileRegistryKey = ProfileKeyOf(QStringLiteral("Prueba"));
    SaveActiveCompany(7);
    EXPECT_EQ(TkxApplicationRegistry(ProfileKeyOf(QStringLiteral("Prueba"))).ReadInteger(QStringLiteral("EmpresaActiva"), 0), 7);
    Session() = TkxSession();
}

} // namespace
