// The checks of a delivery-note line when it is stored or deleted, once per
// backend: the credit-note series, the required fields, the sale-quantity
// limits, the minimum margin, the customer's credit (only the change of the
// line's VAT-inclusive amount) and unpaid bills, the associated product
// offered after a new line, the kit components asked about on delete, and
// the totals record after each post and delete.
#include "albaranesLineasDbTest.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxRowTriggers.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcCreditoClientes.h"
#include "sales/pcVisorTPV.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/productsOptions.h"
#include "sales/salesOptions.h"

#include <QTemporaryDir>

using namespace sales;

namespace {

// Stores, edits and deletes delivery-note lines through the editing component against a database,
// and checks the messages, questions, rows and totals that come out. A test first writes the
// products, customer, header and options it needs, then Componente opens the component; where SQL
// changes the header later, the test calls Abrir or drops comp and opens it again. Rellenar fills
// a line without storing it and Grabar or Post stores it, while Linea does both. A
// TkxScriptedQuestions object answers the dialogs, so it must exist before the action that asks,
// and its Asked list then holds what was asked.
class LineasControl : public AlbaranesLineasDbTest {
protected:
    // The base tables come first and the portfolio tables are added to them, so a test can use the
    // customer's bills as well as the note's own tables.
    void MoreTables(TkxConnection& c) const override
    {
        AlbaranesLineasDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
    }
    // The name is extended along with the set of tables, so this fixture's larger set is told
    // apart from the base one. A change to MoreTables belongs with a look at this name.
    QString MoreTablesName() const override { return AlbaranesLineasDbTest::MoreTablesName() + QStringLiteral(" LineasControl"); }
    void SetUp() override
    {
        AlbaranesLineasDbTest::SetUp();
        // The options are global and tests overwrite them, so the copy is taken before the test
        // body runs and TearDown puts it back. Otherwise one test's margin kind would reach the
        // next.
        savedProductsOpt = products::ProductsOptions();
    }
    void TearDown() override
    {
        products::ProductsOptions() = savedProductsOpt;
        AlbaranesLineasDbTest::TearDown();
    }
    // The message of the current line's post; empty when stored. A refused
    // post leaves the line in edit.
    QString Grabar()
    {
        // An abort carries no text for the user, so it gets a mark of its own: a test can then
        // tell a question answered with No from a refusal that has a message. Exceptions of other
        // kinds are not caught here and fail the test.
        try {
            comp->Lin()->Post();
            return QString();
        } catch (const EAbort&) {
            return QStringLiteral("<abort>");
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }
    products::TProductsOptions savedProductsOpt;
};

TEST_F(LineasControl, TheCreditNoteSeriesTakesOnlyReturns)
{
    // The header is placed in the credit-note series, with the invoice it credits, before the
    // component opens. The sign of the quantity is then what separates the two cases.
    SalesOptions().SerieAbonos = 2;
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Serie = 2, AbonoDeFactura = 'F1', AbonoFechaFra = Fecha WHERE Numero = '1'"));
    Componente();
    struct Caso {
        int cantidad;
        QString mensaje;
    };
    const Caso casos[] = {{-2, QString()}, {2, QStringLiteral("En Esta serie solo se permiten Abonos")}};
    for (const Caso& c : casos) {
        Rellenar(QStringLiteral("P1"), Money::FromInt(c.cantidad), Money::FromInt(10));
        EXPECT_EQ(Grabar(), c.mensaje) << c.cantidad;
        // A refused line is still open and would get in the way of the next case, so it is
        // cancelled. A stored line is already in browse and needs nothing.
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
    }
    // Only the return of -2 was stored; the refused +2 left no row behind.
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("10000|P1|-2")});
    // Outside that series a positive line is stored.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Serie = 1 WHERE Numero = '1'"));
    // The series was changed by SQL behind the component's back, so the note is opened again
    // before the same +2 is tried and, this time, accepted.
    Abrir();
    Rellenar(QStringLiteral("P1"), Money::FromInt(2), Money::FromInt(10));
    EXPECT_EQ(Grabar(), QString());
}

TEST_F(LineasControl, RequiredFieldsOfAPricedLine)
{
    Componente();
    struct Caso {
        const char* campo; // emptied before the post
        bool conPrecio;
        bool refusa;
    };
    // The same empty field is refused on a line priced at 10 and accepted on a line priced at
    // zero, so the price is what makes accounting group and VAT type compulsory. The warehouse is
    // tried only with a price.
    const Caso casos[] = {
        {"GrupoContable", true, true}, {"TipoIVA", true, true}, {"Almacen", true, true},
        {"GrupoContable", false, false}, {"TipoIVA", false, false},
    };
    for (const Caso& c : casos) {
        Rellenar(QStringLiteral("P1"), Money::FromInt(1), c.conPrecio ? Money::FromInt(10) : Money());
        // The field is emptied after Rellenar has filled the line; emptied earlier, it would be
        // filled again and the case would test nothing.
        L(c.campo)->SetAsString(QString());
        const QString mensaje = Grabar();
        // Only the fixed part of the message is looked for, and the same check covers both
        // outcomes: text present when refused, absent when accepted.
        EXPECT_EQ(mensaje.contains(QStringLiteral("No puede quedarse sin rellenar.")), c.refusa)
            << c.campo << " " << c.conPrecio << " " << mensaje.toStdString();
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
    }
    // A text line needs neither price nor quantity.
    comp->Lin()->Append();
    L("Descripcion")->SetAsString(QStringLiteral("Texto"));
    EXPECT_EQ(Grabar(), QString());
}

TEST_F(LineasControl, SaleQuantityLimitsAsk)
{
    // Zero stands for no limit. P1 has a minimum of 5 and no maximum, so 50 units pass unasked; P2
    // has a maximum of 8 and no minimum.
    Exec(QStringLiteral("UPDATE Productos SET CantVentaMin = 5, CantVentaMax = 0 WHERE Codigo = 'P1'"));
    Exec(QStringLiteral("UPDATE Productos SET CantVentaMin = 0, CantVentaMax = 8 WHERE Codigo = 'P2'"));
    Componente();
    struct Caso {
        const char* producto;
        int cantidad;
        int respuesta; // mrYes / mrNo, 0: nothing asked
        QString pregunta;
        bool guardada;
    };
    // The limits are inclusive: 8 units of P2 pass unasked and 9 are asked about. The limit can be
    // overridden, since 3 units of P1 are refused after a No and stored after a Yes.
    const Caso casos[] = {
        {"P1", 3, mrNo, QString::fromUtf8("El valor mínimo permitido para el campo \"Cantidad\" es 5,00 ¿Confirma Acción?"), false},
        {"P1", 3, mrYes, QString::fromUtf8("El valor mínimo permitido para el campo \"Cantidad\" es 5,00 ¿Confirma Acción?"), true},
        {"P1", 50, 0, QString(), true}, // no maximum
        {"P2", 9, mrNo, QString::fromUtf8("El valor máximo permitido para el campo \"Cantidad\" es 8,00 ¿Confirma Acción?"), false},
        {"P2", 8, 0, QString(), true},
    };
    for (const Caso& c : casos) {
        // A new object for each case starts with an empty Asked list, so the count below belongs
        // to this case alone. No answer is scripted when no question is expected.
        TkxScriptedQuestions preguntas;
        if (c.respuesta) preguntas.Answers = {c.respuesta};
        Rellenar(QString::fromLatin1(c.producto), Money::FromInt(c.cantidad), Money::FromInt(10));
        EXPECT_EQ(Grabar().isEmpty(), c.guardada) << c.producto << c.cantidad;
        ASSERT_EQ(preguntas.Asked.size(), c.respuesta ? 1 : 0) << c.producto << c.cantidad;
        if (c.respuesta) {
            EXPECT_EQ(preguntas.Asked[0].Message, c.pregunta);
            EXPECT_EQ(preguntas.Asked[0].DefaultButton, 2); // No
        }
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
    }
}

TEST_F(LineasControl, AMarginBelowTheMinimumStopsOrAsks)
{
    // Kind 2 (over the sale price): selling at 100 what costs 95 is a 5 % margin.
    products::ProductsOptions().TipoCalculoMArgen = 2;
    // The minimum is 10 %. A cost of 95 against a price of 100 leaves 5 % and falls short; a cost
    // of 80 leaves 20 % and passes.
    SalesOptions().MargenMinimo = Money::FromInt(10);
    Componente();
    const QString texto = QStringLiteral("El Margen de Venta es inferior al Permitido");
    struct Caso {
        bool permite;
        int coste;
        int respuesta;
        QString mensaje;
        int preguntas;
    };
    // PermiteMargenMinimo chooses between two ways of stopping. Off, the line is refused at once
    // with the text and no question; on, the same text becomes a question, where No aborts without
    // a message and Yes stores the line.
    const Caso casos[] = {
        {false, 95, 0, texto, 0},
        {true, 95, mrNo, QStringLiteral("<abort>"), 1},
        {true, 95, mrYes, QString(), 1},
        {false, 80, 0, QString(), 0}, // 20 %
    };
    for (const Caso& c : casos) {
        SalesOptions().PermiteMargenMinimo = c.permite;
        TkxScriptedQuestions preguntas;
        if (c.respuesta) preguntas.Answers = {c.respuesta};
        // The last three amounts are price, VAT rate and cost. The product is left empty, so the
        // cost given here is the one the margin is worked out from.
        Rellenar(QString(), Money::FromInt(1), Money::FromInt(100), Money::FromInt(21), Money::FromInt(c.coste));
        EXPECT_EQ(Grabar(), c.mensaje) << c.permite << c.respuesta;
        ASSERT_EQ(preguntas.Asked.size(), c.preguntas);
        if (c.preguntas) {
            EXPECT_EQ(preguntas.Asked[0].Message, texto + QStringLiteral("\r\n") + QString::fromUtf8("¿Confirma?"));
            EXPECT_EQ(preguntas.Asked[0].Kind, TMsgDlgType::mtWarning);
        }
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
    }
    // Without the warning nothing is checked.
    SalesOptions().AvisaMargenMinimo = false;
    // With this permission off, the same 95 against 100 was refused in the first case. That it is
    // stored now shows that AvisaMargenMinimo switches off the whole check, not just the question.
    SalesOptions().PermiteMargenMinimo = false;
    Rellenar(QString(), Money::FromInt(1), Money::FromInt(100), Money::FromInt(21), Money::FromInt(95));
    EXPECT_EQ(Grabar(), QString());
}

TEST_F(LineasControl, TheCreditCheckGetsOnlyTheChangeOfTheLine)
{
    Exec(QStringLiteral("UPDATE Clientes SET LimiteCredito = 1000, CuentaContable = '43000001' WHERE Codigo = 1"));
    Componente();
    TkxScriptedQuestions preguntas;
    // 500 + 21 % = 605 of 1000.
    Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(500));
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    // 600 + 21 % = 726: the change is 121 against the 395 left (the whole
    // 726 would exceed it).
    comp->Lin()->Edit();
    // The line is already in edit, so Rellenar changes it instead of adding another. The single
    // amount of 726 read back below confirms that no second row was made.
    Rellenar(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(600));
    EXPECT_EQ(Grabar(), QString());
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("SELECT ImporteConIVA FROM AlbaranesVentasLin WHERE Numero = '1'")),
              QStringList{QStringLiteral("726")});
    // A new line of 484 leaves 1000 - 726 - 484 < 0: asked, and refused
    // without the right to go on.
    preguntas.Answers = {0};
    // 400 + 21 % = 484, against the 274 still left of 1000 after the line of 726.
    Rellenar(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(400));
    EXPECT_EQ(Grabar(), QStringLiteral("<abort>"));
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Caption, QStringLiteral("I R R E G U L A R I D A D E S"));
    // Without the credit warning nothing is asked.
    comp->Lin()->Cancel();
    // The very line that was just refused is tried again, so the option is the only difference.
    // The list still holds the one earlier question, hence the expected size of 1.
    SalesOptions().AvisaLimiteCredito = false;
    Linea(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(400));
    EXPECT_EQ(preguntas.Asked.size(), 1);
}

TEST_F(LineasControl, UnpaidBillsAreAskedAboutAtTheFirstLine)
{
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '43000001' WHERE Codigo = 1"));
    // The bill carries no customer code: it is matched through the ledger account, so Cuenta must
    // equal the CuentaContable given to the customer above.
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte) "
                        "VALUES (1, 1, 0, 0, '43000001', 1, 100)"));
    Componente();
    TkxScriptedQuestions preguntas;
    // Answer 0 does not go on, so the post aborts and the note must end without lines.
    preguntas.Answers = {0};
    Rellenar(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    EXPECT_EQ(Grabar(), QStringLiteral("<abort>"));
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Caption, QStringLiteral("I M P A G A D O S"));
    EXPECT_TRUE(Lineas().isEmpty());
}

TEST_F(LineasControl, TheAssociatedProductIsOfferedAfterANewLine)
{
    // P1 is linked to P2, so storing a new line of P1 is what sets off the offer.
    Exec(QStringLiteral("UPDATE Productos SET EnlazarCon = 'P2' WHERE Codigo = 'P1'"));
    Componente();
    struct Caso {
        int respuesta;
        QStringList lineas;
    };
    // Each answer is an option index: 0 adds the associated product with the quantity of the line
    // just stored (3), 1 adds a single unit, and 2 adds nothing.
    const Caso casos[] = {
        {0, {QStringLiteral("10000|P1|3"), QStringLiteral("20000|P2|3")}},
        {1, {QStringLiteral("10000|P1|3"), QStringLiteral("20000|P2|1")}},
        {2, {QStringLiteral("10000|P1|3")}},
    };
    for (const Caso& c : casos) {
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin"));
        // The rows were deleted by SQL, so the note is opened again. Otherwise the component would
        // still hold the lines of the previous case.
        Abrir();
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {c.respuesta};
        Linea(QStringLiteral("P1"), Money::FromInt(3), Money::FromInt(10));
        comp->Lin()->Append();
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_TRUE(preguntas.Asked[0].Options);
        EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("¿Desea añadir el producto asociado Producto P2?"));
        EXPECT_EQ(Lineas(), c.lineas) << c.respuesta;
        // A new line is open after the answer.
        EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
        // The open empty line is dropped before the next case deletes the rows and opens the note
        // again.
        comp->Lin()->Cancel();
    }
    // A changed line offers nothing.
    TkxScriptedQuestions preguntas;
    // The last case declined the offer, so the note holds just the line of P1. Changing it from 3
    // to 4 units and then appending must not bring the offer back, although the product is still
    // linked.
    comp->Lin()->First();
    comp->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(Money::FromInt(4));
    L("Unidades")->SetAsCurrency(Money::FromInt(4));
    comp->Lin()->Post();
    comp->Lin()->Append();
    EXPECT_TRUE(preguntas.Asked.isEmpty());
}

TEST_F(LineasControl, ALineWithKitComponentsAsksBeforeItGoes)
{
    Componente();
    Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    Linea(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(10));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLinComponentes (Empresa, Numero, Linea, LineaComponente, Producto) "
                        "VALUES (1, '1', 10000, 10000, 'P2')"));
    struct Caso {
        int linea;
        int respuesta;
        int preguntas;
        bool borrada;
    };
    const Caso casos[] = {{10000, mrNo, 1, false}, {20000, 0, 0, true}, {10000, mrYes, 1, true}};
    for (const Caso& c : casos) {
        TkxScriptedQuestions preguntas;
        if (c.respuesta) preguntas.Answers = {c.respuesta};
        ASSERT_TRUE(comp->LocalizarLinea(c.linea) || comp->Lin()->DataSet()->Locate(QStringLiteral("Linea"), Variant(c.linea)));
        EXPECT_EQ(comp->TieneComponentes(), c.preguntas == 1);
        try {
            // A No ends the delete with an abort, which is expected and ignored here. Whether the
            // line is gone is decided below by reading the table.
            comp->Lin()->Delete();
        } catch (const EAbort&) {
        }
        ASSERT_EQ(preguntas.Asked.size(), c.preguntas) << c.linea;
        if (c.preguntas)
            EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("Esta Línea tiene Componentes. ¿Confirma el borrado?"));
        EXPECT_EQ(Rows(QStringLiteral("SELECT Linea FROM AlbaranesVentasLin WHERE Linea = %1").arg(c.linea)).isEmpty(),
                  c.borrada);
    }
}

TEST_F(LineasControl, KitComponentsOpenOnlyOnALineServedFromAnOrder)
{
    Componente();
    Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    int abiertos = 0;
    // The hook takes the place of the components window and counts how often it would open.
    comp->VerComponentes = [&] { ++abiertos; };
    TkxScriptedQuestions preguntas;
    comp->VerComponentesConjunto();
    EXPECT_EQ(abiertos, 0);
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("Esta línea no tiene componentes"));
    // No component rows are added, yet the window opens now. The order number on the header is
    // what makes the difference, not the contents of the line.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NumPedido = '7' WHERE Numero = '1'"));
    Abrir();
    comp->VerComponentesConjunto();
    EXPECT_EQ(abiertos, 1);
    EXPECT_EQ(preguntas.Asked.size(), 1);
}

TEST_F(LineasControl, TotalsComeFromTheStoredLinesAfterEveryPostAndDelete)
{
    // Lines of 100 and 50 at 21 %: 150.00, VAT 31.50, total 181.50.
    products::ProductsOptions().TipoCalculoMArgen = 2;
    Componente();
    Linea(QString(), Money::FromInt(1), Money::FromInt(100), Money::FromInt(21), Money::FromInt(60));
    EXPECT_EQ(V("SumaImportes"), M("100"));
    Rellenar(QString(), Money::FromInt(1), Money::FromInt(50), Money::FromInt(21), Money::FromInt(20));
    // Pending changes are not in the totals.
    EXPECT_EQ(V("SumaImportes"), M("100"));
    comp->Lin()->Post();
    EXPECT_EQ(V("SumaImportes"), M("150"));
    EXPECT_EQ(V("ImporteIVA"), M("31.50"));
    EXPECT_EQ(V("TotalAlbaranConIVA"), M("181.50"));
    EXPECT_EQ(V("SumaSuplidos"), Money());
    // Costs of 60 and 20 add up to 80, which leaves a profit of 70 on sales of 150.
    EXPECT_EQ(V("CosteTotal"), M("80"));
    // (150 - 80) × 100 / 150
    EXPECT_EQ(V("MargenTotal"), M("46.6667"));
    EXPECT_EQ(V("BeneficioTotal"), M("70"));
    // The first line is the one of 100 with a cost of 60. Without it 50 remains, with VAT of
    // 10.50, a total of 60.50 and a cost of 20.
    comp->Lin()->First();
    comp->Lin()->Delete();
    EXPECT_EQ(V("SumaImportes"), M("50"));
    EXPECT_EQ(V("ImporteIVA"), M("10.50"));
    EXPECT_EQ(V("TotalAlbaranConIVA"), M("60.50"));
    EXPECT_EQ(V("CosteTotal"), M("20"));
}

TEST_F(LineasControl, MarginKindsAndTheProfitInTheCompanysCurrency)
{
    // Sales 200, cost 150.
    struct Caso {
        int tipo;
        const char* cotizacion;
        const char* margen;
        const char* beneficio;
    };
    // The profit is 50 in the first three cases. Kind 2 divides it by the sale (50 / 200 = 25 %),
    // kind 1 by the cost (50 / 150 = 33.3333 %), and kind 0 gives no margin but still a profit. In
    // the last case the rate is applied to the sale but not to the cost: 220 - 150 = 70, and 70 /
    // 220 = 31.8182 %.
    const Caso casos[] = {
        {2, "1", "25", "50"},
        {1, "1", "33.3333", "50"},
        {0, "1", "0", "50"},
        // 200 × 1.10 = 220 in the company's currency.
        {2, "1.10", "31.8182", "70"},
    };
    for (const Caso& c : casos) {
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin"));
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Cotizacion = %1 WHERE Numero = '1'").arg(QString::fromLatin1(c.cotizacion)));
        products::ProductsOptions().TipoCalculoMArgen = static_cast<uint8_t>(c.tipo);
        // The old component is dropped so that the new one starts from the exchange rate and the
        // margin kind just written.
        comp.reset();
        Componente();
        // Two units at 100 with a unit cost of 75 give the sale of 200 and the cost of 150.
        Linea(QString(), Money::FromInt(2), Money::FromInt(100), Money::FromInt(21), M("75"));
        EXPECT_EQ(V("SumaImportes"), M("200")) << c.tipo;
        EXPECT_EQ(V("CosteTotal"), M("150")) << c.tipo;
        EXPECT_EQ(V("MargenTotal"), M(c.margen)) << c.tipo << " " << c.cotizacion;
        EXPECT_EQ(V("BeneficioTotal"), M(c.beneficio)) << c.tipo << " " << c.cotizacion;
    }
}

TEST_F(LineasControl, ANegativeNoteOffersTheCreditNoteSeries)
{
    SalesOptions().SerieAbonos = 3;
    masters::RegistroEmpresaActiva().SerieTPV = 4;
    struct Caso {
        int serie;
        bool pregunta;
    };
    // The question comes up only for the note in series 1. A note already in the credit-note
    // series (3) has nowhere to move, and one in the point-of-sale series (4) is left where it is.
    const Caso casos[] = {{1, true}, {3, false}, {4, false}};
    for (const Caso& c : casos) {
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin"));
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Serie = %1, AbonoDeFactura = 'F1', AbonoFechaFra = Fecha "
                            "WHERE Numero = '1'").arg(c.serie));
        comp.reset();
        Componente();
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrNo};
        Linea(QStringLiteral("P1"), Money::FromInt(-1), Money::FromInt(10));
        ASSERT_EQ(preguntas.Asked.size(), c.pregunta ? 1 : 0) << c.serie;
        if (c.pregunta) {
            EXPECT_EQ(preguntas.Asked[0].Caption, QStringLiteral("ABONO"));
            // Series 3 is shown to the user by its letter, C.
            EXPECT_EQ(preguntas.Asked[0].Message,
                      QString::fromUtf8("Los abonos se deben realizar en la serie C.\r\n¿Desea Cambiar este Albarán a la serie C?"));
            EXPECT_EQ(preguntas.Asked[0].DefaultButton, 2);
        }
    }
}

TEST_F(LineasControl, TheTariffChangeQuestion)
{
    Componente();
    struct Caso {
        int respuesta; // option index; -1 closed
        bool si;
    };
    // Only the first option counts as a yes. Closing the window gives -1 and must be taken as a
    // no, not as the preselected option.
    const Caso casos[] = {{0, true}, {1, false}, {-1, false}};
    for (const Caso& c : casos) {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {c.respuesta};
        EXPECT_EQ(comp->ConfirmarCambioTarifa(11), c.si);
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Caption, QStringLiteral("Cambio de Tarifa"));
        EXPECT_EQ(preguntas.Asked[0].Message,
                  QString::fromUtf8("La Suma de las Unidades es: 11\r\n ¿Confirma el Cambio de Tarifa?"));
        EXPECT_EQ(preguntas.Asked[0].OptionTexts, (QStringList{QStringLiteral("&Si"), QStringLiteral("&No")}));
        EXPECT_EQ(preguntas.Asked[0].OptionIndex, 0);
    }
}

TEST_F(LineasControl, TheCentresTariffAboveItsThresholdAndBackBelowIt)
{
    // The centre offers tariff TC once the note's units exceed 10, and the note starts on T1 so
    // that the change can be seen.
    Exec(QStringLiteral("UPDATE Centros SET CambioTarifaSiTotalUnidadesEsSuperiorA = 10, CambioTarifaNombre = 'TC' "
                        "WHERE Codigo = 'CEN'"));
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Tarifa = 'T1' WHERE Numero = '1'"));
    Componente();
    // Storing a line may raise other questions, so only those with the tariff caption are
    // compared.
    auto cambios = [](const TkxScriptedQuestions& p) {
        QStringList textos;
        for (const auto& a : p.Asked)
            if (a.Caption == QStringLiteral("Cambio de Tarifa")) textos << a.Message;
        return textos;
    };
    // The tariff is read from the component's open header, not from the table, so a change that is
    // not stored yet is seen too.
    auto tarifa = [&] { return comp->Cab()->FieldByName(QStringLiteral("Tarifa"))->AsString(); };
    {
        // Ten units: not above the threshold, nothing asked.
        TkxScriptedQuestions preguntas;
        Linea(QStringLiteral("P1"), Money::FromInt(10), Money::FromInt(1));
        EXPECT_TRUE(cambios(preguntas).isEmpty());
        EXPECT_EQ(tarifa(), QStringLiteral("T1"));
    }
    {
        // The eleventh unit offers the centre's tariff.
        TkxScriptedQuestions preguntas;
        // 10 + 1 = 11 is above the threshold. No answer is scripted, and the tariff still moves to
        // TC, so the question ends as a yes.
        Linea(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(1));
        EXPECT_EQ(cambios(preguntas),
                  QStringList{QString::fromUtf8("La Suma de las Unidades es: 11\r\n ¿Confirma el Cambio de Tarifa?")});
        EXPECT_EQ(tarifa(), QStringLiteral("TC"));
    }
    {
        // Back to ten units: the customer's tariff is offered again.
        TkxScriptedQuestions preguntas;
        // Both datasets are brought back to browse before the cursor moves to the line of P2 and
        // deletes it.
        comp->Lin()->DataSet()->CheckBrowseMode();
        comp->Cab()->DataSet()->CheckBrowseMode();
        ASSERT_TRUE(comp->Lin()->DataSet()->Locate(QStringLiteral("Producto"), Variant(QStringLiteral("P2"))));
        comp->Lin()->Delete();
        EXPECT_EQ(cambios(preguntas),
                  QStringList{QString::fromUtf8("La Suma de las Unidades es: 10\r\n ¿Confirma el Cambio de Tarifa?")});
        // 11 - 1 = 10 is no longer above the threshold, so the note goes back to T1. Exactly 10
        // units count as below it in both directions.
        EXPECT_EQ(tarifa(), QStringLiteral("T1"));
    }
}

TEST_F(LineasControl, BackInBrowseTheLineLetsItsProductGo)
{
    Componente();
    Rellenar(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    // The product is loaded by hand, so the products dataset is surely not empty before the post
    // and the check below proves that storing the line cleared it.
    comp->GetProductos()->SelectByPK(Variant(QStringLiteral("P1")));
    comp->Lin()->Post();
    EXPECT_TRUE(comp->GetProductos()->IsEmpty());
}

TEST_F(LineasControl, ALineFromARentalContractIsChangedOrDeletedOnlyAfterAYes)
{
    Componente();
    Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    // The origin is marked on both the header and the line by SQL, after an ordinary line was
    // stored. The component is then built anew so that it opens the note with these marks.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET VinculoOrigen = 2 WHERE Numero = '1'"));
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET VinculoOrigen = 3 WHERE Numero = '1'"));
    comp.reset();
    Componente();
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrNo};
        // The question comes before the line enters edit: after a No the call throws and the state
        // is still browse, so there is nothing to cancel.
        EXPECT_THROW(comp->Lin()->Edit(), EAbort);
        EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Browse);
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message,
                  QString::fromUtf8("Este línea esta vinculada a un Contrato de Alquiler. ¿Desea continuar?"));
    }
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrNo};
        EXPECT_THROW(comp->Lin()->Delete(), EAbort);
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message,
                  QString::fromUtf8("Este línea esta vinculada a un Contrato de Alquiler. ¿Confirma el Borrado?"));
        EXPECT_EQ(Lineas().size(), 1);
    }
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrYes};
        comp->Lin()->Delete();
        EXPECT_TRUE(Lineas().isEmpty());
    }
}

TEST_F(LineasControl, TheStockCheckCountsTheLinesOldUnitsBack)
{
    // The warning is on and going below zero is not allowed. A stock that ends at exactly zero is
    // therefore only asked about, while a negative one is refused.
    masters::RegistroEmpresaActiva().AvisaStockNegativo = true;
    masters::RegistroEmpresaActiva().PermiteSalidaStockNegativo = false;
    // This movement gives P1 its opening stock of 5 units in the warehouse.
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, PrecioNeto, Origen, Recalcular) "
                        "VALUES (1, 'P1', 'ALM', 0, 5, 0, 0, 1)"));
    // The lines write their movements.
    CreateRowTriggers(*conn);
    Componente();
    {
        // 5 of 5: the stock will be zero; going on stores the line.
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {2};
        Rellenar(QStringLiteral("P1"), Money::FromInt(5), Money::FromInt(10));
        EXPECT_EQ(Grabar(), QString());
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_TRUE(preguntas.Asked[0].Message.startsWith(QString::fromUtf8("El stock sera cero después de este movimiento")))
            << preguntas.Asked[0].Message.toStdString();
    }
    {
        // 4 instead of those 5: 0 + 5 - 4 leaves 1, nothing asked.
        TkxScriptedQuestions preguntas;
        comp->Lin()->Edit();
        // The stored line already took the stock to 0. Without its own 5 units counted back, 4
        // units would look like a stock of -4 and be refused.
        L("Cantidad")->SetAsCurrency(Money::FromInt(4));
        EXPECT_EQ(Grabar(), QString());
        EXPECT_TRUE(preguntas.Asked.isEmpty());
    }
    {
        // Two more on a new line: 1 - 2 is refused.
        TkxScriptedQuestions preguntas;
        Rellenar(QStringLiteral("P1"), Money::FromInt(2), Money::FromInt(10));
        // The message quotes the stock before the new line: 1 unit, left by the change from 5 to
        // 4.
        EXPECT_TRUE(Grabar().startsWith(QStringLiteral("Stock Insuficiente (Stock Actual:  1)")));
    }
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("10000|P1|4")});
}

TEST_F(LineasControl, TheAlternativeProductIsOfferedWhenTheInstallationAsks)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // The application registry is pointed at a temporary folder before the option is first
    // written, so the settings of whoever runs the tests are not touched. The previous value is
    // put back at the end.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    auto opcion = [](int valor) {
        TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"))
            .WriteInteger(QStringLiteral("OfrecerProductoAlternativo"), valor);
    };
    // P1 carries the date 15 January 2026, which the cases compare with the customer's last
    // purchase. The literal comes from the dialect because its form depends on the backend.
    Exec(QStringLiteral("UPDATE Productos SET ProdAlternativo = 'P2', LibreFecha2 = %1 WHERE Codigo = 'P1'")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 15), QTime(0, 0)))));
    struct Caso {
        int opcion;
        const char* ultimaVenta; // of P1 to customer 1 on another note; nullptr: never
        bool ofrecido;
    };
    // With the option on, the offer is made if the customer never bought P1 or last bought it
    // before the 15th (10 January). A purchase on 1 February is later than the product's date, so
    // nothing is offered. With the option off, the missing purchase makes no difference.
    const Caso casos[] = {
        {1, nullptr, true},
        {1, "2026-01-10", true},  // the product changed after it
        {1, "2026-02-01", false},
        {0, nullptr, false},
    };
    for (const Caso& c : casos) {
        opcion(c.opcion);
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin"));
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Numero = '9'"));
        if (c.ultimaVenta) {
            // The earlier sale is put on another note, number 9, of the same customer, so it
            // counts as history and not as a line of the note being edited.
            Insert(QStringLiteral("AlbaranesVentasCab"),
                   {{"Numero", QStringLiteral("9")}, {"Serie", 1}, {"Centro", QStringLiteral("CEN")},
                    {"Fecha", QDateTime(QDate::fromString(QString::fromLatin1(c.ultimaVenta), Qt::ISODate), QTime(0, 0))},
                    {"Estado", 0}, {"VenCliente", 1}, {"FraCliente", 1}});
            Insert(QStringLiteral("AlbaranesVentasLin"),
                   {{"Numero", QStringLiteral("9")}, {"Linea", 10000}, {"Producto", QStringLiteral("P1")}});
        }
        comp.reset();
        Componente();
        TkxScriptedQuestions preguntas;
        // Answer 2 declines the product, so the offer is counted without a second line being
        // added.
        preguntas.Answers = {2};
        Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
        comp->Lin()->Append();
        EXPECT_EQ(preguntas.Asked.size(), c.ofrecido ? 1 : 0) << c.opcion << (c.ultimaVenta ? c.ultimaVenta : "-");
        if (c.ofrecido && !preguntas.Asked.isEmpty())
            EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("¿Desea añadir el producto asociado Producto P2?"));
        comp->Lin()->Cancel();
    }
    opcion(0);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(LineasControl, ALinePostDoesNotReadTheCustomersDocumentsAgainWhileTheCreditLasts)
{
    Exec(QStringLiteral("UPDATE Clientes SET LimiteCredito = 1000, CuentaContable = '43000001' WHERE Codigo = 1"));
    Componente();
    TkxScriptedQuestions preguntas;
    preguntas.Answers = {0};
    // 121 of 1000: the check reads what the customer has pending.
    Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(100));
    // Another note of 800 appears; the next 121 fit the 879 left and are
    // stored without reading the customer's documents again.
    Insert(QStringLiteral("AlbaranesVentasCab"), {{"Numero", QStringLiteral("8")}, {"Serie", 1}, {"Centro", QStringLiteral("CEN")},
                                                  {"Fecha", Dia(2026, 3, 1)}, {"Estado", 0}, {"VenCliente", 1}, {"FraCliente", 1},
                                                  {"Cotizacion", 1.0}});
    Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", QStringLiteral("8")}, {"Linea", 10000}, {"Importe", M("800")},
                                                  {"ImporteConIVA", M("800")}, {"ImporteSuplidos", Money()}});
    // This is what proves that the documents are not read again: with the other note counted, 1000
    // - 121 - 800 leaves 79, too little for 121, and a question would have been asked.
    Linea(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(100));
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    // 968 more do not fit what is left (758): the full check sees the other
    // note (1000 - 242 - 800 - 968 < 0) and asks.
    Rellenar(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(800));
    // 800 + 21 % = 968 is more than the 758 left from the first reading (879 - 121), which is what
    // forces the documents to be read again.
    EXPECT_EQ(Grabar(), QStringLiteral("<abort>"));
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Caption, QStringLiteral("I R R E G U L A R I D A D E S"));
}

TEST_F(LineasControl, ThePoleDisplayShowsEachStoredLineWhenItIsOn)
{
    masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
    Componente();
    QList<QStringList> enviado;
    // The hook catches the two display rows instead of sending them to a device.
    comp->Visor()->Enviar = [&](const QString& a, const QString& b) { enviado << QStringList{a, b}; };
    Rellenar(QStringLiteral("P1"), Money::FromInt(3), M("4.5"));
    L("Descripcion")->SetAsString(QStringLiteral("Tornillos"));
    comp->Lin()->Post();
    EXPECT_TRUE(enviado.isEmpty()); // off
    comp->Visor()->SetActivo(true);
    // Switching the display on may send something itself, so the list is emptied and only what the
    // edit and the post send is looked at.
    enviado.clear();
    comp->Lin()->Edit();
    L("Descripcion")->SetAsString(QStringLiteral("Tuercas"));
    comp->Lin()->Post();
    ASSERT_FALSE(enviado.isEmpty());
    // The last pair sent is compared because filling the line may send others before it. The upper
    // row is the description as stored and the lower one the amount, 3 × 4.50 = 13.50, in the
    // company's money format, both centred.
    EXPECT_EQ(enviado.last(), (QStringList{CentrarVisor(QStringLiteral("Tuercas")), CentrarVisor(QStringLiteral("13,50"))}));
}

TEST_F(LineasControl, AVariantProductNeedsAnExistingVariant)
{
    Producto(QStringLiteral("PV"), Money::FromInt(5));
    Exec(QStringLiteral("UPDATE Productos SET DimVariantes = 1 WHERE Codigo = 'PV'"));
    // ROJO is the only variant the product has.
    Insert(QStringLiteral("ProductosVariantes"), {{"CodProducto", QStringLiteral("PV")}, {"NumVariante", 1}, {"Atributo", QStringLiteral("ROJO")}});
    Componente();
    struct Caso {
        const char* atributo;
        QString mensaje; // the refusal; empty: stored
    };
    // An empty attribute and an unknown one are refused with different messages. The lower-case
    // rojo is accepted for ROJO, so the case of the letters does not matter.
    const Caso casos[] = {
        {"", QString::fromUtf8("PV es un producto con variantes. Debe rellenar algún atributo o haga clic en el botón del campo cantidad")},
        {"AZUL", QStringLiteral("PV no existe con la variante: AZUL. Asegurese que ha rellenado todos los atributos de este producto")},
        {"rojo", QString()},
    };
    for (const Caso& c : casos) {
        Rellenar(QStringLiteral("PV"), Money::FromInt(1), Money::FromInt(10));
        // The line is told that its product has one variant dimension, and the attribute under
        // test goes into the first one.
        L("DimVariantes")->SetAsInteger(1);
        L("Atributo1")->SetAsString(QString::fromLatin1(c.atributo));
        const QString mensaje = Grabar();
        if (c.mensaje.isEmpty())
            EXPECT_EQ(mensaje, QString()) << c.atributo;
        else
            EXPECT_TRUE(mensaje.contains(c.mensaje)) << c.atributo << ": " << mensaje.toStdString();
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
    }
}

TEST_F(LineasControl, ACustomerDiscountGoesFromALineWithoutQuantityOrPrice)
{
    Componente();
    comp->Lin()->Append();
    L("Descripcion")->SetAsString(QStringLiteral("Texto"));
    L("DtoCliente")->SetAsCurrency(Money::FromInt(5));
    comp->Lin()->Post();
    Rellenar(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    L("DtoCliente")->SetAsCurrency(Money::FromInt(5));
    comp->Lin()->Post();
    // Both lines were given a discount of 5. The text line, with neither quantity nor price, is
    // stored with 0, while the priced line keeps its 5.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, DtoCliente FROM AlbaranesVentasLin WHERE Numero = '1' ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|0"), QStringLiteral("20000|5")}));
}

} // namespace
