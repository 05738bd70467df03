// The totals record of a quote or order and the customer's credit, once per
// backend: the totals of the stored document in a foreign currency under
// each margin kind, their update after a line is stored or deleted, and the
// credit checked with the growth of an order (a quote commits nothing).
#include "documentosControlDbTest.h"

#include "portfolio/portfolioSchema.h"

using namespace sales;

namespace {

class DocumentosTotales : public DocumentosControlDbTest {
protected:
    // The totals "SumaImportes|CosteTotal|MargenTotal|BeneficioTotal|SumaSuplidos|ImporteIVA|TotalConIVA".
    QString Totales()
    {
        QStringList v;
        for (const char* n : {"SumaImportes", "CosteTotal", "MargenTotal", "BeneficioTotal", "SumaSuplidos", "ImporteIVA",
                              "TotalConIVA"})
            v << V(n).ToSqlText();
        return v.join(u'|');
    }
};

TEST_F(DocumentosTotales, AnOrderInAForeignCurrencyByMarginKind)
{
    // 100 in the document's currency at 1.10 is 110 of the company's; cost 80.
    NuevoDocumento(2, "00001", 1, {{"Moneda", "USD"}, {"Cotizacion", 1.10}});
    NuevaLineaDoc(2, "00001", 10000, "P1", "2", "30", {{"ImporteCoste", D("50")}});
    NuevaLineaDoc(2, "00001", 20000, "P2", "1", "40", {{"ImporteCoste", D("30")}});
    struct Caso {
        int tipo;
        const char* margen;
    };
    // Over cost 30 / 80; over sale 30 / 110.
    for (const Caso& c : {Caso{1, "37.5"}, Caso{2, "27.2727"}, Caso{0, "0"}}) {
        products::ProductsOptions().TipoCalculoMArgen = static_cast<uint8_t>(c.tipo);
        comp.reset();
        Cargar(2, "00001");
        EXPECT_EQ(Totales(), QStringLiteral("100|80|%1|30|0|21|121").arg(QString::fromLatin1(c.margen))) << c.tipo;
    }
}

TEST_F(DocumentosTotales, TheTotalsFollowEveryStoredOrDeletedLine)
{
    NuevoDocumento(1, "00001", 1);
    Preparar(1, "00001");
    EXPECT_EQ(Totales(), QStringLiteral("0|0|0|0|0|0|0"));
    Rellenar(QStringLiteral("P1"), Money::FromInt(2), Money::FromInt(50));
    ASSERT_EQ(Grabar(), QString());
    EXPECT_EQ(V("SumaImportes"), Money::FromInt(100));
    EXPECT_EQ(V("TotalConIVA"), Money::FromInt(121));
    Rellenar(QString(), Money::FromInt(1), Money::FromInt(10));
    ASSERT_EQ(Grabar(), QString());
    EXPECT_EQ(V("SumaImportes"), Money::FromInt(110));
    comp->Lin()->First();
    comp->Lin()->Delete();
    EXPECT_EQ(V("SumaImportes"), Money::FromInt(10));
    EXPECT_EQ(V("ImporteIVA"), D("2.1"));
}

class DocumentosCredito : public DocumentosTotales {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        DocumentosTotales::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
    }
    QString MoreTablesName() const override { return DocumentosTotales::MoreTablesName() + QStringLiteral(" DocumentosCredito"); }
    void SetUp() override
    {
        DocumentosTotales::SetUp();
        Exec(QStringLiteral("UPDATE Clientes SET LimiteCredito = 1000, CuentaContable = '43000001' WHERE Codigo = 1"));
    }
    // The credit questions asked.
    static int Avisos(const TkxScriptedQuestions& preguntas)
    {
        int n = 0;
        for (const auto& p : preguntas.Asked) n += p.Options ? 1 : 0;
        return n;
    }
};

TEST_F(DocumentosCredito, AnOrderLineChecksItsGrowthAQuoteNothing)
{
    struct Caso {
        int tipo;
        int precioAnterior; // 0: a new line
        int precio;
        bool avisa;
    };
    const Caso casos[] = {
        // 1000 of credit: 605 stored; 800 + 21 % = 968 grows by 363, which fits the 395 left.
        {2, 500, 800, false},
        // 900 + 21 % = 1089 grows by 484: over.
        {2, 500, 900, true},
        // A new line checks its whole amount: 350 + 21 % = 423.5 is over the 395 left.
        {2, 0, 350, true},
        {2, 0, 300, false},
        // A quote commits nothing.
        {1, 500, 5000, false},
        {1, 0, 5000, false},
    };
    for (const Caso& c : casos) {
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin"));
        Exec(QStringLiteral("DELETE FROM DocumentosVentasCab"));
        NuevoDocumento(c.tipo, "00001", 1);
        NuevoDocumento(2, "00002", 1); // the order of 605 the credit already serves
        NuevaLineaDoc(2, "00002", 10000, "P1", "1", "500", {{"ImporteSuplidos", D("0")}});
        if (c.precioAnterior) NuevaLineaDoc(c.tipo, "00001", 10000, "P1", "1", "500", {{"ImporteSuplidos", D("0")}});
        comp.reset();
        Preparar(c.tipo, "00001");
        if (c.precioAnterior) {
            // The stored line is in the pending amount already: the other order goes.
            Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Numero = '00002'"));
            comp->Lin()->Edit();
        }
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {0}; // "Cancelar operación"
        Rellenar(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(c.precio));
        EXPECT_EQ(Grabar(), c.avisa ? QStringLiteral("<abort>") : QString()) << c.tipo << c.precioAnterior << c.precio;
        EXPECT_EQ(Avisos(preguntas), c.avisa ? 1 : 0) << c.tipo << c.precioAnterior << c.precio;
    }
}

TEST_F(DocumentosCredito, GoingOnIsRememberedUntilADocumentIsOpened)
{
    NuevoDocumento(2, "00001", 1);
    Preparar(2, "00001");
    Session().UserRestrictedAreaAccess = true; // may go on
    TkxScriptedQuestions preguntas;
    preguntas.Answers = {2}; // "Seguir con la operación"
    Rellenar(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(1000));
    ASSERT_EQ(Grabar(), QString());
    EXPECT_EQ(Avisos(preguntas), 1);
    Rellenar(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(1000));
    ASSERT_EQ(Grabar(), QString());
    EXPECT_EQ(Avisos(preguntas), 1);
    // Opened again: the customer is read again and warned about.
    Cargar(2, "00001");
    preguntas.Answers = {0};
    Rellenar(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(10));
    EXPECT_EQ(Grabar(), QStringLiteral("<abort>"));
    EXPECT_EQ(Avisos(preguntas), 2);
    // Without the company's warning no post checks.
    SalesOptions().AvisaLimiteCredito = false;
    Rellenar(QStringLiteral("P2"), Money::FromInt(1), Money::FromInt(10));
    EXPECT_EQ(Grabar(), QString());
    EXPECT_EQ(Avisos(preguntas), 2);
}

} // namespace
