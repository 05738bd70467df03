// The line list of a delivery note, once per backend: numbers in steps of
// 10000, a line inserted between two, a new line started in the middle of
// the list, moving lines up and down, and adding many lines at once (several
// products, the customer's consumption, a paste, the barcode reader, the
// point of sale).
#include "albaranesLineasDbTest.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxSession.h"
#include "sales/salesOptions.h"

using namespace sales;

namespace {

// Fixture for the line list. Most tests write their rows straight into the table, open the
// component on them, act through comp and then compare what is stored, so the starting numbers can
// be chosen freely.
class LineasLista : public AlbaranesLineasDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp goes first because the extra product is added to the data it prepares.
        AlbaranesLineasDbTest::SetUp();
        Producto(QStringLiteral("P95"), Money::FromInt(95));
    }
    // Stored lines of note "1" written directly: number and product.
    void Guardada(int linea, const char* producto, int cantidad = 1)
    {
        // The row bypasses the component, so neither its numbering nor its checks run and numbers
        // such as 10001 are possible. Importe is kept equal to 10 times the quantity, in line with
        // the price of 10.
        Insert(QStringLiteral("AlbaranesVentasLin"),
               {{"Numero", QStringLiteral("1")}, {"Linea", linea}, {"Producto", QString::fromLatin1(producto)},
                {"Almacen", QStringLiteral("ALM")}, {"Cantidad", Money::FromInt(cantidad)},
                {"Unidades", Money::FromInt(cantidad)}, {"PrecioVenta", Money::FromInt(10)},
                {"Importe", Money::FromInt(10 * cantidad)}, {"TipoIVA", QStringLiteral("G21")},
                {"IVA", Money::FromInt(21)}, {"GrupoContable", QStringLiteral("GC")}});
    }
    // The component must be open and hold the line. A failed ASSERT leaves only this helper, so
    // the calling test goes on with the cursor wherever it is.
    void Ir(int linea) { ASSERT_TRUE(comp->Lin()->DataSet()->Locate(QStringLiteral("Linea"), Variant(linea))) << linea; }
    // Linea|Producto of the stored lines.
    QStringList Orden()
    {
        // Reads the table and not the dataset, so a change that was shown but not stored does not
        // count.
        return Rows(QStringLiteral("SELECT Linea, Producto FROM AlbaranesVentasLin WHERE Numero = '1' ORDER BY Linea"));
    }
};

TEST_F(LineasLista, LinesAreNumberedInStepsOf10000AndInsertedBetween)
{
    Componente();
    Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    Linea(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(10));
    EXPECT_EQ(Orden(), (QStringList{QStringLiteral("10000|P1"), QStringLiteral("20000|P2")}));
    // The cases build on each other and their order matters: 5000 exists only after the second
    // case and 15000 only after the first. The new number is halfway between the current line and
    // the one before it, or 0 if there is none: (10000 + 20000) / 2 = 15000, (0 + 10000) / 2 =
    // 5000, (10000 + 15000) / 2 = 12500.
    struct Caso {
        int en;     // the line the lines stand on
        int nueva;  // the number the inserted line gets
    };
    const Caso casos[] = {{20000, 15000}, {10000, 5000}, {5000, 2500}, {15000, 12500}};
    for (const Caso& c : casos) {
        // The component is dropped and built again while the rows stay, so each case starts from
        // what the earlier ones stored.
        comp.reset();
        Componente();
        Ir(c.en);
        comp->InsertarLinea();
        // The inserted line is already in the table, still without a product, although nothing was
        // posted here.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Linea FROM AlbaranesVentasLin WHERE Numero = '1' AND Producto IS NULL "
                                      "AND Linea = %1").arg(c.nueva)),
                  QStringList{QString::number(c.nueva)})
            << c.en;
        // The lines stand on the new one.
        EXPECT_EQ(L("Linea")->AsInteger(), c.nueva);
    }
}

TEST_F(LineasLista, NoNumberLeftBetweenTwoLines)
{
    Guardada(10000, "P1");
    // 10000 and 10001 are neighbours, so no whole number is free between them.
    Guardada(10001, "P2");
    Componente();
    Ir(10001);
    // Stays empty if nothing is thrown, which makes the comparison below fail as well.
    QString mensaje;
    try {
        comp->InsertarLinea();
    } catch (const EkxBase& e) {
        mensaje = e.Message();
    }
    EXPECT_EQ(mensaje, QString::fromUtf8("No es posible insertar una nueva línea aquí, porque no hay ningun número de "
                                         "línea libre entre la línea actual y la anterior."));
    // The refusal comes before anything is written: no renumbering and no empty line.
    EXPECT_EQ(Orden(), (QStringList{QStringLiteral("10000|P1"), QStringLiteral("10001|P2")}));
}

TEST_F(LineasLista, ALineStartedInTheMiddleTakesTheLastNumber)
{
    Guardada(10000, "P1");
    Guardada(20000, "P2");
    Guardada(30000, "P1");
    Componente();
    for (int en : {10000, 20000}) {
        Ir(en);
        // This is the dataset's own Insert and not InsertarLinea: it opens a line at the cursor
        // without looking for a number between its neighbours.
        comp->Lin()->DataSet()->Insert();
        // The next number is the highest one plus 10000, wherever the cursor stands: 30000 gives
        // 40000, and once that line is posted the second round gets 50000.
        EXPECT_EQ(comp->SiguienteLinea(), en == 10000 ? 40000 : 50000);
        Rellenar(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(10));
        comp->Lin()->Post();
    }
    EXPECT_EQ(Orden(), (QStringList{QStringLiteral("10000|P1"), QStringLiteral("20000|P2"), QStringLiteral("30000|P1"),
                                    QStringLiteral("40000|P2"), QStringLiteral("50000|P2")}));
}

TEST_F(LineasLista, MovingLinesUpAndDown)
{
    Guardada(10000, "P1");
    Guardada(20000, "P2");
    Guardada(30000, "P95");
    Componente();
    // Serves both as the result of the moves that have nowhere to go and as the order the final
    // round trip must restore.
    const QStringList inicial{QStringLiteral("10000|P1"), QStringLiteral("20000|P2"), QStringLiteral("30000|P95")};
    struct Caso {
        int en;
        bool subir;
        QStringList orden;
        int queda; // where the lines stand after
    };
    // A move swaps the numbers of two neighbours, so the set 10000, 20000, 30000 stays the same
    // and only the products change places. The cursor follows the moved product: P1 going down
    // from 10000 ends on 20000. Moving the first line up or the last one down changes nothing and
    // raises no error.
    const Caso casos[] = {
        {10000, true, inicial, 10000},
        {30000, false, inicial, 30000},
        {10000, false, {QStringLiteral("10000|P2"), QStringLiteral("20000|P1"), QStringLiteral("30000|P95")}, 20000},
        {30000, true, {QStringLiteral("10000|P1"), QStringLiteral("20000|P95"), QStringLiteral("30000|P2")}, 20000},
    };
    for (const Caso& c : casos) {
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin"));
        Guardada(10000, "P1");
        Guardada(20000, "P2");
        Guardada(30000, "P95");
        // The rows were replaced behind the component's back, so the lines must be opened again
        // before the cursor is placed.
        Abrir();
        Ir(c.en);
        c.subir ? comp->SubirLinea() : comp->BajarLinea();
        EXPECT_EQ(Orden(), c.orden) << c.en << c.subir;
        EXPECT_EQ(L("Linea")->AsInteger(), c.queda) << c.en << c.subir;
    }
    // Down twice and up twice gives the order back.
    Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin"));
    Guardada(10000, "P1");
    Guardada(20000, "P2");
    Guardada(30000, "P95");
    Abrir();
    Ir(10000);
    // The second call moves the same product because the cursor went along with it: P1 goes from
    // 10000 to 20000 and then to 30000, passing P2 and P95.
    comp->BajarLinea();
    comp->BajarLinea();
    EXPECT_EQ(Orden(), (QStringList{QStringLiteral("10000|P2"), QStringLiteral("20000|P95"), QStringLiteral("30000|P1")}));
    comp->SubirLinea();
    comp->SubirLinea();
    EXPECT_EQ(Orden(), inicial);
}

TEST_F(LineasLista, MovesSkipTheLineChecksAndLeaveThemOn)
{
    // Positive lines already in the credit-note series move without the
    // checks; a change afterwards is checked again.
    SalesOptions().SerieAbonos = 1;
    // Makes the note a credit note of an invoice. Together with the series option this has to be
    // in place before the component opens the note.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET AbonoDeFactura = 'F1', AbonoFechaFra = Fecha WHERE Numero = '1'"));
    // Positive quantities can only get here by the direct write; posting one through the component
    // is what the end of the test shows to be refused.
    Guardada(10000, "P1", 2);
    Guardada(20000, "P2", 3);
    Componente();
    Ir(20000);
    comp->SubirLinea();
    EXPECT_EQ(Orden(), (QStringList{QStringLiteral("10000|P2"), QStringLiteral("20000|P1")}));
    // The cursor is still on the moved line, now number 10000. Its new quantity is positive too,
    // so Post has to refuse it if the checks came back after the move.
    comp->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(Money::FromInt(4));
    QString mensaje;
    try {
        comp->Lin()->Post();
    } catch (const EkxBase& e) {
        mensaje = e.Message();
    }
    EXPECT_EQ(mensaje, QStringLiteral("En Esta serie solo se permiten Abonos"));
}

TEST_F(LineasLista, SeveralProductsOfTheSearchAddOneLineEach)
{
    Componente();
    int enfocada = 0;
    // Counts the requests to focus a column: one is expected for the whole batch, not one per
    // product.
    comp->EnfocarColumnaLinea = [&](const QString&) { ++enfocada; };
    // The blank piece and the empty one after the last bar add no line, while the repeated P1 gets
    // a second line of its own.
    comp->AnadirProductosMultiples(QStringLiteral("P1|P2| |P1|"));
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("10000|P1|1"), QStringLiteral("20000|P2|1"),
                                     QStringLiteral("30000|P1|1")}));
    EXPECT_EQ(enfocada, 1);
    // A new line is open after them.
    EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
}

TEST_F(LineasLista, TheCustomersConsumptionAddsItsProducts)
{
    Guardada(10000, "P1");
    Componente();
    QStringList dados;
    // Captured by reference below, so changing this list later changes what the same callback
    // answers.
    QStringList elegidos{QStringLiteral("P2")};
    int cliente = 0;
    // The list arrives holding the products offered and must leave holding the chosen ones;
    // returning true accepts the choice.
    comp->ElegirConsumo = [&](int c, QStringList& productos) {
        cliente = c;
        dados = productos;
        productos = elegidos;
        return true;
    };
    comp->AnadirConsumoCliente();
    EXPECT_EQ(cliente, 1);
    EXPECT_EQ(dados, QStringList{QStringLiteral("P1")});
    // One product: the new line takes it.
    EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P2"));
    // Discards the open line, so the second call starts from the single stored line and numbers
    // from 20000 again.
    comp->Lin()->Cancel();
    // Several: a line each.
    elegidos = {QStringLiteral("P2"), QStringLiteral("P95")};
    comp->AnadirConsumoCliente();
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("10000|P1|1"), QStringLiteral("20000|P2|1"),
                                     QStringLiteral("30000|P95|1")}));
}

TEST_F(LineasLista, APasteAppendsALinePerRowAndRemembersItsColumns)
{
    {
        // The remembered columns are written before the component opens, as a list separated by
        // semicolons.
        TdcFormsUser variables(conn.get());
        variables.Select(QStringLiteral("TqzVE302"), 7);
        variables.WriteString(QStringLiteral("ExcelColumns"), QStringLiteral("Producto;Cantidad"));
    }
    Guardada(10000, "P1");
    Componente();
    QStringList dadas;
    // The columns come in as remembered from last time and go out as chosen now; the rows must be
    // read by the new ones.
    comp->PegarFilas = [&](QList<QStringList>& filas, QStringList& campos) {
        dadas = campos;
        campos = {QStringLiteral("Producto"), QStringLiteral("Descripcion"), QStringLiteral("Cantidad")};
        filas = {{QStringLiteral("P2"), QStringLiteral("Uno"), QStringLiteral("2")},
                 {QStringLiteral("P95"), QStringLiteral("Dos"), QStringLiteral("3,5")}};
        return true;
    };
    comp->PegarDesdeExcel();
    EXPECT_EQ(dadas, (QStringList{QStringLiteral("Producto"), QStringLiteral("Cantidad")}));
    // The rows follow the last stored line in steps of 10000, and the text "3,5" is stored as 3.5.
    // The first line has no description because it was written directly without one.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, Descripcion, Cantidad FROM AlbaranesVentasLin "
                                  "WHERE Numero = '1' ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|P1|<null>|1"), QStringLiteral("20000|P2|Uno|2"),
                           QStringLiteral("30000|P95|Dos|3.5")}));
    // The columns chosen in this paste have replaced the remembered ones.
    EXPECT_EQ(Rows(QStringLiteral("SELECT V_String FROM _ModulesUser WHERE ID = 'TqzVE302' AND VarName = 'ExcelColumns'")),
              QStringList{QStringLiteral("Producto;Descripcion;Cantidad")});
}

TEST_F(LineasLista, WithoutThePriceRightAPasteWritesNoPrices)
{
    // Both flags are needed: the missing right only counts for a user who is logged in.
    Session().UserLoggedIn = true;
    Session().UserCanChangePrices = false;
    Componente();
    comp->PegarFilas = [&](QList<QStringList>& filas, QStringList& campos) {
        campos = {QStringLiteral("Producto"), QStringLiteral("Cantidad"), QStringLiteral("PrecioVenta")};
        filas = {{QStringLiteral("P2"), QStringLiteral("2"), QStringLiteral("0,01")}};
        return true;
    };
    QString mensaje;
    try {
        comp->PegarDesdeExcel();
    } catch (const EStop& e) {
        mensaje = e.Message();
    }
    EXPECT_EQ(mensaje, kSinPermisoAccion);
    // The whole paste is refused, not just its price column, so not even the product and quantity
    // are stored.
    EXPECT_TRUE(Lineas().isEmpty());
    // With the right the same paste is written.
    Session().UserCanChangePrices = true;
    // The same component and the same callback are used again; only the right has changed.
    comp->PegarDesdeExcel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, PrecioVenta FROM AlbaranesVentasLin WHERE Numero = '1'")),
              QStringList{QStringLiteral("P2|0.01")});
}

TEST_F(LineasLista, TheReaderNumbersFromTheLastLinePlus20000)
{
    Guardada(10000, "P1");
    Guardada(20000, "P2");
    Componente();
    // A semicolon or a tab separates product and quantity. The blank row and the row with a
    // quantity but no product are skipped.
    comp->LeerLector = [](QString& texto) {
        texto = QStringLiteral("P1;3\r\nP2\t2\r\n\r\n;5\r\n");
        return true;
    };
    comp->ImportarDeLector();
    // The first line read gets 20000 + 20000 = 40000, leaving a gap, and the next one continues by
    // 10000. The quantity fills Cantidad and Unidades alike.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, Almacen, Cantidad, Unidades, NumeroSerie FROM AlbaranesVentasLin "
                                  "WHERE Numero = '1' ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|P1|ALM|1|1|<null>"), QStringLiteral("20000|P2|ALM|1|1|<null>"),
                           QStringLiteral("40000|P1|ALM|3|3|<null>"), QStringLiteral("50000|P2|ALM|2|2|<null>")}));
}

TEST_F(LineasLista, ThePointOfSaleAddsTheSameProductToTheLastLine)
{
    Componente();
    comp->AnadirProductoTPV(QStringLiteral("P1"), 1);
    // A new line is already open at this point, yet the unit goes to the stored line above it: 1 +
    // 1 = 2. Another product takes the next number.
    comp->AnadirProductoTPV(QStringLiteral("P1"), 1);
    comp->AnadirProductoTPV(QStringLiteral("P2"), 3);
    // Each line with a quantity is stored and a new one opened.
    EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, Unidades FROM AlbaranesVentasLin WHERE Numero = '1' ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|P1|2"), QStringLiteral("20000|P2|3")}));
}

TEST_F(LineasLista, AMoveThatFailsHalfWayLeavesTheLinesAsTheyWere)
{
    // The database refuses to give the renumbered line its last number.
    if (conn->Backend() == TkxBackend::SQLite) {
        // A move passes through a negative number, so refusing updates of such rows lets the first
        // step succeed and breaks a later one. ABORT undoes only the failing statement, so the
        // earlier step has to be taken back by the move itself.
        Exec(QStringLiteral("CREATE TRIGGER alblis_rechazo BEFORE UPDATE ON AlbaranesVentasLin WHEN OLD.Linea < 0 "
                            "BEGIN SELECT RAISE(ABORT, 'rechazada'); END"));
    } else {
        // PostgreSQL needs a separate function for the trigger. It must return NEW, since a BEFORE
        // row trigger that returns null would silently skip the other updates.
        Exec(QStringLiteral("CREATE FUNCTION alblis_rechazo() RETURNS trigger AS $$ BEGIN IF OLD.Linea < 0 THEN "
                            "RAISE EXCEPTION 'rechazada'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        Exec(QStringLiteral("CREATE TRIGGER alblis_rechazo BEFORE UPDATE ON AlbaranesVentasLin FOR EACH ROW "
                            "EXECUTE FUNCTION alblis_rechazo()"));
    }
    Guardada(10000, "P1");
    Guardada(20000, "P2");
    Componente();
    Ir(10000);
    EXPECT_ANY_THROW(comp->BajarLinea());
    // A half-finished move would show up here as a negative number or a changed order.
    EXPECT_EQ(Orden(), (QStringList{QStringLiteral("10000|P1"), QStringLiteral("20000|P2")}));
    // The lines are read again and stand where they stood.
    EXPECT_EQ(comp->Lin()->DataSet()->RecordCount(), 2);
    EXPECT_EQ(L("Linea")->AsInteger(), 10000);
}

} // namespace
