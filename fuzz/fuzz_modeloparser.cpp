// libFuzzer target of the formulas of entry-model lines (TModeloParser):
// the input's first byte picks the figures of the invoice, the account and
// the entry (from a table of amounts up to a hundred thousand million) and
// whether the formula is only checked; the rest is the formula (UTF-8). A
// calculation must never crash or throw: it gives an amount, or false with
// the error's message.
#include "accounting/qzParserModelos.h"
#include "framework/data/kxMoney.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const Money amounts[] = {Money(), Money::FromInt(1), Money::FromInt(-1), *Money::FromSqlText(QStringLiteral("1234.5678")),
                                    *Money::FromSqlText(QStringLiteral("-0.0001")), Money::FromInt(1000000000),
                                    *Money::FromSqlText(QStringLiteral("99999999999.9999")),
                                    *Money::FromSqlText(QStringLiteral("-99999999999.9999"))};
    constexpr size_t n = sizeof amounts / sizeof amounts[0];
    const uint8_t pick = data[0];
    accounting::TModeloParser parser;
    parser.ShowErrors = false;
    parser.SoloComprobar = pick & 1;
    Money* figures[] = {&parser.FraTotalBases, &parser.FraTotalCuotas, &parser.FraSuplidos, &parser.FraRetencion,
                        &parser.FraFinanciacion, &parser.FraPPago, &parser.FraTotalCartera, &parser.FraOtrosImpuestos,
                        &parser.CtaDebe, &parser.CtaHaber, &parser.AstDebe, &parser.AstHaber};
    int i = 0;
    for (Money* f : figures) *f = amounts[(pick / 2 + i++ * 3) % n];
    parser.Lado = pick & 0x80 ? QStringLiteral("D") : QStringLiteral("H");
    const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    Money importe;
    QString error;
    const bool ok = parser.Calcular(formula, importe, error);
    if (ok == !error.isEmpty()) std::abort();
    if (!ok && !importe.IsZero()) std::abort();
    return 0;
}
