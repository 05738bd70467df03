// Editing a kit on both backends: the bill-of-materials totals (hidden lines
// counted, differences within 0.0001 taken as none, last cost else net
// cost), the lot tariff, the cost update, line numbers, insertion and moves,
// the component checks, the moves between kits, restricted kits, and the
// copy of a kit's lines here and into another company. Expected figures are
// worked out by hand in the comments.
#include "productsDbTest.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "products/pcCalculadoraIVALotes.h"
#include "products/pcEdicionConjuntos.h"
#include "support/kxTestQuestions.h"

using namespace products;

namespace {

Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

class EdicionConjuntos : public TProductsDbTest {
protected:
    void SetUp() override
    {
        TProductsDbTest::SetUp();
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'Reducido', 10)"));
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
        // Components: A at 2 (last cost 3), B at 1.5 with no last cost, R
        // restricted at 1 (last cost 1).
        Product(1, "A", "TCCosteEstandard = 2, UltimoCoste = 3, TipoIVA = 'General'");
        Product(1, "B", "TCCosteEstandard = 1.5, TipoIVA = 'Reducido'");
        Product(1, "R", "TCCosteEstandard = 1, UltimoCoste = 1, TipoIVA = 'General', AccesoRestringido = 1");
        Product(1, "K", "TCCosteEstandard = 10, UltimoCoste = 12.5, TVTarifaVenta = 100, TipoIVA = 'General'");
        // 2 x 2 + 3 x 1.5 + 1.5 x 1 = 10 at net cost; 2 x 3 + 3 x 1.5 + 1.5 x 1 = 12 at last cost.
        Line(1, "K", 10000, "A", 2);
        Line(1, "K", 20000, "B", 3);
        Line(1, "K", 30000, "R", 1.5);
        pc = std::make_unique<TpcEdicionConjuntos>(nullptr, conn.get());
        pc->OnInfo = [this](const QString& text) { info = text; };
    }
    void TearDown() override
    {
        pc.reset();
        TProductsDbTest::TearDown();
    }
    void Product(int company, const char* code, const char* columns = "")
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, GrupoContable) VALUES (%1, '%2', '%2', 'Mercaderias')").arg(company).arg(QLatin1String(code)));
        if (*columns)
            Exec(QStringLiteral("UPDATE Productos SET %1 WHERE Empresa = %2 AND Codigo = '%3'")
                     .arg(QLatin1String(columns))
                     .arg(company)
                     .arg(QLatin1String(code)));
    }
    void Line(int company, const char* kit, int linea, const char* element, double qty)
    {
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (%1, '%2', %3, '%4', %5)")
                 .arg(company)
                 .arg(QLatin1String(kit))
                 .arg(linea)
                 .arg(QLatin1String(element))
                 .arg(qty));
    }
    // "Linea:Elemento" of the lines shown, in order.
    QStringList Shown()
    {
        QStringList rows;
        for (pc->dcLineas->First(); !pc->dcLineas->Eof(); pc->dcLineas->Next())
            rows << QStringLiteral("%1:%2").arg(pc->dcLineas->FieldByName("Linea")->AsInteger()).arg(pc->dcLineas->FieldByName("Elemento")->AsString());
        return rows;
    }
    QStringList Stored(int company, const char* kit)
    {
        return Rows(QStringLiteral("SELECT Linea, Elemento, Cantidad FROM ProductosConjuntos WHERE Empresa = %1 AND Conjunto = '%2' ORDER BY Linea")
                        .arg(company)
                        .arg(QLatin1String(kit)));
    }
    void NoRight()
    {
        Session().UserLoggedIn = true;
        Session().UserRestrictedAreaAccess = false;
    }

    std::unique_ptr<TpcEdicionConjuntos> pc;
    QString info;
};

TEST_F(EdicionConjuntos, TotalsCountEveryLineAndTakeDifferencesWithin0_0001AsNone)
{
    const struct {
        const char* name;
        const char* kit;       // the kit's columns
        const char* extraQty;  // quantity of A instead of 2, or null
        double suma;
        const char* diferencia;
        double totalUltimo;
        const char* diferenciaUltimo;
    } cases[] = {
        {"components sum to the kit's cost", "TCCosteEstandard = 10, UltimoCoste = 12.5", nullptr, 10, "0", 12, "0.5"},
        {"kit dearer than its components", "TCCosteEstandard = 11, UltimoCoste = 12", nullptr, 10, "1", 12, "0"},
        {"kit cheaper", "TCCosteEstandard = 9.5, UltimoCoste = 11.25", nullptr, 10, "-0.5", 12, "-0.75"},
        // A at 2.000025: 4.00005 + 4.5 + 1.5 = 10.00005, within 0.0001 of 10:
        // no difference and the kit's own cost as the sum. At last cost
        // 2.000025 x 3 = 6.000075 + 6 = 12.000075, within 0.0001 of 12.
        {"within 0.0001", "TCCosteEstandard = 10, UltimoCoste = 12", "2.000025", 10, "0", 12.000075, "0"},
        // A at 2.0005: 10.001 and 12.0015 are not within 0.0001.
        {"beyond 0.0001", "TCCosteEstandard = 10, UltimoCoste = 12", "2.0005", 10.001, "-0.001", 12.0015, "-0.0015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("UPDATE Productos SET %1 WHERE Codigo = 'K'").arg(QLatin1String(c.kit)));
        Exec(QStringLiteral("UPDATE ProductosConjuntos SET Cantidad = %1 WHERE Elemento = 'A'").arg(QLatin1String(c.extraQty ? c.extraQty : "2")));
        ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
        EXPECT_NEAR(pc->Variables().SumaEscandalloCoste, c.suma, 1e-9);
        EXPECT_EQ(pc->Variables().DiferenciaCoste, M(c.diferencia));
        EXPECT_NEAR(pc->Variables().TotalAUltimoCoste, c.totalUltimo, 1e-9);
        EXPECT_EQ(pc->Variables().DiferenciaAUltimoCoste, M(c.diferenciaUltimo));
    }
}

TEST_F(EdicionConjuntos, RestrictedComponentsAreHiddenButCountedAndARestrictedKitShowsNoLines)
{
    NoRight();
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    EXPECT_EQ(Shown(), (QStringList{"10000:A", "20000:B"}));
    EXPECT_NEAR(pc->Variables().SumaEscandalloCoste, 10, 1e-9);
    EXPECT_NEAR(pc->Variables().TotalAUltimoCoste, 12, 1e-9);
    EXPECT_EQ(info, QString());

    Exec("UPDATE Productos SET AccesoRestringido = 1 WHERE Codigo = 'K'");
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(info, QStringLiteral("Acceso Restringido a este Conjunto"));
    info.clear();
    EXPECT_THROW(pc->dcProductos->Edit(), EAbort);
    EXPECT_EQ(info, QStringLiteral("Acceso Restringido a este Conjunto"));

    // With the right, everything shows.
    Session().UserRestrictedAreaAccess = true;
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    EXPECT_EQ(Shown(), (QStringList{"10000:A", "20000:B", "30000:R"}));
}

TEST_F(EdicionConjuntos, LotTariffGoesThroughTheKitVatSplit)
{
    InstallPrecioConIVALote();
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    // General at 21 %: 100 x 1.21.
    EXPECT_EQ(pc->Variables().PrecioConIVA, M("121"));
    Exec("UPDATE Productos SET TipoIVA = 'Lote' WHERE Codigo = 'K'");
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    // Weights at net cost: General 4 (A) + 1.5 (R) = 5.5, Reducido 4.5 (B):
    // 55 at 21 % and 45 at 10 %: 100 + 11.55 + 4.5 = 116.05.
    EXPECT_EQ(pc->Variables().PrecioConIVA, M("116.05"));
}

TEST_F(EdicionConjuntos, CostUpdateWritesTheSumAndSavesOnlyThroughTheTariff)
{
    Exec("UPDATE Productos SET TCCosteEstandard = 7 WHERE Codigo = 'K'");
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    EXPECT_EQ(pc->Variables().DiferenciaCoste, M("-3"));
    // Without a tariff base the new cost waits in the record.
    pc->ActualizarCosteConjunto();
    EXPECT_EQ(pc->dcProductos->GetState(), TDataSetState::Edit);
    EXPECT_EQ(pc->dcProductos->FieldByName("TCCosteEstandard")->AsCurrency(), M("10"));
    EXPECT_EQ(pc->Variables().DiferenciaCoste, M("0"));
    EXPECT_EQ(Rows("SELECT TCCosteEstandard FROM Productos WHERE Codigo = 'K'"), QStringList{"7"});
    EXPECT_FALSE(pc->Busy());
    pc->dcProductos->Cancel();

    // With the standard cost as tariff base, the tariff's recalculation
    // saves it (answered yes): a margin of 50 % on cost makes the tariff 15.
    ProductsOptions().TipoCalculoMArgen = 1;
    Exec("UPDATE Productos SET TCCosteEstandard = 7, TVBaseCalculo = 1, TVMargen = 50 WHERE Codigo = 'K'");
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    TkxScriptedQuestions questions;
    questions.Answers = {0, 0, 0};
    pc->ActualizarCosteConjunto();
    EXPECT_EQ(pc->dcProductos->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows("SELECT TCCosteEstandard, TVTarifaVenta FROM Productos WHERE Codigo = 'K'"), QStringList{"10|15"});
    EXPECT_FALSE(pc->Busy());
}

TEST_F(EdicionConjuntos, NewLinesAreNumberedBy10000AndInsertedAtTheMidpoint)
{
    Product(1, "E");
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("E")));
    auto add = [this](const char* element) {
        pc->dcLineas->Append();
        pc->dcLineas->FieldByName("Elemento")->SetAsString(QString::fromLatin1(element));
        pc->dcLineas->FieldByName("Cantidad")->SetAsFloat(1);
        pc->dcLineas->Post();
    };
    EXPECT_EQ(pc->InsertarLinea(), -1); // an empty kit inserts nothing
    add("A");
    add("B");
    EXPECT_EQ(Stored(1, "E"), (QStringList{"10000|A|1", "20000|B|1"}));
    // On line 20000: the midpoint with 10000; the cursor stays on 20000's
    // place, moving to the first line not below the new one.
    ASSERT_EQ(pc->InsertarLinea(), 15000);
    EXPECT_EQ(Stored(1, "E"), (QStringList{"10000|A|1", "15000||0", "20000|B|1"}));
    // The totals followed every post: 2 + 1.5.
    EXPECT_NEAR(pc->Variables().SumaEscandalloCoste, 3.5, 1e-9);

    // 10000 and 10001 leave no free number.
    Exec("UPDATE ProductosConjuntos SET Linea = 10001 WHERE Conjunto = 'E' AND Linea = 15000");
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("E")));
    pc->dcLineas->First();
    pc->dcLineas->Next();
    ASSERT_EQ(pc->dcLineas->FieldByName("Linea")->AsInteger(), 10001);
    try {
        pc->InsertarLinea();
        ADD_FAILURE() << "no refusal";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No es posible insertar una nueva línea aquí, porque no hay ningun número de línea "
                                              "libre entre la línea actual y la anterior."));
    }
    EXPECT_EQ(Stored(1, "E"), (QStringList{"10000|A|1", "10001||0", "20000|B|1"}));
}

TEST_F(EdicionConjuntos, ComponentChecksAndACycleTypedAsALine)
{
    Product(1, "X", "Bloqueado = 1");
    Product(1, "K2");
    Line(1, "K2", 10000, "K", 1);
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    pc->dcLineas->First();
    pc->dcLineas->Edit();
    // Unknown: the key-not-found message.
    EXPECT_THROW(pc->dcLineas->FieldByName("Elemento")->SetAsString(QStringLiteral("NOEXISTE")), EkxBase);
    // Blocked: the product's warnings stop it.
    EXPECT_THROW(pc->dcLineas->FieldByName("Elemento")->SetAsString(QStringLiteral("X")), EStop);
    // A new component resets the quantity, which the line cannot keep.
    pc->dcLineas->FieldByName("Elemento")->SetAsString(QStringLiteral("B"));
    EXPECT_EQ(pc->dcLineas->FieldByName("Cantidad")->AsFloat(), 0.0);
    try {
        pc->dcLineas->Post();
        ADD_FAILURE() << "a quantity of 0 was kept";
    } catch (const EkxBase& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cantidad: No puede ser 0"))) << e.Message().toStdString();
    }
    // K2 holds K: as a component of K it would close a cycle.
    pc->dcLineas->FieldByName("Elemento")->SetAsString(QStringLiteral("K2"));
    pc->dcLineas->FieldByName("Cantidad")->SetAsFloat(1);
    try {
        pc->dcLineas->Post();
        ADD_FAILURE() << "a cycle was kept";
    } catch (const EkxBase& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("El producto K2 contiene ya el conjunto K"))) << e.Message().toStdString();
    }
    pc->dcLineas->Cancel();
    EXPECT_EQ(Stored(1, "K"), (QStringList{"10000|A|2", "20000|B|3", "30000|R|1.5"}));
    // The kit product is neither created nor deleted here.
    EXPECT_THROW(pc->dcProductos->Append(), EAbort);
    EXPECT_THROW(pc->dcProductos->Delete(), EAbort);
    EXPECT_EQ(pc->GetDeleteQuestion(pc->dcLineas->DataSet()), QStringLiteral("¿Borrar Línea?"));
    EXPECT_EQ(pc->GetDeleteQuestion(pc->dcProductos->DataSet()), QString());
}

TEST_F(EdicionConjuntos, NavigationReachesOnlyProductsWithLines)
{
    Product(1, "C");
    Product(1, "M");
    Product(1, "N");
    Line(1, "C", 10000, "B", 1);
    Line(1, "M", 10000, "A", 1);
    // Kits: C, K and M; A, B, N and R have no lines.
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    auto at = [this] { return pc->dcProductos->FieldByName("Codigo")->AsString(); };
    const struct {
        int direction;
        bool moved;
        const char* kit;
    } steps[] = {{2, true, "M"}, {2, false, "M"}, {1, true, "K"}, {1, true, "C"}, {1, false, "C"}, {3, true, "M"}, {0, true, "C"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.direction);
        EXPECT_EQ(pc->NavigateConjunto(s.direction), s.moved);
        EXPECT_EQ(at(), QString::fromLatin1(s.kit));
    }
    ASSERT_TRUE(pc->NavigateConjunto(3));
    EXPECT_EQ(Shown(), QStringList{"10000:A"});
}

TEST_F(EdicionConjuntos, MovingALineSwapsTwoNumbersAndTheEndsStay)
{
    ASSERT_TRUE(pc->SelectConjunto(QStringLiteral("K")));
    const struct {
        const char* name;
        int current;
        bool up;
        int moved;
        QStringList stored;
    } cases[] = {
        {"first line up", 10000, true, 10000, {"10000|A|2", "20000|B|3", "30000|R|1.5"}},
        {"last line down", 30000, false, 30000, {"10000|A|2", "20000|B|3", "30000|R|1.5"}},
        {"second line up", 20000, true, 10000, {"10000|B|3", "20000|A|2", "30000|R|1.5"}},
        {"then down again", 10000, false, 20000, {"10000|A|2", "20000|B|3", "30000|R|1.5"}},
        {"second line down", 20000, false, 30000, {"10000|A|2", "20000|R|1.5", "30000|B|3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pc->dcLineas->First();
        while (!pc->dcLineas->Eof() && pc->dcLineas->FieldByName("Linea")->AsInteger() != c.current) pc->dcLineas->Next();
        EXPECT_EQ(pc->MoverLinea(c.up), c.moved);
        EXPECT_EQ(Stored(1, "K"), c.stored);
        EXPECT_EQ(pc->dcLineas->FieldByName("Linea")->AsInteger(), c.moved);
        EXPECT_FALSE(conn->InTransaction());
    }
}

// ------------------------------------------------------------ duplication

TEST_F(EdicionConjuntos, DuplicationWithinTheCompanyNeedsAnotherCode)
{
    Product(1, "D");
    const struct {
        const char* destino;
        QString message;
    } refused[] = {{"", kDestinoVacio}, {"  ", kDestinoVacio}, {"k", kDestinoIgualOrigen}};
    for (const auto& c : refused) {
        TDuplicacionConjunto d{QStringLiteral("K"), QString::fromLatin1(c.destino)};
        try {
            DuplicarConjunto(*conn, d);
            ADD_FAILURE() << c.destino;
        } catch (const EkxBase& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A kit without lines has nothing to copy.
    TDuplicacionConjunto vacio{QStringLiteral("A"), QStringLiteral("D")};
    try {
        DuplicarConjunto(*conn, vacio);
        ADD_FAILURE();
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El Conjunto de Origen no contiene Componentes"));
    }
    TDuplicacionConjunto d{QStringLiteral("K"), QStringLiteral("D")};
    DuplicarConjunto(*conn, d);
    EXPECT_TRUE(d.Copiado);
    EXPECT_EQ(Stored(1, "D"), Stored(1, "K"));
    EXPECT_FALSE(conn->InTransaction());

    // Existing lines: No leaves them, Yes replaces them.
    Exec("UPDATE ProductosConjuntos SET Cantidad = 9 WHERE Conjunto = 'D'");
    Exec("DELETE FROM ProductosConjuntos WHERE Conjunto = 'D' AND Linea > 10000");
    TkxScriptedQuestions questions;
    questions.Answers = {mrNo};
    EXPECT_THROW(DuplicarConjunto(*conn, d), EAbort);
    ASSERT_EQ(questions.Asked.size(), 1u);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("El conjunto de Destino ya tiene componentes ¿Desea sustituirlos?"));
    EXPECT_EQ(Stored(1, "D"), QStringList{"10000|A|9"});
    questions.Answers = {mrYes};
    DuplicarConjunto(*conn, d);
    EXPECT_EQ(Stored(1, "D"), Stored(1, "K"));
}

TEST_F(EdicionConjuntos, DuplicationIntoAnotherCompanyChecksTheComponentsAndTheKitThere)
{
    // Company 2 has K, A and B but not R: nothing is written, R is listed.
    Product(2, "K");
    Product(2, "A");
    Product(2, "B");
    TDuplicacionConjunto d{QStringLiteral("K"), QString(), 2};
    DuplicarConjunto(*conn, d);
    EXPECT_FALSE(d.Copiado);
    ASSERT_EQ(d.Incidencias.size(), 1);
    EXPECT_TRUE(d.Incidencias[0].contains(QStringLiteral("R"))) << d.Incidencias[0].toStdString();
    EXPECT_EQ(Stored(2, "K"), QStringList());
    EXPECT_EQ(Stored(1, "K").size(), 3);
    EXPECT_FALSE(conn->InTransaction());

    // With R there, an empty destination takes the source code.
    Product(2, "R");
    DuplicarConjunto(*conn, d);
    EXPECT_TRUE(d.Copiado);
    EXPECT_EQ(d.DestinoUsado, QStringLiteral("K"));
    EXPECT_EQ(Stored(2, "K"), Stored(1, "K"));

    // The destination kit is looked up in the destination company: Z2
    // exists only in company 2, Z1 only in company 1.
    Product(2, "Z2");
    Product(1, "Z1");
    TDuplicacionConjunto z2{QStringLiteral("K"), QStringLiteral("Z2"), 2};
    DuplicarConjunto(*conn, z2);
    EXPECT_TRUE(z2.Copiado);
    EXPECT_EQ(Stored(2, "Z2"), Stored(1, "K"));
    TDuplicacionConjunto z1{QStringLiteral("K"), QStringLiteral("Z1"), 2};
    EXPECT_THROW(DuplicarConjunto(*conn, z1), EkxBase);
    EXPECT_EQ(Stored(2, "Z1"), QStringList());
    EXPECT_FALSE(conn->InTransaction());
}

} // namespace
