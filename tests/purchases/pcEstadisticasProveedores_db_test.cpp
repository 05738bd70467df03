// A supplier's purchases by month on both backends, against a GROUP BY
// over the fixture's notes worked out by hand: notes at rates 1, 2, 0.5
// and 1.25 in two years, whatever their state; another supplier's and
// another company's notes left out; a supplier without notes gives zeros.
#include "purchases/pcEstadisticasProveedores.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

class EstadisticasProveedor : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sobres'), (1, 103, 'Nada'), "
             "(2, 101, 'Otra')");
        const char* notas[][6] = {
            // company, number, supplier, state, date, rate
            {"1", "N1", "101", "0", "2026-01-15 00:00:00", "1"},    {"1", "N2", "101", "2", "2026-01-20 00:00:00", "2"},
            {"1", "N3", "101", "3", "2026-03-31 00:00:00", "0.5"},  {"1", "N4", "101", "0", "2026-12-31 00:00:00", "1"},
            {"1", "N5", "101", "2", "2025-06-01 00:00:00", "1.25"}, {"1", "N6", "101", "0", "2025-12-31 00:00:00", "1"},
            {"1", "N7", "102", "0", "2026-01-15 00:00:00", "1"},    {"2", "N1", "101", "0", "2026-01-15 00:00:00", "1"},
            {"1", "N8", "101", "0", "2024-01-15 00:00:00", "1"},
        };
        for (const auto& n : notas)
            KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Estado, Fecha, Cotizacion) "
                                                  "VALUES (%1, '%2', %3, %4, '%5', %6)")
                                       .arg(QLatin1String(n[0]), QLatin1String(n[1]), QLatin1String(n[2]), QLatin1String(n[3]),
                                            QLatin1String(n[4]), QLatin1String(n[5])));
        const char* lineas[][4] = {
            {"1", "N1", "10000", "100"}, {"1", "N1", "20000", "50"}, {"1", "N2", "10000", "10"}, {"1", "N3", "10000", "33.34"},
            {"1", "N4", "10000", "1"},   {"1", "N5", "10000", "80"}, {"1", "N6", "10000", "7"},  {"1", "N7", "10000", "999"},
            {"2", "N1", "10000", "5000"}, {"1", "N8", "10000", "3"},
        };
        for (const auto& l : lineas)
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Importe, ImporteDtos) VALUES (%1, '%2', %3, %4, 0)")
                     .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]), QLatin1String(l[3])));
    }
    static QString Texto(const TComprasAnyoProveedor& c)
    {
        QStringList l{QString::number(c.Periodo)};
        for (const Money& m : c.Meses) l << m.ToSqlText();
        l << c.Total.ToSqlText();
        return l.join(u'|');
    }
};

TEST_F(EstadisticasProveedor, EachMonthSumsTheLinesAtTheirNotesRate)
{
    TpcEstadisticasProveedor e(nullptr, conn.get());
    // January 2026: 100 + 50 and 10 x 2; March: 33.34 x 0.5; December: 1.
    EXPECT_EQ(Texto(e.ComprasDelAnyo(101, 2026)), QStringLiteral("2026|170|0|16.67|0|0|0|0|0|0|0|0|1|187.67"));
    // June 2025: 80 x 1.25; December: 7.
    EXPECT_EQ(Texto(e.ComprasDelAnyo(101, 2025)), QStringLiteral("2025|0|0|0|0|0|100|0|0|0|0|0|7|107"));
    EXPECT_EQ(Texto(e.ComprasDelAnyo(103, 2026)), QStringLiteral("2026|0|0|0|0|0|0|0|0|0|0|0|0|0"));
}

} // namespace
