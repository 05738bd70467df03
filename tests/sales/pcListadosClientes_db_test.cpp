// What the customer listings compute, once per backend: the credit figures
// of every customer read at once (each summed by hand from the fixture's
// rows) and the four "Mostrar" choices; the quick label's text with its
// fallbacks; a product's phytosanitary classes as one ordered text.
#include "sales/pcListadosClientes.h"
#include "products/dmProductosDescriptivos.h"

#include "salesDbTest.h"

#include "framework/data/kxDBQuery.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"

using namespace sales;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class Listados : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        // The views are created last, once the base tables and the portfolio tables are in place,
        // since a view depends on the tables it reads.
        CreateTables(c, portfolio::PortfolioTables());
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" Listados"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // The number of days a discounted effect still counts as at risk. The remittance
        // discounted 10 days ago is inside the 58, the one of 100 days ago is outside.
        masters::RegistroEmpresaActiva().DiasCirculante = 58;
    }
    static Variant S(const char* t) { return Variant(QString::fromUtf8(t)); }
    // Dates are relative to today because the age of a remittance is measured against the day the
    // test runs; a fixed date would drift out of the window.
    static Variant Day(int offset) { return Variant(QDateTime(QDate::currentDate().addDays(offset), QTime(0, 0))); }
    void Customer(int code, const char* limit)
    {
        Insert(QStringLiteral("Clientes"), {{"Codigo", code}, {"Nombre", QStringLiteral("C%1").arg(code)},
                                            {"CuentaContable", QStringLiteral("430000%1").arg(code)}, {"LimiteCredito", M(limit)}});
    }
    // The amount with VAT and the suplidos are given apart because the pending figure adds them:
    // A1 with 121 and 10 counts as 131.
    void Albaran(const char* numero, int cliente, int estado, const char* conIva, const char* suplidos = "0")
    {
        Insert(QStringLiteral("AlbaranesVentasCab"),
               {{"Numero", S(numero)}, {"VenCliente", cliente}, {"Estado", estado}, {"Cotizacion", 1.0}});
        Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", S(numero)}, {"Linea", 1}, {"Importe", M(conIva)},
                                                      {"ImporteConIVA", M(conIva)}, {"ImporteSuplidos", M(suplidos)}});
    }
    void Documento(int tipo, const char* numero, int cliente, int estado, const char* conIva)
    {
        Insert(QStringLiteral("DocumentosVentasCab"),
               {{"TipoDoc", tipo}, {"Numero", S(numero)}, {"VenCliente", cliente}, {"Estado", estado}, {"Cotizacion", 1.0}});
        Insert(QStringLiteral("DocumentosVentasLin"), {{"TipoDoc", tipo}, {"Numero", S(numero)}, {"Linea", 1},
                                                       {"ImporteConIVA", M(conIva)}, {"ImporteSuplidos", M("0")}});
    }
    // The account is fixed, so these effects count for customer 7, whose figures are asked for
    // with the same account. For effects not cancelled, situacion picks the figure: 0 is
    // PdteCobrar, 1 PdteImpagados, 2 PdteAbonos and 3 ACuenta.
    void Efecto(int numero, int cancelado, int situacion, const char* importe, const Variant& remesa = Variant(), int mandato = 0)
    {
        Insert(QStringLiteral("Efectos"), {{"Numero", numero}, {"Cartera", 0}, {"Cancelado", cancelado}, {"Cuenta", S("43000007")},
                                           {"Situacion", situacion}, {"ImportePdte", M(importe)}, {"Remesa", remesa},
                                           {"SEPA_TipoMandato", mandato}});
    }
};

TEST_F(Listados, CreditFiguresOfEveryCustomerAndTheFourChoices)
{
    // The customers cover four situations: 7 has used part of its limit, 8 owes without having a
    // limit, 9 has used nothing and 10 is over its limit.
    Customer(7, "1000");
    Customer(8, "0");
    Customer(9, "100");
    Customer(10, "50");
    Albaran("A1", 7, 0, "121", "10");
    Albaran("A2", 7, 2, "500"); // invoiced
    // State 1 still counts as pending to invoice, as state 0 does; this note is the whole of
    // customer 8's debt.
    Albaran("A3", 8, 1, "12.1");
    Albaran("A4", 10, 0, "60.5");
    Documento(2, "O1", 7, 0, "60.5");
    Documento(2, "O2", 7, 1, "99"); // served
    Documento(1, "Q1", 7, 0, "40"); // a quote
    Efecto(1, 0, 0, "200");
    Efecto(2, 0, 1, "50");
    Efecto(3, 0, 2, "30");
    Efecto(4, 0, 3, "20");
    Efecto(5, 1, 0, "999");                // cancelled, in no remittance
    Efecto(6, 1, 0, "80", 1);              // discounted 10 days ago: at risk
    Efecto(7, 1, 0, "70", 2);              // discounted 100 days ago
    // It shares remittance 1 with the 80 above, so the date cannot rule it out. The mandate type
    // alone does, and Circulante stays at 80 instead of 140.
    Efecto(8, 1, 0, "60", 1, 1);           // a B2B mandate
    Insert(QStringLiteral("RemesasCobros"), {{"Numero", 1}, {"Estado", 1}, {"FechaDescuento", Day(-10)}});
    Insert(QStringLiteral("RemesasCobros"), {{"Numero", 2}, {"Estado", 1}, {"FechaDescuento", Day(-100)}});

    TCreditoClientesListado listado(nullptr, conn.get());
    // Cargar reads the figures of the customers in one go and Calcular works from them, so the
    // rows must be inserted before this call.
    listado.Cargar();
    const TCreditoCliente c7 = listado.Calcular(7, QStringLiteral("43000007"), M("1000"));
    EXPECT_EQ(c7.PdteFacturar, M("131"));
    EXPECT_EQ(c7.PdteServir, M("60.5"));
    EXPECT_EQ(c7.PdteCobrar, M("200"));
    EXPECT_EQ(c7.PdteImpagados, M("50"));
    EXPECT_EQ(c7.PdteAbonos, M("30"));
    EXPECT_EQ(c7.ACuenta, M("20"));
    EXPECT_EQ(c7.Circulante, M("80"));
    // 1000 - 80 - 200 - 50 - 131 - 60.5 - 30 + 20
    EXPECT_EQ(c7.CreditoDisponible, M("468.5"));
    // What is consumed is the limit less what is available: 1000 - 468.5.
    EXPECT_EQ(c7.CreditoConsumido, M("531.5"));

    const TCreditoCliente c8 = listado.Calcular(8, QStringLiteral("43000008"), M("0"));
    // Without a limit the available credit is not held at zero: 0 - 12.1 gives a negative figure,
    // and the same amount counts as consumed.
    EXPECT_EQ(c8.CreditoDisponible, M("-12.1"));
    EXPECT_EQ(c8.CreditoConsumido, M("12.1"));
    // Customer 9 has no notes, orders or effects, and must get zero figures rather than an error.
    const TCreditoCliente c9 = listado.Calcular(9, QStringLiteral("43000009"), M("100"));
    EXPECT_EQ(c9.CreditoConsumido, M("0"));
    const TCreditoCliente c10 = listado.Calcular(10, QStringLiteral("430000010"), M("50"));
    EXPECT_EQ(c10.CreditoDisponible, M("-10.5"));

    // Customer 8 tells the choices apart. Its available credit is negative, but with a limit of 0
    // it is not counted as exceeded, while it does appear among those with consumption. Customer 9
    // has a limit but no consumption, so it is the reverse.
    const struct {
        TMostrarCredito mostrar;
        QList<int> shown;
    } cases[] = {
        {TMostrarCredito::Todos, {7, 8, 9, 10}},
        {TMostrarCredito::SoloExcedido, {10}},
        {TMostrarCredito::SoloConsumido, {7, 8, 10}},
        {TMostrarCredito::SoloConLimite, {7, 9, 10}},
    };
    const QList<std::pair<int, TCreditoCliente>> all{{7, c7}, {8, c8}, {9, c9}, {10, c10}};
    for (const auto& c : cases) {
        QList<int> shown;
        for (const auto& [code, credit] : all)
            if (TCreditoClientesListado::Mostrar(c.mostrar, credit)) shown << code;
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.mostrar);
    }
}

TEST_F(Listados, QuickLabelTextWithItsFallbacks)
{
    // The fiscal name differs from the name just in case and outer spaces, so the label does not
    // repeat it. The empty second address line is dropped, the postcode is trimmed, and the
    // country code becomes its description.
    Insert(QStringLiteral("Clientes"),
           {{"Codigo", 20}, {"Nombre", S("Ferretería Luna")}, {"NombreFiscal", S(" FERRETERÍA LUNA ")}, {"DirFiscal1", S("C/ Mayor 1")},
            {"DirFiscal2", S("")}, {"CPostal", S(" 28001 ")}, {"Poblacion", S("Madrid")}, {"Estado", S("Madrid")}, {"Pais", S("ES")},
            {"Responsable", S("Rosa")}, {"Telefono1", S("911")}});
    // Here the fiscal name really differs and gets its own line. Province, country, telephone and
    // contact are missing, and their lines go along with the brackets and blank separators.
    Insert(QStringLiteral("Clientes"), {{"Codigo", 21}, {"Nombre", S("Luna")}, {"NombreFiscal", S("Luna Hierros SL")},
                                        {"DirFiscal1", S("Sol 2")}, {"CPostal", S("41001")}, {"Poblacion", S("Sevilla")}});
    Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')"));
    // ALM lacks a telephone and a contact, so the customer's own are used, but its missing
    // province is not filled in. XX is not in Paises, so the code itself is printed.
    Insert(QStringLiteral("ClientesDirEnvio"), {{"Cliente", 20}, {"Codigo", S("ALM")}, {"Direccion1", S("Pol. Ind. 3")},
                                                {"Direccion2", S("Nave 2")}, {"CPostal", S("45001")}, {"Poblacion", S("Toledo")},
                                                {"Pais", S("XX")}});
    Insert(QStringLiteral("ClientesDirEnvio"), {{"Cliente", 20}, {"Codigo", S("OFI")}, {"Direccion1", S("Real 5")},
                                                {"CPostal", S("45002")}, {"Poblacion", S("Toledo")}, {"Estado", S("Toledo")},
                                                {"Pais", S("ES")}, {"Responsable", S("Luis")}, {"Telefono1", S("925")}});
    // An empty or unknown address code falls back to the fiscal address, and an unknown customer
    // gives an empty text.
    const struct {
        int cliente;
        const char* direccion;
        const char* text;
    } cases[] = {
        {20, "", "Ferretería Luna\nC/ Mayor 1\n28001 Madrid (Madrid)\nEspaña\n\nTel.: 911\n\nA.A.: Rosa"},
        {20, "NOPE", "Ferretería Luna\nC/ Mayor 1\n28001 Madrid (Madrid)\nEspaña\n\nTel.: 911\n\nA.A.: Rosa"},
        {20, "ALM", "Ferretería Luna\nPol. Ind. 3\nNave 2\n45001 Toledo\nXX\n\nTel.: 911\n\nA.A.: Rosa"},
        {20, "OFI", "Ferretería Luna\nReal 5\n45002 Toledo (Toledo)\nEspaña\n\nTel.: 925\n\nA.A.: Luis"},
        {21, "", "Luna\nLuna Hierros SL\nSol 2\n41001 Sevilla"},
        {99, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextoEtiquetaCliente(conn.get(), c.cliente, QString::fromLatin1(c.direccion)), QString::fromUtf8(c.text))
            << c.cliente << " " << c.direccion;
}

TEST_F(Listados, PhytosanitaryClassesInOrderEachFollowedByASemicolon)
{
    for (const char* p : {"P1", "P2", "P3"}) Insert(QStringLiteral("Productos"), {{"Codigo", S(p)}, {"Nombre", S(p)}});
    // The classes go in unsorted, so the expected A;B;C10; shows that the joined text is ordered
    // by class and not by insertion.
    for (const char* c : {"B", "A", "C10"})
        Insert(QStringLiteral("ProductosClasificacionFitosanitarios"), {{"Producto", S("P1")}, {"ClasificacionFitosanitario", S(c)}});
    Insert(QStringLiteral("ProductosClasificacionFitosanitarios"), {{"Producto", S("P3")}, {"ClasificacionFitosanitario", S("Z")}});
    // The helper returns a join to be placed between FROM and WHERE, with the alias given to it.
    // P2 has no classes and must keep its row with a null, so the join may not drop products.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Productos.Codigo, CF.ClasificacionFitosanitario FROM Productos ") +
                   products::JoinClasificacionFitosanitario(QStringLiteral("CF")) +
                   QStringLiteral(" WHERE Productos.Empresa = 1 ORDER BY Productos.Codigo")),
              (QStringList{"P1|A;B;C10;", "P2|<null>", "P3|Z;"}));
}

} // namespace
