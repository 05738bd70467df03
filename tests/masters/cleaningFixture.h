// The stage of the data-cleaning tests: a database with the framework's and
// the masters' tables, company 1 open, the libraries given registered, and
// the connection the units run on; the phases a unit went through and its
// notes. The tests of each area add their own tables.
#pragma once

#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "masters/puLimpiezaDatos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

class CleaningFixture : public ::testing::Test {
protected:
    // The tables and libraries of the area under test, masters' excluded.
    void Prepare(const QList<TkxTableDecl>& tables, TkxLibraryList libraries)
    {
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
        });
        CreateTables(*conn, tables);
        libraries.prepend(&masters::Library());
        RegisterLibraries(libraries);
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 3;
        Session().AuditDataChanges = false;
        process = KxTestDatabaseConnection(db);
    }
    void TearDown() override
    {
        process.reset();
        conn.reset();
        Session() = saved;
    }
    void Sql(const QString& text) { conn->ExecuteDirect(text); }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromLatin1(sql), true); }

    // Runs a unit, keeping its phases.
    bool Run(masters::TpuLimpiezaDatos& unit)
    {
        unit.ShowIncidencesAtEnd = false;
        unit.OnPhase = [this](const QString& task, const QString& phase, int) { phases << task + u'/' + phase; };
        return unit.Execute(true);
    }
    static QStringList Notes(const TkxProcessUnit& unit)
    {
        QStringList l;
        for (int i = 0; i < unit.Incidences().Count(); ++i) l << unit.Incidences().GetItem(i).Text;
        return l;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TkxConnection> process;
    QStringList phases;
};
