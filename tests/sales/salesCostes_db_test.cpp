// The sales costs the stock cost recalculation leaves at its end, once per
// backend: a delivery-note line with a sale movement gets the movement's
// average rounded to four decimals and its cost amount (that cost times the
// quantity plus the carriage cost); a line whose cost already agrees is
// left; an invoice gets the sum of its notes' line cost amounts; the
// movement stays not pending with its stock.
#include "albaranesDbTest.h"

#include "framework/data/kxRowTriggers.h"
#include "sales/salesCostes.h"
#include "stock/qzRecalcularCostes.h"

namespace {

class SalesCostes : public AlbaranesDbTest {};

TEST_F(SalesCostes, TheNotesLinesAndInvoicesTakeTheirMovementsCosts)
{
    CreateRowTriggers(*conn);
    NuevoAlbaran("00001", 1, {{"NumFactura", "F1"}});
    NuevaLinea("00001", 1, "P21", "3", "10", "30", {{"CostePortes", D("1.5")}, {"PrecioCosteDL", D("0")}, {"ImporteCoste", D("0")}});
    NuevaLinea("00001", 2, "P10", "2", "5", "10", {{"PrecioCosteDL", D("2")}, {"ImporteCoste", D("4")}});
    Insert(QStringLiteral("FacturasVentas"), {{"Numero", "F1"}, {"Serie", 1}, {"Fecha", Dia(2026, 3, 10)}, {"CosteDL", D("0")}});
    // The movements as the recalculation left them.
    Exec(QStringLiteral("UPDATE Movimientos SET CosteMedio = 2.34567, Stock = -3, Recalcular = 0 WHERE Documento = '00001' AND DocumentoLin = 1"));
    Exec(QStringLiteral("UPDATE Movimientos SET CosteMedio = 2.00001, Stock = -2, Recalcular = 0 WHERE Documento = '00001' AND DocumentoLin = 2"));
    ASSERT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Origen = 5")), QStringList{"2"});

    EXPECT_EQ(sales::ActualizarCostesAlbaranesVentas(*conn, 1), 1);
    EXPECT_EQ(sales::ActualizarCostesFacturasVentas(*conn, 1), 1);
    const QStringList lineas = Rows(QStringLiteral("SELECT Linea, PrecioCosteDL, ImporteCoste FROM AlbaranesVentasLin ORDER BY Linea"));
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(D(lineas[0].split(u'|')[1].toLatin1().constData()), D("2.3457"));
    EXPECT_EQ(D(lineas[0].split(u'|')[2].toLatin1().constData()), D("8.5371"));
    EXPECT_EQ(D(lineas[1].split(u'|')[2].toLatin1().constData()), D("4"));
    EXPECT_EQ(D(Rows(QStringLiteral("SELECT CosteDL FROM FacturasVentas")).value(0).toLatin1().constData()), D("12.5371"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Recalcular, Stock FROM Movimientos WHERE DocumentoLin = 1")).value(0).split(u'|').value(0), "0");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Stock FROM Movimientos WHERE DocumentoLin = 1")).value(0).toDouble(), -3.0);

    // Through the recalculation (its closing registered by sales) nothing
    // is left to write.
    stock::TqzRecalcularCostes r(nullptr, conn.get());
    r.DebugLogPath = QString::fromUtf8(::testing::TempDir().c_str()) + QStringLiteral("/Debug Recalculo Ventas.Log");
    Exec(QStringLiteral("UPDATE FacturasVentas SET CosteDL = 0"));
    r.Execute(1, false);
    EXPECT_EQ(D(Rows(QStringLiteral("SELECT CosteDL FROM FacturasVentas")).value(0).toLatin1().constData()), D("12.5371"));
}

} // namespace
