// The list reports of the audit trail: each keeps its own kind of rows and
// shows the user's login beside them, also for rows of no user.
#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "framework/data/dmAudit.h"
#include "app/ui/appProgram.h"
#include "app/ui/qrAudit.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Builds a new database with three audit rows, two with TableId 0 and one with TableId 1, and
// checks which of them each report returns. Run sets a report's columns and filters, executes it
// without a window and turns its query into sorted text rows that the tests compare. The second
// test goes through the module windows instead and looks only at the report each one holds. Both
// paths use the fixture's connection: the reports get it directly, the windows through the main
// connection.
class AuditReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is global to the process, so it is blanked here and again in TearDown to
        // keep one test's state out of the next.
        Session() = TkxSession();
        RegisterLibraries(ProgramLibraries());
        conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO _Audit (TableId, Action, TableName, KeyId, UserCode) VALUES (0, 1, 'Clientes', '7', 0)"));
        // The NULL user has no login to match, unlike code 0 in the other two rows, which reads
        // back as Admin. The row must still be listed, as "Articulos|A1|" with an empty login.
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO _Audit (TableId, Action, TableName, KeyId, UserCode) VALUES (0, 0, 'Articulos', 'A1', NULL)"));
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO _Audit (TableId, Action, TableName, KeyId, UserCode) VALUES (1, 3, 'VE302', '', 0)"));
    }
    void TearDown() override
    {
        conn.reset();
        Session() = TkxSession();
    }
    // Runs the report to its owner and returns "table|key|login" per row, sorted.
    static QStringList Run(TqrAudit& report, const QString& tableFilter = QString())
    {
        // Columns and filters stay in the report between runs, so both are cleared first; the same
        // report can then run again with another table filter.
        report.DesignColumns.Clear();
        report.DesignColumns.Add(QStringLiteral("TableName"), QStringLiteral("_Audit"));
        report.DesignColumns.Add(QStringLiteral("KeyId"), QStringLiteral("_Audit"));
        report.DesignColumns.Add(QStringLiteral("Login"), QStringLiteral("Usuarios"));
        report.Filters.Clear();
        // A filter the user typed on the kind of row does not widen the report.
        report.Filters.Add(QStringLiteral("_Audit"), QStringLiteral("TableId"))->Expression = QStringLiteral("0..1");
        if (!tableFilter.isEmpty())
            report.Filters.Add(QStringLiteral("_Audit"), QStringLiteral("TableName"))->Expression = tableFilter;
        report.Output = TkxLineReportOutput::lroOwner;
        report.Execute();
        QStringList rows;
        TDataSet* d = report.QueryMaker()->GetQuery();
        for (d->First(); !d->Eof(); d->Next()) {
            QStringList values;
            for (TField* f : d->Fields()) values << f->AsString();
            // Only the three columns asked for are compared; further fields of the query are
            // dropped.
            rows << values.mid(0, 3).join(u'|');
        }
        // Sorting makes the comparison independent of the order the query returns.
        rows.sort();
        return rows;
    }

    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(AuditReports, ChangesAndAccessesKeepTheirOwnRows)
{
    TqrAudit changes(nullptr, conn.get());
    EXPECT_EQ(Run(changes), (QStringList{"Articulos|A1|", "Clientes|7|Admin"}));
    // Of the two change rows, the typed table name leaves one, so this filter does narrow the
    // report.
    EXPECT_EQ(Run(changes, QStringLiteral("Clientes")), QStringList{"Clientes|7|Admin"});
    // The table names offered are the database's own tables.
    TField* tableName = changes.dcAudit->FieldByName(QStringLiteral("TableName"));
    EXPECT_TRUE(GetFieldAnnex(tableName)->GetOptions()->contains(QStringLiteral("Usuarios")));
    EXPECT_FALSE(GetFieldAnnex(tableName)->GetOptions()->contains(QStringLiteral("_Audit")));
    EXPECT_FALSE(changes.dcUsuarios->FieldByName(QStringLiteral("Password"))->Visible());

    TqrAuditAccess accesses(nullptr, conn.get());
    EXPECT_EQ(Run(accesses), QStringList{"VE302||Admin"});
    TField* action = accesses.dcAudit->FieldByName(QStringLiteral("Action"));
    EXPECT_EQ(action->DisplayLabel(), QStringLiteral("Tipo Acceso"));
    EXPECT_EQ(accesses.dcAudit->FieldByName(QStringLiteral("TableName"))->DisplayLabel(), QStringLiteral("Id. Modulo"));
    EXPECT_FALSE(accesses.dcAudit->FieldByName(QStringLiteral("KeyId"))->Visible());
}

TEST_F(AuditReports, TheListWindowsCarryTheirReports)
{
    // CreateModule receives only a class name, so the connection must be in place before the loop.
    // It is withdrawn at the end because the fixture owns it and destroys it in TearDown.
    SetMainConnection(conn.get());
    const struct {
        const char* className;
        const char* title;
        int tableId;
    } windows[] = {{"TqzGN110", "Listado Auditoría de Cambios en Tablas", 0}, {"TqzGN110A", "Listado Auditoría de Accesos", 1}};
    for (const auto& k : windows) {
        TkxModuleForm* w = CreateModule(QString::fromLatin1(k.className));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(k.title));
        auto* report = dynamic_cast<TqrAudit*>(dynamic_cast<TkxModuleLinesReport*>(w)->Report());
        ASSERT_NE(report, nullptr);
        // Both windows' reports are reached as TqrAudit, so TableId is what tells them apart.
        EXPECT_EQ(report->TableId, k.tableId);
        FreeModule(w);
    }
    SetMainConnection(nullptr);
}

} // namespace
