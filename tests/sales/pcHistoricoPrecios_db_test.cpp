// The price history of a customer and a product, once per backend: special
// price, standard price and tariffs valid on the day, then the notes, quotes
// and open orders of the last 730 days newest first, at most 100 of each;
// the cash customer gets no rows of its own. The expected rows are written
// out by hand from the rows inserted.
#include "sales/pcHistoricoPrecios.h"

#include "framework/data/kxDBQuery.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "salesDbTest.h"

#include <QDateTime>

using namespace sales;

namespace {

// Joined with line breaks, a list of rows becomes one multi-line string, and GoogleTest prints a
// line-by-line diff when two such strings differ.
std::string Texto(const QStringList& filas) { return filas.join(u'\n').toStdString(); }

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The reference moment: in the afternoon of 10 March 2026.
const QDateTime kRef(QDate(2026, 3, 10), QTime(14, 30));

// Customer 10 and product P carry most of the expected rows. Beside them stand near misses with
// another customer, product, date or state, so a filter that lets too much through changes the
// result.
class PriceHistory : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        Insert(QStringLiteral("Productos"),
               {{"Codigo", "P"}, {"Nombre", "Pe"}, {"TVTarifaVenta", M("12")}, {"UnidadMedidaVenta", "UD"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "Q"}, {"Nombre", "Cu"}, {"TVTarifaVenta", M("1")}});
        // The three discounts differ so that each can be followed to its own column: 5, 1 and 0.5
        // must come out as DTO_1, DTO_2 and DTO_3.
        Insert(QStringLiteral("ClientesPrecios"),
               {{"Cliente", 10}, {"Producto", "P"}, {"Precio", M("9")}, {"Dto1", M("5")}, {"Dto2", M("1")}, {"Dto3", M("0.5")}});
        Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 11}, {"Producto", "P"}, {"Precio", M("7")}});
        // T1 has no dates and so is valid on the reference day. It is inserted before T0 but
        // expected after it, so insertion order alone does not give the expected list.
        Insert(QStringLiteral("ProductosTarifas"),
               {{"Producto", "P"}, {"Tarifa", "T1"}, {"PrecioVenta", M("11")}, {"Dto", M("3")}, {"Unidad", "CAJA"}});
        // T0 ends at midnight of 10 March, before the reference time of 14:30, yet it must be
        // listed: an end date holds for its whole day. T2 ended the day before and must be
        // missing.
        Insert(QStringLiteral("ProductosTarifas"),
               {{"Producto", "P"}, {"Tarifa", "T0"}, {"PrecioVenta", M("10.5")}, {"FechaFin", D(2026, 3, 10)}});
        Insert(QStringLiteral("ProductosTarifas"),
               {{"Producto", "P"}, {"Tarifa", "T2"}, {"PrecioVenta", M("10")}, {"FechaFin", D(2026, 3, 9)}});
        Insert(QStringLiteral("ProductosTarifas"),
               {{"Producto", "P"}, {"Tarifa", "T3"}, {"PrecioVenta", M("10")}, {"FechaInicio", D(2026, 3, 11)}});
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "Q"}, {"Tarifa", "T1"}, {"PrecioVenta", M("2")}});
        // Notes: 730 days back is 10 March 2024.
        Nota("N1", D(2026, 3, 1), 10, "P", "8");
        // N2 lies exactly on the limit and is kept, though it is dated at midnight and the
        // reference moment is 14:30. Counting 730 days back from the time of day would lose it.
        // N3, one day older, falls out.
        Nota("N2", D(2024, 3, 10), 10, "P", "7.5");
        Nota("N3", D(2024, 3, 9), 10, "P", "7");
        Nota("N4", D(2026, 3, 2), 11, "P", "6");
        Nota("N5", D(2026, 3, 3), 10, "Q", "5");
        // The quote has state 1 and is still listed. For orders the state decides: O1 with 0 is
        // listed, O2 with 1 is not.
        Documento(1, "Q1", D(2026, 2, 1), 1, 10, "P", "8.25");
        Documento(2, "O1", D(2026, 3, 5), 0, 10, "P", "8.5");
        Documento(2, "O2", D(2026, 3, 6), 1, 10, "P", "8.75");
    }
    void Nota(const char* numero, const QDateTime& fecha, int cliente, const char* producto, const char* precio)
    {
        Insert(QStringLiteral("AlbaranesVentasCab"),
               {{"Numero", numero}, {"Fecha", fecha}, {"VenCliente", cliente}, {"Estado", 0}, {"Proyecto", "PRJ"}});
        // The discounts have different values so that a swap would show: DtoLinea1 is expected
        // under DTO_1, DtoCantidad under DTO_CANTIDAD and DtoCliente under DTO_CLIENTE.
        Insert(QStringLiteral("AlbaranesVentasLin"),
               {{"Numero", numero}, {"Linea", 10000}, {"Producto", producto}, {"PrecioVenta", M(precio)}, {"DtoLinea1", M("2")},
                {"DtoCantidad", M("1")}, {"DtoCliente", M("1.5")}, {"UnidadMedida", "KG"}, {"Cantidad", M("3")},
                {"CantAFacturar", M("3")}, {"Unidades", M("3")}});
    }
    // A tipo of 1 is listed as Presupuesto and 2 as Pedido. No discounts or unit are written, so
    // the expected rows have 0.00 and an empty unit.
    void Documento(int tipo, const char* numero, const QDateTime& fecha, int estado, int cliente, const char* producto,
                   const char* precio)
    {
        Insert(QStringLiteral("DocumentosVentasCab"),
               {{"TipoDoc", tipo}, {"Numero", numero}, {"Fecha", fecha}, {"VenCliente", cliente}, {"Estado", estado}});
        Insert(QStringLiteral("DocumentosVentasLin"), {{"TipoDoc", tipo},
                                                       {"Numero", numero},
                                                       {"Linea", 10000},
                                                       {"Producto", producto},
                                                       {"PrecioVenta", M(precio)},
                                                       {"Cantidad", M("2")}});
    }

    // ORDEN|TARIFA|Fecha|Precio|DTO_1|DTO_2|DTO_3|DTO_CANTIDAD|DTO_CLIENTE|UNIDAD_MEDIDA|ALBARAN|CANTIDAD
    QStringList Filas(TqzHistoricoPrecios& h)
    {
        QStringList filas;
        TkxQuery* q = h.Query();
        const auto money = [q](const char* f) {
            return QString::number(q->FieldByName(QString::fromLatin1(f))->AsCurrency().ToDouble(), 'f', 2);
        };
        const auto text = [q](const char* f) { return q->FieldByName(QString::fromLatin1(f))->AsString().trimmed(); };
        // First() rewinds, so the position before the call does not matter. Afterwards the query
        // stands past its last row, and a caller that wants a current row has to move it again.
        for (q->First(); !q->Eof(); q->Next()) {
            const TField* fecha = q->FieldByName(QStringLiteral("Fecha"));
            filas << QStringList{text("ORDEN"),
                                 text("TARIFA"),
                                 fecha->IsNull() ? QStringLiteral("<null>") : fecha->AsDateTime().toString(QStringLiteral("dd-MM-yyyy")),
                                 money("Precio"),
                                 money("DTO_1"),
                                 money("DTO_2"),
                                 money("DTO_3"),
                                 money("DTO_CANTIDAD"),
                                 money("DTO_CLIENTE"),
                                 text("UNIDAD_MEDIDA"),
                                 text("ALBARAN"),
                                 money("CANTIDAD")}
                         .join(u'|');
        }
        return filas;
    }
};

// Tariffs are sorted by code, documents by date descending. Notes, quotes and orders share ORDEN 4
// and so mix by date: the order of 5 March, the note of 1 March, the quote of 1 February, then the
// note of 2024.
TEST_F(PriceHistory, BranchesInOrderValidOnTheDay)
{
    TqzHistoricoPrecios h(nullptr, conn.get());
    h.Execute(QStringLiteral("10"), QStringLiteral("P"), kRef);
    EXPECT_EQ(Texto(Filas(h)), Texto(QStringList{
                            "0|Especial Cliente|<null>|9.00|5.00|1.00|0.50|0.00|0.00|||0.00",
                            "1|Estandard|<null>|12.00|0.00|0.00|0.00|0.00|0.00|UD||0.00",
                            "2|T0|<null>|10.50|0.00|0.00|0.00|0.00|0.00|||0.00",
                            "2|T1|<null>|11.00|3.00|0.00|0.00|0.00|0.00|CAJA||0.00",
                            "4|Pedido|05-03-2026|8.50|0.00|0.00|0.00|0.00|0.00||O1|2.00",
                            "4|Albarán|01-03-2026|8.00|2.00|0.00|0.00|1.00|1.50|KG|N1|3.00",
                            "4|Presupuesto|01-02-2026|8.25|0.00|0.00|0.00|0.00|0.00||Q1|2.00",
                            "4|Albarán|10-03-2024|7.50|2.00|0.00|0.00|1.00|1.50|KG|N2|3.00",
                        }));
    // The chosen row gives the line its price, discounts and unit.
    TkxQuery* q = h.Query();
    // Filas left the query at its end. First and three Next steps reach the fourth row, tariff T1,
    // which Fila then reads as the current row.
    q->First();
    q->Next();
    q->Next();
    q->Next();
    const TPrecioHistorico p = h.Fila();
    EXPECT_EQ(p.Precio, M("11"));
    EXPECT_EQ(p.Dto1, M("3"));
    EXPECT_EQ(p.UnidadMedida, QStringLiteral("CAJA"));
    // The customer, the product and the day travel as bound values.
    const QString sql = q->SQLText();
    // The year 2026 would come from the reference day and 2024 from the limit 730 days earlier, so
    // either one in the SQL would mean a date written as a literal.
    EXPECT_FALSE(sql.contains(QStringLiteral("2026"))) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QStringLiteral("2024"))) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QStringLiteral("'P'"))) << sql.toStdString();
}

TEST_F(PriceHistory, SpecialPriceValidity)
{
    // An empty Variant stands for a missing bound, which leaves that side open. Both bounds are
    // inclusive: a price that starts and ends on 10 March is listed on that day. Listado says
    // whether the special price is expected.
    struct TCase {
        Variant Inicio, Fin;
        bool Listado;
    };
    const TCase cases[] = {
        {Variant(), Variant(), true},
        {Variant(), Variant(D(2026, 3, 9)), false},
        {Variant(), Variant(D(2026, 3, 10)), true},
        {Variant(D(2026, 3, 11)), Variant(), false},
        {Variant(D(2026, 3, 10)), Variant(D(2026, 3, 10)), true},
        {Variant(D(2026, 1, 1)), Variant(D(2026, 12, 31)), true},
    };
    for (const TCase& c : cases) {
        TkxQuery u;
        u.SetConnection(conn.get());
        u.SetSQL({QStringLiteral("UPDATE ClientesPrecios SET FechaInicio = :I, FechaFin = :F WHERE Cliente = 10")});
        u.ParamByName(QStringLiteral("I")).SetValue(c.Inicio);
        u.ParamByName(QStringLiteral("F")).SetValue(c.Fin);
        u.ExecSQL();
        TqzHistoricoPrecios h(nullptr, conn.get());
        h.Execute(QStringLiteral("10"), QStringLiteral("P"), kRef);
        // The special price sorts first, so looking at one row is enough. When it is not valid,
        // the standard price with ORDEN 1 comes first instead, so there is still a row to read.
        h.Query()->First();
        EXPECT_EQ(h.Query()->FieldByName(QStringLiteral("ORDEN"))->AsString() == QStringLiteral("0"), c.Listado)
            << c.Inicio.ToString().toStdString() << " " << c.Fin.ToString().toStdString();
    }
}

TEST_F(PriceHistory, CashCustomerAndProductWithoutRows)
{
    // Customer 10 becomes the cash customer before the history runs. Its special price and
    // documents are still in the tables, yet just the standard price and the tariffs are expected.
    masters::RegistroEmpresaActiva().TPVClienteContado = 10;
    TqzHistoricoPrecios h(nullptr, conn.get());
    h.Execute(QStringLiteral("10"), QStringLiteral("P"), kRef);
    EXPECT_EQ(Texto(Filas(h)), Texto(QStringList{
                            "1|Estandard|<null>|12.00|0.00|0.00|0.00|0.00|0.00|UD||0.00",
                            "2|T0|<null>|10.50|0.00|0.00|0.00|0.00|0.00|||0.00",
                            "2|T1|<null>|11.00|3.00|0.00|0.00|0.00|0.00|CAJA||0.00",
                        }));
    // Another customer sees its own special price and notes.
    h.Execute(QStringLiteral("11"), QStringLiteral("P"), kRef);
    const QStringList otro = Filas(h);
    // The five rows are the special price, the standard price, T0, T1 and N4. The size is asserted
    // first because first() and last() need a list that is not empty.
    ASSERT_EQ(otro.size(), 5);
    EXPECT_EQ(otro.first(), QStringLiteral("0|Especial Cliente|<null>|7.00|0.00|0.00|0.00|0.00|0.00|||0.00"));
    EXPECT_EQ(otro.last(), QStringLiteral("4|Albarán|02-03-2026|6.00|2.00|0.00|0.00|1.00|1.50|KG|N4|3.00"));
    // A product that does not exist gives nothing.
    h.Execute(QStringLiteral("10"), QStringLiteral("NADA"), kRef);
    EXPECT_TRUE(Filas(h).isEmpty());
}

TEST_F(PriceHistory, AtMostOneHundredNotesNewestFirst)
{
    // 101 notes of Q on the 101 days up to the reference day.
    for (int i = 0; i <= 100; ++i) {
        const QString numero = QStringLiteral("H%1").arg(i, 3, 10, QChar(u'0'));
        const QByteArray n = numero.toLatin1();
        // H000 falls on 10 March 2026 and H100 on 30 November 2025, all well inside the 730 days,
        // so the cap of 100 is what removes a note here.
        Nota(n.constData(), QDateTime(kRef.date().addDays(-i), QTime(0, 0)), 10, "Q", "1");
    }
    TqzHistoricoPrecios h(nullptr, conn.get());
    h.Execute(QStringLiteral("10"), QStringLiteral("Q"), kRef);
    QStringList notas;
    TkxQuery* q = h.Query();
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("ORDEN"))->AsString() == QStringLiteral("4"))
            notas << q->FieldByName(QStringLiteral("ALBARAN"))->AsString();
    // N5 (3 March) is among the newest; the oldest, H100, drops out.
    ASSERT_EQ(notas.size(), 100);
    EXPECT_EQ(notas.first(), QStringLiteral("H000"));
    EXPECT_FALSE(notas.contains(QStringLiteral("H100")));
    // With N5 there are 102 notes of Q, so two must go: N5 takes a place and pushes out H099 as
    // well. H000 to H098 plus N5 make the 100.
    EXPECT_FALSE(notas.contains(QStringLiteral("H099")));
    EXPECT_TRUE(notas.contains(QStringLiteral("N5")));
    EXPECT_TRUE(notas.contains(QStringLiteral("H098")));
}

} // namespace
