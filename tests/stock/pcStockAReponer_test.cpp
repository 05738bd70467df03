// What to replenish, without a database, every figure worked out by hand:
// the history factor of a past quarter of 91 days over a 30-day horizon
// (3.0333, 91 units delivered expect 30), the supplier's longer lead time
// stretching the expected sales (45 / 31, and a half rounded to even), a
// negative stock with no documents, a forecast date of today (no
// forecast), what launched production still consumes and produces, the
// line filter of "Mostrar" and the end of the next quarter.
#include "stock/pcStockAReponer.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid number.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
// Amounts are compared as SQL text, so the expected figures must be written just as ToSqlText
// gives them, without trailing zeros: "30", not "30.0000".
std::string S(Money m) { return m.ToSqlText().toStdString(); }

TEST(StockAReponer, TheHorizonAndTheHistoryFactor)
{
    // The day after the history range closes. From 1 July to 30 September the difference is 91
    // days, and from this day to 31 October it is 30, so the factor is 91 / 30 = 3.0333. Dias
    // counts both ends of the horizon instead, hence 31.
    const QDate hoy(2026, 10, 1);
    const struct {
        const char* Caso;
        bool Calcular;
        QDate Prevision;
        qint64 Dias;
        const char* Factor;
    } casos[] = {
        {"the last quarter over 30 days", true, QDate(2026, 10, 31), 31, "3.0333"},
        {"without forecast the factor stays 0", false, QDate(2026, 10, 31), 31, "0"},
        {"a forecast date of today is no forecast", true, hoy, 0, "0"},
        {"a forecast date before today neither", true, QDate(2026, 9, 1), 0, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        const THorizonteReposicion h = HorizonteReposicion(c.Calcular, c.Prevision, hoy, QDate(2026, 7, 1), QDate(2026, 9, 30));
        EXPECT_EQ(h.Dias, c.Dias);
        EXPECT_EQ(S(h.Factor), c.Factor);
    }
}

TEST(StockAReponer, TheLineValues)
{
    const QDate hoy(2026, 10, 1);
    const THorizonteReposicion trimestre = HorizonteReposicion(true, QDate(2026, 10, 31), hoy, QDate(2026, 7, 1), QDate(2026, 9, 30));
    // 3 days ahead: days 4, factor 91 / 3 = 30.3333.
    const THorizonteReposicion corto = HorizonteReposicion(true, QDate(2026, 10, 4), hoy, QDate(2026, 7, 1), QDate(2026, 9, 30));
    // Dias and Factor are both 0 here, so a line with 91 units delivered must come out without
    // dividing by either.
    const THorizonteReposicion hoyMismo = HorizonteReposicion(true, hoy, hoy, QDate(2026, 7, 1), QDate(2026, 9, 30));
    // With the calculation off the factor is 0 whatever the forecast date, so the history dates
    // can stay null.
    const THorizonteReposicion sinPrevision = HorizonteReposicion(false, QDate(2026, 10, 31), hoy, {}, {});
    struct TCaso {
        const char* Caso;
        THorizonteReposicion H;
        TFigurasReposicion F;
        // expected sales, weekly average, virtual stock, urgent, forecast
        const char* Ventas;
        const char* Media;
        // Current stock with what is due in added, and what is due out and the expected sales
        // taken off: 10 - 30 = -20 in the first case.
        const char* Virtual;
        // What the minimum lacks before any expected sales: 40 - 10 = 30.
        const char* Urgente;
        // The same shortfall with the expected sales counted: 40 - (-20) = 60.
        const char* Previsto;
    };
    // Fields not set here keep the defaults of the struct, and the expected figures count on those
    // adding nothing. Empty salidas means no history figure at all.
    const auto figuras = [](const char* stock, const char* minimo, std::optional<Money> salidas, int plazo) {
        TFigurasReposicion f;
        f.StockActual = M(stock);
        f.StockMinimo = M(minimo);
        f.SalidasPeriodo = salidas;
        f.PlazoEntrega = plazo;
        return f;
    };
    // 4 + 3 - 2 = 5 in virtual stock against a minimum of 10: 5 short, and the same in the
    // forecast since no sales are expected.
    TFigurasReposicion documentos = figuras("4", "10", {}, 0);
    documentos.PdteRecibir = M("3");
    documentos.PdteServir = M("2");
    TFigurasReposicion produccion = figuras("0", "0", {}, 0);
    // 5 still to consume, nothing more to produce (produced more than asked).
    produccion.CantNecesaria = M("8");
    // 8 - 3 = 5 leave the stock, 2 - 6 counts as 0 and not as -4, and the planned 1 and the
    // ordered 1.5 come in: 0 - 5 + 0 + 1 + 1.5 = -2.5.
    produccion.CantConsumida = M("3");
    produccion.CantAProducir = M("2");
    produccion.CantProducida = M("6");
    produccion.CantPlanificada = M("1");
    produccion.PdteOrdenesAprovision = M("1.5");
    const TCaso casos[] = {
        // 91 / 3.0333 = 30.0003: 30; 30 × 7 / 31 a week.
        {"91 units of the last quarter over 30 days", trimestre, figuras("10", "40", M("91"), 0), "30", "6.7742", "-20", "30", "60"},
        // 30 × 45 / 31 = 43.55: 44; the weekly average stays.
        {"a lead time of 45 days over a horizon of 31", trimestre, figuras("10", "40", M("91"), 45), "44", "6.7742", "-34", "30", "74"},
        // 91 / 30.3333 = 3; 3 × 6 / 4 = 4.5: to even, 4.
        {"a half stretched to the lead time rounds to even", corto, figuras("0", "0", M("91"), 6), "4", "5.25", "-4", "0", "4"},
        {"a lead time shorter than the horizon changes nothing", trimestre, figuras("10", "40", M("91"), 20), "30", "6.7742", "-20", "30", "60"},
        {"stock -5, no documents, minimum 0", sinPrevision, figuras("-5", "0", {}, 0), "0", "0", "-5", "5", "5"},
        {"a forecast date of today: no expected sales", hoyMismo, figuras("10", "40", M("91"), 0), "0", "0", "10", "30", "30"},
        {"the documents", sinPrevision, documentos, "0", "0", "5", "5", "5"},
        {"launched production and supply orders", sinPrevision, produccion, "0", "0", "-2.5", "2.5", "2.5"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        const TLineaReposicion l = CalcularReposicion(c.F, c.H);
        EXPECT_EQ(S(l.SalidasPrevistas), c.Ventas);
        EXPECT_EQ(S(l.MediaSalidasSemanales), c.Media);
        EXPECT_EQ(S(l.StockDisponible), c.Virtual);
        EXPECT_EQ(S(l.StockAReponerUrgente), c.Urgente);
        EXPECT_EQ(S(l.StockAReponerPrevisto), c.Previsto);
    }
    // The table checks only the totals, so the two pending figures behind the -2.5 are checked
    // apart.
    const TLineaReposicion p = CalcularReposicion(produccion, sinPrevision);
    EXPECT_EQ(S(p.PdteConsumo), "5");
    EXPECT_EQ(S(p.PdteDeProducir), "0");
}

TEST(StockAReponer, TheLineFilterOfMostrar)
{
    TFigurasReposicion conVentas;
    conVentas.SalidasPeriodo = M("3");
    const TFigurasReposicion sinVentas;
    TLineaReposicion nada, urgente, previsto;
    urgente.StockAReponerUrgente = M("1");
    previsto.StockAReponerPrevisto = M("1");
    // With 0 a line needs something to replenish, urgent or forecast, and sales alone do not keep
    // it; with 1 either sales or a replenishment will do; with 2 even an empty line stays.
    const struct {
        int Mostrar;
        // References to the locals above, which must outlive the table.
        const TFigurasReposicion& F;
        const TLineaReposicion& L;
        bool Rechazada;
    } casos[] = {
        {0, sinVentas, nada, true},  {0, sinVentas, urgente, false}, {0, conVentas, previsto, false}, {0, conVentas, nada, true},
        {1, sinVentas, nada, true},  {1, conVentas, nada, false},    {1, sinVentas, previsto, false}, {2, sinVentas, nada, false},
    };
    for (const auto& c : casos) EXPECT_EQ(RechazarReposicion(c.Mostrar, c.F, c.L), c.Rechazada) << c.Mostrar;
}

TEST(StockAReponer, TheEndOfTheNextQuarter)
{
    // The quarter of the date decides, not the date plus three months: 31 May is in the second
    // quarter, so the third one's end, 30 September, is expected. Dates in the fourth quarter, its
    // last day included, roll over to 31 March of the next year.
    const struct {
        QDate Hoy, Fin;
    } casos[] = {{QDate(2026, 2, 10), QDate(2026, 6, 30)},
                 {QDate(2026, 5, 31), QDate(2026, 9, 30)},
                 {QDate(2026, 8, 15), QDate(2026, 12, 31)},
                 {QDate(2026, 11, 3), QDate(2027, 3, 31)},
                 {QDate(2026, 12, 31), QDate(2027, 3, 31)}};
    for (const auto& c : casos) EXPECT_EQ(FinProximoTrimestre(c.Hoy), c.Fin) << c.Hoy.toString(Qt::ISODate).toStdString();
}

} // namespace
