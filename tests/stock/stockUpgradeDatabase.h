// A test database of an older version of the program, for the tests of an
// upgrade: the declared tables as that version had them, the row triggers
// it had and its version row; company 1 current, the audit off. The
// session is given back afterwards.
#pragma once

#include "app/appLibrary.h"
#include "app/qzProperties.h"
#include "app/upgradeFixture.h"
#include "stock/stockLibrary.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>
#include <memory>

class StockUpgradeDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &stock::Library()});
        conn = KxConnectTestDatabase(db);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // The database as version `version` left it.
    void AtVersion(int version)
    {
        QList<TkxTableDecl> tables = DeclaredTables();
        tables.removeIf([&](const TkxTableDecl& t) { return t.Version > version; });
        for (TkxTableDecl& t : tables) t = TableAtVersion(t, version);
        CreateTables(*conn, tables);
        KxCreateRowTriggersUpTo(*conn, version);
        app::WriteVersion(*conn, version, 0);
    }
    void Exec(const QString& sql) { KxExecWithDates(*conn, sql); }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};
