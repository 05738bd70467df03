// The module catalogue against what it must hold: 16 areas, each module
// row under an area and a sub-area with a code of a known area prefix,
// every code once but the six listed twice on purpose, the restricted and
// hidden rows, and the rows each option adds. (That every window the
// program registers has its entry is checked beside the windows,
// tests/app/ui/qzMenuModulesWindows_test.cpp.)
#include "app/qzMenuModules.h"

#include "framework/data/kxClass.h"
#include "menuCodesFixture.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace app;

namespace {

TInstallationOptions AllOptions()
{
    TInstallationOptions o;
    o.LeadTimeAnalyses = o.ShopLink = o.ToursLink = true;
    return o;
}

struct Counts {
    int areas = 0, subAreas = 0, modules = 0, distinct = 0, restricted = 0;
};

Counts CountOf(const TkxModulesCollection& c)
{
    Counts n;
    QSet<QString> codes;
    for (int i = 0; i < c.Count(); ++i) {
        const TkxModule* m = c[i];
        if (m->Caption == QLatin1String("-")) continue;
        if (m->Level == 0) ++n.areas;
        if (m->Level == 1) ++n.subAreas;
        if (m->Level == 2) {
            ++n.modules;
            codes.insert(m->Code);
            if (m->Restricted) ++n.restricted;
        }
    }
    n.distinct = codes.size();
    return n;
}

// The caption and code of the entries of the sub-area `subArea` of `area`.
QStringList ModulesOf(const TkxModulesCollection& c, const QString& area, const QString& subArea)
{
    QStringList out;
    bool inArea = false, inSub = false;
    for (int i = 0; i < c.Count(); ++i) {
        const TkxModule* m = c[i];
        if (m->Level == 0) inArea = m->Caption == area;
        if (m->Level <= 1) inSub = inArea && m->Level == 1 && m->Caption == subArea;
        else if (inSub) out << (m->Code.isEmpty() ? m->Caption : m->Code);
    }
    return out;
}

// What a catalogue breaks of the rules a menu must keep, one line each:
// a module row outside an area or sub-area, a code without digits or of an
// unknown prefix, a code listed more often than allowed.
QStringList Faults(const TkxModulesCollection& c)
{
    // The same module reachable from two sub-areas, on purpose: OT040, OT043
    // and OT050 under "Producción" and "Taller", CA003 and CA005 under
    // "Contable" and "Cartera", GN088 under "Contable" and "Sistema".
    static const QHash<QString, int> twice{{"OT040", 2}, {"OT043", 2}, {"OT050", 2}, {"CA003", 2}, {"CA005", 2}, {"GN088", 2}};
    QStringList faults;
    QHash<QString, int> seen;
    bool inArea = false, inSubArea = false;
    for (int i = 0; i < c.Count(); ++i) {
        const TkxModule* m = c[i];
        if (m->Level == 0) inArea = true, inSubArea = false;
        if (m->Level == 1 && m->Caption != QLatin1String("-")) inSubArea = true;
        if (m->Level != 2 || m->Caption == QLatin1String("-")) continue;
        if (!inArea || !inSubArea) faults << QStringLiteral("%1: outside an area or sub-area").arg(m->Code);
        if (!test::IsModuleCode(m->Code))
            faults << QStringLiteral("%1: no area of this code").arg(m->Code);
        if (++seen[m->Code] > twice.value(m->Code, 1)) faults << QStringLiteral("%1: listed again").arg(m->Code);
    }
    for (auto it = twice.cbegin(); it != twice.cend(); ++it)
        if (seen.value(it.key()) != it.value()) faults << QStringLiteral("%1: not in both places").arg(it.key());
    return faults;
}

TEST(MenuModules, EveryModuleOnceUnderAnAreaOfItsCodeWithEveryOptionOnOrOff)
{
    for (const TInstallationOptions& options : {TInstallationOptions{}, AllOptions()}) {
        TkxModulesCollection c;
        RegisterMenuModules(c, options);
        EXPECT_EQ(Faults(c).join(u';').toStdString(), "") << "options " << options.ShopLink;
        EXPECT_EQ(CountOf(c).areas, options.ToursLink ? 16 : 15);
        EXPECT_EQ(CountOf(c).restricted, 19);
    }
}

TEST(MenuModules, TheRulesFindACodeListedTwiceAModuleOutsideAnAreaAndAnUnknownPrefix)
{
    struct Case {
        const char* what;
        std::function<void(TkxModulesCollection&)> spoil;
        QString fault;
    };
    const Case cases[] = {
        {"a code again", [](TkxModulesCollection& c) { c.Add(2, QStringLiteral("VE302"), QStringLiteral("Otra"), 0, 0, 1); },
         QStringLiteral("VE302: listed again")},
        {"a third place", [](TkxModulesCollection& c) { c.Add(2, QStringLiteral("OT040"), QStringLiteral("Otra"), 0, 0, 1); },
         QStringLiteral("OT040: listed again")},
        {"no prefix", [](TkxModulesCollection& c) { c.Add(2, QStringLiteral("QQ001"), QStringLiteral("Otra"), 0, 0, 1); },
         QStringLiteral("QQ001: no area of this code")},
        {"before any sub-area",
         [](TkxModulesCollection& c) {
             c.Add(0, QString(), QStringLiteral("Nueva"), 0, 0, 1);
             c.Add(2, QStringLiteral("VE999"), QStringLiteral("Suelta"), 0, 0, 1);
         },
         QStringLiteral("VE999: outside an area or sub-area")},
    };
    for (const Case& k : cases) {
        TkxModulesCollection c;
        RegisterMenuModules(c, AllOptions());
        k.spoil(c);
        EXPECT_TRUE(Faults(c).contains(k.fault)) << k.what << ": " << Faults(c).join(u';').toStdString();
    }
}

TEST(MenuModules, EveryEntryStartsWithoutAccessAndOnlyTheseAreHidden)
{
    TkxModulesCollection c;
    RegisterMenuModules(c, AllOptions());
    QStringList hidden;
    for (int i = 0; i < c.Count(); ++i) {
        EXPECT_EQ(c[i]->Access, 0);
        if (!c[i]->Visible) hidden << c[i]->Code;
    }
    // The change of an invoiced purchase note and the two of the VAT
    // period's closing are rights, given in the rights editor and opened by
    // no menu entry.
    EXPECT_EQ(hidden, (QStringList{QStringLiteral("PV032"), QStringLiteral("PV302MF"), QStringLiteral("VE032"),
                                   QStringLiteral("ZEV568C"), QStringLiteral("ZEV568CR")}));
}

TEST(MenuModules, RestrictedCodes)
{
    TkxModulesCollection c;
    RegisterMenuModules(c);
    QSet<QString> restricted;
    for (int i = 0; i < c.Count(); ++i)
        if (c[i]->Restricted) restricted.insert(c[i]->Code);
    const QSet<QString> expected{"ZEV597", "ZEV598", "ZEV594", "GN088", "SI104", "SI105", "SI115", "GN112", "SI101",
                                 "GN911",  "GN081",  "GN085",  "GN031", "GN087", "GN091", "GN903", "JQ099", "GN071"};
    EXPECT_EQ(restricted, expected);
}

TEST(MenuModules, WithoutOptionsFifteenAreasAndTheProductivityReportBeforeTheConsumptionList)
{
    TkxModulesCollection c;
    RegisterMenuModules(c);
    EXPECT_EQ(CountOf(c).areas, 15);
    EXPECT_EQ(c.Find(QStringLiteral("JX001")), nullptr);
    EXPECT_EQ(c.Find(QStringLiteral("PR538")), nullptr);
    EXPECT_EQ(c.Find(QStringLiteral("TP010")), nullptr);
    EXPECT_EQ(c.Find(QStringLiteral("ZEV589")), nullptr);
    const QStringList informes = ModulesOf(c, QStringLiteral("Producción"), QStringLiteral("Informes"));
    const int at = informes.indexOf(QStringLiteral("OT050"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(informes.mid(at, 3), (QStringList{"OT050", "-", "PR514"}));
}

TEST(MenuModules, EachOptionAddsItsRows)
{
    struct Case {
        int option;
        QStringList codes;
        int moreModules;
    };
    const Case cases[] = {
        {1, {"PR538", "VE295"}, 2},
        {2, {"PR361", "VE260", "TP010", "TP020", "TP021", "ZEV589"}, 6},
        {3, {"JX001", "JX002", "JX003", "JX004", "JX005"}, 5},
    };
    TkxModulesCollection none;
    RegisterMenuModules(none);
    for (const Case& k : cases) {
        TInstallationOptions o;
        o.LeadTimeAnalyses = k.option == 1;
        o.ShopLink = k.option == 2;
        o.ToursLink = k.option == 3;
        TkxModulesCollection c;
        RegisterMenuModules(c, o);
        for (const QString& code : k.codes) EXPECT_NE(c.Find(code), nullptr) << k.option << " " << code.toStdString();
        EXPECT_EQ(CountOf(c).modules, CountOf(none).modules + k.moreModules) << k.option;
    }
}

TEST(MenuModules, FindIgnoresCaseAndCodesWithLettersAfterTheDigitsAreOrdinary)
{
    TkxModulesCollection c;
    RegisterMenuModules(c);
    ASSERT_NE(c.Find(QStringLiteral("ve302")), nullptr);
    EXPECT_EQ(c.Find(QStringLiteral("ve302"))->Caption, QStringLiteral("Entrar"));
    for (const char* code : {"PR023E", "PR335B", "ZEV516A", "ZEV576PC"}) EXPECT_NE(c.Find(QString::fromLatin1(code)), nullptr) << code;
    // Captions keep their spacing as the menu shows them.
    EXPECT_EQ(c.Find(QStringLiteral("SI200"))->Caption, QStringLiteral("Cerrar Sesión     Ctrl+Alt+C"));
    EXPECT_EQ(c.Find(QStringLiteral("SI051"))->Caption, QStringLiteral("Conectar "));
}

TEST(MenuModules, WorkshopSubAreaHasNoCaptionUntilACompanyOpens)
{
    TkxModulesCollection c;
    TkxModule* workshop = RegisterMenuModules(c);
    ASSERT_NE(workshop, nullptr);
    EXPECT_EQ(workshop->Level, 1);
    EXPECT_TRUE(workshop->Caption.isEmpty());
    EXPECT_EQ(ModulesOf(c, QStringLiteral("Taller"), QString()).value(0), QStringLiteral("OT021"));
}

TEST(MenuModules, RegisteringAgainReplacesTheRows)
{
    TkxModulesCollection c;
    RegisterMenuModules(c);
    const int count = c.Count();
    RegisterMenuModules(c);
    EXPECT_EQ(c.Count(), count);
}

} // namespace
