// The kinds of book invoice an entry line makes, and the base worked back
// from a total: tables written from the kinds' definitions and by hand.
#include "tax/qzFacturaLineaAsiento.h"

#include <gtest/gtest.h>

namespace {

// The literal has to be a number FromSqlText accepts, because the result is dereferenced without a
// check.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(FacturaLineaTipos, TheModelKindGivesTheBookKind)
{
    // Model kinds 0..11; "G" is 0, or 7 under the cash-basis regime.
    const int recibidas[12] = {0, 0, 0, 1, 3, 2, 4, 5, 1, 6, 7, 8};
    // Issued invoices part from received ones at two model kinds: 5 gives 4 instead of 2, and 9
    // gives 5 instead of 6.
    const int emitidas[12] = {0, 0, 0, 1, 3, 4, 4, 5, 1, 5, 7, 8};
    // Model kinds 0, 1 and 2 share book kind 0, but the cash-basis flag moves just two of them to
    // 7: kinds 0 and 2 when received, 0 and 1 when issued. Received kind 1 and issued kind 2 stay
    // at 0.
    const bool general[12] = {true, false, true, false, false, false, false, false, false, false, false, false};
    const bool generalEmitidas[12] = {true, true, false, false, false, false, false, false, false, false, false, false};
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(tax::ModeloTipoToTipo(false, m, false), recibidas[m]);
        EXPECT_EQ(tax::ModeloTipoToTipo(true, m, false), emitidas[m]);
        EXPECT_EQ(tax::ModeloTipoToTipo(false, m, true), general[m] ? 7 : recibidas[m]);
        EXPECT_EQ(tax::ModeloTipoToTipo(true, m, true), generalEmitidas[m] ? 7 : emitidas[m]);
    }
    // Several regimes fold into one kind: 1 and 2 give 1, 3 and 5 give 3. Regime 4 gives 2, so the
    // result does not rise with the index.
    const int regimenes[9] = {0, 1, 1, 3, 2, 3, 6, 7, 8};
    for (int r = 0; r < 9; ++r) EXPECT_EQ(tax::RegimenIVAToTipo(r), regimenes[r]) << r;
}

TEST(FacturaLineaTipos, TheClassesOfKinds)
{
    struct Case {
        bool emitidas;
        int tipo;
        bool autoliquidado, importExport, entrega;
    };
    // The same kind changes class with the side of the invoice: 2 and 6 are self-assessed when
    // received but not when issued, 10 is import/export when received, and 4 is an intra-community
    // delivery when issued. Kind 3 is import/export on both sides.
    const Case cases[] = {
        {false, 0, false, false, false}, {false, 2, true, false, false}, {false, 3, false, true, false},
        {false, 4, false, false, false}, {false, 6, true, false, false}, {false, 9, true, false, false},
        {false, 10, false, true, false}, {true, 2, false, false, false}, {true, 3, false, true, false},
        {true, 4, false, false, true},   {true, 6, false, false, false}, {true, 10, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.emitidas).arg(c.tipo).toStdString());
        EXPECT_EQ(tax::IsTipoAutoliquidado(c.emitidas, c.tipo), c.autoliquidado);
        EXPECT_EQ(tax::IsTipoImportExport(c.emitidas, c.tipo), c.importExport);
        EXPECT_EQ(tax::IsEntregaIntracomunitaria(c.emitidas, c.tipo), c.entrega);
    }
}

TEST(FacturaLineaTipos, TheBaseOfATotal)
{
    struct Case {
        const char *total, *iva, *re;
        int decimales;
        const char* base;
    };
    // The two rates are added before dividing, so 21 and 5.2 give a divisor of 1.262. Rounding
    // comes last, at the decimals asked for.
    const Case cases[] = {
        {"1210", "21", "0", 2, "1000"},
        {"100", "21", "0", 2, "82.64"},      // 82.6446...
        {"100", "21", "0", 4, "82.6446"},    // 82.644628...
        {"100", "21", "0", 0, "83"},
        {"-100", "21", "0", 2, "-82.64"},
        {"125.2", "21", "5.2", 2, "99.21"},  // 125.2 / 1.262 = 99.2076...
        {"1.05", "5", "0", 2, "1"},
        {"0.03", "50", "0", 2, "0.02"},      // 0.02 exactly
        {"0.05", "100", "0", 2, "0.03"},     // 0.025: half away from zero
        {"-0.05", "100", "0", 2, "-0.03"},
        {"500", "0", "0", 2, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(tax::BaseDeTotal(M(c.total), M(c.iva), M(c.re), c.decimales).ToSqlText(),
                  M(c.base).ToSqlText());
    }
}

} // namespace
