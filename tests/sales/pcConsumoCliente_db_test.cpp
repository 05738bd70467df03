// The products a customer bought, once per backend: per product the sums
// over the period, the last sale date and the amount in the company's
// currency through each note's exchange rate; restricted products hidden
// from a user without the right; a filter text the parser refuses stops
// the search. The expected sums are added up by hand from the rows below.
#include "sales/pcConsumoCliente.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "sales/dmClientes.h"

#include "salesDbTest.h"

#include <QDateTime>

using namespace sales;

namespace {

// Builds a small sales history by hand and checks what the consumption search returns for it.
// SetUp writes the customers, products and notes; Buscar puts a query together from the filters,
// runs it and turns its rows into text lines, which the tests compare with literals. The fixture's
// rows feed the sums expected in the first test, so a row changed or added there means adding
// those sums up again. The last test calls the two pick helpers directly and needs no database.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
// One string holds the number, order and content of the rows, so a single comparison covers them
// and a failure prints them readably. No rows give an empty string.
std::string Texto(const QStringList& filas) { return filas.join(u'\n').toStdString(); }

class ConsumedProducts : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        Insert(QStringLiteral("Clientes"), {{"Codigo", 1}, {"Nombre", "Uno"}});
        Insert(QStringLiteral("Clientes"), {{"Codigo", 2}, {"Nombre", "Dos"}});
        Insert(QStringLiteral("ProductosCategorias"), {{"Codigo", "C1"}, {"Descripcion", "Categoría uno"}});
        // P1 is the one product with a category. The others leave it out and their expected rows
        // end in an empty field, so the search must keep products that have none.
        Insert(QStringLiteral("Productos"), {{"Codigo", "P1"}, {"Nombre", "Tornillo"}, {"Categoria", "C1"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "P2"}, {"Nombre", "Tuerca"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "PR"}, {"Nombre", "Reservado"}, {"AccesoRestringido", 1}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "P3"}, {"Nombre", "Arandela"}});
        Nota("N1", D(2026, 1, 10), 1, 1.0);
        Linea("N1", 10000, "P1", "2", "2", "4", "10");
        Linea("N1", 20000, "P2", "1", "1", "1", "5");
        // A note in another currency: 7.50 at 2 is 15.00 of the company's.
        Nota("N2", D(2026, 2, 15), 1, 2.0);
        // Cantidad 3 against CantAFacturar 1 tells the two sums apart: over N1, N2 and N3 customer
        // 1 gets 2 + 3 + 1 = 6 and 2 + 1 + 1 = 4 of P1.
        Linea("N2", 10000, "P1", "3", "1", "3", "7.5");
        // Lies before the January period of the cases and holds the one PR line, so PR drops out
        // there even for a user who may see it.
        Nota("N3", D(2025, 12, 20), 1, 1.0);
        Linea("N3", 10000, "P1", "1", "1", "1", "4");
        Linea("N3", 20000, "PR", "1", "1", "1", "3");
        Nota("N4", D(2026, 2, 1), 2, 1.0);
        // Large figures make a mix-up of customers plain: customer 1 would show 106.00 of P1
        // instead of 6.00.
        Linea("N4", 10000, "P1", "100", "100", "100", "100");
        Linea("N4", 20000, "P3", "1", "1", "1", "1");
        // The same customer number in another company.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Cotizacion) "
                            "VALUES (2, 'N1', '2026-01-11 00:00:00', 1, 1)"));
        // Same number, line and product as in company 1, on a January date. A join or filter that
        // leaves out Empresa would bring these 50 into the sums of customer 1.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe) "
                            "VALUES (2, 'N1', 10000, 'P1', 50, 50)"));
    }
    void Nota(const char* numero, const QDateTime& fecha, int cliente, double cotizacion)
    {
        Insert(QStringLiteral("AlbaranesVentasCab"),
               {{"Numero", numero}, {"Fecha", fecha}, {"VenCliente", cliente}, {"Cotizacion", cotizacion}});
    }
    // The four figures come in the order Cantidad, CantAFacturar, Unidades, Importe. Importe is in
    // the note's own currency; the rate is on the header that Nota writes.
    void Linea(const char* numero, int linea, const char* producto, const char* cantidad, const char* facturar,
               const char* unidades, const char* importe)
    {
        Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", numero},
                                                      {"Linea", linea},
                                                      {"Producto", producto},
                                                      {"Cantidad", M(cantidad)},
                                                      {"CantAFacturar", M(facturar)},
                                                      {"Unidades", M(unidades)},
                                                      {"Importe", M(importe)}});
    }

    // Codigo|CAL_CANTIDAD|CAL_CANTIDAD_FACTURADA|CAL_UNIDADES|CAL_IMPORTE_NETO_DL|FechaUltVenta|category
    QStringList Buscar(const TConsumoClienteFiltros& filtros, bool verRestringidos, QString* sql = nullptr)
    {
        // The query maker gets plain pointers to these three components, so they are declared
        // before it and destroyed after it.
        auto clientes = Make<TdcClientes>();
        auto productos = Make<products::TdcProductos>();
        auto categorias = Make<products::TdcProductosCategorias>();
        TkxQueryMaker q;
        q.SetConnection(conn.get());
        q.Sources.Add(clientes.get());
        q.Sources.Add(productos.get());
        q.Sources.Add(categorias.get());
        q.Company = 1;
        q.Columns.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
        AddConsumoClienteColumnas(q.Columns);
        q.Columns.Add(QStringLiteral("ProductosCategorias"), QStringLiteral("Descripcion"));
        // The expected rows are listed by product code and compared in order, so the query has to
        // sort them.
        q.Order.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
        // The customer's condition is added here, ahead of PrepararConsumoCliente. An empty
        // Cliente adds none.
        if (!filtros.Cliente.isEmpty())
            q.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = filtros.Cliente;
        PrepararConsumoCliente(q, filtros, verRestringidos);
        q.PrepareQuery(true);
        q.Open();
        TkxQuery* r = q.GetQuery();
        if (sql) *sql = r->SQLText();
        QStringList filas;
        // Two fixed decimals give the same text whatever scale a backend returns: 6 and 6.0000
        // both become 6.00.
        const auto num = [r](const char* f) {
            return QString::number(r->FieldByName(QString::fromLatin1(f))->AsFloat(), 'f', 2);
        };
        for (r->First(); !r->Eof(); r->Next())
            filas << QStringList{r->FieldByName(QStringLiteral("Codigo"))->AsString(),
                                 num("CAL_CANTIDAD"),
                                 num("CAL_CANTIDAD_FACTURADA"),
                                 num("CAL_UNIDADES"),
                                 num("CAL_IMPORTE_NETO_DL"),
                                 r->FieldByName(QStringLiteral("FechaUltVenta"))->AsDateTime().toString(QStringLiteral("dd-MM-yyyy")),
                                 r->FieldByName(QStringLiteral("Descripcion"))->AsString()}
                         .join(u'|');
        return filas;
    }
};

// P1 of customer 1 shows the whole sum: 10 from N1, 7.5 × 2 from N2 and 4 from N3 make 29.00, and
// the date is that of N2, the latest of the three.
TEST_F(ConsumedProducts, SumsPerProductOverThePeriod)
{
    struct TCase {
        const char* Nombre;
        // Filled in the order period, customer, product. An empty text sets no condition.
        TConsumoClienteFiltros Filtros;
        bool VerRestringidos;
        QStringList Esperadas;
    };
    const TCase cases[] = {
        {"all the customer's notes",
         {QString(), QStringLiteral("1"), QString()},
         true,
         {"P1|6.00|4.00|8.00|29.00|15-02-2026|Categoría uno", "P2|1.00|1.00|1.00|5.00|10-01-2026|",
          "PR|1.00|1.00|1.00|3.00|20-12-2025|"}},
        {"without the restricted-area right",
         {QString(), QStringLiteral("1"), QString()},
         false,
         {"P1|6.00|4.00|8.00|29.00|15-02-2026|Categoría uno", "P2|1.00|1.00|1.00|5.00|10-01-2026|"}},
        {"January",
         {QStringLiteral("01-01-2026..31-01-2026"), QStringLiteral("1"), QString()},
         true,
         {"P1|2.00|2.00|4.00|10.00|10-01-2026|Categoría uno", "P2|1.00|1.00|1.00|5.00|10-01-2026|"}},
        {"one product looked up",
         {QString(), QStringLiteral("1"), QStringLiteral("P2")},
         true,
         {"P2|1.00|1.00|1.00|5.00|10-01-2026|"}},
        {"the other customer",
         {QString(), QStringLiteral("2"), QString()},
         true,
         {"P1|100.00|100.00|100.00|100.00|01-02-2026|Categoría uno", "P3|1.00|1.00|1.00|1.00|01-02-2026|"}},
        {"a customer without notes", {QString(), QStringLiteral("3"), QString()}, true, {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Texto(Buscar(c.Filtros, c.VerRestringidos)), Texto(c.Esperadas)) << c.Nombre;
}

TEST_F(ConsumedProducts, FilterTextsTravelAsValues)
{
    QString sql;
    // Pasted into the statement, the apostrophe would end a quoted literal. The rows don't matter
    // here, just the SQL text handed back.
    Buscar({QStringLiteral("01-01-2026..31-01-2026"), QStringLiteral("1"), QStringLiteral("P'1")}, true, &sql);
    EXPECT_FALSE(sql.contains(QStringLiteral("2026"))) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QStringLiteral("P'1"))) << sql.toStdString();
    // A text the parser refuses stops the search with its message.
    EXPECT_THROW(Buscar({QStringLiteral("31-02-2026.."), QStringLiteral("1"), QString()}, true), EStop);
}

TEST(ConsumedProductsPick, DocumentProductsAndTheAnswer)
{
    // Blanks around a code are trimmed, empty parts dropped and the repeated P2 kept once. The
    // order is that of text, not of numbers, so P10 comes before P2.
    EXPECT_EQ(ConsumoProductosDocumento(QStringLiteral(" P2 |P1||P2|P10|")).join(u',').toStdString(), "P1,P10,P2");
    EXPECT_TRUE(ConsumoProductosDocumento(QString()).isEmpty());
    // The answer's form depends on the count: one code gives "PK" with the bare code, several give
    // "MS" with the codes joined by a bar.
    const TConsumoEleccion uno = ConsumoClienteEleccion({QStringLiteral("P1")});
    EXPECT_EQ(uno.Tipo.toStdString(), "PK");
    EXPECT_EQ(uno.Valor.toStdString(), "P1");
    const TConsumoEleccion tres = ConsumoClienteEleccion({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")});
    EXPECT_EQ(tres.Tipo.toStdString(), "MS");
    EXPECT_EQ(tres.Valor.toStdString(), "P1|P2|P3");
    try {
        // An empty choice must raise EStop. Should the call return, the next line records the
        // failure.
        ConsumoClienteEleccion({});
        ADD_FAILURE() << "no mark was accepted";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message().toStdString(), "Debe seleccionar al menos un Producto");
    }
}

} // namespace
