/*
 * Runs the query maker against a test database: the tests describe a query through sources, joins,
 * columns, filters and order, prepare and open it, and compare the rows read back. The fixture
 * fills the tables with rows of companies 1 and 2 and sets the session to company 1, so a row of
 * company 2 in a result means that the company condition was lost. The data components supply the
 * table declarations, captions and formats. Rows and a column's Field are read only after Prepare
 * or PrepareQuery and then Open.
 */
#include "framework/data/kxQuery.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// Built once on first use, so the pointer that the data components hand over stays valid. The
// closing true makes it a per-company table with a company column ahead of the declared ones,
// which is why the inserts give four values for three columns.
const TkxTableDecl& ClientesTable()
{
    static const TkxTableDecl t =
        KxTestTable(QStringLiteral("Clientes"),
                    {SchemaColumn("Codigo", T::Integer), SchemaColumn("Nombre", T::String, 60), SchemaColumn("Estado", T::Smallint)},
                    {QStringLiteral("Codigo")}, true);
    return t;
}

const TkxTableDecl& PedidosTable()
{
    static const TkxTableDecl t =
        KxTestTable(QStringLiteral("Pedidos"),
                    {SchemaColumn("Numero", T::Integer), SchemaColumn("Cliente", T::Integer), SchemaColumn("Importe", T::BCD)},
                    {QStringLiteral("Numero")}, true);
    return t;
}

// Sales areas, each of one customer: a code of its own beside the customer's.
const TkxTableDecl& ZonasTable()
{
    static const TkxTableDecl t =
        KxTestTable(QStringLiteral("Zonas"), {SchemaColumn("Codigo", T::String, 10), SchemaColumn("Cliente", T::Integer)},
                    {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcZonas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        CustomDefinitions = false;
        p.Table = &ZonasTable();
    }
};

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
        DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
        DeclaredField(QStringLiteral("Nombre"))->SetDisplayLabel(QStringLiteral("Nombre del cliente"));
        TkxSmallintField* estado = DeclaredField<TkxSmallintField>(QStringLiteral("Estado"));
        estado->SetDisplayLabel(QStringLiteral("Situación"));
        // The words stand for the values 0, 1 and so on: 0 reads Activo and 1 reads Bloqueado.
        // Filters accept the same words, so a change here also changes what the filter test finds.
        estado->SetDisplayFormat(QStringLiteral("|Activo|Bloqueado"));
    }
};

class TdcPedidos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        CustomDefinitions = false;
        p.Table = &PedidosTable();
    }
    void DefineFields() override
    {
        DeclaredField(QStringLiteral("Numero"))->SetDisplayLabel(QStringLiteral("Pedido"));
        TkxBCDField* importe = DeclaredField<TkxBCDField>(QStringLiteral("Importe"));
        importe->SetDisplayLabel(QStringLiteral("Importe total"));
        importe->SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
};

// Stored as a customer's name. Its quote and semicolon would end the literal and the statement if
// filter text were pasted into the SQL instead of being passed as a parameter.
const QString kQuoted = QStringLiteral("O'Brien; DROP TABLE Clientes; --");
const QString kKeywords = QStringLiteral("select * from Pedidos where 1=1");

class QueryMakerDb : public ::testing::Test {
protected:
    // The tables have to exist before the inserts, and the connection before both. The session's
    // company is set before the components and the maker are created.
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, {ClientesTable(), PedidosTable(), ZonasTable()});
        Run(QStringLiteral("INSERT INTO Clientes VALUES (:E, :C, :N, :S)"), {1, 1, QStringLiteral("Ana García"), 0});
        Run(QStringLiteral("INSERT INTO Clientes VALUES (:E, :C, :N, :S)"), {1, 2, kQuoted, 1});
        Run(QStringLiteral("INSERT INTO Clientes VALUES (:E, :C, :N, :S)"), {1, 3, kKeywords, 0});
        // Company 2 reuses customer code 1, so a join on the code alone would mix the orders of
        // both companies.
        Run(QStringLiteral("INSERT INTO Clientes VALUES (:E, :C, :N, :S)"), {2, 1, QStringLiteral("Otra empresa"), 0});
        // Money units are ten-thousandths: 1005000 is 100.50. Company 1 has 100.50 and 50 for
        // customer 1, 30 for customer 2 and 5 for customer 3; the 999 belongs to company 2 and
        // would visibly upset a total.
        for (const VariantList& row : {VariantList{1, 10, 1, Money::FromUnits(1005000)}, VariantList{1, 11, 1, Money::FromInt(50)},
                                       VariantList{1, 12, 2, Money::FromInt(30)}, VariantList{1, 13, 3, Money::FromInt(5)},
                                       VariantList{2, 14, 1, Money::FromInt(999)}})
            Run(QStringLiteral("INSERT INTO Pedidos VALUES (:E, :N, :C, :I)"), row);
        Session().CurrentCompany = 1;
        clientes = CreateDataComponent<TdcClientes>(owner.get(), conn.get());
        pedidos = CreateDataComponent<TdcPedidos>(owner.get(), conn.get());
        maker = new TkxQueryMaker(owner.get());
    }
    // The components and the maker belong to owner and go before the connection they use. db is
    // declared first, so it is destroyed after conn.
    void TearDown() override
    {
        owner.reset();
        conn.reset();
    }
    // Binds by position: the first value goes to the first parameter, whatever its name. The text
    // has to be set before that, because the parameters come from it.
    void Run(const QString& sql, const VariantList& values)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(sql);
        for (int i = 0; i < values.size(); ++i) cmd.Parameters().Item(i).SetValue(values[i]);
        cmd.Execute();
    }
    // The first column of every row of the open maker.
    QStringList FirstColumn()
    {
        QStringList values;
        TkxQuery* q = maker->GetQuery();
        // The loop ends past the last row, so a caller that reads a field afterwards has to move
        // to a row first.
        for (q->First(); !q->Eof(); q->Next()) values << q->Fields()[0]->AsString();
        return values;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    TdcClientes* clientes = nullptr;
    TdcPedidos* pedidos = nullptr;
    TkxQueryMaker* maker = nullptr;
};

// Company 1's orders add up to 150.50 for Ana, 30 for customer 2 and 5 for customer 3. Descending
// order by name puts O'Brien before Ana.
TEST_F(QueryMakerDb, JoinGroupHavingAndOrder)
{
    maker->Sources.Add(pedidos);
    maker->Sources.Add(clientes);
    maker->Joins.Add(QStringLiteral("Pedidos"), QStringLiteral("Cliente"), QStringLiteral("Clientes"), QStringLiteral("Codigo"), 2);
    maker->Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
    TkxQueryCol* total = maker->Columns.AddExpression(QStringLiteral("Total"), QStringLiteral("SUM(Pedidos.Importe)"),
                                                      QStringLiteral("Total pedido"), TFieldType::BCD);
    total->Aggregate = true;
    maker->Having = QStringLiteral("SUM(Pedidos.Importe) > 20");
    maker->Order.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"), true);
    maker->PrepareQuery(true);
    maker->Open();
    // Company 2's order of Ana is not counted; the customer with 5 is left out by HAVING.
    EXPECT_EQ(FirstColumn(), (QStringList{kQuoted, QStringLiteral("Ana García")}));
    TkxQuery* q = maker->GetQuery();
    // The last row is Ana's: 100.50 + 50 = 150.50, or 1505000 units.
    q->Last();
    ASSERT_NE(total->Field, nullptr);
    EXPECT_EQ(total->Field->Value().ToMoney(), Money::FromUnits(1505000));
    EXPECT_EQ(total->Field->DisplayLabel(), QStringLiteral("Total pedido"));
}

TEST_F(QueryMakerDb, UserFiltersFindExactlyTheRowsThatHoldTheText)
{
    struct Case {
        const char* field;
        QString filter;
        QStringList codes;
    };
    // A star stands for any text, a bar joins alternatives, an ampersand joins conditions that
    // must all hold, and 2.. is a range without an upper end. Upper and lower case are alike, so
    // ana garcía finds Ana García. The text with OR '1'='1 must find nothing: it would return
    // every customer if it were read as SQL. Bloqueado is turned into the stored value 1 before
    // the comparison.
    const std::vector<Case> cases = {
        {"Nombre", kQuoted, {"2"}},
        {"Nombre", QStringLiteral("*'Brien; DROP*"), {"2"}},
        {"Nombre", QStringLiteral("*' OR '1'='1"), {}},
        {"Nombre", kKeywords, {"3"}},
        {"Nombre", QStringLiteral("ana garcía"), {"1"}},
        {"Nombre", QStringLiteral("Ana*|*where*"), {"1", "3"}},
        {"Codigo", QStringLiteral("2.."), {"2", "3"}},
        {"Codigo", QStringLiteral("<>2&<>3"), {"1"}},
        {"Estado", QStringLiteral("Bloqueado"), {"2"}},
    };
    maker->Sources.Add(clientes);
    maker->Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    maker->Order.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        // Only the filter is replaced in each round; sources, columns and order stay, and Prepare
        // takes in the change.
        maker->Filters.Clear();
        maker->Filters.Add(QStringLiteral("Clientes"), QString::fromLatin1(c.field))->Expression = c.filter;
        maker->Prepare();
        maker->Open();
        EXPECT_EQ(FirstColumn(), c.codes);
        maker->Close();
    }
    // Same statement, new value: the parameters follow the filter.
    maker->Filters.Items(0)->Expression = QStringLiteral("Activo");
    // The filter just changed is the one on Estado, left by the last case of the list; a case
    // added after it would break this step. Activo becomes 0, the state of customers 1 and 3.
    maker->Prepare();
    maker->Open();
    EXPECT_EQ(FirstColumn(), (QStringList{"1", "3"}));
}

// The filter leaves one row, order 12 of customer 2, whose state is 1. The indexes below follow
// the order of adding: Numero, Importe, Codigo, Estado.
TEST_F(QueryMakerDb, ColumnsTakeTheSourceCaptionsAndFormats)
{
    maker->Sources.Add(pedidos);
    maker->Sources.Add(clientes);
    maker->Joins.Add(QStringLiteral("Pedidos"), QStringLiteral("Cliente"), QStringLiteral("Clientes"), QStringLiteral("Codigo"), 0);
    for (const char* name : {"Numero", "Importe"}) maker->Columns.Add(QStringLiteral("Pedidos"), QString::fromLatin1(name));
    maker->Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    maker->Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Estado"));
    maker->ResultFields.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"));
    maker->Filters.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"))->Expression = QStringLiteral("12");
    maker->Prepare();
    maker->Open();
    // Without attributes a column shows its own text.
    EXPECT_EQ(maker->Columns.Items(1)->Field->DisplayLabel(), QStringLiteral("Pedidos.Importe"));
    // Switched on after Open: the fields of the open result take captions and formats without a
    // new Prepare.
    maker->SetApplyFieldAttributes(true);
    struct Expected {
        int column;
        const char* label;
        const char* format;
    };
    for (const Expected& e : {Expected{0, "Pedido", ""}, Expected{1, "Importe total", "#,##0.00"}, Expected{2, "Código", ""},
                              Expected{3, "Situación", "|Activo|Bloqueado"}}) {
        const TField* f = maker->Columns.Items(e.column)->Field;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(e.label));
        EXPECT_EQ(f->DisplayFormat(), QString::fromUtf8(e.format));
    }
    // The option column shows the option's text.
    TField* estado = maker->Columns.Items(3)->Field;
    ASSERT_TRUE(estado->OnGetText);
    QString text;
    estado->OnGetText(estado, text, true);
    EXPECT_EQ(text, QStringLiteral("Bloqueado"));
    // The result fields read the row.
    EXPECT_EQ(maker->ResultFields.GetValues().ToInt(), 12);
    EXPECT_EQ(maker->ResultFields.GetFieldNames().toLower(), QStringLiteral("numero"));
}

TEST_F(QueryMakerDb, ComputedColumnsTakeTheirDeclaredTypeAndFormat)
{
    maker->Sources.Add(pedidos);
    maker->SetApplyFieldAttributes(true);
    maker->Columns.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"));
    maker->Columns.AddExpression(QStringLiteral("Veinte"), QStringLiteral("Pedidos.Importe * 20"), QStringLiteral("Veinte veces"),
                                 TFieldType::BCD, QStringLiteral("#,##0.000"));
    // A stand-in of the catalogue for a field the table lacks.
    maker->CalculatedColumns.AddExpression(QStringLiteral("Siguiente"), QStringLiteral("Pedidos.Numero + 1"), QString(),
                                           TFieldType::Integer)->TableName = QStringLiteral("Pedidos");
    // Pedidos declares no such field, so this column resolves to the calculated one that carries
    // the same table and name.
    maker->Columns.Add(QStringLiteral("Pedidos"), QStringLiteral("Siguiente"));
    maker->Order.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"));
    maker->Prepare();
    maker->Open();
    const TField* veinte = maker->Columns.Items(1)->Field;
    const TField* siguiente = maker->Columns.Items(2)->Field;
    ASSERT_NE(veinte, nullptr);
    ASSERT_NE(siguiente, nullptr);
    EXPECT_EQ(veinte->DataType(), TFieldType::BCD);
    EXPECT_TRUE(IsNumericField(siguiente));
    // Each row as shown: the amount in its format, and both on the right.
    QStringList shown;
    TkxQuery* q = maker->GetQuery();
    for (q->First(); !q->Eof(); q->Next())
        shown << veinte->DisplayText() + u'|' + siguiente->DisplayText() + u'|' +
                     (veinte->Alignment() == Qt::AlignRight && siguiente->Alignment() == Qt::AlignRight ? u'>' : u'<');
    // The amounts times 20: 100.50 gives 2.010,000, with the three decimals of the column's own
    // format and not the two of Importe. Company 2's order 14 would show as a fifth row.
    EXPECT_EQ(shown, (QStringList{"2.010,000|11|>", "1.000,000|12|>", "600,000|13|>", "100,000|14|>"}));
    q->First();
    EXPECT_EQ(veinte->Value().ToMoney(), Money::FromInt(2010));
}

// Company 1's orders name customers 1, 1, 2 and 3. Duplicates go before the limit counts, which
// leaves 1 and 2; limiting first would leave 1 alone.
TEST_F(QueryMakerDb, LimitDistinctAndRequery)
{
    maker->Sources.Add(pedidos);
    maker->Columns.Add(QStringLiteral("Pedidos"), QStringLiteral("Cliente"));
    maker->Order.Add(QStringLiteral("Pedidos"), QStringLiteral("Cliente"));
    maker->Distinct = true;
    maker->Top = 2;
    maker->Prepare();
    maker->Open();
    EXPECT_EQ(FirstColumn(), (QStringList{"1", "2"}));

    Run(QStringLiteral("DELETE FROM Pedidos WHERE Cliente = :C"), {1});
    // Runs the prepared statement again; with customer 1's orders gone, the limit of two lets
    // customer 3 in.
    maker->Requery();
    EXPECT_EQ(FirstColumn(), (QStringList{"2", "3"}));

    // An unchanged description keeps the statement.
    maker->Prepare();
    EXPECT_TRUE(maker->Prepared());
    EXPECT_TRUE(maker->GetQuery()->SQLText().endsWith(QStringLiteral("LIMIT 2\r\n")));
}

// Both tables have a column Codigo, so the result fields need different names; under one shared
// name FindField could not return the right field for each column.
TEST_F(QueryMakerDb, ColumnsOfOneNameFromTwoTablesAreToldApart)
{
    // The values are company, zone code and customer. Customer 3 gets no zone, so the inner join
    // leaves it out of the expected rows.
    Run(QStringLiteral("INSERT INTO Zonas VALUES (:E, :C, :L)"), {1, QStringLiteral("Norte"), 1});
    Run(QStringLiteral("INSERT INTO Zonas VALUES (:E, :C, :L)"), {1, QStringLiteral("Sur"), 2});
    auto* zonas = CreateDataComponent<TdcZonas>(owner.get(), conn.get());
    maker->Sources.Add(clientes);
    maker->Sources.Add(zonas);
    maker->Joins.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QStringLiteral("Zonas"), QStringLiteral("Cliente"), 2);
    TkxQueryCol* cliente = maker->Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    TkxQueryCol* zona = maker->Columns.Add(QStringLiteral("Zonas"), QStringLiteral("Codigo"));
    maker->Order.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    maker->Prepare();
    maker->Open();
    ASSERT_NE(zona->Field, nullptr);
    // Each result field found by its own name holds its own table's code.
    EXPECT_EQ(maker->GetQuery()->FindField(cliente->Field->FieldName()), cliente->Field);
    EXPECT_EQ(maker->GetQuery()->FindField(zona->Field->FieldName()), zona->Field);
    QStringList rows;
    TkxQuery* q = maker->GetQuery();
    for (q->First(); !q->Eof(); q->Next()) rows << cliente->Field->AsString() + u'|' + zona->Field->AsString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1|Norte"), QStringLiteral("2|Sur")}));
}

} // namespace
