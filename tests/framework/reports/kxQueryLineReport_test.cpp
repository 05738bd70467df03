// The options line of a query line report's printed titles.
#include "framework/reports/kxQueryLineReport.h"

#include <gtest/gtest.h>

namespace {

// Builds reports that hold only options and checks the text OptionsTitle makes of them, first one
// option of each kind and then two joined by "; ". No database or run is needed.
TEST(QueryLineReportOptions, TheOptionsLineLeavesOutEmptyAndNoValues)
{
    struct Case {
        uint8_t kind;
        Variant value;
        QString expected;
    };
    // A list value is an index from 0: 1 gives "Segundo", while -1 and 5 fall outside the two
    // items and give nothing. A boolean that is on shows its title alone, and 0 counts as empty
    // for an integer.
    const Case cases[] = {
        {ifBoolean, QStringLiteral("0"), QString()},
        {ifBoolean, 1, QStringLiteral("Opción")},
        {ifList, -1, QString()},
        {ifList, 5, QString()},
        {ifList, 1, QStringLiteral("Opción: Segundo")},
        {ifInteger, 0, QString()},
        {ifInteger, 7, QStringLiteral("Opción: 7")},
        {ifText, QStringLiteral("abc"), QStringLiteral("Opción: abc")},
        {ifText, Variant(), QString()},
    };
    for (const Case& c : cases) {
        TkxQueryLineReport report;
        TkxInputField* o = report.Options.Add(QStringLiteral("Opción"), QStringLiteral("Op"), c.kind);
        o->GetItems() = QStringList{QStringLiteral("Primero"), QStringLiteral("Segundo")};
        o->SetValue(c.value);
        EXPECT_EQ(report.OptionsTitle(), c.expected) << int(c.kind) << " " << c.value.ToString().toStdString();
    }
    TkxQueryLineReport report;
    report.Options.Add(QStringLiteral("A"), QStringLiteral("A"), ifText)->SetValue(QStringLiteral("x"));
    report.Options.Add(QStringLiteral("B"), QStringLiteral("B"), ifBoolean)->SetValue(1);
    EXPECT_EQ(report.OptionsTitle(), QStringLiteral("A: x; B"));
}

} // namespace
