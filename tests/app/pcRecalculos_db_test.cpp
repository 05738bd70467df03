// The recalculations: the VAT-inclusive prices and amounts and the invoice
// totals on both backends, the order in which RegenerateAllViews runs the
// rebuilds, and operations found by name.
#include "app/pcRecalculos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <memory>

using namespace app;

namespace {

using T = TFieldType;

// The columns the recalculations read and write, as the sales and purchase
// tables hold them: money and quantities exact, percentages as numbers.
const QList<TkxTableDecl>& SalesLikeTables()
{
    // The lambda runs once, on the first call, and each later call returns the same list, so SetUp
    // creates its tables from the very declarations the library hands out.
    static const QList<TkxTableDecl> tables = [] {
        QList<TkxTableDecl> list;
        for (const char* name : {"DocumentosVentasLin", "AlbaranesVentasLin"}) {
            TkxTableDecl t;
            t.Name = QString::fromLatin1(name);
            // Only ID is NotNull. Other columns may be left out or set to NULL, which the third
            // price case does with PrecioVentaConIVA and the declared view's test does by
            // inserting an ID alone.
            t.Columns = {NotNull(SchemaColumn("ID", T::Integer)), SchemaColumn("PrecioVenta", T::Currency),
                         SchemaColumn("PrecioVentaConIVA", T::Currency), SchemaColumn("IVA", T::Float),
                         SchemaColumn("RE", T::Float), SchemaColumn("CantAFacturar", T::BCD),
                         SchemaColumn("DtoLinea1", T::Float), SchemaColumn("DtoLinea2", T::Float),
                         SchemaColumn("DtoLinea3", T::Float), SchemaColumn("DtoCliente", T::Float),
                         SchemaColumn("DtoCantidad", T::Float), SchemaColumn("ImporteConIVA", T::Currency)};
            t.PrimaryKey = {QStringLiteral("ID")};
            list << t;
        }
        for (const char* name : {"FacturasCompras", "FacturasVentas"}) {
            TkxTableDecl t;
            t.Name = QString::fromLatin1(name);
            // Empresa lets one table hold invoices of two companies, and TotalFactura is the
            // result column, filled with wrong values by the test before the recalculation
            // replaces them.
            t.Columns = {NotNull(SchemaColumn("ID", T::Integer)),        SchemaColumn("Empresa", T::Smallint),
                         SchemaColumn("ImporteNeto", T::Currency),       SchemaColumn("ImporteIVA", T::Currency),
                         SchemaColumn("ImporteIRPF", T::Currency),       SchemaColumn("ImporteFinan", T::Currency),
                         SchemaColumn("ImporteSuplidos", T::Currency),   SchemaColumn("TotalFactura", T::Currency)};
            t.PrimaryKey = {QStringLiteral("ID")};
            list << t;
        }
        return list;
    }();
    return tables;
}

// The registration takes this library by address, so it is a static object that stays alive
// between fixtures. ViewLibrary points to the same object.
const TkxLibrary& SalesLikeLibrary()
{
    static const TkxLibrary library{QStringLiteral("recalc_test_tables"), &SalesLikeTables, nullptr};
    return library;
}

// Each test gets a new fixture object with its own database connection, but the main connection
// and the status hook are shared by the whole process. A test that changes them relies on TearDown
// to clear them.
class Recalculations : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLibraries({&SalesLikeLibrary()});
        // The callback receives the new connection and creates the tables on it, so the tests find
        // them ready but empty.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, SalesLikeTables());
        });
    }
    void TearDown() override
    {
        // The test of RegenerateAllViews makes a local variable the main connection. That variable
        // is gone by now, so the pointer must be cleared before another test could use it.
        SetMainConnection(nullptr);
        // The hooks the tests install capture a local list by reference. Left in place, the next
        // recalculation would write into a list that no longer exists.
        RecalculationStatusHook() = nullptr;
        conn.reset();
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }

    // Members are destroyed in reverse order, so db is declared before conn to outlive the
    // connection that was opened from it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// Both line tables get the same five rows, and the results are compared with amounts worked out by
// hand. ImporteConIVA is not inserted, so it starts as null and any value found there comes from
// the recalculation.
TEST_F(Recalculations, VatInclusivePricesAndAmounts)
{
    // ID, PrecioVenta, PrecioVentaConIVA, IVA, RE, CantAFacturar, Dto1, Dto2, Dto3, DtoCliente, DtoCantidad,
    // then the expected PrecioVentaConIVA and ImporteConIVA.
    const struct {
        // Row is pasted as it stands into the VALUES list, which allows NULL as a value and
        // requires the order of the INSERT's columns. Price and Amount stay text until they are
        // compared.
        const char* Row;
        const char* Price;
        const char* Amount;
    } cases[] = {
        // Missing price with VAT: 100 × 1.21; 121 × 1 less 10 % twice.
        {"1, 100, 0, 21, 0, 1, 0, 0, 0, 10, 0", "121", "98.01"},
        // A price with VAT already there is kept.
        {"2, 100, 50, 21, 0, 2, 0, 0, 0, 0, 0", "50", "100"},
        // Null price with VAT and an equivalence surcharge: 10 × 1.114.
        {"3, 10, NULL, 10, 1.4, 1, 0, 0, 0, 0, 0", "11.14", "11.14"},
        // The line discounts in turn, each rounded: 300 × 0.9 = 270, × 0.95 = 256.5,
        // × 0.98 = 251.37; the quantity discount is not used.
        {"4, 100, 100, 0, 0, 3, 10, 5, 2, 0, 50", "100", "251.37"},
        // Rounding to cents at each step: 3 × 33.333 = 99.999 → 100, × 0.667 = 66.7,
        // customer discount 12 twice: 58.696 → 58.70, 51.656 → 51.66.
        {"5, 33.333, 33.333, 0, 0, 3, 33.3, 0, 0, 12, 0", "33.333", "51.66"},
    };
    // The IDs run from 1 to 5 in the order of the cases, so a query sorted by ID gives row i the
    // expected values of cases[i].
    for (const char* table : {"DocumentosVentasLin", "AlbaranesVentasLin"}) {
        for (const auto& c : cases)
            Exec(QStringLiteral("INSERT INTO %1 (ID, PrecioVenta, PrecioVentaConIVA, IVA, RE, CantAFacturar, DtoLinea1, "
                                "DtoLinea2, DtoLinea3, DtoCliente, DtoCantidad) VALUES (%2)")
                     .arg(QString::fromLatin1(table), QString::fromLatin1(c.Row)));
    }
    QStringList status;
    RecalculationStatusHook() = [&](const QString& text) { status << text; };
    RecalculateVatInclusiveAmounts(*conn);
    // Both tables are covered by a single status text. The comparison is exact, including the
    // space at the end.
    EXPECT_EQ(status, QStringList{QStringLiteral("Recalculando Importes con IVA ")});
    for (const char* table : {"DocumentosVentasLin", "AlbaranesVentasLin"}) {
        const QStringList rows = KxQueryRows(
            *conn, QStringLiteral("SELECT PrecioVentaConIVA, ImporteConIVA FROM %1 ORDER BY ID").arg(QString::fromLatin1(table)));
        // This has to be an ASSERT: the loop below uses the row number as an index into cases, and
        // surplus rows would read past its end.
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(cases))) << table;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A row arrives as one text with its columns separated by a bar, so v[0] is the price
            // and v[1] the amount.
            const QStringList v = rows[i].split(u'|');
            // Comparing numbers instead of text makes "121" and "121.0000" equal, whichever form a
            // backend returns, while the tolerance is still far too small to hide a wrong cent.
            EXPECT_NEAR(v[0].toDouble(), QString::fromLatin1(cases[i].Price).toDouble(), 1e-9) << table << " row " << i + 1;
            EXPECT_NEAR(v[1].toDouble(), QString::fromLatin1(cases[i].Amount).toDouble(), 1e-9) << table << " row " << i + 1;
        }
    }
}

// The two invoices belong to different companies and start with the totals 0 and 7, neither of
// them right. An invoice left out of the recalculation would keep its old total and fail the
// comparison.
TEST_F(Recalculations, InvoiceTotalsOfEveryInvoiceOfEveryCompany)
{
    for (const char* table : {"FacturasCompras", "FacturasVentas"}) {
        Exec(QStringLiteral("INSERT INTO %1 (ID, Empresa, ImporteNeto, ImporteIVA, ImporteIRPF, ImporteFinan, ImporteSuplidos, "
                            "TotalFactura) VALUES (1, 1, 100, 21, 15, 1, 5, 0), (2, 2, 1000.5, 210.11, 0, 0, 0, 7)")
                 .arg(QString::fromLatin1(table)));
    }
    QStringList status;
    RecalculationStatusHook() = [&](const QString& text) { status << text; };
    RecalculateInvoiceTotals(*conn);
    EXPECT_EQ(status, QStringList{QStringLiteral("Recalculando Total Facturas ")});
    for (const char* table : {"FacturasCompras", "FacturasVentas"}) {
        const QStringList rows =
            KxQueryRows(*conn, QStringLiteral("SELECT TotalFactura FROM %1 ORDER BY ID").arg(QString::fromLatin1(table)));
        ASSERT_EQ(rows.size(), 2);
        // ImporteIRPF and ImporteFinan are subtracted and ImporteSuplidos is added: 100 + 21 - 15
        // - 1 + 5 = 110. The second invoice has only net and VAT, 1000.5 + 210.11 = 1210.61.
        EXPECT_DOUBLE_EQ(rows[0].toDouble(), 110.0) << table;
        EXPECT_DOUBLE_EQ(rows[1].toDouble(), 1210.61) << table;
    }
}

// Every operation is replaced by a recorder that notes its name and the connection it was given,
// so the order can be checked without any of the views or their tables.
TEST_F(Recalculations, RegenerateAllViewsRunsEveryRebuildInOrderAndSaldosLastOnTheGivenConnection)
{
    // The order the operation is given in, written out here.
    const QStringList expected{
        "RebuildVistaProductosStocks",          "RebuildVistaProductosPdtServir",
        "RebuildVistaProductosPdtRecibir",      "RebuildVistaMFSProductosStocks",
        "RebuildVistasOrdenesProduccion",       "RebuildVistaAlbaranesComprasTotales",
        "RebuildVistaAlbaranesComprasProveedores", "RebuildVistaDocumentosComprasTotales",
        "RebuildVistaDocumentosComprasProveedores", "RebuildVistaAlbaranesVentasTotales",
        "RebuildVistaAlbaranesVentasClientes",  "RebuildVistaDocumentosVentasTotales",
        "RebuildVistaDocumentosVentasClientes", "RecalculateInvoiceTotals",
        "RebuildVistaALPresupuestosClientes",   "RebuildVistaALContratosClientes",
        "RebuildVistaProductosStocksAlquiler",  "RebuildVistaOT_Clientes",
        "RegenerarVistasSaldos",                "RegenerarVistaSaldosBancos"};
    QStringList names = expected;
    // This operation gets a recorder too, although it is not expected to run. If
    // RegenerateAllViews called it, ran would hold a name more than expected.
    names << QStringLiteral("RecalculateVatInclusiveAmounts");
    // This connection is never opened. The recorders send no SQL, so its address is enough to tell
    // it from conn.
    TkxConnection shared;
    SetMainConnection(&shared);
    QStringList ran;
    QList<TkxConnection*> on;
    // Each recorder keeps its own copy of the name, because the loop variable ends with its
    // iteration. The lists ran and on are captured by reference, so no recorder may stay
    // registered after this test.
    for (const QString& name : names)
        RegisterRecalculation(name, [&, name](TkxConnection& c) {
            ran << name;
            on << &c;
        });
    RegenerateAllViews(*conn);
    // Registering nullptr removes an operation. The registry outlasts the test, so the recorders
    // must go before their lists do.
    for (const QString& name : names) RegisterRecalculation(name, nullptr);
    // The recorders had taken the names of these two real functions, and the loop above left the
    // names empty, so both are registered again for whatever runs later in the process.
    RegisterRecalculation(QStringLiteral("RecalculateInvoiceTotals"), &RecalculateInvoiceTotals);
    RegisterRecalculation(QStringLiteral("RecalculateVatInclusiveAmounts"), &RecalculateVatInclusiveAmounts);

    EXPECT_EQ(ran, expected);
    ASSERT_EQ(on.size(), expected.size());
    // The last two entries are the Saldos rebuilds, checked separately below. With 20 operations
    // the loop covers indexes 0 to 17, which must have run on the main connection, while 18 and 19
    // must have used the connection passed in.
    for (qsizetype i = 0; i + 2 < on.size(); ++i) EXPECT_EQ(on[i], &shared) << ran[i].toStdString();
    EXPECT_EQ(on[on.size() - 2], conn.get());
    EXPECT_EQ(on.last(), conn.get());
}

// Running an unknown name is silently accepted, so a caller that needs to know must ask
// IsRecalculationRegistered first.
TEST_F(Recalculations, AnOperationNoLibraryRegisteredDoesNothing)
{
    EXPECT_FALSE(IsRecalculationRegistered(QStringLiteral("RebuildVistaNoExiste")));
    EXPECT_NO_THROW(RunRecalculation(QStringLiteral("RebuildVistaNoExiste"), *conn));
    int runs = 0;
    RegisterRecalculation(QStringLiteral("RebuildVistaPrueba"), [&](TkxConnection&) { ++runs; });
    EXPECT_TRUE(IsRecalculationRegistered(QStringLiteral("RebuildVistaPrueba")));
    RunRecalculation(QStringLiteral("RebuildVistaPrueba"), *conn);
    // After the removal the name counts as unknown again, so the second run does nothing and the
    // counter stays at 1.
    RegisterRecalculation(QStringLiteral("RebuildVistaPrueba"), nullptr);
    RunRecalculation(QStringLiteral("RebuildVistaPrueba"), *conn);
    EXPECT_EQ(runs, 1);
}

// A library that declares a view: its rebuild needs no registration.
const QList<TkxViewDecl>& DeclaredTestViews()
{
    // A count without grouping returns one row even for an empty table, so a rebuilt view can
    // always be read and shows 0 before any line is inserted.
    static const QList<TkxViewDecl> views{
        {QStringLiteral("VistaPruebaLineas"), {QStringLiteral("Lineas")}, QStringLiteral("SELECT Count(*) FROM AlbaranesVentasLin")}};
    return views;
}

const TkxLibrary& ViewLibrary()
{
    // The library has no tables of its own. It refers to SalesLikeLibrary, which declares the
    // table that the view reads.
    static const TkxLibrary library{QStringLiteral("recalc_test_views"), nullptr, nullptr, {&SalesLikeLibrary()}, &DeclaredTestViews};
    return library;
}

// The operation's name is the view's name with "Rebuild" in front. The view's single value shows
// which state it is in: 7 for the placeholder, 0 for the rebuilt view over an empty table, 1 once
// a line exists.
TEST_F(Recalculations, TheRebuildOfADeclaredViewGoesByItsName)
{
    EXPECT_FALSE(IsRecalculationRegistered(QStringLiteral("RebuildVistaPruebaLineas")));
    RegisterLibraries({&ViewLibrary()});
    ASSERT_TRUE(IsRecalculationRegistered(QStringLiteral("RebuildVistaPruebaLineas")));
    QStringList status;
    RecalculationStatusHook() = [&](const QString& text) { status << text; };
    // Made anew, and its failures reach the caller with the old view kept.
    Exec(QStringLiteral("CREATE VIEW VistaPruebaLineas (Lineas) AS SELECT 7"));
    RunRecalculation(QStringLiteral("RebuildVistaPruebaLineas"), *conn);
    // A result of 0 proves that the declared SELECT replaced the placeholder, which would still
    // answer 7.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Lineas FROM VistaPruebaLineas")), QStringList{"0"});
    EXPECT_EQ(status, (QStringList{QStringLiteral("Regenerar VistaPruebaLineas"), QString()}));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (ID) VALUES (1)"));
    // Under its new name the table can't be found by the declared SELECT, which forces the rebuild
    // to fail.
    Exec(QStringLiteral("ALTER TABLE AlbaranesVentasLin RENAME TO AlbaranesVentasLinAparte"));
    status.clear();
    EXPECT_THROW(RunRecalculation(QStringLiteral("RebuildVistaPruebaLineas"), *conn), EkxBase);
    // The empty closing text is sent on failure too, so a window showing the status isn't left
    // with the name of a rebuild that has stopped.
    EXPECT_EQ(status, (QStringList{QStringLiteral("Regenerar VistaPruebaLineas"), QString()}));
    Exec(QStringLiteral("ALTER TABLE AlbaranesVentasLinAparte RENAME TO AlbaranesVentasLin"));
    // With the table's name restored, the view counts the line inserted above. Had the failed
    // rebuild dropped the view, this query would fail.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Lineas FROM VistaPruebaLineas")), QStringList{"1"});
}

// Caption and Name are separate values: the row captioned "Contable" is named "Saldos". An
// operation may also belong to more than one row, as RebuildVistaOT_Clientes does under both
// Ventas and Taller.
TEST_F(Recalculations, TheWindowsRowsInOrder)
{
    const struct {
        const char* Caption;
        const char* Name;
        QStringList Operations;
    } expected[] = {
        {"Stocks", "Stocks",
         {"RebuildVistaProductosStocks", "RebuildVistaProductosPdtServir", "RebuildVistaProductosPdtRecibir",
          "RebuildVistaMFSProductosStocks", "RebuildVistasOrdenesProduccion"}},
        {"Compras", "Compras",
         {"RebuildVistaAlbaranesComprasTotales", "RebuildVistaAlbaranesComprasProveedores",
          "RebuildVistaDocumentosComprasTotales", "RebuildVistaDocumentosComprasProveedores"}},
        {"Ventas", "Ventas",
         {"RebuildVistaAlbaranesVentasTotales", "RebuildVistaAlbaranesVentasClientes",
          "RebuildVistaDocumentosVentasTotales", "RebuildVistaDocumentosVentasClientes", "RebuildVistaOT_Clientes"}},
        {"Taller", "Taller", {"RebuildVistaOT_Clientes"}},
        {"Alquiler", "Alquiler",
         {"RebuildVistaALPresupuestosClientes", "RebuildVistaALContratosClientes", "RebuildVistaProductosStocksAlquiler"}},
        {"Contable", "Saldos", {"RegenerarVistasSaldos", "RegenerarVistaSaldosBancos"}},
        {"Total Facturas", "TotalFacturas", {"RecalculateInvoiceTotals"}},
        {"Importes con IVA", "ImportesConIVA", {"RecalculateVatInclusiveAmounts"}},
    };
    const QList<TkxRecalculationRow>& rows = RecalculationRows();
    // The loop indexes expected by row number, so a different count must end the test here.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Caption, QString::fromUtf8(expected[i].Caption));
        EXPECT_EQ(rows[i].Name, QString::fromUtf8(expected[i].Name));
        EXPECT_EQ(rows[i].Operations, expected[i].Operations) << expected[i].Name;
    }
}

} // namespace
