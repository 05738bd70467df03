// The module catalogue against the figures of its definition: 16 areas,
// 111 sub-areas and 452 module rows with every installation option on,
// the restricted and hidden rows, and the rows each option adds.
#include "app/qzMenuModules.h"

#include "framework/data/kxClass.h"

#include <QSet>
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

TEST(MenuModules, FiguresWithEveryOptionOn)
{
    TkxModulesCollection c;
    RegisterMenuModules(c, AllOptions());
    const Counts n = CountOf(c);
    EXPECT_EQ(n.areas, 16);
    EXPECT_EQ(n.subAreas, 111);
    EXPECT_EQ(n.modules, 452);
    // Six codes are listed twice: OT040, OT043, OT050, CA003, CA005, GN088.
    EXPECT_EQ(n.distinct, 452 - 6);
    EXPECT_EQ(n.restricted, 19);
}

TEST(MenuModules, EveryEntryStartsWithoutAccessAndOnlyTwoAreHidden)
{
    TkxModulesCollection c;
    RegisterMenuModules(c, AllOptions());
    QStringList hidden;
    for (int i = 0; i < c.Count(); ++i) {
        EXPECT_EQ(c[i]->Access, 0);
        if (!c[i]->Visible) hidden << c[i]->Code;
    }
    EXPECT_EQ(hidden, (QStringList{QStringLiteral("PV032"), QStringLiteral("VE032")}));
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
