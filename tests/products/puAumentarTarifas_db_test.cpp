// The bulk raises of prices on a real database, once per backend: the raise
// and its rounding per mode (expected values from Python's decimal: the
// 0.0001 step half to even, then ROUND_HALF_UP to the mode's decimals or
// the 0.05 step half to even), the standard cost leaving kits out and
// recomputing the tariff and the special tariffs, the kit-cost procedure,
// the quantity prices counted once per product, one special tariff by its
// code, the whole run rolled back when a row is refused, a product is gone
// or the user cancels, the rights, and the suppliers' costs.
#include "products/puAumentarTarifas.h"

#include "productsDbTest.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxScript.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"
#include "support/kxTestTrace.h"

#include <QRegularExpression>

using namespace products;

namespace {

// The kit-cost procedure as the stock library will register it; here it
// records its calls ("empresa/elemento").
QStringList& ProcedureCalls()
{
    // One list for the whole process, created at the first call. It outlives each test, so SetUp
    // has to clear it or the calls of an earlier test would be counted in the next.
    static QStringList calls;
    return calls;
}

void RegisterProcedureOnce()
{
    // The initialiser of a local static runs once per process, so the many SetUps register the
    // procedure a single time. The lambda reads both parameters by name, so a call without
    // "@Empresa" or "@Elemento" could not leave the expected text.
    static const bool registered = [] {
        TkxDBStoredProc::Register(kRecalcularCosteConjuntosDelElemento, [](TkxConnection&, TkxParams& p) {
            ProcedureCalls() << p.ParamByName(QStringLiteral("@Empresa")).Value().ToString() + u'/' +
                                    p.ParamByName(QStringLiteral("@Elemento")).Value().ToString();
        });
        return true;
    }();
    (void)registered;
}

// Builds products by SQL and raise units with a fixed setup, so a test states only what differs.
// The tests then run the unit and read the tables back with SQL, not through the unit, and take
// the reasons for a refusal from its incidences.
class AumentarTarifas : public TProductsDbTest {
protected:
    void SetUp() override
    {
        TProductsDbTest::SetUp();
        // Set after the base SetUp, which resets the products' options and would undo it. The
        // expected tariffs depend on it: with margin 50, a cost of 10 gives 15.
        products::ProductsOptions().TipoCalculoMArgen = 1; // on cost
        RegisterProcedureOnce();
        ProcedureCalls().clear();
    }
    // A product with a standard cost and a tariff; margin on cost from the
    // standard cost with two decimals ("2 Decim.").
    void Producto(const QString& codigo, const char* coste, const char* tarifa, int restringido = 0)
    {
        // Cost and tariff come as text and go into the statement unchanged, so no binary fraction
        // gets in between. The first arg() fills %1 to %3 together and the second fills %4.
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TCCosteEstandard, TVTarifaVenta, "
                            "TVBaseCalculo, TVMargen, TVRedondeo, AccesoRestringido, GrupoContable) VALUES "
                            "(1, '%1', 'Producto %1', 'General', %2, %3, 1, 50, 3, %4, 'Mercaderias')")
                 .arg(codigo, QLatin1String(coste), QLatin1String(tarifa))
                 .arg(restringido));
    }
    // With no row this is an empty text, so a comparison fails instead of reading past the end of
    // the list.
    QString Valor(const QString& sql) { return Rows(sql).value(0); }
    static QString Texto(const TkxIncidenceCollection& incidences)
    {
        QStringList lines;
        for (int i = 0; i < incidences.Count(); ++i) lines << incidences.GetItem(i).Text;
        return lines.join(u'\n');
    }
    std::unique_ptr<TpuAumentarTarifas> Unit(int tarifa, const char* pct, int redondeo, const QStringList& productos)
    {
        // The incidences are not shown at the end, since nobody is there to close a window; tests
        // read them from the unit. The percentage has to be a valid decimal text, because the
        // parsed result is used without a check.
        auto unit = std::make_unique<TpuAumentarTarifas>(nullptr, conn.get());
        unit->ShowIncidencesAtEnd = false;
        unit->Tarifa = tarifa;
        unit->Porcentaje = *Money::FromSqlText(QString::fromLatin1(pct));
        unit->Redondeo = redondeo;
        unit->Productos = productos;
        return unit;
    }
};

TEST_F(AumentarTarifas, TheRaiseIsStoredHalfToEvenThenRoundedByTheMode)
{
    // value, percent, rounding mode, expected (Python decimal).
    const struct {
        // Two cases tell half to even from half up at the fourth decimal: 0.0005 x 1.5 = 0.00075
        // goes up to 0.0008, but 0.0015 x 1.5 = 0.00225 goes down to 0.0022. Mode 5 does the same
        // on steps of 0.05: 10.025 is 200.5 steps and gives 10, while 10.075 is 201.5 steps and
        // gives 10.1.
        const char *value, *pct;
        int mode;
        const char* expected;
    } cases[] = {
        {"10", "10", 0, "11"},          {"10", "10", 1, "11"},          {"10", "3.3", 5, "10.35"},
        {"10", "-10", 0, "9"},          {"12.3456", "2.5", 0, "12.6542"}, {"12.3456", "2.5", 2, "12.7"},
        {"12.3456", "2.5", 3, "12.65"}, {"12.3456", "2.5", 4, "12.654"}, {"0.0005", "50", 0, "0.0008"},
        {"0.0015", "50", 0, "0.0022"},  {"7.99", "12.75", 5, "9"},       {"1.15", "-3.3333", 5, "1.1"},
        {"10", "5", 1, "11"},           {"10", "0.25", 5, "10"},         {"10", "0.75", 5, "10.1"},
        {"0.0007", "-50", 0, "0.0004"},
    };
    Producto(QStringLiteral("P1"), "0", "0");
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2% mode %3").arg(QLatin1String(c.value), QLatin1String(c.pct)).arg(c.mode).toStdString());
        // The start price is written again for each case, so the raises do not build up on one
        // another.
        Exec(QStringLiteral("UPDATE Productos SET TVTarifaVenta = %1, TVBaseCalculo = 0").arg(QLatin1String(c.value)));
        auto unit = Unit(kAumentarTarifaVenta, c.pct, c.mode, {QStringLiteral("P1")});
        ASSERT_TRUE(unit->Execute(true)) << Texto(unit->Incidences()).toStdString();
        // Both sides are compared as Money, so the number of decimals a backend writes does not
        // matter.
        EXPECT_EQ(*Money::FromSqlText(Valor(QStringLiteral("SELECT TVTarifaVenta FROM Productos"))),
                  *Money::FromSqlText(QString::fromLatin1(c.expected)));
        // A product counts even when rounding brings it back to its old price, as 10 raised by
        // 0.25 % in mode 5 does.
        EXPECT_EQ(unit->Cambiados(), 1);
    }
}

TEST_F(AumentarTarifas, TheStandardCostLeavesKitsOutAndRecomputesTheTariffs)
{
    // Five products in batches of two: P1..P4 plain, K1 a kit.
    for (const char* c : {"P1", "P2", "K1", "P3", "P4"}) Producto(QString::fromLatin1(c), "10", "15");
    Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento) VALUES (1, 'K1', 1, 'P1')"));
    // Two special tariffs of P1 follow the standard cost (margins 20 and 40,
    // two decimals); one of K1 too, left as it is.
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Margen, Redondeo, PrecioVenta, BaseCalculo) VALUES "
                        "(1, 'P1', 'A', 20, 3, 12, 1), (1, 'P1', 'B', 40, 3, 14, 1), (1, 'K1', 'A', 20, 3, 12, 1)"));
    auto unit = Unit(kAumentarCosteEstandard, "3.3", 0, {"P1", "P2", "K1", "P3", "P4"});
    // A batch of two puts K1 in the middle of the list beside a plain product and leaves P4 alone
    // in the last batch, so skipping the kit must not lose a neighbour or the remainder.
    unit->BatchSize = 2;
    unit->RecalcularEscandallos = true;
    ASSERT_TRUE(unit->Execute(true)) << Texto(unit->Incidences()).toStdString();
    // Four products, not rows: P1's two special tariffs changed as well but add nothing, and K1 is
    // not counted.
    EXPECT_EQ(unit->Cambiados(), 4);
    EXPECT_EQ(TarifasCambiadasText(unit->Cambiados()), QStringLiteral("Se han cambiado las tarifas de 4 Productos"));
    // 10.33 × 1.5 = 15.495 -> 15.50; 10.33 × 1.2 = 12.396 -> 12.40; × 1.4 = 14.462 -> 14.46.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, TCCosteEstandard, TVTarifaVenta FROM Productos ORDER BY Codigo")),
              (QStringList{"K1|10|15", "P1|10.33|15.5", "P2|10.33|15.5", "P3|10.33|15.5", "P4|10.33|15.5"}));
    // K1's tariff stays at 12, because its product's cost was never raised.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Tarifa, PrecioVenta FROM ProductosTarifas ORDER BY Producto, Tarifa")),
              (QStringList{"K1|A|12", "P1|A|12.4", "P1|B|14.46"}));
    // One call for each product raised, in the order of the list, and none for the kit itself.
    EXPECT_EQ(ProcedureCalls(), (QStringList{"1/P1", "1/P2", "1/P3", "1/P4"}));
}

TEST_F(AumentarTarifas, QuantityPricesOtherThanZeroChangeAndTheProductCountsOnce)
{
    Producto(QStringLiteral("P1"), "10", "15");
    Producto(QStringLiteral("P2"), "10", "15");
    // The middle row has price 0 and must stay 0. P2 has no quantity prices at all, so it is
    // selected but has nothing to change.
    Exec(QStringLiteral("INSERT INTO ProductosDtosVenta (Empresa, Producto, CantMinima, PrecioVenta) VALUES "
                        "(1, 'P1', 1, 10), (1, 'P1', 5, 0), (1, 'P1', 10, 20)"));
    auto unit = Unit(kAumentarPreciosCantidad, "10", 0, {"P1", "P2"});
    ASSERT_TRUE(unit->Execute(true)) << Texto(unit->Incidences()).toStdString();
    // P1 has two changed rows and counts once; P2 does not count.
    EXPECT_EQ(unit->Cambiados(), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT CantMinima, PrecioVenta FROM ProductosDtosVenta ORDER BY CantMinima")),
              (QStringList{"1|11", "5|0", "10|22"}));
    // This choice leaves the product's own sale tariff alone.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TVTarifaVenta FROM Productos WHERE Codigo = 'P1'")), QStringLiteral("15"));
}

TEST_F(AumentarTarifas, ATariffChoiceChangesOnlyThatTariffsRows)
{
    Exec(QStringLiteral("INSERT INTO Tarifas (Empresa, Codigo) VALUES (1, 'Distribuidor'), (1, 'Otra'), (2, 'Ajena')"));
    const QStringList opciones = OpcionesTarifaAumentar(conn.get());
    // Three fixed choices and the two tariffs of company 1; "Ajena" belongs to company 2 and must
    // not be offered.
    ASSERT_EQ(opciones.size(), 5);
    EXPECT_EQ(opciones.mid(0, 3), (QStringList{"Tarifa Coste Estandard", "Tarifa Venta Estandard",
                                                "Tarifa Venta en Tabla Precios por Cantidad"}));
    EXPECT_TRUE(opciones.contains(QStringLiteral("Tarifa Venta \"Distribuidor\"")));
    EXPECT_TRUE(opciones.contains(QStringLiteral("Tarifa Venta \"Otra\"")));
    // The code is what stands between the first pair of quotes, so a second quoted text is
    // ignored; an option without quotes gives an empty code.
    EXPECT_EQ(TarifaDeOpcion(QStringLiteral("Tarifa Venta \"Distribuidor\" \"x\"")), QStringLiteral("Distribuidor"));
    EXPECT_EQ(TarifaDeOpcion(QStringLiteral("Tarifa Venta")), QString());

    Producto(QStringLiteral("P1"), "10", "15");
    Producto(QStringLiteral("P2"), "10", "15");
    // P2 has only the "Otra" tariff, so with both products selected just one row matches the
    // choice and one product counts.
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES "
                        "(1, 'P1', 'Distribuidor', 10), (1, 'P1', 'Otra', 10), (1, 'P2', 'Otra', 10)"));
    auto unit = Unit(kAumentarTarifaEspecial, "10", 0, {"P1", "P2"});
    unit->CodigoTarifa = TarifaDeOpcion(QStringLiteral("Tarifa Venta \"Distribuidor\""));
    ASSERT_TRUE(unit->Execute(true)) << Texto(unit->Incidences()).toStdString();
    EXPECT_EQ(unit->Cambiados(), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Tarifa, PrecioVenta FROM ProductosTarifas ORDER BY Producto, Tarifa")),
              (QStringList{"P1|Distribuidor|11", "P1|Otra|10", "P2|Otra|10"}));
}

TEST_F(AumentarTarifas, TheProductsAreReadByTheirPriceColumnsAndEveryRuleOfThePostHolds)
{
    // P1 plain, with columns the raise never reads; P2 with a negative
    // packing quantity, which its post refuses.
    Producto(QStringLiteral("P1"), "10", "15");
    Producto(QStringLiteral("P2"), "10", "15");
    Exec(QStringLiteral("UPDATE Productos SET Alias = 'otro nombre', Comentario = 'nota', LibreTexto1 = 'libre' WHERE Codigo = 'P1'"));
    // Written by SQL, past the component's rules, so the bad value is already stored when the
    // raise comes to post the row.
    Exec(QStringLiteral("UPDATE Productos SET CantPorEnvase = -1 WHERE Codigo = 'P2'"));
    for (int choice : {kAumentarCosteEstandard, kAumentarTarifaVenta}) {
        SCOPED_TRACE(choice);
        // Prices go back and the stamps to NULL, so each choice shows only the stamps it writes
        // itself. Both choices end at a tariff of 16.5 by different ways: 11 x 1.5 from the raised
        // cost, or 15 x 1.1 directly.
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 10, TVTarifaVenta = 15, TCActualizada = NULL, "
                            "TVActualizada = NULL, Actualizado = NULL, Operador = NULL"));
        auto unit = Unit(choice, "10", 0, {"P1"});
        {
            // The capture lives only in this block, so the test's own SELECTs further down are not
            // among the lines.
            TkxTraceCapture trace;
            ASSERT_TRUE(unit->Execute(true)) << Texto(unit->Incidences()).toStdString();
            // The pattern wants WHERE right after the table name, which keeps out reads of
            // ProductosTarifas and other tables whose names begin the same way.
            const QStringList reads = trace.Lines.filter(QRegularExpression(QStringLiteral("^SELECT .* FROM Productos WHERE")));
            // Without a matching read the loop below would check nothing and still pass.
            ASSERT_FALSE(reads.isEmpty()) << trace.Lines.join(u'\n').toStdString();
            for (const QString& read : reads) {
                EXPECT_TRUE(read.contains(QStringLiteral("TCCosteEstandard"))) << read.toStdString();
                EXPECT_FALSE(read.contains(u'*') || read.contains(QStringLiteral("Comentario"))) << read.toStdString();
            }
        }
        // The new prices and every stamp of the post; what was not read is as it was.
        EXPECT_EQ(Rows(QStringLiteral("SELECT TCCosteEstandard, TVTarifaVenta, Operador, Alias, Comentario, LibreTexto1 "
                                      "FROM Productos WHERE Codigo = 'P1'")),
                  QStringList{choice == kAumentarCosteEstandard ? "11|16.5|7|otro nombre|nota|libre" : "10|16.5|7|otro nombre|nota|libre"});
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Productos WHERE Codigo = 'P1' AND Actualizado IS NOT NULL AND "
                                       "TVActualizada IS NOT NULL")),
                  QStringLiteral("1"));
        // The date of the cost is written only when the cost itself was raised.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Productos WHERE Codigo = 'P1' AND TCActualizada IS NOT NULL")),
                  QLatin1String(choice == kAumentarCosteEstandard ? "1" : "0"));

        // The raise does not change the packing quantity, yet the product's post must still refuse
        // it, with the product's code before the reason.
        auto refused = Unit(choice, "10", 0, {"P2"});
        EXPECT_FALSE(refused->Execute(true));
        const QString text = Texto(refused->Incidences());
        EXPECT_TRUE(text.contains(QStringLiteral("Producto P2: ")) && text.contains(QStringLiteral("No puede ser Negativo")))
            << text.toStdString();
    }
}

// The special tariffs of the raise keep every rule of their post (the
// dates' order refused, the stamps written), and the product's own window
// still shows their prices with VAT and discount.
TEST_F(AumentarTarifas, TheSpecialTariffsKeepTheirRulesAndTheProductStillShowsTheirPrices)
{
    Producto(QStringLiteral("P1"), "10", "15");
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Margen, Redondeo, PrecioVenta, Dto, BaseCalculo, "
                        "FechaInicio, FechaFin) VALUES (1, 'P1', 'A', 20, 3, 12, 10, 1, NULL, NULL), "
                        "(1, 'P1', 'B', 40, 3, 14, 0, 1, '2026-02-01 00:00:00.000', '2026-01-01 00:00:00.000')"));
    // B ends before it starts, so its post refuses the raise that follows the new cost.
    auto refused = Unit(kAumentarCosteEstandard, "10", 0, {"P1"});
    EXPECT_FALSE(refused->Execute(true));
    const QString text = Texto(refused->Incidences());
    EXPECT_TRUE(text.contains(QStringLiteral("Producto P1: ")) &&
                text.contains(QStringLiteral("Fecha Fin inferior Fecha Inicio (Objeto:TdcProductosTarifas)")))
        << text.toStdString();
    // A is valid and would have become 13.2, but B's refusal undoes the whole run, so both keep
    // their old prices.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa, PrecioVenta FROM ProductosTarifas ORDER BY Tarifa")), (QStringList{"A|12", "B|14"}));

    Exec(QStringLiteral("UPDATE ProductosTarifas SET FechaFin = '2026-03-01 00:00:00.000' WHERE Tarifa = 'B'"));
    auto unit = Unit(kAumentarCosteEstandard, "10", 0, {"P1"});
    ASSERT_TRUE(unit->Execute(true)) << Texto(unit->Incidences()).toStdString();
    // 11 x 1.2 = 13.2; 11 x 1.4 = 15.4; both stamped by the user.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa, PrecioVenta, Operador, CASE WHEN Actualizado IS NULL THEN 0 ELSE 1 END "
                                  "FROM ProductosTarifas ORDER BY Tarifa")),
              (QStringList{"A|13.2|7|1", "B|15.4|7|1"}));

    // The product's window: 13.2 with 21 % VAT is 15.972, shown as 15.97;
    // less 10 % it is 11.88, 14.3748 with VAT, shown as 14.37.
    std::unique_ptr<TdcProductos> producto(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
    // The product is selected first and its special tariffs are then reached through it, as its
    // window does.
    producto->SelectByPKOrRaise(Variant(QStringLiteral("P1")));
    TdcProductosTarifas* tarifas = producto->TarifasEspeciales();
    ASSERT_TRUE(tarifas->SelectOfProduct(QStringLiteral("P1")));
    const TField* conIVA = tarifas->FindField(QStringLiteral("CALPrecioConIVA"));
    const TField* neto = tarifas->FindField(QStringLiteral("CALPrecioNeto"));
    const TField* netoConIVA = tarifas->FindField(QStringLiteral("CALPrecioNetoConIVA"));
    // FindField gives null for a missing column, so the three pointers are checked before their
    // first use.
    ASSERT_TRUE(conIVA && neto && netoConIVA);
    EXPECT_EQ(conIVA->AsCurrency(), *Money::FromSqlText(QStringLiteral("15.97")));
    // The current row is A, the one with a 10 % discount: 13.2 - 1.32 = 11.88. B has no discount,
    // so its net price would equal its price.
    EXPECT_EQ(neto->AsCurrency(), *Money::FromSqlText(QStringLiteral("11.88")));
    EXPECT_EQ(netoConIVA->AsCurrency(), *Money::FromSqlText(QStringLiteral("14.37")));
}

// A customer's script on the products' or the special tariffs' events may
// read any column: the raise then reads whole rows. The script here notes
// the alias it sees at each post.
struct AliasScript : TScriptCompiler {
    using TScriptCompiler::TScriptCompiler;
    // Static because the engine creates the script objects itself and the test has no hold on
    // them.
    static inline QStringList seen;
    bool Run(bool) override
    {
        // The stored script text serves only as a mark of which table the event belongs to. For a
        // product the row is the script's own data set; for a tariff the product is the master, so
        // the alias has to be looked for there.
        const TDataSet* row = Source == QStringLiteral("producto") ? DataSet : MasterDataSet;
        // A column that was not read is noted as "(sin columna)", so a partial row shows up as a
        // difference in the expected text.
        const TField* alias = row ? row->FindField(QStringLiteral("Alias")) : nullptr;
        QString note = Source + u':' + (alias ? alias->AsString() : QStringLiteral("(sin columna)"));
        // A tariff's script sees its net price shown beside it too.
        if (Source == QStringLiteral("tarifa")) {
            const TField* neto = DataSet ? DataSet->FindField(QStringLiteral("CALPrecioNeto")) : nullptr;
            note += u':' + (neto ? neto->AsString() : QStringLiteral("(sin columna)"));
        }
        seen << note;
        return true;
    }
};

TEST_F(AumentarTarifas, ACustomersScriptOnTheProductsOrTheirTariffsSeesTheWholeRow)
{
    // The engine is global. The local Restore object removes it on every way out, including the
    // early return of a failed ASSERT.
    SetScriptEngine([](QObject* o) { return new AliasScript(o); });
    struct Restore {
        ~Restore() { SetScriptEngine(nullptr); }
    } restore;
    Producto(QStringLiteral("P1"), "10", "15");
    Exec(QStringLiteral("UPDATE Productos SET Alias = 'otro nombre'"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Margen, Redondeo, PrecioVenta, BaseCalculo) "
                        "VALUES (1, 'P1', 'A', 20, 3, 12, 1)"));
    const struct {
        const char *table, *source;
    } cases[] = {{"Productos", "producto"}, {"ProductosTarifas", "tarifa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 10, TVTarifaVenta = 15"));
        // Leaves one script at a time, so the notes can only come from the table of this case.
        Exec(QStringLiteral("DELETE FROM _CustomerDCEvents"));
        // BeforePost.
        Exec(QStringLiteral("INSERT INTO _CustomerDCEvents (TableName, Event, ScriptText) VALUES ('%1', 6, '%2')")
                 .arg(QLatin1String(c.table), QLatin1String(c.source)));
        // A connection of its own: the scripts are read once a connection.
        std::unique_ptr<TkxConnection> own = KxConnectTestDatabase(db);
        AliasScript::seen.clear();
        // Built by hand because Unit() always takes the fixture's connection.
        TpuAumentarTarifas unit(nullptr, own.get());
        unit.ShowIncidencesAtEnd = false;
        unit.Tarifa = kAumentarCosteEstandard;
        unit.Porcentaje = Money::FromInt(10);
        unit.Productos = {QStringLiteral("P1")};
        ASSERT_TRUE(unit.Execute(true)) << Texto(unit.Incidences()).toStdString();
        // Exactly one note is expected: "producto:otro nombre" in the first case and "tarifa:otro
        // nombre:13.2" in the second. The tariff has no discount, so its net price equals the new
        // price.
        EXPECT_EQ(AliasScript::seen, QStringList{QLatin1String(c.source) + QStringLiteral(":otro nombre") +
                                                 QLatin1String(c.table == QLatin1String("ProductosTarifas") ? ":13.2" : "")});
        EXPECT_EQ(Rows(QStringLiteral("SELECT TCCosteEstandard, TVTarifaVenta FROM Productos")), QStringList{"11|16.5"});
        // 11 x 1.2 = 13.2.
        EXPECT_EQ(Valor(QStringLiteral("SELECT PrecioVenta FROM ProductosTarifas")), QStringLiteral("13.2"));
    }
}

TEST_F(AumentarTarifas, AnotherCompanysProductOfTheSameCodeIsLeftAsItIs)
{
    Producto(QStringLiteral("P1"), "10", "15");
    // The copy differs only in its company, so an update that looked at the code alone would raise
    // both rows.
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TCCosteEstandard, TVTarifaVenta, GrupoContable) "
                        "SELECT 2, Codigo, Nombre, TipoIVA, TCCosteEstandard, TVTarifaVenta, GrupoContable FROM Productos"));
    auto unit = Unit(kAumentarTarifaVenta, "10", 0, {"P1"});
    ASSERT_TRUE(unit->Execute(true)) << Texto(unit->Incidences()).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, TVTarifaVenta FROM Productos ORDER BY Empresa")), (QStringList{"1|16.5", "2|15"}));
}

TEST_F(AumentarTarifas, AFailureOrACancelHalfWayLeavesEveryPriceAsItWas)
{
    for (const char* c : {"P1", "P2", "P3"}) Producto(QString::fromLatin1(c), "10", "15");
    Session().UserLoggedIn = true;
    // The user may change prices, so P2's refusal can only come from its restricted access and not
    // from the general right.
    Session().UserCanChangePrices = true;
    Session().UserRestrictedAreaAccess = false;
    Exec(QStringLiteral("UPDATE Productos SET AccesoRestringido = 1 WHERE Codigo = 'P2'"));
    // Taken after P2 is restricted and with all columns, so the later comparison also catches a
    // stamp left behind by an undone run.
    const QStringList restricted = Rows(QStringLiteral("SELECT * FROM Productos ORDER BY Codigo"));

    // P2 is refused by its component (restricted), P9 is gone, and a cancel
    // comes at the second product.
    const struct {
        const char* name;
        QStringList productos;
        bool cancel;
        const char *who, *why;
    } cases[] = {
        {"refused", {"P1", "P2", "P3"}, false, "Producto P2: ", "No tiene permiso para modificar este Producto"},
        {"gone", {"P1", "P9", "P3"}, false, "Producto P9: ", "La clave \"P9\" no existe"},
        {"cancelled", {"P1", "P3"}, true, "", "Proceso cancelado por el usuario."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int choice : {kAumentarCosteEstandard, kAumentarTarifaVenta}) {
            auto unit = Unit(choice, "10", 0, c.productos);
            // With batches of two, P1 shares its batch with the product that fails, so a price
            // already raised has to be undone.
            unit->BatchSize = 2;
            int steps = 0;
            // The counter makes the cancel come at the second progress call, when the run is under
            // way. The cancelled case names no product, so its empty "who" matches any text and
            // only the reason is really checked.
            if (c.cancel)
                unit->OnProgress = [&steps](TkxProcessUnit* u) {
                    if (++steps == 2) u->Cancel();
                };
            EXPECT_FALSE(unit->Execute(true));
            const QString text = Texto(unit->Incidences());
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.who))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.why))) << text.toStdString();
            // The table must equal the snapshot after each choice, which also means the next run
            // starts from the same prices.
            EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM Productos ORDER BY Codigo")), restricted);
        }
    }
}

TEST_F(AumentarTarifas, AUserWithoutTheRightsIsRefused)
{
    Producto(QStringLiteral("P1"), "10", "15");
    Session().UserLoggedIn = true;
    // Each case takes away one right and leaves the other, so the message shows which of the two
    // was missed. A products right of 1 is refused and 0 is accepted.
    const struct {
        int productsRight;
        bool changePrices;
        QString message;
    } cases[] = {
        {1, true, kSinPermisoProductos},
        {0, false, kSinPermisoPrecios},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Session().UserProductsRight = c.productsRight;
        Session().UserCanChangePrices = c.changePrices;
        // The check throws when called directly, while the unit turns the same refusal into an
        // incidence and a false result.
        EXPECT_THROW(CheckPermisoCambiarTarifas(), EkxException);
        auto unit = Unit(kAumentarTarifaVenta, "10", 0, {"P1"});
        EXPECT_FALSE(unit->Execute(true));
        EXPECT_TRUE(Texto(unit->Incidences()).contains(c.message));
        EXPECT_EQ(Valor(QStringLiteral("SELECT TVTarifaVenta FROM Productos")), QStringLiteral("15"));
    }
    // The loop ends with the price right off, so both rights are set again before the accepted
    // case.
    Session().UserProductsRight = 0;
    Session().UserCanChangePrices = true;
    EXPECT_NO_THROW(CheckPermisoCambiarTarifas());
}

TEST_F(AumentarTarifas, SupplierCostsAreRaisedAndRoundedByTheChoice)
{
    // value, percent, choice, expected (Python decimal).
    const struct {
        // The choice is an index into the suppliers' own rounding list, where 5 is "4 Decimales"
        // and not the 0.05 step of the other unit. The rounding goes in two steps: 10.1234 x 1.033
        // = 10.4574722 is first 10.4575, and three decimals then give 10.458, where a single step
        // would give 10.457.
        const char *value, *pct;
        int choice;
        const char* expected;
    } cases[] = {
        {"10", "3.3", 0, "10.33"},         {"10.1234", "3.3", 5, "10.4575"}, {"10.1234", "3.3", 4, "10.458"},
        {"10.1234", "3.3", 1, "10"},       {"10.1234", "3.3", 0, "10.4575"}, {"9.9999", "0.0001", 5, "9.9999"},
    };
    Producto(QStringLiteral("P1"), "10", "15");
    // Supplier 5 stays out of the rows to raise and must keep its 7.
    Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard) VALUES "
                        "(1, 'P1', 4, 0), (1, 'P1', 5, 7)"));
    EXPECT_EQ(OpcionesRedondeoProveedor().value(5), QStringLiteral("4 Decimales"));
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2% choice %3").arg(QLatin1String(c.value), QLatin1String(c.pct)).arg(c.choice).toStdString());
        Exec(QStringLiteral("UPDATE ProductosProveedores SET TCCosteEstandard = %1 WHERE Proveedor = 4").arg(QLatin1String(c.value)));
        TpuAumentarTarifasProveedores unit(nullptr, conn.get());
        unit.ShowIncidencesAtEnd = false;
        unit.Porcentaje = *Money::FromSqlText(QString::fromLatin1(c.pct));
        unit.Redondeo = c.choice;
        // A row is named by product and supplier together, so one supplier's cost can be raised
        // without the others of the same product.
        unit.Filas = {{QStringLiteral("P1"), 4}};
        ASSERT_TRUE(unit.Execute(true)) << Texto(unit.Incidences()).toStdString();
        // The row counts even in the last case, where 9.9999 raised by 0.0001 % rounds back to
        // 9.9999.
        EXPECT_EQ(unit.Cambiados(), 1);
        EXPECT_EQ(*Money::FromSqlText(Valor(QStringLiteral("SELECT TCCosteEstandard FROM ProductosProveedores WHERE Proveedor = 4"))),
                  *Money::FromSqlText(QString::fromLatin1(c.expected)));
        EXPECT_EQ(Valor(QStringLiteral("SELECT TCCosteEstandard FROM ProductosProveedores WHERE Proveedor = 5")), QStringLiteral("7"));
    }
}

} // namespace
