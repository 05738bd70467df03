// The kit components of a delivery-note line, once per backend: numbered in
// steps of 10000; a product fills the component and prices it for the
// note's customer as a line; the amount follows quantity, price and
// discounts; the line is posted again before a change; restricted kits and
// components stay hidden; the totals and margin. The amounts are worked out
// by hand in the comments.
#include "sales/pcComponentesAlbaran.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcHistoricoPrecios.h"

#include "salesDbTest.h"

#include <QDateTime>

using namespace sales;

namespace {

// The result of FromSqlText is dereferenced without a check, so the text must be a valid amount.
// Working from decimal text keeps figures such as 4.1234 exact, and the tests can then compare
// amounts for equality.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class KitComponents : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // Set again before each test, because the restricted test switches it off and the other
        // tests need every component visible.
        Session().UserRestrictedAreaAccess = true;
        // Two decimals for the company's amounts. The costs still keep four, as the expected
        // 4.1234 and 15.2467 show.
        masters::RegistroEmpresaActiva().Decimales = 2;
        Insert(QStringLiteral("Clientes"), {{"Codigo", 10}, {"Nombre", "Diez"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "KIT"}, {"Nombre", "Conjunto"}});
        // Restricted by the product itself. Its component carries no mark of its own, so hiding it
        // depends on the kit.
        Insert(QStringLiteral("Productos"), {{"Codigo", "KITR"}, {"Nombre", "Reservado"}, {"AccesoRestringido", 1}});
        // The tariff of 9 differs from the customer's special price of 7, so the price found on
        // the component tells which of the two was used.
        Insert(QStringLiteral("Productos"), {{"Codigo", "C1"},
                                             {"Nombre", "Tabla"},
                                             {"TVTarifaVenta", M("9")},
                                             {"TCCosteEstandard", M("4.1234")},
                                             {"Atributo1", "A1"},
                                             {"Atributo2", "A2"},
                                             {"Atributo3", "A3"},
                                             {"Atributo4", "A4"},
                                             {"PesoBruto", 1.5},
                                             {"PesoNeto", 1.25},
                                             {"Volumen", 0.5}});
        // It has an attribute value although it has variant dimensions, so an empty Atributo1 on
        // the component comes from the dimensions and not from a product without data.
        Insert(QStringLiteral("Productos"), {{"Codigo", "C2"},
                                             {"Nombre", "Pata"},
                                             {"TVTarifaVenta", M("5")},
                                             {"TCCosteEstandard", M("2.3333")},
                                             {"Atributo1", "X"},
                                             {"DimVariantes", 1}});
        // The customer's special price of C1: 7 with 10 % off.
        Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 10}, {"Producto", "C1"}, {"Precio", M("7")}, {"Dto1", M("10")}});
        // The note's customer is what leads to the special price; the tests never pass a customer
        // themselves.
        Insert(QStringLiteral("AlbaranesVentasCab"),
               {{"Numero", "N1"}, {"Fecha", QDateTime(QDate(2026, 3, 10), QTime(0, 0))}, {"VenCliente", 10}, {"Estado", 0}});
        Insert(QStringLiteral("AlbaranesVentasLin"),
               {{"Numero", "N1"}, {"Linea", 10000}, {"Producto", "KIT"}, {"Descripcion", "Conjunto"}, {"IVA", M("21")}});
        Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", "N1"}, {"Linea", 20000}, {"Producto", "KITR"}, {"IVA", M("21")}});
        lin = Make<TdcAlbaranesVentasLin>();
        lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(QStringLiteral("N1")),
                         Variant(QStringLiteral("=")));
    }
    void TearDown() override
    {
        // Released before the base fixture takes down what it set up. Left alone, the member would
        // live on until the fixture's destructor, which runs after TearDown.
        lin.reset();
        SalesDbTest::TearDown();
    }
    // Reads the component row that is current at that moment, so the result depends on the last
    // insert or move. An empty field is expected as an empty string.
    QString Campo(TpcComponentesAlbaran& p, const char* campo)
    {
        return p.Componentes()->FieldByName(QString::fromLatin1(campo))->AsString();
    }
    // Serves any amount field of the current component, prices, costs and discounts included, not
    // just the one called Importe.
    Money Importe(TpcComponentesAlbaran& p, const char* campo)
    {
        return p.Componentes()->FieldByName(QString::fromLatin1(campo))->AsCurrency();
    }
    // Goes through the component data set rather than SQL, so numbering, pricing and the posting
    // of the line all take part. The new row is posted and stays current, which lets the tests
    // read its fields straight afterwards.
    void Nuevo(TpcComponentesAlbaran& p, const char* producto, double cantidad)
    {
        p.Componentes()->DataSet()->Append();
        // The quantity goes in before the product, so it is already there when the product's
        // assignment fills and prices the row.
        p.Componentes()->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(cantidad);
        p.Componentes()->FieldByName(QStringLiteral("Producto"))->SetAsString(QString::fromLatin1(producto));
        p.Componentes()->DataSet()->Post();
    }

    // Each TpcComponentesAlbaran receives this as a plain pointer. It is a local of the test body,
    // so it is gone before TearDown releases the set.
    std::unique_ptr<TdcAlbaranesVentasLin> lin;
};

// The steps build on each other: every block works on the row the previous one left current, and
// the second component must exist before the changes of quantity and price are tried.
TEST_F(KitComponents, ProductPricedForTheCustomerAndNumbered)
{
    TpcComponentesAlbaran p(lin.get(), conn.get());
    p.Abrir();
    EXPECT_TRUE(p.Componentes()->DataSet()->IsEmpty());
    Nuevo(p, "C1", 2);
    EXPECT_EQ(p.Componentes()->FieldByName(QStringLiteral("LineaComponente"))->AsInteger(), 10000);
    EXPECT_EQ(Campo(p, "Descripcion").toStdString(), "Tabla");
    EXPECT_EQ((QStringList{Campo(p, "Atributo1"), Campo(p, "Atributo2"), Campo(p, "Atributo3"), Campo(p, "Atributo4")})
                  .join(u',')
                  .toStdString(),
              "A1,A2,A3,A4");
    // The special price and its discount; 7 × 2 less 10 % = 12.60.
    EXPECT_EQ(Importe(p, "PrecioVenta"), M("7"));
    EXPECT_EQ(Importe(p, "Dto"), M("10"));
    EXPECT_EQ(Importe(p, "Importe"), M("12.6"));
    // The standard cost is taken over with its four decimals, not rounded to the company's two.
    EXPECT_EQ(Importe(p, "PrecioCoste"), M("4.1234"));
    EXPECT_DOUBLE_EQ(p.Componentes()->FieldByName(QStringLiteral("PesoBruto"))->AsFloat(), 1.5);
    // No special price for C2: the tariff price, no discount; a product with
    // variant dimensions leaves the attributes empty. 5 × 3 = 15.00.
    Nuevo(p, "C2", 3);
    EXPECT_EQ(p.Componentes()->FieldByName(QStringLiteral("LineaComponente"))->AsInteger(), 20000);
    EXPECT_EQ(Campo(p, "Atributo1").toStdString(), "");
    EXPECT_EQ(Importe(p, "PrecioVenta"), M("5"));
    EXPECT_EQ(Importe(p, "Dto"), M("0"));
    EXPECT_EQ(Importe(p, "Importe"), M("15"));
    // A change of quantity or discount recomputes the amount: 5 × 4 less 5 %
    // less 2 % = 18.62.
    p.Componentes()->DataSet()->Edit();
    // The row of C2 is still current after its insert, so this changes the second component and
    // leaves C1 as it was.
    p.Componentes()->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(4);
    p.Componentes()->FieldByName(QStringLiteral("Dto2"))->SetAsCurrency(M("5"));
    p.Componentes()->FieldByName(QStringLiteral("Dto3"))->SetAsCurrency(M("2"));
    // The discounts apply one after the other: 20 × 0.95 = 19, then 19 × 0.98 = 18.62. Adding them
    // up to 7 % would give 18.60. The row is not posted yet, so the amount follows the field
    // changes themselves.
    EXPECT_EQ(Importe(p, "Importe"), M("18.62"));
    p.Componentes()->DataSet()->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT LineaComponente, Producto, Importe FROM AlbaranesVentasLinComponentes "
                                  "WHERE Numero = 'N1' AND Linea = 10000 ORDER BY LineaComponente"))
                  .join(u' ')
                  .toStdString(),
              "10000|C1|12.6 20000|C2|18.62");
    // A price chosen in the history: unit, price and the three discounts.
    TPrecioHistorico h;
    // Dto2 and Dto3 are not set here. The 5 and 2 left on the row must give way to the history's
    // values: 24 less 50 % is 12, while keeping them would give 11.17.
    h.Precio = M("6");
    h.Dto1 = M("50");
    h.UnidadMedida = QStringLiteral("CAJA");
    // The row was posted just before, so it is not in edit when the price is applied.
    p.AplicarPrecioHistorico(h);
    EXPECT_EQ(Campo(p, "UnidadMedida").toStdString(), "CAJA");
    EXPECT_EQ(Importe(p, "Importe"), M("12")); // 6 × 4 less 50 %
    p.Componentes()->DataSet()->Cancel();
    // An unknown product is refused.
    p.Componentes()->DataSet()->Append();
    // The refusal comes from assigning the product, before any Post. The Cancel after it drops the
    // unfinished insert.
    EXPECT_THROW(p.Componentes()->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("NADA")), EkxBase);
    p.Componentes()->DataSet()->Cancel();
}

TEST_F(KitComponents, EveryChangePostsTheLineFirst)
{
    TpcComponentesAlbaran p(lin.get(), conn.get());
    p.Abrir();
    // The line is left in edit with an unsaved description; nothing in the test posts it, so only
    // the component's change can.
    lin->DataSet()->Edit();
    lin->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Conjunto rojo"));
    Nuevo(p, "C1", 1);
    // The state shows that the edit was closed, and the query after it that the text was written
    // and not cancelled.
    EXPECT_EQ(lin->DataSet()->State(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM AlbaranesVentasLin WHERE Numero = 'N1' AND Linea = 10000")).join(u' ').toStdString(),
              "Conjunto rojo");
    // The components stay loaded while the line is posted again.
    lin->DataSet()->Edit();
    lin->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Conjunto azul"));
    // Starting the edit is enough to post the line; no component field has changed yet.
    p.Componentes()->DataSet()->Edit();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM AlbaranesVentasLin WHERE Numero = 'N1' AND Linea = 10000")).join(u' ').toStdString(),
              "Conjunto azul");
    // The component being edited is still the current one, so posting the line has not moved or
    // emptied the set beneath it.
    EXPECT_EQ(Campo(p, "Producto").toStdString(), "C1");
    p.Componentes()->DataSet()->Cancel();
}

TEST_F(KitComponents, RestrictedKitsAndComponentsHidden)
{
    // Written straight to the table, so the marks are exactly those given here and no pricing
    // takes part.
    Insert(QStringLiteral("AlbaranesVentasLinComponentes"),
           {{"Numero", "N1"}, {"Linea", 10000}, {"LineaComponente", 10000}, {"Producto", "C1"}, {"Cantidad", 1.0}, {"AccesoRestringido", 0}});
    Insert(QStringLiteral("AlbaranesVentasLinComponentes"),
           {{"Numero", "N1"}, {"Linea", 10000}, {"LineaComponente", 20000}, {"Producto", "C2"}, {"Cantidad", 1.0}, {"AccesoRestringido", 1}});
    // No mark on this component: without the right it disappears because its line's product, KITR,
    // is restricted.
    Insert(QStringLiteral("AlbaranesVentasLinComponentes"),
           {{"Numero", "N1"}, {"Linea", 20000}, {"LineaComponente", 10000}, {"Producto", "C1"}, {"Cantidad", 1.0}});
    struct TCase {
        bool Derecho;
        int Linea;
        const char* Componentes;
        const char* Info;
    };
    const TCase cases[] = {
        {true, 10000, "C1,C2", ""},
        {false, 10000, "C1", ""},
        {true, 20000, "C1", ""},
        {false, 20000, "", "Acceso Restringido a este Conjunto"},
    };
    for (const TCase& c : cases) {
        // The right is set before the object is created and opened, so each case opens under its
        // own right.
        Session().UserRestrictedAreaAccess = c.Derecho;
        lin->SelectByPK(VariantList{Variant(QStringLiteral("N1")), Variant(c.Linea)});
        TpcComponentesAlbaran p(lin.get(), conn.get());
        QString info;
        // Connected before Abrir, since the message for a restricted kit is given while opening.
        p.MostrarInfo = [&info](const QString& t) { info = t; };
        p.Abrir();
        QStringList productos;
        TDataSet* ds = p.Componentes()->DataSet();
        // The set may be closed when the kit is withheld. The list then stays empty, which is what
        // that case expects.
        if (ds->Active())
            for (ds->First(); !ds->Eof(); ds->Next()) productos << ds->FieldByName(QStringLiteral("Producto"))->AsString();
        EXPECT_EQ(productos.join(u',').toStdString(), c.Componentes) << c.Derecho << " " << c.Linea;
        EXPECT_EQ(info.toStdString(), c.Info) << c.Derecho << " " << c.Linea;
    }
}

TEST_F(KitComponents, TotalsAndMargin)
{
    // Sale 12.60 + 15.00 = 27.60; cost 2 × 4.1234 + 3 × 2.3333 = 8.2468 +
    // 6.9999 = 15.2467. Margin over the sale (27.60 - 15.2467) / 27.60 =
    // 44.7583 %; over the cost (27.60 - 15.2467) / 15.2467 = 81.0228 %.
    TpcComponentesAlbaran p(lin.get(), conn.get());
    p.Abrir();
    Nuevo(p, "C1", 2);
    Nuevo(p, "C2", 3);
    struct TCase {
        uint8_t Tipo;
        double Margen;
    };
    // The three cases share one object, so the option has to be read at each calculation and not
    // once at opening. Type 2 measures the margin over the sale, type 1 over the cost, and 0 gives
    // no margin.
    for (const TCase& c : {TCase{2, 44.7583}, TCase{1, 81.0228}, TCase{0, 0}}) {
        products::ProductsOptions().TipoCalculoMArgen = c.Tipo;
        const TTotalesComponentes t = p.CalcularTotales();
        EXPECT_EQ(t.Venta, M("27.6"));
        EXPECT_EQ(t.Coste, M("15.2467"));
        // The margin is a rounded quotient, so it gets a tolerance; the sale and the cost are
        // plain sums and must match exactly.
        EXPECT_NEAR(t.Margen.ToDouble(), c.Margen, 0.005) << int(c.Tipo);
    }
    // The option is still 0 from the last case, so the margin's label is expected even when no
    // margin is calculated. Only the labels and line breaks are checked, not how the figures are
    // formatted.
    const QString texto = p.TextoTotales();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Total Líneas Importe Venta: "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\nTotal Líneas Importe Coste: "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n\r\nMargen: "))) << texto.toStdString();
}

} // namespace
