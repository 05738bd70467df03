// The CRM check on a real database, once per backend: the worker's own
// connection, made from the shared connection's settings, reads the same
// database, and what it finds becomes the notifications of the open company
// and of the others.
#include "app/kxNotifications.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Runs a CRM check from end to end on a real database: a query installed for the test reads a
// small activities table from the worker, and the companies it finds turn into rows of the
// notifier's list. The check depends on process-wide state, namely the session, the main
// connection, the password and the query, so these are set before the notifier starts and put back
// or cleared at the end. The first check finds two companies and the second only the open one,
// which changes the wording.
TEST(CRMCheck, TheWorkerReadsTheSharedDatabaseOnItsOwnConnection)
{
    const TkxSession saved = Session();
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn = KxConnectTestDatabase(db);
    using T = TFieldType;
    CreateTables(*conn, {KxTestTable(QStringLiteral("ActividadesPrueba"),
                                     {NotNull(SchemaColumn("Id", T::Integer)), SchemaColumn("Vendedor", T::String, 20)},
                                     {QStringLiteral("Id")}, true)});
    // V01 has activities in company 1 and two in company 2; V02 has one in company 3.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ActividadesPrueba (Empresa, Id, Vendedor) VALUES (1, 1, 'V01'), "
                                       "(2, 2, 'V01'), (3, 3, 'V02'), (2, 4, 'V01')"));
    SetMainConnection(conn.get());
    const QString savedPassword = DBPassword();
    DBPassword() = db.Params().Password;
    Session().CurrentCompany = 1;

    std::atomic<bool> ownConnection{false};
    SetCRMOverdueActivitiesQuery([&](TkxConnection& c, const QString& salesperson) {
        // Runs on the worker's thread, hence the atomic flag. Comparing addresses shows that the
        // connection handed in is not the shared one.
        ownConnection = &c != conn.get();
        TkxQuery q;
        q.SetConnection(&c);
        // DISTINCT reduces the three rows of V01 to companies 1 and 2, so each company gives one
        // notification.
        q.SetSQLText(QStringLiteral("SELECT DISTINCT Empresa FROM ActividadesPrueba WHERE Vendedor = :PARAM_V ORDER BY Empresa"));
        q.ParamByName(QStringLiteral("PARAM_V")).SetAsString(salesperson);
        q.Open();
        TCRMCheckResult r;
        for (q.First(); !q.Eof(); q.Next()) r.Companies << q.FieldByName(QStringLiteral("Empresa"))->AsInteger();
        r.Kind = r.Companies.isEmpty() ? 0 : 1;
        return r;
    });
    {
        // The notifier lives in its own block so that it is gone before the connection is
        // released.
        TkxNotifier n;
        n.StartCRMTimer(QStringLiteral("V01"));
        ASSERT_TRUE(n.StartCRMCheck());
        n.CRMRunner()->Wait();
        EXPECT_TRUE(ownConnection.load());
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT 1")), QStringList{"1"}); // the shared one still serves
        TDataSet* ds = n.Notifications()->DataSet();
        QStringList rows;
        for (ds->First(); !ds->Eof(); ds->Next())
            rows << ds->FieldByName(QStringLiteral("Text"))->AsString() + "|" +
                        ds->FieldByName(QStringLiteral("Company"))->AsString();
        // With more than one company, even the open one, 1, is named in the text.
        EXPECT_EQ(rows, (QStringList{"Hay Actividades Pendientes en Empresa: 1|1",
                                     "Hay Actividades Pendientes en Empresa: 2|2"}));
        // A salesperson with activities only in the open company: no suffix.
        n.SetNotificationsPending(false);
        Session().CurrentCompany = 3;
        n.StartCRMTimer(QStringLiteral("V02"));
        ASSERT_TRUE(n.StartCRMCheck());
        n.CRMRunner()->Wait();
        ASSERT_FALSE(ds->IsEmpty());
        ds->First();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("Hay Actividades Pendientes"));
        EXPECT_EQ(ds->RecordCount(), 1);
    }
    // The query captures conn by reference, so it is removed before this function's locals go
    // away.
    SetCRMOverdueActivitiesQuery({});
    // Cleared before conn.reset(), so the main connection does not point at a destroyed object.
    SetMainConnection(nullptr);
    DBPassword() = savedPassword;
    conn.reset();
    Session() = saved;
}

} // namespace
