/*
 * Resets the stored form designs of a class to those in an XML file and deletes its user
 * variables. SetUp makes the two states distinguishable: designs reading "shipped" are exported to
 * the file and then overwritten with "changed", so a design that reads "shipped" afterwards was
 * imported. The tests call ResetModule and look at both results through Design and Variables,
 * since designs are matched by prefix and variables by the exact class.
 */
#include "framework/data/kxResetearModulos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ResetModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        m_savedGroup = Session().CurrentUserGroup;
        // ResetModule refuses other groups, so the tests start as an administrator; TearDown puts
        // the former group back.
        Session().CurrentUserGroup = u"Admin"_s;
        file = dir.filePath(u"VavazModules.xml"_s);
        // The shipped designs: two classes that share a prefix and one other.
        TkxDCFormStore store(conn.get());
        for (const QString& id : {u"TqzZEV568"_s, u"TqzZEV568L"_s, u"TqzVE302"_s})
            store.WriteDesign(id, u"Form"_s, u"shipped "_s + id, 1);
        // Has to run between the two loops: earlier the file would lack the designs, later it
        // would hold the changed ones.
        TkxModulesXML().ExportAll(file, conn.get());
        // The users' own versions.
        for (const QString& id : {u"TqzZEV568"_s, u"TqzZEV568L"_s, u"TqzVE302"_s})
            store.WriteDesign(id, u"Form"_s, u"changed "_s + id, 1);
        reset.SetConnection(conn.get());
        reset.SetFileName(file);
    }
    void TearDown() override
    {
        Session().CurrentUserGroup = m_savedGroup;
        conn.reset();
    }

    QString Design(const QString& id)
    {
        TkxDCFormStore::Design d;
        return TkxDCFormStore(conn.get()).ReadDesign(id, u"Form"_s, 1, d) ? d.Object : u"<none>"_s;
    }
    void AddVariable(int company, const QString& id, int user, const QString& name)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        // The names go in as parameters, which lets a test store an ID that contains quotes. The
        // value is a fixed 'x' because the tests compare keys alone.
        q.SetSQLText(u"INSERT INTO _ModulesUser (Empresa, ID, Usr, VarName, V_String) VALUES (:E, :I, :U, :N, 'x')"_s);
        q.ParamByName(u"E"_s).SetValue(company);
        q.ParamByName(u"I"_s).SetValue(id);
        q.ParamByName(u"U"_s).SetValue(user);
        q.ParamByName(u"N"_s).SetValue(name);
        q.ExecSQL();
    }
    // Gives each row as ID/Empresa/Usr/VarName, for example "TqzVE302/1/3/Grid", in a fixed order
    // so that whole lists can be compared.
    QStringList Variables()
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(u"SELECT Empresa, ID, Usr, VarName FROM _ModulesUser ORDER BY ID, Empresa, Usr, VarName"_s);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName(u"ID"_s)->AsString() + u'/' + q.FieldByName(u"Empresa"_s)->AsString() + u'/' +
                        q.FieldByName(u"Usr"_s)->AsString() + u'/' + q.FieldByName(u"VarName"_s)->AsString();
        return rows;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QTemporaryDir dir;
    QString file;
    TResetearModulos reset;

private:
    QString m_savedGroup;
};

TEST_F(ResetModule, ImportsThePrefixAndDeletesTheVariablesOfExactlyThatClass)
{
    AddVariable(1, u"TqzZEV568"_s, -1, u"Position"_s);
    AddVariable(1, u"TqzZEV568"_s, 3, u"Grid"_s);
    AddVariable(2, u"TqzZEV568"_s, 0, u"Grid"_s);
    AddVariable(1, u"TqzZEV568L"_s, 3, u"Grid"_s);
    AddVariable(1, u"TqzVE302"_s, 3, u"Grid"_s);

    reset.ResetModule(u"TqzZEV568"_s);

    EXPECT_EQ(Design(u"TqzZEV568"_s), u"shipped TqzZEV568"_s);
    EXPECT_EQ(Design(u"TqzZEV568L"_s), u"shipped TqzZEV568L"_s); // shares the prefix
    EXPECT_EQ(Design(u"TqzVE302"_s), u"changed TqzVE302"_s);
    // The three rows of TqzZEV568 go whatever their company (1 or 2) or user (-1, 0 or 3).
    // TqzZEV568L keeps its variable although its design was imported again.
    EXPECT_EQ(Variables(), (QStringList{u"TqzVE302/1/3/Grid"_s, u"TqzZEV568L/1/3/Grid"_s}));
}

TEST_F(ResetModule, PrefixIgnoresLetterCase)
{
    reset.ResetModule(u"tqzzev568"_s);
    EXPECT_EQ(Design(u"TqzZEV568"_s), u"shipped TqzZEV568"_s);
    EXPECT_EQ(Design(u"TqzZEV568L"_s), u"shipped TqzZEV568L"_s);
}

TEST_F(ResetModule, TheTypedNameIsAValueNotSql)
{
    AddVariable(1, u"TqzVE302"_s, 3, u"Grid"_s);
    AddVariable(1, u"TqzZEV568"_s, 3, u"Grid"_s);
    // Pasted between quotes into a condition, this would read ID = 'x' OR ID <> '' and match the
    // other rows too. As a value it matches the one row stored under this very text.
    const QString nasty = u"x' OR ID <> '"_s;
    AddVariable(1, nasty, 3, u"Grid"_s);
    reset.ResetModule(nasty);
    EXPECT_EQ(Variables(), (QStringList{u"TqzVE302/1/3/Grid"_s, u"TqzZEV568/1/3/Grid"_s}));
}

TEST_F(ResetModule, OnlyAdministratorsMayReset)
{
    AddVariable(1, u"TqzZEV568"_s, 3, u"Grid"_s);
    Session().CurrentUserGroup = u"Ventas"_s;
    try {
        reset.ResetModule(u"TqzZEV568"_s);
        FAIL() << "a user outside the administrators' group reset a window";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), u"No tiene permisos para realizar esta acción."_s);
    }
    // The permission is checked before any work, so neither the import nor the deletion has left a
    // trace.
    EXPECT_EQ(Design(u"TqzZEV568"_s), u"changed TqzZEV568"_s);
    EXPECT_EQ(Variables(), QStringList{u"TqzZEV568/1/3/Grid"_s});
}

// A blank prefix would fit every design, so the call has to stop before importing; the row added
// with a blank ID must survive as well.
TEST_F(ResetModule, BlankNameChangesNothing)
{
    AddVariable(1, QString(), 3, u"Grid"_s);
    reset.ResetModule(u"  "_s);
    reset.ResetModule(QString());
    EXPECT_EQ(Design(u"TqzZEV568"_s), u"changed TqzZEV568"_s);
    EXPECT_EQ(Design(u"TqzVE302"_s), u"changed TqzVE302"_s);
    EXPECT_EQ(Variables().size(), 1);
}

} // namespace
