// The product record on a real database, once per backend: the defaults of
// a new product, the stamps of a post, the record checks, the sale tariff
// and the margin recalculated from each other with the questions they ask,
// the warnings before a product is used, the VAT rate and its remembered
// type, the kit VAT split seam, the push to the e-commerce service and the
// restricted products; and the products of a project showing their
// product's name and attributes.
#include "products/dmProductos.h"
#include "products/productsLibrary.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/qmAudit.h"
#include "masters/dmProyectos.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"

#include "productsDbTest.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace products;

namespace {

// Parses SQL text into Money, so amounts such as "88.75" are compared without passing through a
// double. The parsed result is dereferenced without a test, so the text must be a valid amount.
Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

// Gives each test its own TdcProductos on the base fixture's connection, with the company settings
// and VAT types already in place. Tests reach the current record through F and add products
// through Insert.
class Productos : public TProductsDbTest {
protected:
    void SetUp() override
    {
        TProductsDbTest::SetUp();
        // Bound by reference: the values go into the shared settings that new products read, so
        // they are set before the component is created.
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.GrupoContableProd = QStringLiteral("Mercaderias");
        r.FmtPrecioVenta = QStringLiteral("#,##0.00##;; ");
        // Company 1 is the one the component works in. 'Super' belongs to company 2, so a lookup
        // that forgot the company would find its 4 %.
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'Reducido', 10), (2, 'Super', 4)"));
        dc.reset(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
    }
    void TearDown() override
    {
        // The component works through the base fixture's connection, so it is released before the
        // base takes that connection down.
        dc.reset();
        TProductsDbTest::TearDown();
    }
    // Dates the product's stamps back to 2020 (bound, as the backend stores dates).
    void Backdate(const QString& columns)
    {
        QStringList sets;
        // The placeholder number is the count of columns gathered so far:
        // "TCActualizada;TVActualizada" gives "TCActualizada = :F0" and "TVActualizada = :F1".
        for (const QString& c : columns.split(u';')) sets << c + QStringLiteral(" = :F%1").arg(sets.size());
        TkxDBCommand command;
        command.SetConnection(conn.get());
        // There is no WHERE, so all the products in the table are backdated, those of other
        // companies included.
        command.SetCommandText(QStringLiteral("UPDATE Productos SET ") + sets.join(QStringLiteral(", ")));
        // Values are given by position, one for each placeholder, in the order in which the
        // columns were listed.
        for (int i = 0; i < sets.size(); ++i)
            command.Parameters().Item(i).SetValue(Variant(QDateTime(QDate(2020, 1, 1), QTime(0, 0))));
        command.Execute();
    }
    // Looks the field up in the record the component stands on, so the same call reads another
    // product after a SelectByPK or an AppendRecord.
    TField* F(const char* name) { return dc->FieldByName(QString::fromLatin1(name)); }
    // A product posted through the component; its fields from the pairs.
    void Insert(const QString& codigo, const QList<QPair<const char*, Variant>>& values = {})
    {
        dc->AppendRecord();
        // Code and name are set before the pairs, so a pair may replace them. The name is
        // "Producto " plus the code, and the captions and audit texts expected further down rely
        // on that form.
        F("Codigo")->SetAsString(codigo);
        F("Nombre")->SetAsString(QStringLiteral("Producto ") + codigo);
        for (const auto& v : values) F(v.first)->SetValue(v.second);
        // After the post the new product is the current record. Tests that call Delete or another
        // method straight after Insert depend on it.
        dc->Post();
    }
    void Margin(int kind, int base)
    {
        ProductsOptions().TipoCalculoMArgen = uint8_t(kind);
        F("TVBaseCalculo")->SetAsInteger(base);
    }

    std::unique_ptr<TdcProductos> dc;
};

TEST_F(Productos, ANewProductTakesTheCompanyDefaults)
{
    // One second of slack, so that a stamp cut to whole seconds does not come out earlier than the
    // start of the test.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The defaults are read while the record is still being inserted and then cancelled, so they
    // must be in place before any post.
    dc->AppendRecord();
    EXPECT_EQ(F("Empresa")->AsInteger(), 1);
    EXPECT_EQ(F("TVRedondeo")->AsInteger(), 3); // two decimals: "2 Decim."
    EXPECT_EQ(F("TVRedondeo")->DisplayText(), QStringLiteral("2 Decim."));
    EXPECT_EQ(F("TipoIVA")->AsString(), QStringLiteral("General"));
    EXPECT_EQ(F("GrupoContable")->AsString(), QStringLiteral("Mercaderias"));
    for (const char* name : {"PermiteDtoClieProd", "PermiteComision", "AvisaFaltaStock", "EnviarATPV"})
        EXPECT_EQ(F(name)->AsInteger(), 1) << name;
    for (const char* name : {"VidaUtilPeriodo", "VidaUtilValor", "FacturacionPor", "RecargoEnergetico", "DimVariantes"})
        EXPECT_EQ(F(name)->AsInteger(), 0) << name;
    EXPECT_EQ(F("CantPorEnvase")->AsFloat(), 1.0);
    // Null is checked apart from the amount, because a null read as a number could pass for a
    // zero.
    for (const char* name : {"TCCosteEstandard", "UltimoCoste", "TVTarifaVenta"}) EXPECT_FALSE(F(name)->IsNull()) << name;
    for (const char* name : {"FechaAlta", "TCActualizada", "TVActualizada"}) EXPECT_GE(F(name)->AsDateTime(), before) << name;
    dc->Cancel();
}

TEST_F(Productos, ThePostStampsTheCostAndTariffDatesOnlyWhenTheyChanged)
{
    // Net cost 10 and tariff 20 are the starting point; the cases then build on each other, as
    // each one posts its change to this same product.
    Insert(QStringLiteral("P1"), {{"TCCosteEstandard", Variant(Money::FromInt(10))}, {"TVTarifaVenta", Variant(Money::FromInt(20))}});
    const struct {
        const char* field;
        Variant value;
        bool coste, venta;
    } cases[] = {
        {"Nombre", Variant(QStringLiteral("Otro nombre")), false, false},
        {"TCDto1", Variant(Money::FromInt(10)), true, false},         // the net cost changes
        {"TCRecargo2", Variant(Money::FromInt(1)), true, false},
        {"TVTarifaVenta", Variant(Money::FromInt(25)), false, true},
        {"TVRecargo1", Variant(Money::FromInt(1)), false, true},
        {"TVRecargo2", Variant(Money::FromInt(1)), false, true},
        {"TVDto", Variant(Money::FromInt(5)), false, true},
        {"UltimoCoste", Variant(Money::FromInt(9)), false, false},     // not the net cost
    };
    // Each case compares with the record as last stored, not with the first one: TCDto1 takes the
    // net cost from 10 to 9, and TCRecargo2 then brings it back to 10, which still counts as a
    // change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // With all three stamps in 2020, a year other than 2020 after the post proves that this
        // post wrote the stamp.
        Backdate(QStringLiteral("TCActualizada;TVActualizada;Actualizado"));
        // Zeroed directly in the table, so the 7 expected below can come from nothing but this
        // post.
        conn->ExecuteDirect(QStringLiteral("UPDATE Productos SET Operador = 0"));
        // The updates above bypassed the component, so the product is read again before the edit;
        // otherwise it would still hold the old stamps.
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
        dc->Edit();
        F(c.field)->SetValue(c.value);
        dc->Post();
        // Read back from the database, so the checks see what was stored and not what the
        // component still had in memory.
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
        EXPECT_EQ(F("TCActualizada")->AsDateTime().date().year() != 2020, c.coste);
        EXPECT_EQ(F("TVActualizada")->AsDateTime().date().year() != 2020, c.venta);
        EXPECT_NE(F("Actualizado")->AsDateTime().date().year(), 2020);
        EXPECT_EQ(F("Operador")->AsInteger(), 7);
    }
    // The synchroniser's own posts keep Actualizado.
    Backdate(QStringLiteral("Actualizado"));
    // With this flag the post keeps Actualizado as it was. That lets a synchroniser write to a
    // product without making it look newly changed.
    dc->DesdeSincronizacion = true;
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
    dc->Edit();
    F("Alias")->SetAsString(QStringLiteral("sync"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Alias, Operador FROM Productos")), QStringList{"sync|7"});
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
    // The year set by Backdate is still there, although the Alias shows that the post did write
    // the record.
    EXPECT_EQ(F("Actualizado")->AsDateTime().date().year(), 2020);
}

TEST_F(Productos, TheNetCostChainsBothDiscountsAndAddsTheSurchargesAndTheSpecialTax)
{
    // 100 less 10 % = 90, less 5 % = 85.5; + 1 + 2 = 88.5; + IPV 0.25.
    const struct {
        // Decides whether the special tax in IPV counts as part of the cost: 88.5 + 0.25 with it,
        // 88.5 without it.
        bool raee;
        const char* neto;
    } cases[] = {{true, "88.75"}, {false, "88.5"}};
    for (const auto& c : cases) {
        ProductsOptions().TratarRAEEComoCoste = c.raee;
        dc->AppendRecord();
        F("TCCosteEstandard")->SetAsCurrency(Money::FromInt(100));
        F("TCDto1")->SetAsCurrency(Money::FromInt(10));
        F("TCDto2")->SetAsCurrency(Money::FromInt(5));
        F("TCRecargo1")->SetAsCurrency(Money::FromInt(1));
        F("TCRecargo2")->SetAsCurrency(Money::FromInt(2));
        F("IPV")->SetAsCurrency(M("0.25"));
        // Nothing is posted: the calculated field follows the values just typed. The discounts
        // chain rather than add up, as a single 15 % would give 85 and a final 88.25 instead of
        // 88.75.
        EXPECT_EQ(F("CALCosteNeto")->AsCurrency(), M(c.neto)) << c.raee;
        dc->Cancel();
    }
}

TEST_F(Productos, TheCostOfReferenceIsTheLastCostWhenThereIsOne)
{
    // A last cost of 0 means there is none, so the standard cost of 12 is used. With 15 the last
    // cost wins over the 12.
    const struct {
        const char* ultimo;
        const char* expected;
    } cases[] = {{"0", "12"}, {"15", "15"}};
    for (const auto& c : cases) {
        dc->AppendRecord();
        F("TCCosteEstandard")->SetAsCurrency(Money::FromInt(12));
        F("UltimoCoste")->SetAsCurrency(M(c.ultimo));
        EXPECT_EQ(dc->GetCosteReferencia(), M(c.expected)) << c.ultimo;
        dc->Cancel();
    }
}

TEST_F(Productos, TheVatRateOfABlankOrUnknownTypeIsZeroAndIsNotRemembered)
{
    // Blank or unknown types used to answer with the previous product's rate.
    dc->AppendRecord();
    // The order matters, as all the cases share one record. The blank type comes right after
    // General, so a remembered 21 would show up; Reducido and the second General then prove that a
    // new type replaces the old rate.
    const struct {
        const char* tipo;
        const char* pct;
    } cases[] = {{"General", "21"}, {"", "0"}, {"Inexistente", "0"}, {"Super", "0"}, {"Reducido", "10"}, {"General", "21"}};
    for (const auto& c : cases) {
        F("TipoIVA")->SetAsString(QString::fromLatin1(c.tipo));
        EXPECT_EQ(dc->GetPctIVA(), M(c.pct)) << c.tipo;
        // The calculated field is checked next to the method, so both must agree at each change of
        // type.
        EXPECT_EQ(F("CALIVA")->AsCurrency(), M(c.pct)) << c.tipo;
    }
    // 10 × 1.21.
    F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(10));
    EXPECT_EQ(F("CALPrecioConIVA")->AsCurrency(), M("12.1"));
    // Prices with VAT included: the tariff itself, no VAT shown.
    ProductsOptions().PrecioVentaIVAIncluido = true;
    // The type is still General, so adding VAT once more would give 13.31. The tariff is typed
    // after the option changes, so the price is read under the new setting.
    F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(11));
    EXPECT_EQ(F("CALPrecioConIVA")->AsCurrency(), Money::FromInt(11));
    // Null and not zero: with VAT included there is no rate to show, whereas a mixed kit further
    // down shows a real 0.
    EXPECT_TRUE(F("CALIVA")->IsNull());
    dc->Cancel();
}

TEST_F(Productos, AMixedVatKitShowsNoVatAndTheKitSplitPrice)
{
    struct TFake : TPrecioConIVALote {
        // Adds 3 to the tariff for K1 and answers 0 for any other code, so the expected 13 also
        // proves that the right code and tariff were passed.
        Money PrecioConIVA(const QString& kit, Money tarifa) override
        {
            return kit == QStringLiteral("K1") ? tarifa + Money::FromInt(3) : Money();
        }
    };
    // The split the library installs stands aside for the test's.
    const TPrecioConIVALoteFactory installed = PrecioConIVALoteFactory();
    // The factory is shared and outlives this test, so it is emptied here to try the component
    // without a calculator and put back at the end.
    PrecioConIVALoteFactory() = nullptr;
    dc->AppendRecord();
    F("Codigo")->SetAsString(QStringLiteral("K1"));
    F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(10));
    // Until the calculator is installed its price is 0.
    F("TipoIVA")->SetAsString(QStringLiteral("Lote"));
    EXPECT_EQ(F("CALPrecioConIVA")->AsCurrency(), Money());
    dc->Cancel();
    // Each record below is begun after the fake is installed, so no price worked out without a
    // calculator can be left over.
    PrecioConIVALoteFactory() = [](TkxConnection*) { return std::make_unique<TFake>(); };
    // The type that marks a mixed kit is recognised whatever its letter case.
    for (const char* tipo : {"Lote", "LOTE", "lote"}) {
        dc->AppendRecord();
        F("Codigo")->SetAsString(QStringLiteral("K1"));
        F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(10));
        F("TipoIVA")->SetAsString(QString::fromLatin1(tipo));
        EXPECT_TRUE(dc->IsLote()) << tipo;
        EXPECT_EQ(F("CALIVA")->AsCurrency(), Money()) << tipo;
        // A kit shows a rate of zero, not an empty one; reading the amount alone might not tell
        // them apart.
        EXPECT_FALSE(F("CALIVA")->IsNull()) << tipo;
        EXPECT_EQ(F("CALPrecioConIVA")->AsCurrency(), Money::FromInt(13)) << tipo;
        dc->Cancel();
    }
    // Without this, later tests would price their kits with the fake.
    PrecioConIVALoteFactory() = installed;
}

TEST_F(Productos, NegativeValuesAreRefusedByFieldWithTheProductCode)
{
    // One valid product serves all the cases: each refused change is cancelled, so the next starts
    // from a record whose other values are accepted.
    Insert(QStringLiteral("P1"));
    const struct {
        const char* field;
        const char* label;
    } cases[] = {
        {"TCCosteEstandard", "Coste Estandard"}, {"UltimoCoste", "Último Coste"},   {"TCRecargo1", "Recargo Compra 1"},
        {"TCRecargo2", "Recargo Compra 2"},     {"TVTarifaVenta", "Precio Venta"}, {"TVDto", "% Dto. Venta"},
        {"TVRecargo1", "Rec. Venta 1"},         {"TVRecargo2", "Rec. Venta 2"},    {"IPV", "Impto. Especial (RAEE/IBEE/PV, ...)"},
        {"PlazoEntrega", "Dias Plazo Entrega"}, {"CantPedidoMin", "Cant. Pedido Min."}, {"CantPedidoMax", "Cant. Pedido Max."},
        {"CantVentaMin", "Cant. Venta Min."},   {"CantVentaMax", "Cant. Venta Max."},   {"CantPorEnvase", "Cant. Por Envase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
        dc->Edit();
        F(c.field)->SetAsInteger(-1);
        try {
            dc->Post();
            // Reached when Post does not throw; without it a negative value that was accepted
            // would go unnoticed.
            ADD_FAILURE() << "posted";
        } catch (const EkxDCError& e) {
            // The message is built from the field's label, the rule and the product code. The
            // label is UTF-8 because of names such as "Último Coste".
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.label) + QStringLiteral(": No puede ser Negativo (Código Producto: P1)"));
        }
        // The record stays in edit with what was typed.
        EXPECT_EQ(dc->GetState(), TDataSetState::Edit);
        EXPECT_EQ(F(c.field)->AsInteger(), -1);
        // Drops the -1, so the next case fails on its own field and not on this one.
        dc->Cancel();
    }
}

TEST_F(Productos, TheAlternativeAndTheAssociatedProductMustDifferFromTheProduct)
{
    Insert(QStringLiteral("P1"));
    const struct {
        const char* field;
        const char* value;
        const char* error; // empty: accepted
    } cases[] = {
        {"ProdAlternativo", "P1", "El contenido del campo \"Prod. Alternativo\" debe ser diferente al contenido del campo Código "
                                  "Producto (Objeto:TdcProductos)"},
        {"EnlazarCon", "P1", "El contenido del campo \"Producto Asociado\" debe ser diferente al contenido del campo Código "
                             "Producto (Objeto:TdcProductos)"},
        {"ProdAlternativo", "", ""},
        {"ProdAlternativo", "P2", ""},
    };
    // P2 is never inserted, yet the last case is accepted: the check compares the code with the
    // product's own and does not ask whether the other product exists. An empty value is accepted
    // too.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
        dc->Edit();
        F(c.field)->SetAsString(QString::fromLatin1(c.value));
        // Stays empty when the post goes through, so a single comparison serves both the refused
        // and the accepted cases.
        QString error;
        try {
            dc->Post();
        } catch (const EkxDCError& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        // A refused post leaves the record in edit and an accepted one returns to Browse, so there
        // is something to cancel in the first case alone.
        if (dc->GetState() != TDataSetState::Browse) dc->Cancel();
    }
}

TEST_F(Productos, AMarginOnSaleOfAHundredIsRefusedAndGivesNoPrice)
{
    // Kind 2 takes the margin on the sale price, cost / (1 - margin). At 100 % the divisor is
    // zero, which is why that margin gets a price of 0 and a refusal.
    ProductsOptions().TipoCalculoMArgen = 2;
    Insert(QStringLiteral("P1"), {{"TVBaseCalculo", Variant(1)}, {"TCCosteEstandard", Variant(Money::FromInt(60))},
                                  {"TVRedondeo", Variant(0)}});
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
    dc->Edit();
    F("TVMargen")->SetAsCurrency(Money::FromInt(100));
    // The first argument asks before a change and the second posts the product; here neither
    // happens. The result is true although the price is 0, because the tariff was written.
    EXPECT_TRUE(dc->RecalcTarifaVenta(false, false));
    EXPECT_EQ(F("TVTarifaVenta")->AsCurrency(), Money());
    try {
        dc->Post();
        ADD_FAILURE() << "posted";
    } catch (const EkxDCError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("% Margen: El margen sobre venta no puede ser superior al 100 % (Código Producto: P1)"));
    }
    EXPECT_EQ(dc->GetState(), TDataSetState::Edit);
    // 99.9999 passes; on cost any margin does.
    F("TVMargen")->SetAsCurrency(M("99.9999"));
    dc->Post();
    dc->Edit();
    // The limit depends on the kind of margin in force at the time of the post, not on the one the
    // product was created with. On cost, 150 % simply means 2.5 times the cost.
    ProductsOptions().TipoCalculoMArgen = 1;
    F("TVMargen")->SetAsCurrency(Money::FromInt(150));
    dc->Post();
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
}

TEST_F(Productos, TheTariffComesFromTheCostBaseAndTheMargin)
{
    const struct {
        // The base chooses the cost: 1 the standard cost, 2 the net cost, 3 the last cost when
        // there is one. Kind 1 applies the margin on that cost and kind 2 on the sale price; a 0
        // in either turns the calculation off.
        int kind, base, redondeo;
        const char *estandard, *dto1, *ultimo, *margen, *tarifa;
        bool written;
    } cases[] = {
        // 60 / (1 - 40 %) = 100.
        {2, 1, 0, "60", "0", "0", "40", "100", true},
        // 60 × 1.4 = 84.
        {1, 1, 0, "60", "0", "0", "40", "84", true},
        // net cost 60 less 10 % = 54, × 1.5 = 81.
        {1, 2, 0, "60", "10", "0", "50", "81", true},
        // the last cost 30 when there is one: 30 / 0.75 = 40.
        {2, 3, 0, "60", "0", "30", "25", "40", true},
        // 10 / 0.7 = 14.2857 (stored), "1 Decim." gives 14.3.
        {2, 1, 2, "10", "0", "0", "30", "14.3", true},
        // no margin kind, no base: nothing written.
        {0, 1, 0, "60", "0", "0", "40", "5", false},
        {2, 0, 0, "60", "0", "0", "40", "5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.base << " " << c.margen);
        ProductsOptions().TipoCalculoMArgen = uint8_t(c.kind);
        dc->AppendRecord();
        F("TVRedondeo")->SetAsInteger(c.redondeo);
        F("TVBaseCalculo")->SetAsInteger(c.base);
        F("TCCosteEstandard")->SetAsCurrency(M(c.estandard));
        F("TCDto1")->SetAsCurrency(M(c.dto1));
        F("UltimoCoste")->SetAsCurrency(M(c.ultimo));
        F("TVMargen")->SetAsCurrency(M(c.margen));
        // A starting tariff that no calculation here gives, so a 5 at the end means that nothing
        // was written.
        F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(5));
        // Asking is switched on, yet no answers are prepared: a product still being inserted gets
        // its tariff without a question.
        EXPECT_EQ(dc->RecalcTarifaVenta(true, false), c.written);
        EXPECT_EQ(F("TVTarifaVenta")->AsCurrency(), M(c.tarifa));
        dc->Cancel();
    }
}

TEST_F(Productos, TheMarginComesFromTheTariff)
{
    // The reverse of the tariff calculation, always on a net cost of 60. Kind 2 divides by the
    // price, (120 - 60) / 120 = 50 %, so a zero price needs its own answer; a price below cost
    // gives a negative margin.
    const struct {
        int kind;
        const char *tarifa, *margen;
    } cases[] = {
        {2, "50", "-20"},  // (50 - 60) / 50
        {2, "0", "0"},     // a zero price has no margin
        {2, "120", "50"},
        {1, "90", "50"},   // (90 - 60) / 60
        {0, "90", "7"},    // no margin kind: left as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.tarifa);
        ProductsOptions().TipoCalculoMArgen = uint8_t(c.kind);
        dc->AppendRecord();
        F("TVBaseCalculo")->SetAsInteger(2);
        F("TCCosteEstandard")->SetAsCurrency(Money::FromInt(60));
        // The margin before the call. It survives in the case without a margin kind, and the other
        // cases must replace it.
        F("TVMargen")->SetAsCurrency(Money::FromInt(7));
        F("TVTarifaVenta")->SetAsCurrency(M(c.tarifa));
        dc->RecalcMargen();
        EXPECT_EQ(F("TVMargen")->AsCurrency(), M(c.margen));
        dc->Cancel();
    }
}

TEST_F(Productos, ATariffChangeIsAskedWithTheOldAndNewTariffUnlessTheProductIsNew)
{
    ProductsOptions().TipoCalculoMArgen = 2;
    // The margin calls for 60 / (1 - 40 %) = 100 while the stored tariff is 90.5, so a
    // recalculation finds a difference to ask about.
    Insert(QStringLiteral("P1"), {{"TVBaseCalculo", Variant(1)}, {"TCCosteEstandard", Variant(Money::FromInt(60))},
                                  {"TVMargen", Variant(Money::FromInt(40))}, {"TVRedondeo", Variant(0)},
                                  {"TVTarifaVenta", Variant(M("90.5"))}});
    // Answers the dialogs in place of a user and records what each one showed.
    TkxScriptedQuestions questions;
    // Declined (No, or the dialog closed): nothing changes.
    for (int answer : {1, -1}) {
        questions.Answers = {answer};
        questions.Asked.clear();
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
        EXPECT_FALSE(dc->RecalcTarifaVenta(true, true)) << answer;
        EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
        // Read from the table, so a tariff written and posted despite the refusal would be seen.
        EXPECT_EQ(Rows(QStringLiteral("SELECT TVTarifaVenta FROM Productos")).value(0).toDouble(), 90.5);
        ASSERT_EQ(questions.Asked.size(), 1);
        const TkxScriptedQuestions::TAsked& q = questions.Asked[0];
        EXPECT_TRUE(q.Options);
        EXPECT_EQ(q.Message, QStringLiteral("¿Confirma el cambio de la Tarifa\r\n de Venta?"));
        EXPECT_EQ(q.Caption, QStringLiteral("P1 Producto P1"));
        EXPECT_EQ(q.OptionTexts, (QStringList{"&Si", "&No"}));
        // Both amounts go through the sales price format, which gives at least two decimals: 90.5
        // is shown as "90,50".
        EXPECT_EQ(q.Descriptions.value(0), QStringLiteral("Actual: 90,50\r\nNueva: 100,00"));
        EXPECT_EQ(q.OptionIndex, 0);
    }
    // Accepted: written and posted.
    questions.Answers = {0};
    questions.Asked.clear();
    // No new selection is needed: the refusals left the component on P1 in Browse, and an accepted
    // change returns to Browse once it is posted.
    EXPECT_TRUE(dc->RecalcTarifaVenta(true, true));
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT TVTarifaVenta FROM Productos")).value(0).toDouble(), 100.0);
    EXPECT_EQ(questions.Asked.size(), 1);
    // Unchanged: nothing asked, written all the same.
    questions.Asked.clear();
    // The stored tariff is now already 100, so old and new agree. True therefore means that the
    // tariff was written, not that it changed.
    EXPECT_TRUE(dc->RecalcTarifaVenta(true, false));
    EXPECT_TRUE(questions.Asked.isEmpty());
    // The call was told not to post, so the written record is still open and has to be dropped
    // before the next one is begun.
    dc->Cancel();
    // A new product: written without asking.
    dc->AppendRecord();
    F("TVBaseCalculo")->SetAsInteger(1);
    F("TVRedondeo")->SetAsInteger(0);
    F("TCCosteEstandard")->SetAsCurrency(Money::FromInt(60));
    F("TVMargen")->SetAsCurrency(Money::FromInt(40));
    F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(1));
    // The tariff goes from 1 to 100, a change that would be asked about on a stored product.
    EXPECT_TRUE(dc->RecalcTarifaVenta(true, false));
    EXPECT_TRUE(questions.Asked.isEmpty());
    EXPECT_EQ(F("TVTarifaVenta")->AsCurrency(), Money::FromInt(100));
    // The record is still an insert: writing the tariff must not post a product the user has not
    // finished.
    EXPECT_EQ(dc->GetState(), TDataSetState::Insert);
    dc->Cancel();
}

TEST_F(Productos, ATariffChangeToZeroIsAskedShowingTheZero)
{
    // The price format leaves a zero blank; the question shows what it would write.
    ProductsOptions().TipoCalculoMArgen = 2;
    // A cost and a margin of zero give a new tariff of 0 against the stored 12.5. The third
    // section of the price format is a blank, so with that format alone the question would show no
    // new amount.
    Insert(QStringLiteral("P1"), {{"TVBaseCalculo", Variant(1)}, {"TCCosteEstandard", Variant(Money())},
                                  {"TVMargen", Variant(Money())}, {"TVRedondeo", Variant(0)},
                                  {"TVTarifaVenta", Variant(M("12.5"))}});
    TkxScriptedQuestions questions;
    questions.Answers = {1};
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
    EXPECT_FALSE(dc->RecalcTarifaVenta(true, true));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Descriptions.value(0), QStringLiteral("Actual: 12,50\r\nNueva: 0,00"));
}

TEST_F(Productos, AFailedPostDuringTheRecalculationLeavesNoGuardSet)
{
    ProductsOptions().TipoCalculoMArgen = 2;
    Insert(QStringLiteral("P1"), {{"TVBaseCalculo", Variant(1)}, {"TCCosteEstandard", Variant(Money::FromInt(60))},
                                  {"TVMargen", Variant(Money::FromInt(40))}, {"TVRedondeo", Variant(0)}});
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
    dc->Edit();
    // A product cannot be its own alternative, so the post inside the recalculation throws after
    // the calculation has begun.
    F("ProdAlternativo")->SetAsString(QStringLiteral("P1")); // the post fails
    EXPECT_THROW(dc->RecalcTarifaVenta(false, true), EkxDCError);
    F("ProdAlternativo")->SetAsString(QString());
    F("TVMargen")->SetAsCurrency(Money::FromInt(25));
    // The cause is removed and the same call must work again: 60 / 0.75 = 80. A guard left set by
    // the exception would make it skip the calculation.
    EXPECT_TRUE(dc->RecalcTarifaVenta(false, true));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TVTarifaVenta FROM Productos")).value(0).toDouble(), 80.0);
    dc->Edit();
    F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(120));
    // The other direction is tried as well, since a leftover guard could hold it back too: (120 -
    // 60) / 120 = 50 %.
    dc->RecalcMargen();
    EXPECT_EQ(F("TVMargen")->AsCurrency(), Money::FromInt(50));
    dc->Cancel();
}

TEST_F(Productos, ACostAboveTheTariffIsAskedFirst)
{
    TkxScriptedQuestions questions;
    // The tariff is 10 in each case. A net cost of 12 or a last cost of 11 is above it and asks
    // its own question; 5 and 9 are both below, so nothing is asked.
    const struct {
        const char *estandard, *ultimo;
        int answer;
        const char* question; // empty: nothing asked
        bool aborts;
    } cases[] = {
        {"12", "0", mrNo, "El Coste Neto es superior a la Tarifa de Venta\r\n¿Confirma?", true},
        {"12", "0", mrYes, "El Coste Neto es superior a la Tarifa de Venta\r\n¿Confirma?", false},
        {"5", "11", mrCancel, "El Ultimo Coste es superior a la Tarifa de Venta\r\n¿Confirma?", true},
        {"5", "9", mrNo, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        questions.Answers = {c.answer};
        questions.Asked.clear();
        dc->AppendRecord();
        F("TVTarifaVenta")->SetAsCurrency(Money::FromInt(10));
        F("TCCosteEstandard")->SetAsCurrency(M(c.estandard));
        F("UltimoCoste")->SetAsCurrency(M(c.ultimo));
        bool aborted = false;
        try {
            // A refusal comes out as EAbort, so the caller's operation stops there without an
            // error of its own; No and Cancel both count as a refusal.
            dc->ConfirmCosteSobreTarifa();
        } catch (const EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.aborts);
        if (*c.question) {
            ASSERT_EQ(questions.Asked.size(), 1);
            EXPECT_EQ(questions.Asked[0].Message, QString::fromUtf8(c.question));
            EXPECT_EQ(questions.Asked[0].DefaultButton, 2); // No
        } else {
            EXPECT_TRUE(questions.Asked.isEmpty());
        }
        dc->Cancel();
        // The last case asks nothing, so its prepared answer is left over; clearing the list keeps
        // it from being used later.
        questions.Answers.clear();
    }
}

TEST_F(Productos, WarningsBeforeUseStopBlockedAndAskForTheOthers)
{
    // Both blocked and discontinued, so the result shows which check comes first.
    Insert(QStringLiteral("B"), {{"Bloqueado", Variant(1)}, {"Estatus", Variant(1)}});
    Insert(QStringLiteral("D"), {{"Estatus", Variant(1)}});
    Insert(QStringLiteral("W"), {{"MensajeAviso", Variant(QStringLiteral("Frágil"))}});
    // A warning text made of blanks counts as no warning at all.
    Insert(QStringLiteral("N"), {{"MensajeAviso", Variant(QStringLiteral("   "))}});
    QList<QPair<QString, Variant>> opened;
    const auto savedHook = TkxLookUpList::OpenModuleHook();
    // Records the module name and its link instead of opening a window. A missing link becomes an
    // empty Variant.
    TkxLookUpList::OpenModuleHook() = [&opened](const QString& name, const std::optional<Variant>& link) {
        opened.append({name, link.value_or(Variant())});
    };
    TkxScriptedQuestions questions;
    enum Outcome { Goes, Stops, Aborts };
    const struct {
        // For D the answer is a Yes or No button; for W it is the index of the option, where 0 is
        // "&Cancelar" and -1 a closed dialog.
        const char* codigo;
        int answer;
        Outcome outcome;
        const char* asked; // the message of the one question; empty: none
    } cases[] = {
        // Blocked wins over discontinued: nothing is asked.
        {"B", mrYes, Stops, ""},
        {"D", mrNo, Aborts, "Este producto esta de Baja.\r\n\r\n¿Desea Continuar?"},
        {"D", mrYes, Goes, "Este producto esta de Baja.\r\n\r\n¿Desea Continuar?"},
        {"W", 0, Aborts, "Frágil"},   // &Cancelar
        {"W", -1, Aborts, "Frágil"},  // closed
        {"W", 1, Goes, "Frágil"},     // &Continuar
        {"W", 2, Goes, "Frágil"},     // &Ver Notas
        {"N", 0, Goes, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codigo << " " << c.answer);
        ASSERT_TRUE(dc->SelectByPK(QString::fromLatin1(c.codigo)));
        questions.Answers = {c.answer};
        questions.Asked.clear();
        opened.clear();
        Outcome outcome = Goes;
        QString stop;
        try {
            // The three outcomes are told apart by exception: EStop carries a text for the user,
            // EAbort means the user declined, and a plain return lets the operation go on.
            dc->ConfirmProductoWarnings();
        } catch (const EStop& e) {
            outcome = Stops;
            stop = e.Message();
        } catch (const EAbort&) {
            outcome = Aborts;
        }
        EXPECT_EQ(outcome, c.outcome);
        if (*c.asked) {
            ASSERT_EQ(questions.Asked.size(), 1);
            EXPECT_EQ(questions.Asked[0].Message, QString::fromUtf8(c.asked));
        } else {
            EXPECT_TRUE(questions.Asked.isEmpty());
        }
        if (c.outcome == Stops) {
            EXPECT_EQ(stop, QStringLiteral("Producto Bloqueado: Producto B\r\n\r\nSi desea realizar operaciones con este Producto "
                                           "debera cambiar el estado en su ficha."));
        }
        if (QLatin1String(c.codigo) == QLatin1String("D")) {
            EXPECT_EQ(questions.Asked[0].Caption, QStringLiteral("Producto D"));
            EXPECT_EQ(questions.Asked[0].DefaultButton, 2);
        }
        if (QLatin1String(c.codigo) == QLatin1String("W")) {
            const auto& q = questions.Asked[0];
            EXPECT_TRUE(q.Options);
            EXPECT_EQ(q.Caption, QStringLiteral("Aviso para Producto W"));
            EXPECT_EQ(q.OptionTexts, (QStringList{"&Cancelar", "&Continuar", "&Ver Notas"}));
            EXPECT_EQ(q.OptionIndex, 0);
        }
        // "&Ver Notas" opens the product's notes.
        if (c.answer == 2 && QLatin1String(c.codigo) == QLatin1String("W")) {
            // Choosing the notes both opens them for this product and lets the operation go on, as
            // the expected outcome for this answer is Goes.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].first, QStringLiteral("TqzPR007"));
            EXPECT_EQ(opened[0].second.ToString(), QStringLiteral("W"));
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
    }
    // Inside a transaction nothing is shown nor stopped.
    questions.Asked.clear();
    // B stopped and D and W asked a question above; within a transaction all three pass. Code that
    // needs these warnings must call the method before it begins its transaction.
    conn->BeginTrans();
    for (const char* codigo : {"B", "D", "W"}) {
        ASSERT_TRUE(dc->SelectByPK(QString::fromLatin1(codigo)));
        EXPECT_NO_THROW(dc->ConfirmProductoWarnings()) << codigo;
    }
    conn->RollbackTrans();
    EXPECT_TRUE(questions.Asked.isEmpty());
    TkxLookUpList::OpenModuleHook() = savedHook;
}

TEST_F(Productos, AFailedPushToTheShopKeepsThePostAndShowsAWarning)
{
    QStringList sent, status;
    bool fail = false, autoSync = true;
    const TProductoSyncLink savedLink = ProductoSyncLink();
    // Captured by reference, so the test can switch the automatic synchronisation off later
    // without installing another function.
    ProductoSyncLink().AutoSync = [&autoSync] { return autoSync; };
    ProductoSyncLink().Guardar = [&](TkxConnection*, const QString& codigo) {
        // Noted before the throw, so a failed push still shows that it was attempted, and for
        // which product.
        sent << QStringLiteral("G ") + codigo;
        if (fail) throw EkxException(QStringLiteral("sin conexión"));
    };
    ProductoSyncLink().Borrar = [&](TkxConnection*, const QString& codigo, bool flag) {
        sent << QStringLiteral("B ") + codigo + (flag ? QStringLiteral(" 1") : QStringLiteral(" 0"));
        if (fail) throw EkxException(QStringLiteral("caído"));
    };
    const auto savedText = StatusTextHook();
    const auto savedBusy = BusyStatusHook();
    QString shown = QStringLiteral("antes");
    // The two hooks share one text: the component reads "antes" before the push, shows its own
    // message, and must put "antes" back when it ends.
    StatusTextHook() = [&shown] { return shown; };
    BusyStatusHook() = [&](const QString& text, bool busy) {
        shown = text;
        status << text + (busy ? QStringLiteral(" +") : QStringLiteral(" -"));
    };
    TkxScriptedQuestions questions;

    // Off by default: nothing is sent.
    Insert(QStringLiteral("P0"));
    EXPECT_TRUE(sent.isEmpty());
    // The component's own switch. A push needs both this and the link's AutoSync, which is turned
    // off near the end.
    dc->SincronizarECommerce = true;
    Insert(QStringLiteral("P1"));
    EXPECT_EQ(sent, QStringList{"G P1"});
    EXPECT_EQ(status, (QStringList{"Guardando cambios Producto en vumo... +", "antes -"}));
    EXPECT_TRUE(questions.Asked.isEmpty());
    // A failure: the post stays, a warning says why, the status comes back.
    fail = true;
    sent.clear();
    status.clear();
    Insert(QStringLiteral("P2"));
    // P2 is in the table although the push threw: the failure becomes a warning and does not undo
    // or interrupt the post.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Productos ORDER BY Codigo")), (QStringList{"P0", "P1", "P2"}));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Error Guardando Producto en vumo: sin conexión"));
    EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtWarning);
    // The same two steps as in the successful push, so the status text is restored on the failure
    // path as well.
    EXPECT_EQ(status, (QStringList{"Guardando cambios Producto en vumo... +", "antes -"}));
    // A deletion: removed here, and from the shop with its flag on.
    questions.Asked.clear();
    sent.clear();
    status.clear();
    // Insert left P2 as the current record, so P2 is the one deleted. The failure flag is still
    // on, which makes this push fail too.
    dc->Delete();
    EXPECT_EQ(sent, QStringList{"B P2 1"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Productos ORDER BY Codigo")), (QStringList{"P0", "P1"}));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Error Borrando Producto en vumo: caído"));
    EXPECT_EQ(status, (QStringList{"Borrando Producto en vumo... +", "antes -"}));
    // The link's automatic synchronisation off: nothing.
    autoSync = false;
    sent.clear();
    Insert(QStringLiteral("P3"));
    EXPECT_TRUE(sent.isEmpty());

    // These hooks are shared, and the functions installed above refer to local variables of this
    // test, so they must not stay in place after it returns.
    ProductoSyncLink() = savedLink;
    StatusTextHook() = savedText;
    BusyStatusHook() = savedBusy;
}

TEST_F(Productos, RestrictedProductsAreHiddenFromAndKeptFromUsersWithoutTheRight)
{
    Insert(QStringLiteral("R"), {{"AccesoRestringido", Variant(1)}});
    Insert(QStringLiteral("L"));
    const struct {
        // The filter needs a user who is logged in and lacks the right. With nobody logged in
        // there is no restriction, even though the right is missing.
        bool loggedIn, right, filtered;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loggedIn << c.right);
        Session().UserLoggedIn = c.loggedIn;
        Session().UserRestrictedAreaAccess = c.right;
        TkxFieldFilters filters;
        // Called on the class, without a record: it adds its condition to the caller's list and
        // returns whether it did.
        EXPECT_EQ(TdcProductos::AddFiltroAccesoRestringido(filters), c.filtered);
        ASSERT_EQ(filters.Count(), c.filtered ? 1 : 0);
        // The condition keeps the rows whose AccesoRestringido is not 1, so R would be left out of
        // a list and L kept.
        if (c.filtered) {
            EXPECT_EQ(filters[0]->TableName, QStringLiteral("Productos"));
            EXPECT_EQ(filters[0]->FieldName, QStringLiteral("AccesoRestringido"));
            EXPECT_EQ(filters[0]->Expression, QStringLiteral("<>1"));
        }
        // Such a user changes the ordinary product, not the restricted one.
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("R")));
        bool refused = false;
        // Edit, the assignment and Post are all inside the block, so the test accepts a refusal at
        // any of the three steps.
        try {
            dc->Edit();
            F("Alias")->SetAsString(QStringLiteral("x"));
            dc->Post();
        } catch (const EkxDCError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.filtered);
        // A refused change may leave the record open; it is dropped before moving on to the
        // ordinary product.
        if (dc->GetState() != TDataSetState::Browse) dc->Cancel();
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("L")));
        dc->Edit();
        F("Alias")->SetAsString(QStringLiteral("y"));
        EXPECT_NO_THROW(dc->Post());
    }
}

TEST_F(Productos, ADeletionIsAuditedWithTheProductName)
{
    // The writer, its connection and the session switch are set before the insert, so both the
    // insert and the deletion are recorded.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    Insert(QStringLiteral("P1"));
    dc->Delete();
    // Action 0 is the insert, which has no comment, and 2 the deletion. The deletion carries the
    // name because the product row can no longer supply it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Action, Comment FROM _Audit WHERE TableName = 'Productos' ORDER BY Id")),
              (QStringList{"0|", "2|Descripción='Producto P1'"}));
    // The writer is shared, while the connection belongs to this test, so it is detached before
    // the connection goes away.
    AuditWriter()->SetConnection(nullptr);
}

TEST_F(Productos, NavigationStepsByCode)
{
    // Inserted out of order, so a step that followed the order of insertion would land on the
    // wrong product.
    for (const char* codigo : {"B", "A", "C"}) Insert(QString::fromLatin1(codigo));
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("B")));
    // Each step starts where the one before ended, beginning at B: 2 goes to the next code, 0 to
    // the first, 1 to the previous and 3 to the last.
    const struct {
        int direction;
        const char* codigo;
    } cases[] = {{2, "C"}, {0, "A"}, {2, "B"}, {1, "A"}, {3, "C"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(dc->Navigate(c.direction));
        EXPECT_EQ(F("Codigo")->AsString(), QString::fromLatin1(c.codigo)) << c.direction;
    }
}

TEST_F(Productos, TheProductsOfAProjectShowTheirProductsNameAndAttributes)
{
    // The project lines belong to the masters library and the names and attributes to products, so
    // the products library is registered before the lines are created.
    RegisterLibraries({&products::Library()});
    Insert(QStringLiteral("P1"), {{"Atributo1", Variant(QStringLiteral("Rojo"))}, {"Atributo4", Variant(QStringLiteral("XL"))}});
    // NOEXISTE names a product that is not there: its line must still be listed, with the name and
    // attributes blank.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProyectosProductos (Empresa, Codigo, Producto) VALUES "
                                       "(1, 'PY', 'P1'), (1, 'PY', 'NOEXISTE')"));
    std::unique_ptr<masters::TdcProyectosProductos> lines(
        CreateDataComponent<masters::TdcProyectosProductos>(nullptr, conn.get()));
    ASSERT_TRUE(lines->SelectAll(QStringLiteral("Producto")));
    QStringList shown;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        QStringList row{lines->FieldByName(QStringLiteral("Producto"))->AsString(),
                        lines->FieldByName(QStringLiteral("CALNombreProducto"))->AsString()};
        // P1 has attributes 1 and 4 alone, so the two blanks between them show that each column
        // takes its own attribute and none moves up.
        for (int n = 1; n <= 4; ++n) row << lines->FieldByName(QStringLiteral("CALAtributo%1").arg(n))->AsString();
        shown << row.join(u'|');
    }
    EXPECT_EQ(shown, (QStringList{"NOEXISTE|||||", "P1|Producto P1|Rojo|||XL"}));
}

TEST_F(Productos, AKitIsAProductWithComponentLines)
{
    Insert(QStringLiteral("K"));
    Insert(QStringLiteral("S"));
    // The other company's products, which its kit line names.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (2, 'K', 'K'), (2, 'S', 'S')"));
    // S has component lines in company 2 but none in company 1, so it would pass for a kit if the
    // company were left out of the query.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento) VALUES "
                                       "(1, 'K', 1, 'S'), (1, 'K', 2, 'S'), (2, 'S', 1, 'K')"));
    // K comes back after S, so an answer kept from the previous product would fail in one of the
    // steps.
    const struct {
        const char* codigo;
        bool kit;
    } cases[] = {{"K", true}, {"S", false}, {"K", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(dc->SelectByPK(QString::fromLatin1(c.codigo)));
        EXPECT_EQ(dc->IsConjunto(), c.kit) << c.codigo;
    }
    // With no product open the answer is false rather than an error.
    dc->Close();
    EXPECT_FALSE(dc->IsConjunto());
}

TEST_F(Productos, TheSpecialTariffsFollowTheProductsCost)
{
    ProductsOptions().TipoCalculoMArgen = 1;
    Insert(QStringLiteral("P1"), {{"TCCosteEstandard", Variant(Money::FromInt(10))}});
    Insert(QStringLiteral("P2"));
    // The prices start at 1, which none of the margins gives, and P2 has a row of its own to show
    // that other products are left alone.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Margen, Redondeo, PrecioVenta, "
                                       "BaseCalculo) VALUES (1, 'P1', 'A', 50, 0, 1, 1), (1, 'P1', 'B', 20, 0, 1, 1), "
                                       "(1, 'P2', 'A', 50, 0, 1, 1)"));
    TkxScriptedQuestions questions;
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("P1")));
    dc->Edit();
    // Typed but not yet posted: the special tariffs must end up following this 20 and not the
    // stored 10.
    F("TCCosteEstandard")->SetAsCurrency(Money::FromInt(20));
    // Declined: nothing recalculated, the product stays in edit.
    questions.Answers = {mrNo};
    EXPECT_FALSE(dc->RecalcTarifasEspeciales(true));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("¿Recalcular Tarifas Especiales?"));
    EXPECT_EQ(dc->GetState(), TDataSetState::Edit);
    // The product is posted and each of its rows gets its price: 20 × 1.5, 20 × 1.2.
    questions.Answers = {mrYes};
    EXPECT_TRUE(dc->RecalcTarifasEspeciales(true));
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    // The backends may return an amount with or without its four decimals, so a ".0000" is removed
    // before comparing.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Tarifa, PrecioVenta FROM ProductosTarifas ORDER BY Producto, Tarifa"))
                  .replaceInStrings(QStringLiteral(".0000"), QString()),
              (QStringList{"P1|A|30", "P1|B|24", "P2|A|1"}));
    // The new cost is in the table as well, so accepting the question posted the product together
    // with its tariffs.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TCCosteEstandard FROM Productos WHERE Codigo = 'P1'")).value(0).toDouble(), 20.0);
    // A product without rows: false, nothing asked.
    questions.Asked.clear();
    Insert(QStringLiteral("P3"));
    // P3 is the current product after its insert and has no special tariffs, so there is nothing
    // to ask about.
    EXPECT_FALSE(dc->RecalcTarifasEspeciales(true));
    EXPECT_TRUE(questions.Asked.isEmpty());
}

TEST_F(Productos, TheCommentAndTheWarningOpenTheTextEditorOnTheirField)
{
    const auto savedHook = TextFormHook();
    QStringList opened;
    // Stands in for the text editor and notes which field it was opened on; the unnamed flag is
    // not checked.
    TextFormHook() = [&opened, this](TDataSet* dataSet, const QString& field, bool) {
        EXPECT_EQ(dataSet, dc->DataSet());
        opened << field;
    };
    Insert(QStringLiteral("P1"));
    // Runs the action of the field's edit button, the same path a user's click would take to the
    // editor.
    for (const char* field : {"Comentario", "MensajeAviso"}) GetFieldAnnex(F(field))->DoEditButton();
    EXPECT_EQ(opened, (QStringList{"Comentario", "MensajeAviso"}));
    // The function installed above refers to this fixture and to a local list, so it is replaced
    // before either is gone.
    TextFormHook() = savedHook;
}

} // namespace
