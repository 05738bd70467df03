// The stock movements of delivery-note lines, written by the database's
// triggers on both backends: one exit movement per product line, following
// every insert, change and delete of a line and the changes of its note;
// the stock the stock reader gives follows them. The lines are written by
// SQL, as any writer of the tables would.
#include "production/productionSchema.h"
#include "salesDbTest.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"

#include "framework/data/kxMoney.h"
#include "framework/data/kxRowTriggers.h"
#include "portfolio/portfolioSchema.h"
#include "stock/qmStock.h"
#include "purchases/purchasesSchema.h"
#include "stock/stockSchema.h"
#include "stock/stockTotalesCheck.h"

#include <gtest/gtest.h>

namespace {

class MovimientosAlbaranes : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        // reads, after the payment methods their documents name.
        CreateTables(c, {portfolio::Table(QStringLiteral("FormasPago"))});
        CreateTables(c, purchases::PurchasesTables());
        CreateTables(c, stock::StockTables());
        CreateTables(c, production::ProductionTables());
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" MovimientosAlbaranes"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // The purchase orders, which stock's view of the units to receive
        for (const char* almacen : {"ALM", "NORTE"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(almacen)));
        for (const char* producto : {"P1", "P2"})
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', 'Producto')").arg(QLatin1String(producto)));
        // Ten units of each product came into ALM before.
        for (const char* producto : {"P1", "P2"})
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Origen, Recalcular) "
                                "VALUES (1, '%1', 'ALM', 0, 10, 0, 1)")
                     .arg(QLatin1String(producto)));
    }
    void Triggers() { CreateRowTriggers(*conn); }
    void Nota(const char* numero, const char* almacen = "ALM", int cliente = 1)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, Almacen, VenCliente, VenNombre, Estado) "
                            "VALUES (1, '%1', %2, '%3', %4, 'Cliente %4', 0)")
                 .arg(QLatin1String(numero), conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 2), QTime(0, 0))),
                      QLatin1String(almacen))
                 .arg(cliente));
    }
    // A line; a null product or warehouse as nullptr.
    void Linea(const char* numero, int linea, const char* producto, const char* unidades, const char* almacen = nullptr)
    {
        const auto text = [](const char* v) { return v ? QStringLiteral("'%1'").arg(QLatin1String(v)) : QStringLiteral("NULL"); };
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Almacen, Unidades, Cantidad, "
                            "PrecioNetoDL, PrecioCosteDL, ImporteDL) VALUES (1, '%1', %2, %3, %4, %5, %5, 2.5, 1.25, 2.5 * %5)")
                 .arg(QLatin1String(numero))
                 .arg(linea)
                 .arg(text(producto), text(almacen), QLatin1String(unidades)));
    }
    // The note movements: "Documento|DocumentoLin|Producto|Almacen|Tipo|
    // Origen|Unidades|CodigoOrigen|NombreOrigen|PrecioNeto|CosteMedio|Importe", numbers as
    // Money texts.
    QStringList Movimientos()
    {
        QStringList rows;
        for (const QString& row :
             Rows(QStringLiteral("SELECT Documento, DocumentoLin, Producto, Almacen, Tipo, Origen, Unidades, CodigoOrigen, "
                                 "NombreOrigen, PrecioNeto, CosteMedio, Importe FROM Movimientos WHERE Origen = 5 "
                                 "ORDER BY Documento, DocumentoLin"))) {
            QStringList fields = row.split(u'|');
            for (int i : {6, 9, 10, 11})
                if (const std::optional<Money> m = Money::FromSqlText(fields[i])) fields[i] = m->ToSqlText();
            rows << fields.join(u'|');
        }
        return rows;
    }
    QString Stock(const char* producto, const char* almacen)
    {
        stock::TqzGetStock reader(nullptr, conn.get());
        return reader.Execute(1, QLatin1String(producto), QLatin1String(almacen)).ToSqlText();
    }
    QString FechaDia(int dia) const { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, dia), QTime(0, 0))); }
    QString Fecha(const char* numero, int linea)
    {
        return Rows(QStringLiteral("SELECT Fecha FROM Movimientos WHERE Origen = 5 AND Documento = '%1' AND DocumentoLin = %2")
                        .arg(QLatin1String(numero))
                        .arg(linea))
            .join(u',');
    }
};

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST_F(MovimientosAlbaranes, AStoredLineTakesItsUnitsOutOfTheWarehouse)
{
    Triggers();
    Nota("A1");
    Linea("A1", 10000, "P1", "4");
    // Without warehouse of its own the line moves the note's.
    Linea("A1", 20000, "P2", "1.5");
    Linea("A1", 30000, "P1", "3", "NORTE");
    // A text line, a line without units and a return.
    Linea("A1", 40000, nullptr, "2");
    Linea("A1", 50000, "P2", "0");
    Linea("A1", 60000, "P2", "-2");
    EXPECT_EQ(Movimientos(), (QStringList{
                                 "A1|10000|P1|ALM|1|5|4|1|Cliente 1|2.5|1.25|10",
                                 "A1|20000|P2|ALM|1|5|1.5|1|Cliente 1|2.5|1.25|3.75",
                                 "A1|30000|P1|NORTE|1|5|3|1|Cliente 1|2.5|1.25|7.5",
                                 "A1|60000|P2|ALM|1|5|-2|1|Cliente 1|2.5|1.25|-5",
                             }));
    // 10 - 4; 10 - 1.5 + 2; nothing came into NORTE.
    EXPECT_EQ(Stock("P1", "ALM"), M("6").ToSqlText());
    EXPECT_EQ(Stock("P2", "ALM"), M("10.5").ToSqlText());
    EXPECT_EQ(Stock("P1", "NORTE"), M("-3").ToSqlText());
    EXPECT_EQ(Fecha("A1", 10000).left(10), QStringLiteral("02-03-2026"));
}

// Each change of a line moves its movement with it: units, warehouse,
// product; a change that touches nothing the movement carries leaves it.
TEST_F(MovimientosAlbaranes, AChangedLineMovesItsMovement)
{
    Triggers();
    Nota("A1");
    Linea("A1", 10000, "P1", "4");
    struct TCase {
        const char* Set;
        const char* StockP1Alm;
        const char* StockP1Norte;
        const char* StockP2Alm;
    };
    const TCase cases[] = {
        {"Unidades = 7, Cantidad = 7", "3", "0", "10"},
        {"Almacen = 'NORTE'", "10", "-7", "10"},
        {"Producto = 'P2', Almacen = NULL", "10", "0", "3"},
        {"Unidades = 0", "10", "0", "10"},
        {"Producto = 'P1', Unidades = 2.5", "7.5", "0", "10"},
        {"Descripcion = 'Otra'", "7.5", "0", "10"},
    };
    const auto numero = [&] { return Rows(QStringLiteral("SELECT Numero FROM Movimientos WHERE Origen = 5")).join(u','); };
    QString antes;
    for (const TCase& c : cases) {
        antes = numero();
        Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET %1 WHERE Empresa = 1 AND Numero = 'A1' AND Linea = 10000")
                 .arg(QLatin1String(c.Set)));
        EXPECT_EQ(Stock("P1", "ALM"), M(c.StockP1Alm).ToSqlText()) << c.Set;
        EXPECT_EQ(Stock("P1", "NORTE"), M(c.StockP1Norte).ToSqlText()) << c.Set;
        EXPECT_EQ(Stock("P2", "ALM"), M(c.StockP2Alm).ToSqlText()) << c.Set;
        EXPECT_LE(Movimientos().size(), 1) << c.Set;
    }
    // The last change left the movement as it was, not written again.
    EXPECT_EQ(numero(), antes);
    // A line renumbered keeps one movement, under its new number.
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET Linea = 15000 WHERE Empresa = 1 AND Numero = 'A1'"));
    EXPECT_EQ(Movimientos(), QStringList{"A1|15000|P1|ALM|1|5|2.5|1|Cliente 1|2.5|1.25|10"});
}

TEST_F(MovimientosAlbaranes, ADeletedLineOrNoteLeavesNoMovement)
{
    Triggers();
    Nota("A1");
    Nota("A2");
    Linea("A1", 10000, "P1", "4");
    Linea("A1", 20000, "P1", "1");
    Linea("A2", 10000, "P1", "2");
    Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = 'A1' AND Linea = 10000"));
    EXPECT_EQ(Stock("P1", "ALM"), M("7").ToSqlText());
    // The note goes with every movement of its lines, whoever deletes the lines.
    Exec(QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Empresa = 1 AND Numero = 'A1'"));
    EXPECT_EQ(Movimientos(), QStringList{"A2|10000|P1|ALM|1|5|2|1|Cliente 1|2.5|1.25|5"});
    EXPECT_EQ(Stock("P1", "ALM"), M("8").ToSqlText());
}

// The note's date, customer and warehouse reach its movements; a line with
// a warehouse of its own keeps it.
TEST_F(MovimientosAlbaranes, TheNotesChangesReachItsMovements)
{
    Triggers();
    Nota("A1");
    Linea("A1", 10000, "P1", "4");
    Linea("A1", 20000, "P2", "1", "ALM");
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Almacen = 'NORTE', VenCliente = 2, VenNombre = 'Cliente 2', Fecha = %1 "
                        "WHERE Empresa = 1 AND Numero = 'A1'")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 4, 5), QTime(0, 0)))));
    EXPECT_EQ(Movimientos(), (QStringList{
                                 "A1|10000|P1|NORTE|1|5|4|2|Cliente 2|2.5|1.25|10",
                                 "A1|20000|P2|ALM|1|5|1|2|Cliente 2|2.5|1.25|2.5",
                             }));
    EXPECT_EQ(Fecha("A1", 10000).left(10), QStringLiteral("05-04-2026"));
    EXPECT_EQ(Stock("P1", "ALM"), M("10").ToSqlText());
    EXPECT_EQ(Stock("P1", "NORTE"), M("-4").ToSqlText());
}

// The lines of a database from before the triggers get their movements when
// the triggers come, once.
TEST_F(MovimientosAlbaranes, TheLinesAlreadyThereGetTheirMovementsOnce)
{
    Nota("A1");
    Linea("A1", 10000, "P1", "4");
    Linea("A1", 20000, nullptr, "4");
    EXPECT_EQ(Movimientos(), QStringList());
    Triggers();
    EXPECT_EQ(Movimientos(), QStringList{"A1|10000|P1|ALM|1|5|4|1|Cliente 1|2.5|1.25|10"});
    RebuildRowTriggers(*conn);
    Triggers();
    EXPECT_EQ(Movimientos(), QStringList{"A1|10000|P1|ALM|1|5|4|1|Cliente 1|2.5|1.25|10"});
    EXPECT_EQ(Stock("P1", "ALM"), M("6").ToSqlText());
}

// A new database gets the triggers with its tables.
TEST_F(MovimientosAlbaranes, ANewDatabaseKeepsTheMovements)
{
    RegisterLibraries({&app::Library()});
    app::InitializeDatabase(*conn);
    Nota("A1");
    Linea("A1", 10000, "P1", "4");
    EXPECT_EQ(Movimientos(), QStringList{"A1|10000|P1|ALM|1|5|4|1|Cliente 1|2.5|1.25|10"});
}

// The stock kept in totals follows the lines' movements whoever changes
// them: after lines are typed, changed and deleted, and after their note
// takes another number (its movements then carry it, once), date or
// warehouse or goes, the kept rows equal a GROUP BY over the movements.
TEST_F(MovimientosAlbaranes, TheKeptStockTotalsFollowTheLinesAndTheirNote)
{
    const struct {
        const char* Paso;
        QString Sql;
        int Movimientos;
        const char* Documento; // of the movements
    } pasos[] = {
        {"a note", QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, Almacen, VenCliente, VenNombre, Estado) "
                                  "VALUES (1, 'A1', %1, 'ALM', 1, 'Cliente', 0)").arg(FechaDia(2)), 0, ""},
        {"lines typed", QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Almacen, Unidades, "
                                       "Cantidad, NumeroSerie) VALUES (1, 'A1', 10000, 'P1', NULL, 4, 4, NULL), "
                                       "(1, 'A1', 20000, 'P1', NULL, 1.5, 1.5, 'L1'), (1, 'A1', 30000, 'P2', 'NORTE', 2, 2, NULL)"), 3, "A1"},
        {"a line's units", QStringLiteral("UPDATE AlbaranesVentasLin SET Unidades = 3, Cantidad = 3 WHERE Linea = 10000"), 3, "A1"},
        {"a line's product and batch", QStringLiteral("UPDATE AlbaranesVentasLin SET Producto = 'P2', NumeroSerie = 'L2' "
                                                      "WHERE Linea = 20000"), 3, "A1"},
        {"the note's date", QStringLiteral("UPDATE AlbaranesVentasCab SET Fecha = %1").arg(FechaDia(9)), 3, "A1"},
        {"the note's number", QStringLiteral("UPDATE AlbaranesVentasCab SET Numero = 'A2'"), 3, "A2"},
        {"the note's warehouse", QStringLiteral("UPDATE AlbaranesVentasCab SET Almacen = 'NORTE'"), 3, "A2"},
        {"a line deleted", QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Linea = 30000"), 2, "A2"},
        {"the note deleted", QStringLiteral("DELETE FROM AlbaranesVentasCab"), 0, ""},
    };
    Triggers();
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.Paso);
        Exec(p.Sql);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Origen = 5")),
                  QStringList{QString::number(p.Movimientos)});
        const QStringList documento = *p.Documento ? QStringList{QString::fromLatin1(p.Documento)} : QStringList();
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT DISTINCT Documento FROM Movimientos WHERE Origen = 5")), documento);
        EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
    }
    // The ten units of each product that came in before.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM VistaProductosStocks")), QStringList{"2"});
}

} // namespace

// The triggers' functions read the tables of the schema they were made in,
// whatever the search path of the session whose statement fires them: a
// line written from a session whose path leads elsewhere, naming the table
// in full, moves its units all the same.
TEST_F(MovimientosAlbaranes, TheTriggersReadTheirOwnSchemaWhateverTheSearchPath)
{
    if (conn->Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "the search path is PostgreSQL's";
    Triggers();
    Nota("A1");
    const QString esquema = Rows(QStringLiteral("SELECT quote_ident(current_schema())")).value(0);
    const QString ruta = Rows(QStringLiteral("SHOW search_path")).value(0);
    Exec(QStringLiteral("SET search_path TO pg_catalog"));
    Exec(QStringLiteral("INSERT INTO %1.AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Unidades, Cantidad, PrecioNetoDL, "
                        "PrecioCosteDL, ImporteDL) VALUES (1, 'A1', 10000, 'P1', 4, 4, 2.5, 1.25, 10)")
             .arg(esquema));
    Exec(QStringLiteral("SET search_path TO ") + ruta);
    EXPECT_EQ(Movimientos(), QStringList{"A1|10000|P1|ALM|1|5|4|1|Cliente 1|2.5|1.25|10"});
    EXPECT_EQ(Stock("P1", "ALM"), M("6").ToSqlText());
}
