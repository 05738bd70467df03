// The movements the database keeps for the lines of stock journals and of
// transfers, on a real database, once per backend: every line stands in
// Movimientos as its entry or exit, following its changes, its journal's
// kind, number and date, and going with it or its journal; a renumbered
// transfer takes its lines, packages and movements along. After every step
// the kept totals equal a GROUP BY over the movements.
#include "stock/dmDiarios.h"
#include "stock/stockLibrary.h"
#include "stock/stockTraspasos.h"
#include "stockDatabase.h"
#include "stockTotalesCheck.h"
#include "stockUpgradeDatabase.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxRowTriggers.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

// Writes journal and transfer rows with plain SQL, or through RenumerarTraspaso, and compares what
// the row triggers then leave in Movimientos with literal expected rows. This fixture works on a
// freshly made database and creates the triggers itself, while the upgrade fixture further down
// starts from an earlier database version and gets them from the upgrade. A journal's header goes
// in before its lines, since a movement carries the header's date and customer. The steps and
// cases inside one test share one database, so each starts from what the one before left. Clearing
// Recalcular before a change shows which movements that change marked again.
class MovimientosDiarios : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        // The base SetUp asks for tables and views, so the triggers are created here, once their
        // tables exist and before any journal row goes in: a row inserted earlier would not fire
        // them.
        CreateRowTriggers(*conn);
        for (const char* almacen : {"ALM", "TPV"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(almacen)));
        // The lines of the tests use these codes. A movement of a product missing here is refused
        // and takes its line with it, as ALineWhoseMovementIsRefusedIsNotStored shows.
        for (const char* producto : {"P1", "P2"})
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', 'Producto')")
                     .arg(QLatin1String(producto)));
    }
    // The dialect writes the date for the backend in use. The callers put the text into their SQL
    // without quotes, so the literal has to bring its own. The day must exist in March.
    QString Fecha(int d) const { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, d), QTime(0, 0))); }
    // A journal of that kind, number and day of March 2026, with a customer.
    void Diario(int diario, const char* numero, int dia)
    {
        // Number and date go in through one arg call, so neither text is searched for markers of
        // the other. Customer 43 is fixed here and comes back as CodigoOrigen in the expected
        // rows.
        Exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha, CodCliente, NombreCliente) "
                            "VALUES (1, %1, '%2', %3, 43, 'Cliente')")
                 .arg(diario)
                 .arg(QLatin1String(numero), Fecha(dia)));
    }
    // A line of it: product, warehouse, kind, units (and quantity).
    void Linea(int diario, const char* numero, int linea, const char* producto, const char* almacen, int tipo,
               const char* unidades)
    {
        // Each arg call fills the lowest marker left, so the calls must keep the order of the
        // markers. The last one fills %7 in three places: "2.5" gives 2.5 units, a quantity of 2.5
        // and an amount of 2.5 * 2 = 5 at the fixed price of 2. A null product becomes SQL NULL,
        // not an empty code.
        Exec(QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, Tipo, "
                            "Unidades, Cantidad, Precio, Importe, PrecioNeto) VALUES (1, %1, '%2', %3, %4, %5, %6, %7, %7, 2, "
                            "%7 * 2, 2)")
                 .arg(diario)
                 .arg(QLatin1String(numero))
                 .arg(linea)
                 .arg(producto ? QStringLiteral("'%1'").arg(QLatin1String(producto)) : QStringLiteral("NULL"),
                      QStringLiteral("'%1'").arg(QLatin1String(almacen)))
                 .arg(tipo)
                 .arg(QLatin1String(unidades)));
    }
    // "Almacen|Producto|Tipo|Origen|Documento|DocumentoLin|Unidades|day|CodigoOrigen|Recalcular" of every movement.
    QStringList Movimientos()
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        // The order makes the rows comparable as a list. The two movements of a transfer line
        // share document and line, so Tipo decides between them: the entry (0) comes before the
        // exit (1).
        q.SetSQLText(QStringLiteral("SELECT Almacen, Producto, Tipo, Origen, Documento, DocumentoLin, Unidades, Fecha, "
                                    "CodigoOrigen, Recalcular FROM Movimientos ORDER BY Documento, DocumentoLin, Tipo"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList f;
            for (int i = 0; i < 10; ++i) {
                const TField* campo = q.Fields()[i];
                // The positions follow the SELECT above: 7 is Fecha, cut down to its day of the
                // month, and 6 is Unidades, passed through the money type so that it reads "10" or
                // "2.5" as the expected rows write it. A column added or moved in the SELECT needs
                // these indexes changed too.
                f << (i == 7 ? QString::number(campo->AsDateTime().date().day())
                       : i == 6 ? campo->AsCurrency().ToSqlText()
                                : campo->AsString());
            }
            out << f.join(u'|');
        }
        return out;
    }
    // Every cost marked recalculated, as the cost recalculation leaves them.
    void Recalculados() { Exec(QStringLiteral("UPDATE Movimientos SET Recalcular = 0")); }
    void TotalesCuadran()
    {
        // Run after every step, so that a movement changed without its total, or a total that kept
        // the old units, shows up at the step that caused it.
        EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
    }
};

// Each step writes the journals' rows as a program would; the movements
// are then as listed, the changed ones marked for the cost recalculation.
TEST_F(MovimientosDiarios, TheDatabaseKeepsTheMovementsOfTheJournalLines)
{
    const auto fila = [](const char* text) { return QString::fromLatin1(text); };
    const struct {
        const char* Paso;
        // Runs in the loop below, not while the table is built, so a step finds the rows the
        // earlier ones left.
        std::function<void()> Hacer;
        // The whole of Movimientos after the step, in the order Movimientos() reads it, so a row
        // left behind or written twice fails as well as a wrong one.
        QStringList Filas;
    } pasos[] = {
        {"an entry of 10 and an exit of 4",
         [&] {
             Diario(0, "E1", 2);
             Linea(0, "E1", 10000, "P1", "ALM", 0, "10");
             Linea(0, "E1", 20000, "P2", "TPV", 1, "4");
         },
         {fila("ALM|P1|0|0|E1|10000|10|2|43|1"), fila("TPV|P2|1|0|E1|20000|4|2|43|1")}},
        {"a line without product or units has none",
         [&] {
             Linea(0, "E1", 30000, nullptr, "ALM", 0, "3");
             Linea(0, "E1", 40000, "P1", "ALM", 0, "0");
         },
         {fila("ALM|P1|0|0|E1|10000|10|2|43|1"), fila("TPV|P2|1|0|E1|20000|4|2|43|1")}},
        {"a regularisation's exit has origin 1",
         [&] {
             // Origen follows the journal's CodDiario: 0 for E1 and 1 for R1. The movements of
             // transfers carry 2.
             Diario(1, "R1", 3);
             Linea(1, "R1", 10000, "P1", "ALM", 1, "2.5");
         },
         {fila("ALM|P1|0|0|E1|10000|10|2|43|1"), fila("TPV|P2|1|0|E1|20000|4|2|43|1"),
          fila("ALM|P1|1|1|R1|10000|2.5|3|43|1")}},
        {"units changed from 10 to 7",
         [&] {
             Recalculados();
             Exec(QStringLiteral("UPDATE DiarioMovProductosLin SET Unidades = 7, Cantidad = 7 WHERE Numero = 'E1' AND "
                                 "Linea = 10000"));
         },
         {fila("ALM|P1|0|0|E1|10000|7|2|43|1"), fila("TPV|P2|1|0|E1|20000|4|2|43|0"),
          fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"an entry made an exit in another warehouse",
         [&] {
             Exec(QStringLiteral("UPDATE DiarioMovProductosLin SET Tipo = 1, Almacen = 'TPV' WHERE Numero = 'E1' AND "
                                 "Linea = 10000"));
         },
         {fila("TPV|P1|1|0|E1|10000|7|2|43|1"), fila("TPV|P2|1|0|E1|20000|4|2|43|0"),
          fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"a product given to the line without one",
         [&] { Exec(QStringLiteral("UPDATE DiarioMovProductosLin SET Producto = 'P2' WHERE Linea = 30000")); },
         {fila("TPV|P1|1|0|E1|10000|7|2|43|1"), fila("TPV|P2|1|0|E1|20000|4|2|43|0"),
          fila("ALM|P2|0|0|E1|30000|3|2|43|1"), fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"the journal's date moves its lines' movements",
         [&] {
             // The flags are cleared again: the three movements of E1 go from day 2 to day 9 and
             // are marked, though the statement touches the header alone, while R1 keeps day 3 and
             // its 0.
             Recalculados();
             Exec(QStringLiteral("UPDATE DiarioMovProductosCab SET Fecha = %1 WHERE Numero = 'E1'").arg(Fecha(9)));
         },
         {fila("TPV|P1|1|0|E1|10000|7|9|43|1"), fila("TPV|P2|1|0|E1|20000|4|9|43|1"),
          fila("ALM|P2|0|0|E1|30000|3|9|43|1"), fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"the journal's number: its lines and movements follow",
         [&] { Exec(QStringLiteral("UPDATE DiarioMovProductosCab SET Numero = 'E7' WHERE Numero = 'E1'")); },
         {fila("TPV|P1|1|0|E7|10000|7|9|43|1"), fila("TPV|P2|1|0|E7|20000|4|9|43|1"),
          fila("ALM|P2|0|0|E7|30000|3|9|43|1"), fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"the journal's kind: a regularisation now",
         [&] { Exec(QStringLiteral("UPDATE DiarioMovProductosCab SET CodDiario = 1 WHERE Numero = 'E7'")); },
         {fila("TPV|P1|1|1|E7|10000|7|9|43|1"), fila("TPV|P2|1|1|E7|20000|4|9|43|1"),
          fila("ALM|P2|0|1|E7|30000|3|9|43|1"), fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"the journal's number and date at once",
         [&] {
             // The new date and customer must reach movements whose document number changes in the
             // same statement: E7, day 9, customer 43 become E8, day 11, customer 44. Origen stays
             // 1 from the step before.
             Exec(QStringLiteral("UPDATE DiarioMovProductosCab SET Numero = 'E8', Fecha = %1, CodCliente = 44 WHERE "
                                 "Numero = 'E7'")
                      .arg(Fecha(11)));
         },
         {fila("TPV|P1|1|1|E8|10000|7|11|44|1"), fila("TPV|P2|1|1|E8|20000|4|11|44|1"),
          fila("ALM|P2|0|1|E8|30000|3|11|44|1"), fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"a line deleted",
         [&] { Exec(QStringLiteral("DELETE FROM DiarioMovProductosLin WHERE Numero = 'E8' AND Linea = 20000")); },
         {fila("TPV|P1|1|1|E8|10000|7|11|44|1"), fila("ALM|P2|0|1|E8|30000|3|11|44|1"),
          fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
        {"a journal deleted takes its lines and movements",
         [&] { Exec(QStringLiteral("DELETE FROM DiarioMovProductosCab WHERE Numero = 'E8'")); },
         {fila("ALM|P1|1|1|R1|10000|2.5|3|43|0")}},
    };
    // The expectations don't stop the loop, and the steps build on each other, so one wrong step
    // can make later ones fail too. The first step named in the output is the one to look at.
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.Paso);
        p.Hacer();
        EXPECT_EQ(Movimientos(), p.Filas);
        TotalesCuadran();
    }
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Linea FROM DiarioMovProductosLin ORDER BY Numero, Linea")),
              QStringList{QStringLiteral("R1|10000")});
}

// A line's movement is written in the line's own statement: a movement the
// database refuses (a product it does not know) leaves no line.
TEST_F(MovimientosDiarios, ALineWhoseMovementIsRefusedIsNotStored)
{
    Diario(0, "E1", 2);
    EXPECT_ANY_THROW(Linea(0, "E1", 10000, "NOEXISTE", "ALM", 0, "1"));
    // The insert into the line table and the trigger's insert into Movimientos stand or fall
    // together, so the error must leave neither row. The header E1 went in by its own statement
    // and is not part of this.
    EXPECT_TRUE(KxQueryRows(*conn, QStringLiteral("SELECT Linea FROM DiarioMovProductosLin")).isEmpty());
    EXPECT_TRUE(Movimientos().isEmpty());
    TotalesCuadran();
}

// A transfer given another number takes its lines, packages and their
// contents and its lines' movements along, in one transaction; a taken
// number leaves everything as it was. A line changed from 5 to 3 units is
// one exit of 3 and one entry of 3; a deleted transfer takes its
// movements.
TEST_F(MovimientosDiarios, ATransferIsRenumberedWithItsLinesPackagesAndMovements)
{
    // T2 gets no lines; it is there to be the number already taken. The second marker fills both
    // Fecha and FechaCreado.
    for (const char* numero : {"T1", "T2"})
        Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) VALUES (1, '%1', %2, %2)")
                 .arg(QLatin1String(numero), Fecha(2)));
    // One line gives two movements, an exit from ALM and an entry into TPV, with the same document
    // and line number.
    Exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, AlmacenOrigen, AlmacenDestino, "
                        "Unidades, Cantidad) VALUES (1, 'T1', 10000, 'P1', 'ALM', 'TPV', 5, 5)"));
    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos) VALUES (1, 'T1', 1)"));
    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                        "(1, 'T1', 1, 10000, 5)"));
    Exec(QStringLiteral("UPDATE TraspasosProductosLin SET Unidades = 3, Cantidad = 3"));
    // Two rows of 3 units: had the movements of 5 stayed, there would be four. The entry into TPV
    // sorts first by its Tipo, and the field for the customer is empty.
    EXPECT_EQ(Movimientos(), (QStringList{QStringLiteral("TPV|P1|0|2|T1|10000|3|2||1"), QStringLiteral("ALM|P1|1|2|T1|10000|3|2||1")}));
    TotalesCuadran();

    // A number taken: nothing moves.
    EXPECT_ANY_THROW(RenumerarTraspaso(*conn, 1, QStringLiteral("T1"), QStringLiteral("T2")));
    // The lines' number is read as well as the count of movements, because a renumbering stopped
    // halfway could leave the two tables apart.
    EXPECT_EQ(Movimientos().size(), 2);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero FROM TraspasosProductosLin")), QStringList{QStringLiteral("T1")});

    // Clears the flags, so that the 1 expected on both T9 rows comes from the renumbering and not
    // from the earlier change of units.
    Recalculados();
    RenumerarTraspaso(*conn, 1, QStringLiteral("T1"), QStringLiteral("T9"));
    EXPECT_EQ(Movimientos(), (QStringList{QStringLiteral("TPV|P1|0|2|T9|10000|3|2||1"), QStringLiteral("ALM|P1|1|2|T9|10000|3|2||1")}));
    TotalesCuadran();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero FROM TraspasosProductosCab ORDER BY Numero")),
              (QStringList{QStringLiteral("T2"), QStringLiteral("T9")}));
    // The three tables are joined without a condition on purpose of the count: each holds one row,
    // so the result is one row, and a copy left under T1 in any of them would add more.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT L.Numero, E.Numero, C.Numero, C.Cantidad FROM TraspasosProductosLin L, "
                                                "TraspasosProductosEmbalajes E, TraspasosProductosEmbalajesContenido C")),
              QStringList{QStringLiteral("T9|T9|T9|5")});

    Exec(QStringLiteral("DELETE FROM TraspasosProductosCab WHERE Numero = 'T9'"));
    EXPECT_TRUE(Movimientos().isEmpty());
    TotalesCuadran();
}

// A line whose net price and amount alone change (the cost recalculation
// re-pricing it) has them written into its movements as they stand: the
// movements keep their numbers, carry the new price and amount and wait
// for the cost recalculation again, and the kept totals stay right. A
// change of price and units together writes the movements again.
TEST_F(MovimientosDiarios, APriceOnlyChangeOfALineIsWrittenIntoItsMovementsInPlace)
{
    Diario(0, "E1", 2);
    Linea(0, "E1", 10000, "P1", "ALM", 0, "10");
    Linea(0, "E1", 20000, "P2", "ALM", 1, "4");
    Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) VALUES (1, 'T1', %1, %1)").arg(Fecha(3)));
    Exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, AlmacenOrigen, AlmacenDestino, "
                        "Unidades, Cantidad, Precio, Importe, PrecioNeto) VALUES (1, 'T1', 10000, 'P1', 'ALM', 'TPV', 5, 5, 2, 10, 2)"));
    // "Origen|Documento|DocumentoLin|Tipo" -> "Numero|PrecioNeto|Importe|Recalcular" of a line's movements.
    const auto movimientos = [&](const char* donde) {
        // Ordered by Tipo, so that for a transfer line the same index means the same movement,
        // entry first, before and after the change.
        QStringList out;
        for (const QString& r : KxQueryRows(*conn, QStringLiteral("SELECT Numero, PrecioNeto, Importe, Recalcular FROM Movimientos "
                                                                  "WHERE %1 ORDER BY Tipo").arg(QLatin1String(donde)))) {
            QStringList f = r.split(u'|');
            // Price and amount go through Money and back, so the number of decimals a backend
            // returns doesn't matter in the comparison. A text that can't be read as money becomes
            // a default Money instead of stopping the test.
            for (int i : {1, 2}) f[i] = Money::FromSqlText(f[i]).value_or(Money()).ToSqlText();
            out << f.join(u'|');
        }
        return out;
    };
    const struct {
        const char* Caso;
        const char* Cambio;
        // The condition that picks the changed line's movements: one for a journal line, two for
        // the transfer line.
        const char* Movimientos;
        // True where price or amount change alone and the movement is updated in place; false
        // where the units change too and the movement is written again under a new number.
        bool MismosNumeros;
        const char* Precio;
        // The amount is taken from the line as it stands, not worked out again: the journal exit
        // expects 9 although its 4 units at 2 would make 8.
        const char* Importe;
    } casos[] = {
        {"a journal entry re-priced", "UPDATE DiarioMovProductosLin SET Precio = 3.5, PrecioNeto = 3.5, Importe = 35 WHERE Linea = 10000",
         "Origen = 0 AND DocumentoLin = 10000", true, "3.5", "35"},
        {"a journal exit's amount alone", "UPDATE DiarioMovProductosLin SET Importe = 9 WHERE Linea = 20000",
         "Origen = 0 AND DocumentoLin = 20000", true, "2", "9"},
        {"a transfer line re-priced: its exit and its entry", "UPDATE TraspasosProductosLin SET PrecioNeto = 1.25, Importe = 6.25",
         "Origen = 2", true, "1.25", "6.25"},
        {"a journal entry's price and units together",
         "UPDATE DiarioMovProductosLin SET Unidades = 8, Cantidad = 8, PrecioNeto = 4, Importe = 32 WHERE Linea = 10000",
         "Origen = 0 AND DocumentoLin = 10000", false, "4", "32"},
        {"a transfer line's price and units together", "UPDATE TraspasosProductosLin SET Unidades = 2, Cantidad = 2, PrecioNeto = 3, Importe = 6",
         "Origen = 2", false, "3", "6"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        // Needed in every case, since the count of marked movements at the end of the loop must
        // hold this case's alone.
        Recalculados();
        QStringList antes;
        // Keeps the movement numbers alone, the part before the first bar, for comparison with the
        // same positions after the change.
        for (const QString& m : movimientos(c.Movimientos)) antes << m.section(u'|', 0, 0);
        Exec(QString::fromLatin1(c.Cambio));
        const QStringList despues = movimientos(c.Movimientos);
        // Stops the test here on a different count, because the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(despues.size(), antes.size());
        for (int i = 0; i < despues.size(); ++i) {
            const QStringList f = despues[i].split(u'|');
            // Compares two truth values, so it checks both ways: in the cases with new units a
            // movement that kept its number fails too. For the transfer line this holds for the
            // entry and for the exit.
            EXPECT_EQ(f[0] == antes[i], c.MismosNumeros);
            EXPECT_EQ(f.mid(1), (QStringList{Money::FromSqlText(QString::fromLatin1(c.Precio))->ToSqlText(),
                                             Money::FromSqlText(QString::fromLatin1(c.Importe))->ToSqlText(), QStringLiteral("1")}));
        }
        // The other movements are left as they were.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Recalcular = 1")),
                  QStringList{QString::number(despues.size())});
        TotalesCuadran();
    }
}

// A database of the version before the journals gets their tables and the
// triggers of their movements when it is upgraded; its transfers keep their
// lines and movements.
class MovimientosDiariosUpgrade : public StockUpgradeDatabase {};

TEST_F(MovimientosDiariosUpgrade, TheJournalsComeWithTheUpgradeAndWriteTheirMovements)
{
    constexpr int anterior = 49;
    // Stops the test if the current version is not above the starting one, as the upgrade would
    // then have no step to show.
    ASSERT_GT(app::kDatabaseVersion, anterior);
    AtVersion(anterior);
    const auto exec = [&](const QString& sql) { conn->ExecuteDirect(sql); };
    const QString fecha = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM'), (1, 'TPV')"));
    exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'P')"));
    // This transfer goes in before the upgrade, so the check afterwards covers rows that were
    // already there as well as new ones.
    exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) VALUES (1, 'T1', %1, %1)").arg(fecha));
    exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, AlmacenOrigen, AlmacenDestino, "
                        "Unidades, Cantidad) VALUES (1, 'T1', 10000, 'P1', 'ALM', 'TPV', 5, 5)"));

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")), QStringList{QString::number(app::kDatabaseVersion)});
    exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha) VALUES (1, 0, 'E1', %1)").arg(fecha));
    exec(QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, Tipo, Unidades, "
                        "Cantidad) VALUES (1, 0, 'E1', 10000, 'P1', 'ALM', 0, 4, 4)"));
    // After the insert, which needs the trigger on the lines, this tries the one on the header:
    // the movement has to follow from E1 to E2.
    exec(QStringLiteral("UPDATE DiarioMovProductosCab SET Numero = 'E2'"));
    // Sorted by origin, the new journal's movement (0) comes first, then the transfer's entry into
    // TPV and exit from ALM (2), still under T1.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Origen, Documento, Almacen, Tipo FROM Movimientos ORDER BY Origen, Tipo")),
              (QStringList{QStringLiteral("0|E2|ALM|0"), QStringLiteral("2|T1|TPV|0"), QStringLiteral("2|T1|ALM|1")}));
    // Gives the renumbering a package to take along as well as the line.
    exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos) VALUES (1, 'T1', 1)"));
    RenumerarTraspaso(*conn, 1, QStringLiteral("T1"), QStringLiteral("T2"));
    // Both movements carry the same number, so DISTINCT gives one row; a movement left under T1
    // would add a second.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT DISTINCT Documento FROM Movimientos WHERE Origen = 2")),
              QStringList{QStringLiteral("T2")});
    EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
}

// A database of the version before a line's price-only change was written
// into its movements in place gets that from its upgrade: the movement
// keeps its number and takes the new price, the kept totals unchanged.
TEST_F(MovimientosDiariosUpgrade, ThePriceOfALineIsWrittenIntoItsMovementInPlaceAfterTheUpgrade)
{
    constexpr int anterior = 73;
    ASSERT_GT(app::kDatabaseVersion, anterior);
    AtVersion(anterior);
    const auto exec = [&](const QString& sql) { conn->ExecuteDirect(sql); };
    const QString fecha = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM')"));
    exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'P')"));
    exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha) VALUES (1, 0, 'E1', %1)").arg(fecha));
    exec(QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, Tipo, Unidades, "
                        "Cantidad, PrecioNeto, Importe) VALUES (1, 0, 'E1', 10000, 'P1', 'ALM', 0, 4, 4, 2, 8)"));
    // Read before the upgrade, so the comparison below shows that the same movement came through
    // both the upgrade and the new price.
    const QStringList numero = KxQueryRows(*conn, QStringLiteral("SELECT Numero FROM Movimientos"));

    KxUpgradeTestDatabase(db);

    // Cleared after the upgrade, so that the 1 expected below can come from the price change
    // alone. The new figures agree with the line's 4 units: 4 * 3 = 12.
    exec(QStringLiteral("UPDATE Movimientos SET Recalcular = 0"));
    exec(QStringLiteral("UPDATE DiarioMovProductosLin SET PrecioNeto = 3, Importe = 12"));
    // With no movement read before the upgrade, value(0) gives an empty text, and the comparison
    // fails instead of reading past the end of the list.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Recalcular FROM Movimientos")), QStringList{numero.value(0) + QStringLiteral("|1")});
    const QStringList precio = KxQueryRows(*conn, QStringLiteral("SELECT PrecioNeto FROM Movimientos"));
    ASSERT_EQ(precio.size(), 1);
    // Compared as money and not as text, since a backend may return the price with more decimals
    // than "3".
    EXPECT_EQ(Money::FromSqlText(precio[0]), Money::FromSqlText(u"3"));
    EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
}

} // namespace
