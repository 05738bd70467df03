// The rectifying and the duplicate delivery note made out of an issued
// invoice, once per backend. Today is 20 March 2026, 11:30; series B (2) is
// the credit series. The invoice "F1" of 5 March took the notes N10 (two
// lines), N20 (one) and N30 (three), listed in its note table in the order
// N30, N10, N20; each note has its own name, comment and order data, so
// that the header's source shows. The component runs on the test's
// connection and is kept from one run to the next, as the invoice window
// keeps it; the rows are read back from the tables.
#include "sales/pcAlbaranDesdeFactura.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "sales/salesOptions.h"

#include "salesInvoicingFixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace sales;

namespace {

class AlbaranDesdeFactura : public SalesInvoicingFixture {
protected:
    void SetUp() override
    {
        SalesInvoicingFixture::SetUp();
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 20), QTime(11, 30)));
        SalesOptions().SerieAbonos = 2;
        Nota("N10", 2, {{"Comentario", "Primera"}, {"NumPedido", "PE10"}, {"FechaPedido", Dia(2026, 3, 1)}, {"NumOT", "OT10"},
                        {"ImporteCobrado", D("6")}, {"Peso", 12.5}, {"Volumen", 2.0}, {"Operador", 3}, {"SuReferencia", "REF10"}});
        Nota("N20", 1, {{"Comentario", "Segunda"}});
        Nota("N30", 3, {{"Comentario", "Tercera"}});
        FacturaDe("F1", {"N30", "N10", "N20"});
        // With its statistics the server reads so small a table in the
        // order it was written, not by its key.
        if (conn->Backend() == TkxBackend::PostgreSQL) Exec(QStringLiteral("ANALYZE FacturasVentasAlba"));
    }
    void TearDown() override
    {
        albaran.reset();
        SetCurrentDateTime(QDateTime());
        SalesInvoicingFixture::TearDown();
    }

    // An invoiced note of customer 1 named "Nota <number>" with `lineas`
    // lines of one unit at 10 (G21), and more columns.
    void Nota(const char* numero, int lineas, const TValores& mas = {})
    {
        const QString n = QString::fromLatin1(numero);
        Albaran(numero, 1, Mezclar({{"Estado", 2}, {"NumFactura", "F1"}, {"VenNombre", QStringLiteral("Nota ") + n}}, mas));
        for (int l = 1; l <= lineas; ++l) Linea(numero, l * 10000, "10", "G21");
    }
    // An invoice of 5 March of customer 1 in the state, listing the notes in that order.
    void FacturaDe(const char* numero, const QStringList& notas, int estado = 1)
    {
        Insert(QStringLiteral("FacturasVentas"), {{"Numero", numero},
                                                  {"NumeroOrden", OrdenNumeroFacturaTexto(numero)},
                                                  {"Serie", 1},
                                                  {"Fecha", Dia(2026, 3, 5)},
                                                  {"Estado", estado},
                                                  {"Cliente", 1}});
        for (const QString& nota : notas) Insert(QStringLiteral("FacturasVentasAlba"), {{"Numero", numero}, {"NumAlbaran", nota}});
    }

    QString Crear(const QString& factura, int serie, bool rectificativa)
    {
        if (!albaran) albaran = std::make_unique<TpcAlbaranDesdeFactura>(&owner, conn.get());
        return albaran->Crear(factura, serie, rectificativa);
    }
    // The message Crear stops with; empty when it did not.
    QString Refusal(const QString& factura, int serie)
    {
        try {
            Crear(factura, serie, true);
            return QString();
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }
    QString Contador(int serie)
    {
        return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 9 AND Serie = %1").arg(serie)).value(0);
    }
    // Every note and line that is not one of the invoice's sources.
    QStringList Nuevos()
    {
        return Rows(QStringLiteral("SELECT 'cab', Numero FROM AlbaranesVentasCab WHERE Numero NOT IN ('N10', 'N20', 'N30', 'A1') "
                                   "UNION ALL SELECT 'lin', Numero FROM AlbaranesVentasLin WHERE Numero NOT IN ('N10', 'N20', 'N30', 'A1')"));
    }
    // A value of a money column as the database holds it.
    static std::optional<Money> M(const QString& texto) { return Money::FromSqlText(texto); }

    std::unique_ptr<TpcAlbaranDesdeFactura> albaran;
};

TEST_F(AlbaranDesdeFactura, TheRectifyingNoteTakesTheHeaderOfTheLowestNoteAndTheLinesOfAll)
{
    ASSERT_EQ(Crear(QStringLiteral("F1"), 2, true), QStringLiteral("B00001"));
    EXPECT_EQ(Contador(2), QStringLiteral("B00001"));

    // The header of N10, dated today, in edition, without its order,
    // invoice, collection, weight and volume, stamped by the current user
    // (7), naming the invoice of 5 March.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Serie, Estado, VenCliente, VenNombre, SuReferencia, Almacen, FormaPago, Comentario, "
                                        "NumPedido, FechaPedido, NumOT, NumFactura, AbonoDeFactura, Operador "
                                        "FROM AlbaranesVentasCab WHERE Numero = 'B00001'"))),
              std::string("2|0|1|Nota N10|REF10|ALM|CON|Factura Rectificativa|<null>|<null>|<null>|<null>|F1|7"));
    const QStringList fechas =
        Rows(QStringLiteral("SELECT Fecha, AbonoFechaFra, FechaCreado, ImporteCobrado, Peso, Volumen FROM AlbaranesVentasCab "
                            "WHERE Numero = 'B00001'"));
    ASSERT_EQ(fechas.size(), 1);
    const QStringList f = fechas[0].split(u'|');
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("20-03-2026"))) << fechas[0].toStdString();
    EXPECT_TRUE(f[1].startsWith(QStringLiteral("05-03-2026"))) << fechas[0].toStdString();
    EXPECT_TRUE(f[2].startsWith(QStringLiteral("20-03-2026 11:30"))) << fechas[0].toStdString();
    EXPECT_EQ(M(f[3]), Money()) << fechas[0].toStdString();
    EXPECT_EQ(f[4].toDouble(), 0.0);
    EXPECT_EQ(f[5].toDouble(), 0.0);

    // Lines 10000 to 60000: N10's two, N20's one, N30's three.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Descripcion FROM AlbaranesVentasLin WHERE Numero = 'B00001' ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|Línea 10000 de N10"), QStringLiteral("20000|Línea 20000 de N10"),
                           QStringLiteral("30000|Línea 10000 de N20"), QStringLiteral("40000|Línea 10000 de N30"),
                           QStringLiteral("50000|Línea 20000 de N30"), QStringLiteral("60000|Línea 30000 de N30")}));
    // The sources are as they were.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, NumFactura, Comentario FROM AlbaranesVentasCab WHERE Numero LIKE 'N%' "
                                  "ORDER BY Numero")),
              (QStringList{QStringLiteral("N10|2|F1|Primera"), QStringLiteral("N20|2|F1|Segunda"), QStringLiteral("N30|2|F1|Tercera")}));
}

// A line of 5 units for 100 (20 each) and one of 50 at 10 % rectified,
// then invoiced in the credit series: the credit invoice's VAT rows are the
// original invoice's with the opposite sign.
TEST_F(AlbaranDesdeFactura, ARectifiedLineIsNegatedButItsPriceAndItsInvoiceReversesTheVAT)
{
    Albaran("A1", 1);
    Linea("A1", 10000, "20", "G21", false,
          {{"Unidades", D("5")}, {"Cantidad", D("5")}, {"CantAFacturar", D("5")}, {"Importe", D("100")}, {"ImporteConIVA", D("121")},
           {"ImporteSuplidos", D("3")}, {"ImporteRecargo", D("1.5")}, {"ImporteDtos", D("7.25")}, {"CantPdte", D("2")},
           {"UnidadesPdtes", D("2")}});
    Linea("A1", 20000, "50", "R10");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 20))) << Texto(incidencias);
    ASSERT_EQ(facturas, QStringList{QStringLiteral("A000011")});

    ASSERT_EQ(Crear(QStringLiteral("A000011"), 2, true), QStringLiteral("B00001"));
    const QStringList lineas = Rows(QStringLiteral("SELECT Unidades, Cantidad, CantAFacturar, Importe, ImporteSuplidos, ImporteConIVA, "
                                                   "ImporteRecargo, ImporteDtos, PrecioVenta, CantPdte, UnidadesPdtes "
                                                   "FROM AlbaranesVentasLin WHERE Numero = 'B00001' AND Linea = 10000"));
    ASSERT_EQ(lineas.size(), 1);
    const char* const esperados[] = {"-5", "-5", "-5", "-100", "-3", "-121", "-1.5", "-7.25", "20", "0", "0"};
    const QStringList valores = lineas[0].split(u'|');
    ASSERT_EQ(valores.size(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(M(valores[i]), D(esperados[i])) << i << ": " << lineas[0].toStdString();

    ASSERT_TRUE(Facturar({{QStringLiteral("B00001")}}, QDate(2026, 3, 20))) << Texto(incidencias);
    ASSERT_EQ(facturas, QStringList{QStringLiteral("B000001")});
    const auto iva = [this](const char* factura) {
        return Rows(QStringLiteral("SELECT Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE FROM FacturasVentasIVA "
                                   "WHERE Numero = '%1' ORDER BY Tipo")
                        .arg(QString::fromLatin1(factura)));
    };
    const QStringList original = iva("A000011"), abono = iva("B000001");
    ASSERT_EQ(original.size(), 2);
    ASSERT_EQ(abono.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const QStringList o = original[r].split(u'|'), a = abono[r].split(u'|');
        SCOPED_TRACE(original[r].toStdString() + " / " + abono[r].toStdString());
        EXPECT_EQ(a[0], o[0]);
        for (int c : {1, 3, 5}) EXPECT_EQ(M(a[c]), -*M(o[c])) << c;
        for (int c : {2, 4}) EXPECT_EQ(M(a[c]), M(o[c])) << c;
    }
    EXPECT_NE(M(original[0].section(u'|', 1, 1)), Money());
}

// The duplicate keeps the quantities and the comment, names the invoice
// too, and takes today's rate of its currency (the copied one when the
// currency has none).
TEST_F(AlbaranDesdeFactura, TheDuplicateKeepsTheNoteAndTakesTodaysRate)
{
    Exec(QStringLiteral("INSERT INTO Monedas (Codigo) VALUES ('USD')"));
    Exec(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', '2026-03-01', 1.25)"));
    Exec(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', '2026-03-18', 1.1)"));
    Exec(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', '2026-03-25', 1.5)"));
    struct Caso {
        const char* moneda;
        double cotizacion;
    };
    const Caso casos[] = {{"USD", 1.1}, {"GBP", 1.05}, {"", 1.05}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.moneda);
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Moneda = '%1', Cotizacion = 1.05 WHERE Numero = 'N10'").arg(QLatin1String(c.moneda)));
        const QString numero = QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'));
        ASSERT_EQ(Crear(QStringLiteral("F1"), 1, false), numero);
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Serie, Estado, VenNombre, Comentario, AbonoDeFactura FROM AlbaranesVentasCab "
                                            "WHERE Numero = '%1'")
                                 .arg(numero))),
                  std::string("1|0|Nota N10|Primera|F1"));
        EXPECT_DOUBLE_EQ(Rows(QStringLiteral("SELECT Cotizacion FROM AlbaranesVentasCab WHERE Numero = '%1'").arg(numero)).value(0).toDouble(),
                         c.cotizacion);
        const QStringList lineas =
            Rows(QStringLiteral("SELECT Linea, Unidades, Importe FROM AlbaranesVentasLin WHERE Numero = '%1' ORDER BY Linea").arg(numero));
        ASSERT_EQ(lineas.size(), 6);
        EXPECT_EQ(M(lineas[5].section(u'|', 1, 1)), D("1")) << lineas[5].toStdString();
        EXPECT_EQ(M(lineas[5].section(u'|', 2, 2)), D("10")) << lineas[5].toStdString();
    }
    EXPECT_TRUE(Rows(QStringLiteral("SELECT AbonoFechaFra FROM AlbaranesVentasCab WHERE Numero = '00001'"))
                    .value(0)
                    .startsWith(QStringLiteral("05-03-2026")));
}

TEST_F(AlbaranDesdeFactura, RefusalsAndInvoicesWithoutNotesWriteNothing)
{
    FacturaDe("F0", {"N10"}, 0);
    FacturaDe("F2", {});
    FacturaDe("F3", {"N10", "N05"});
    struct Caso {
        const char* factura;
        int serie;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"F1", 0, "Debe Seleccionar una Serie "},
        {"F0", 2, "Factura Retrocedida!"},
        {"F2", 2, ""},
        {"F3", 2, "La clave \"N05\" no existe en la tabla \"Albaranes Ventas Cabeceras\"."},
        {"F9", 2, "La clave \"F9\" no existe en la tabla \"Facturas Ventas Cabeceras\"."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.factura);
        EXPECT_EQ(Refusal(QString::fromLatin1(c.factura), c.serie), QString::fromUtf8(c.mensaje));
        EXPECT_EQ(Nuevos(), QStringList());
        EXPECT_EQ(Contador(2), QStringLiteral("B00000"));
    }
}

// A line the delivery-note rules refuse (a negative price) stops the copy
// after the header and the first lines were written: all of it goes, the
// counter's number too, and the next run starts clean.
TEST_F(AlbaranDesdeFactura, AnErrorRollsBackTheNoteAndTheCountersStep)
{
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET PrecioVenta = -1 WHERE Numero = 'N30' AND Linea = 30000"));
    const QString error = Refusal(QStringLiteral("F1"), 2);
    EXPECT_TRUE(error.contains(QStringLiteral("No puede ser Negativo"))) << error.toStdString();
    EXPECT_EQ(Nuevos(), QStringList());
    EXPECT_EQ(Contador(2), QStringLiteral("B00000"));

    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET PrecioVenta = 10 WHERE Numero = 'N30' AND Linea = 30000"));
    ASSERT_EQ(Crear(QStringLiteral("F1"), 2, true), QStringLiteral("B00001"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin WHERE Numero = 'B00001'")), QStringList{QStringLiteral("6")});
}

} // namespace
