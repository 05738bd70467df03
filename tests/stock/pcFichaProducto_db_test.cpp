// The product card's rules on a real database, once per backend: the
// automatic code of counter 2 and when its number goes back, the barcode
// lookup's order (product, unit, variant), the reader's prefix, the card's
// warehouse, the VAT-inclusive price turned into the net tariff (figures
// from Python's decimal), the issued EAN-13 (check digits from
// python-stdnum), traceability, the phytosanitary data, the information
// bar, the kit cost (closing its question changes nothing) and the copy of
// another product into a new one (in one transaction).
#include "stock/pcFichaProducto.h"
#include "stock/qmStock.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxExceptions.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/dmProductos.h"
#include "products/puGenerarEAN.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

// Each test fills the tables with plain SQL, calls the card's function or component under test,
// and reads the outcome from component fields or back from the tables. The helpers write for
// company 1, and every test shares the VAT types inserted by SetUp. Tests that try several inputs
// go through a table of cases, usually with one component reused from case to case, so they also
// show that nothing is left over from the case before.
class FichaProducto : public StockDatabase {
protected:
    void SetUp() override
    {
        // The base comes first because the insert below already needs its connection.
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        // Product() gives every product the type General, so that row must exist. Reducido serves
        // the test that compares two rates.
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21), (1, 'Reducido', 10)"));
    }
    // Inserts a product of company 1. The extra columns and their values are pasted into the SQL
    // as written, so both lists need the same length and text values bring their own quotes:
    // "CodBarras" with "'111'" ends the lists with ", CodBarras" and ", '111'". Left out, both add
    // nothing, not even the comma.
    void Product(const QString& code, const QString& extra = QString(), const QString& values = QString())
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, GrupoContable, TipoIVA%1) VALUES "
                            "(1, '%2', 'Producto %2', 'Mercaderias', 'General'%3)")
                 .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra, code, values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }
    // Peeks at the number the products' counter would give next: it draws one and hands it
    // straight back, so calling it leaves the counter where it was.
    QString Next()
    {
        auto c = Make<masters::TdcContadores>();
        const QString n = c->GetNextNumber(kContadorProductos, 0, QDate::currentDate(), false, QStringLiteral("00000"));
        c->ReturnNumber(kContadorProductos, 0, QDate::currentDate(), n);
        return n;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
};

TEST_F(FichaProducto, AutomaticCodeGoesBackWhenUnused)
{
    TNumeracionProductos numeracion(nullptr, conn.get());
    const QString first = numeracion.Asignar();
    // Everything below compares with this number. Were it empty, the comparisons could hold
    // without proving anything, so the test stops here.
    ASSERT_FALSE(first.isEmpty());
    // A cancelled insert gives it back: the next draw is the same number.
    numeracion.Cancelado();
    EXPECT_EQ(numeracion.Asignar(), first);
    // Saved under another code: it goes back too.
    numeracion.Guardado(QStringLiteral("OTRO"));
    // This draw also leaves a number held again, which the save below needs in order to use it up.
    EXPECT_EQ(numeracion.Asignar(), first);
    // Saved under it: it is used, the counter moves on.
    numeracion.Guardado(first);
    // Once the number is used there is nothing left to give back, so a later cancel cannot return
    // a code that a product already has.
    EXPECT_TRUE(numeracion.Tomado().isEmpty());
    EXPECT_NE(Next(), first);
}

TEST_F(FichaProducto, AutomaticCodeOfAnExistingProductGoesBackAtOnce)
{
    const QString next = Next();
    // The product takes exactly the code the counter is about to offer, as if someone had typed it
    // by hand.
    Product(next);
    TNumeracionProductos numeracion(nullptr, conn.get());
    // The clash is settled inside Asignar: no code comes out, none stays held, and the counter
    // still offers the same number afterwards.
    EXPECT_TRUE(numeracion.Asignar().isEmpty());
    EXPECT_TRUE(numeracion.Tomado().isEmpty());
    EXPECT_EQ(Next(), next);
}

TEST_F(FichaProducto, BarcodeLookupOrder)
{
    Product(QStringLiteral("P1"), QStringLiteral("CodBarras"), QStringLiteral("'111'"));
    Product(QStringLiteral("P2"));
    Product(QStringLiteral("P3"));
    // Two barcodes are shared on purpose: 111 belongs to P1 and to P2's CAJA, and 333 to P2's
    // PALET and to P3's ROJO. Only these clashes prove the order; 222 and 444 have one owner each.
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, EAN) VALUES "
                        "(1, 'P2', 'CAJA', '111'), (1, 'P2', 'PACK', '222'), (1, 'P2', 'PALET', '333')"));
    Exec(QStringLiteral("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, CodBarras) VALUES "
                        "(1, 'P3', 'ROJO', '333'), (1, 'P3', 'AZUL', '444')"));
    // Written out in full because Product() can only insert into company 1.
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CodBarras) VALUES (2, 'X', 'Otra', '555')"));
    struct Case {
        const char* code;
        bool found;
        const char* producto;
        const char* unidad;
        const char* variante;
    };
    const Case cases[] = {
        {"111", true, "P1", "", ""},      // the product's own barcode first
        {"222", true, "P2", "PACK", ""},  // then a unit's EAN
        {"333", true, "P2", "PALET", ""}, // a unit before a variant
        {"444", true, "P3", "", "AZUL"},  // a variant's barcode last
        {"555", false, "", "", ""},       // another company's product
        {"  ", false, "", "", ""},
    };
    // One searcher serves all the cases, so a failed search has to clear the earlier result: 555
    // comes right after 444 and must not still show P3 and AZUL.
    TqzBuscarPorEAN buscar(nullptr, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(buscar.Buscar(QString::fromLatin1(c.code)), c.found);
        EXPECT_EQ(buscar.Producto(), QString::fromLatin1(c.producto));
        EXPECT_EQ(buscar.UnidadMedida(), QString::fromLatin1(c.unidad));
        EXPECT_EQ(buscar.ClaveVariante(), QString::fromLatin1(c.variante));
    }
}

TEST_F(FichaProducto, ReaderPrefix)
{
    struct Case {
        const char* text;
        const char* prefix;
        const char* barcode;
    };
    // The result is what follows the prefix. It is empty when the text lacks the prefix, when no
    // prefix is set, and when there is no text. The fourth case has 24 digits after the asterisk
    // and keeps the first 20.
    const Case cases[] = {
        {"*8412345000270", "*", "8412345000270"},
        {"8412345000270", "*", ""},
        {"*8412345000270", "", ""},
        {"*123456789012345678901234", "*", "12345678901234567890"},
        {"", "*", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodigoLectorOptico(QString::fromLatin1(c.text), QString::fromLatin1(c.prefix)), QString::fromLatin1(c.barcode))
            << c.text;
}

TEST_F(FichaProducto, CardWarehouseIsTheCentresWhenItHasOne)
{
    // This is the fallback, set before both calls so that the first one has to prefer the centre's
    // own TDA over it.
    products::ProductsOptions().AlmacenCentral = QStringLiteral("CEN");
    Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Almacen, Serie) VALUES (1, 'TIENDA', 'TDA', 1)"));
    Session().CurrentCentre = QStringLiteral("TIENDA");
    EXPECT_EQ(AlmacenFicha(conn.get()), QStringLiteral("TDA"));
    Session().CurrentCentre = QStringLiteral("Central");
    EXPECT_EQ(AlmacenFicha(conn.get()), QStringLiteral("CEN"));
}

TEST_F(FichaProducto, VatInclusivePriceBecomesTheNetTariff)
{
    Product(QStringLiteral("G"));
    Product(QStringLiteral("R"));
    Exec(QStringLiteral("UPDATE Productos SET TipoIVA = 'Reducido' WHERE Codigo = 'R'"));
    // Net = price / (1 + VAT / 100) to four decimals (Python's decimal, half up).
    struct Case {
        const char* producto;
        const char* typed;
        const char* net;
    };
    // The typed text uses a decimal comma. 12,10 / 1.21 is exactly 10; 10 / 1.21 = 8.26446 rounds
    // to 8.2645; 1,00 / 1.10 = 0.90909 rounds to 0.9091.
    const Case cases[] = {{"G", "12,10", "10.0000"}, {"G", "10", "8.2645"}, {"R", "1,00", "0.9091"}};
    auto p = Make<products::TdcProductos>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(p->SelectByPK(QString::fromLatin1(c.producto)));
        // The price is written into the open record, so the row must be in edit first. The Cancel
        // at the end drops it, and the next case starts from the stored row.
        p->Edit();
        EXPECT_TRUE(AplicarPrecioConIVA(*p, QString::fromLatin1(c.typed)));
        EXPECT_EQ(p->FieldByName(QStringLiteral("TVTarifaVenta"))->AsCurrency(), *Money::FromSqlText(QString::fromLatin1(c.net)));
        p->Cancel();
    }
    p->Edit();
    // Text that is not a number is reported through the return value, not by an exception.
    EXPECT_FALSE(AplicarPrecioConIVA(*p, QStringLiteral("abc")));
    p->Cancel();
}

TEST_F(FichaProducto, IssuedEanCode)
{
    std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
    e->AppendRecord();
    e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno"));
    e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345678"));
    e->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
    e->Post();
    // The company exists but its manufacturer number has not been set yet, so no code can be built
    // and the call stops.
    EXPECT_THROW(SiguienteCodigoEAN(conn.get()), EStop);
    // Leaves the counter with a chosen last number. All counters are deleted, one draw creates the
    // row again, and the UPDATE then sets it. The UPDATE finds the row by the literal 34, which
    // must stay equal to kContadorEAN.
    auto counter = [&](const char* last) {
        Exec(QStringLiteral("DELETE FROM Contadores"));
        auto c = Make<masters::TdcContadores>();
        c->GetNextNumber(products::kContadorEAN, 0, QDate::currentDate());
        Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '%1' WHERE Codigo = 34").arg(QString::fromLatin1(last)));
    };
    // Check digits from python-stdnum (stdnum.ean.calc_check_digit).
    struct Case {
        const char* fabricante;
        const char* code;
    };
    // The next number, 27, is padded with zeros to bring the manufacturer's digits to 12, and the
    // check digit follows. For 841234567 that gives 841234567027: the odd places add up to 26 and
    // the even ones to 23, 26 + 3 × 23 = 95, so the digit is 5. The last case shows that leading
    // zeros are kept.
    const Case cases[] = {{"8412345", "8412345000270"}, {"841234567", "8412345670275"}, {"0012345", "0012345000270"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fabricante);
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("NumeroEANFabricante"), QString::fromLatin1(c.fabricante));
        // Set back for each case, since issuing a code moves the counter on and the next case
        // would get 28.
        counter("26");
        EXPECT_EQ(SiguienteCodigoEAN(conn.get()), QString::fromLatin1(c.code));
    }
}

TEST_F(FichaProducto, TraceabilityOfAProductWithMovements)
{
    // M has a movement and S has none; that difference decides the outcomes below.
    Product(QStringLiteral("M"), QStringLiteral("Trazabilidad"), QStringLiteral("0"));
    Product(QStringLiteral("S"), QStringLiteral("Trazabilidad"), QStringLiteral("1"));
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A')"));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Unidades) VALUES (1, 'M', 'A', 1)"));
    auto p = Make<products::TdcProductos>();
    ASSERT_TRUE(p->SelectByPK(QStringLiteral("M")));
    p->Edit();
    // With movements, switching off is refused outright, with no question.
    EXPECT_THROW(ValidarTrazabilidad(*p, false), EStop);
    {
        TkxScriptedQuestions q;
        q.Answers = {mrNo};
        // Switching on is allowed after a confirmation. Answering no ends in EAbort, not in the
        // EStop of a refusal.
        EXPECT_THROW(ValidarTrazabilidad(*p, true), EAbort);
        // Stops the test if nothing was asked, because the next line reads the first question.
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_EQ(q.Asked[0].Message, kActivarTrazabilidad);
        q.Answers = {mrYes};
        EXPECT_NO_THROW(ValidarTrazabilidad(*p, true));
    }
    p->Cancel();
    // Without movements both are free, and nothing is asked.
    ASSERT_TRUE(p->SelectByPK(QStringLiteral("S")));
    p->Edit();
    // No answers are prepared, as no question is expected; the check on Asked below confirms it.
    TkxScriptedQuestions q;
    EXPECT_NO_THROW(ValidarTrazabilidad(*p, false));
    EXPECT_NO_THROW(ValidarTrazabilidad(*p, true));
    EXPECT_TRUE(q.Asked.isEmpty());
    p->Cancel();
}

TEST_F(FichaProducto, PhytosanitaryProductNeedsItsRegisterNumber)
{
    Product(QStringLiteral("F"), QStringLiteral("Fitosanitario"), QStringLiteral("1"));
    auto p = Make<products::TdcProductos>();
    ASSERT_TRUE(p->SelectByPK(QStringLiteral("F")));
    p->Edit();
    // Caught by hand, not with EXPECT_THROW, because the message has to be checked as well as the
    // type.
    try {
        ComprobarFitosanitario(*p, false);
        FAIL() << "no refusal";
    } catch (const EkxDCError& e) {
        EXPECT_TRUE(e.Message().contains(kNoPuedeQuedarSinRellenar)) << e.Message().toStdString();
    }
    p->FieldByName(QStringLiteral("NumRegistroFitosanitario"))->SetAsString(QStringLiteral("ES-123"));
    EXPECT_NO_THROW(ComprobarFitosanitario(*p, false));
    // The classes are checked too unless the classes window is opening.
    EXPECT_THROW(ComprobarFitosanitario(*p, true), EkxDCError);
    // With the mark off, neither the register number nor the classes are required, even when the
    // classes are to be checked.
    p->FieldByName(QStringLiteral("Fitosanitario"))->SetAsInteger(0);
    p->FieldByName(QStringLiteral("NumRegistroFitosanitario"))->SetAsString(QString());
    EXPECT_NO_THROW(ComprobarFitosanitario(*p, true));
    p->Cancel();
}

TEST_F(FichaProducto, InformationBar)
{
    struct Case {
        int estatus, bloqueado;
        const char* aviso;
        const char* text;
    };
    // The parts come in a fixed order: BAJA, BLOQUEADO, then the message. Each word brings its own
    // trailing space, which stays when nothing follows, and a message of blanks adds nothing.
    const Case cases[] = {
        {0, 0, "", ""},
        {1, 0, "", "BAJA "},
        {0, 1, "  ", "BLOQUEADO "},
        {1, 1, "Revisar", "BAJA BLOQUEADO Revisar"},
        {0, 0, "Sólo pedidos", "Sólo pedidos"},
    };
    Product(QStringLiteral("I"));
    auto p = Make<products::TdcProductos>();
    for (const Case& c : cases) {
        Exec(QStringLiteral("UPDATE Productos SET Estatus = %1, Bloqueado = %2, MensajeAviso = '%3'")
                 .arg(c.estatus)
                 .arg(c.bloqueado)
                 .arg(QString::fromUtf8(c.aviso)));
        // Selected again in each case, because the UPDATE goes past the component and its loaded
        // record would still hold the old values.
        ASSERT_TRUE(p->SelectByPK(QStringLiteral("I")));
        EXPECT_EQ(TextoInfoBar(*p), QString::fromUtf8(c.text));
    }
}

TEST_F(FichaProducto, KitCostQuestionClosedChangesNothing)
{
    // K holds 2 of E, and K2 holds 3 of K. The stored 100s match neither sum, so a recalculated
    // cost can be told from an untouched one.
    Product(QStringLiteral("K"), QStringLiteral("TCCosteEstandard"), QStringLiteral("100"));
    Product(QStringLiteral("E"), QStringLiteral("TCCosteEstandard"), QStringLiteral("5"));
    Product(QStringLiteral("K2"), QStringLiteral("TCCosteEstandard"), QStringLiteral("100"));
    Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
                        "(1, 'K', 1, 'E', 2), (1, 'K2', 1, 'K', 3)"));
    auto p = Make<products::TdcProductos>();
    // Reads the cost from the table, not from the component, so it shows what was really saved.
    auto cost = [&](const char* code) {
        return Rows(QStringLiteral("SELECT TCCosteEstandard FROM Productos WHERE Codigo = '%1'").arg(QString::fromLatin1(code)));
    };
    const QStringList before = cost("K");
    ASSERT_TRUE(p->SelectByPK(QStringLiteral("K")));
    {
        TkxScriptedQuestions q;
        // -1 stands for closing the question without choosing; 0 and 1 further down are the
        // positions of its two options.
        q.Answers = {-1};
        EXPECT_FALSE(CalcularCoste(*p, PreguntarCalcularCoste(QStringLiteral("K"), QStringLiteral("Producto K"))));
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_EQ(q.Asked[0].Message, QStringLiteral("¿Calcular Coste de K Producto K?"));
        EXPECT_EQ(q.Asked[0].OptionTexts.size(), 2);
    }
    EXPECT_EQ(cost("K"), before);
    // "Solo de este": the kit's cost is 2 × 5 = 10; the kit holding it stays.
    {
        TkxScriptedQuestions q;
        q.Answers = {0};
        CalcularCoste(*p, PreguntarCalcularCoste(QStringLiteral("K"), QStringLiteral("Producto K")));
    }
    EXPECT_EQ(*Money::FromSqlText(cost("K").value(0)), Money::FromInt(10));
    // K2 would be 30 if it had been recalculated, so 100 shows that the first option stops at the
    // kit itself.
    EXPECT_EQ(*Money::FromSqlText(cost("K2").value(0)), Money::FromInt(100));
    // The second option costs every kit that holds it: K2 = 3 × 10.
    {
        TkxScriptedQuestions q;
        q.Answers = {1};
        CalcularCoste(*p, PreguntarCalcularCoste(QStringLiteral("K"), QStringLiteral("Producto K")));
    }
    EXPECT_EQ(*Money::FromSqlText(cost("K2").value(0)), Money::FromInt(30));
}

TEST_F(FichaProducto, CopyIntoANewProductWithItsTariffsAndVariants)
{
    Product(QStringLiteral("SRC"), QStringLiteral("Alias, CodBarras, TCCosteEstandard"), QStringLiteral("'Alias origen', '999', 7"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'SRC', 'PVP', 12), "
                        "(1, 'SRC', 'MAYOR', 9)"));
    Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (1, 'SRC', 1, 'ROJO')"));
    auto p = Make<products::TdcProductos>();
    p->SelectByPK(QStringLiteral("SRC"));
    // The copy goes into an open new record that already has its code. The test never posts it, so
    // the rows found below were saved by CopiarDeProducto itself.
    p->Append();
    p->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("NEW"));
    EXPECT_TRUE(CopiarDeProducto(*p, QStringLiteral("SRC")));
    // The alias is copied but the barcode 999 is not: the expected row ends with an empty field.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Alias, CodBarras FROM Productos WHERE Codigo = 'NEW'")),
              QStringList{QStringLiteral("NEW|Alias origen|")});
    // Sorted because the database promises no order of its own. The extra parentheses around the
    // expected list keep its comma from splitting the macro's arguments.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa FROM ProductosTarifas WHERE Producto = 'NEW' ORDER BY Tarifa")),
              (QStringList{QStringLiteral("MAYOR"), QStringLiteral("PVP")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Atributo FROM ProductosVariantes WHERE CodProducto = 'NEW'")), QStringList{QStringLiteral("ROJO")});
}

TEST_F(FichaProducto, CopyFailingHalfWayLeavesNothing)
{
    Product(QStringLiteral("SRC"));
    // The second tariff cannot be saved (its end before its start).
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'SRC', 'A', 12)"));
    // Plain SQL lets this row in; the refusal comes when the copy tries to save the same dates for
    // NEW.
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, FechaInicio, FechaFin) VALUES "
                        "(1, 'SRC', 'B', '2024-05-01', '2024-01-01')"));
    auto p = Make<products::TdcProductos>();
    p->SelectByPK(QStringLiteral("SRC"));
    p->Append();
    p->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("NEW"));
    try {
        CopiarDeProducto(*p, QStringLiteral("SRC"));
        FAIL() << "the copy went through";
    } catch (const EStop& e) {
        // Only the start of the message is fixed, with both codes; the cause that follows is left
        // open.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se ha podido copiar el producto SRC en NEW: "))) << e.Message().toStdString();
    }
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM Productos WHERE Codigo = 'NEW'")).isEmpty());
    // Tariff A is valid by itself, so finding no tariff of NEW shows that the failure of B undoes
    // the good rows as well.
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Tarifa FROM ProductosTarifas WHERE Producto = 'NEW'")).isEmpty());
}

} // namespace
