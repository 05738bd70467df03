// Filters typed in an options sheet reach the database only as values the
// query maker binds: the rows found are exactly those that hold the text.
#include "framework/windows/kxModInputUtils.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// Held as a static because GetParams hands out its address, which must stay valid as long as a
// component uses it. The same declaration creates the table, so both sides agree on the columns.
const TkxTableDecl& ClientesTable()
{
    static const TkxTableDecl t = KxTestTable(
        QStringLiteral("Clientes"),
        {SchemaColumn("Codigo", T::Integer), SchemaColumn("Nombre", T::String, 60), SchemaColumn("Estado", T::Smallint)},
        {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcClientes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        CustomDefinitions = false;
        p.Table = &ClientesTable();
    }
    void DefineFields() override
    {
        DeclaredField(QStringLiteral("Nombre"))->SetDisplayLabel(QStringLiteral("Nombre del cliente"));
        DeclaredField(QStringLiteral("Estado"))->SetDisplayFormat(QStringLiteral("|Activo|Bloqueado"));
    }
};

// Pasted into SQL text, the quote would end the literal and the rest would run as a statement of
// its own. Here it is a client's name and must be matched as plain text.
const QString kQuoted = QStringLiteral("O'Brien'); DELETE FROM Clientes; --");

} // namespace

TEST(FilterSheetDb, TypedFiltersFindExactlyTheRowsThatHoldTheText)
{
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn = KxConnectTestDatabase(db);
    CreateTables(*conn, {ClientesTable()});
    // Company, code, name and state. State 0 is shown as Activo and 1 as Bloqueado. The last row
    // belongs to company 2, so with company 1 current the filter "ana*" finds code 1 and not code
    // 4.
    const QList<VariantList> rows = {{1, 1, QStringLiteral("Ana García"), 0}, {1, 2, kQuoted, 1},
                                     {1, 3, QStringLiteral("100% algodón_"), 0}, {2, 4, QStringLiteral("Ana"), 0}};
    for (const VariantList& row : rows) {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(QStringLiteral("INSERT INTO Clientes VALUES (:E, :C, :N, :S)"));
        for (int i = 0; i < row.size(); ++i) cmd.Parameters().Item(i).SetValue(row[i]);
        cmd.Execute();
    }
    Session().CurrentCompany = 1;
    {
        // This block destroys the sheet, the maker and the component before conn.reset() drops the
        // connection they were given.
        QObject owner;
        auto* clientes = CreateDataComponent<TdcClientes>(&owner, conn.get());
        TkxQueryMaker maker(&owner);
        maker.Sources.Add(clientes);
        maker.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
        maker.Order.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
        maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
        maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Estado"));
        TkxDataSheet sheet;
        ShowMakerFiltersInSheet(&sheet, &maker);
        TkxDataSheetNode* top = sheet.FindNode(QStringLiteral("Filtros"));
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->ChildCount(), 2);
        struct Case {
            QString nombre;
            QString estado;
            QStringList codes;
        };
        // The % and _ are wildcards of SQL LIKE but plain characters here: only "100% algodón_"
        // holds them, whereas as wildcards they would match the other names too. Similarly, "*' OR
        // '1'='1" could let in unrelated rows if it became SQL, and must find none.
        const std::vector<Case> cases = {
            {kQuoted, QString(), {"2"}},
            {QStringLiteral("*'); DELETE*"), QString(), {"2"}},
            {QStringLiteral("*' OR '1'='1"), QString(), {}},
            {QStringLiteral("*%*"), QString(), {"3"}},
            {QStringLiteral("*_"), QString(), {"3"}},
            {QStringLiteral("ana*"), QString(), {"1"}},
            {QString(), QStringLiteral("Bloqueado"), {"2"}},
            {QStringLiteral("<>Ana García"), QStringLiteral("Activo"), {"3"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.nombre.toStdString() + " / " + c.estado.toStdString());
            top->Child(0)->SetText(c.nombre);
            top->Child(1)->SetText(c.estado);
            // The texts pass from the rows to the filters, and then Prepare and Open run the query
            // with them. Both rows are set in each round, so an empty text also removes the
            // previous round's filter.
            ReadFiltersFromSheet(&sheet);
            maker.Prepare();
            maker.Open();
            QStringList codes;
            TkxQuery* q = maker.GetQuery();
            for (q->First(); !q->Eof(); q->Next()) codes << q->Fields()[0]->AsString();
            EXPECT_EQ(codes, c.codes);
            maker.Close();
        }
    }
    conn.reset();
}
