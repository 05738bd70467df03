// The command line of the program and the catalogue changes of a company.
#include "app/qzStartup.h"
#include "app/qzMenuModules.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// The last parameter without a slash wins, so X, /s, Y gives the profile Y, with the switch in
// between not counted. The service cases show /s and /Servicio both starting the mode, while /Q
// and /q leave it off and are not taken for a profile either.
TEST(CommandLine, ProfileIsTheLastPlainParameterAndSlashSStartsTheServiceMode)
{
    struct Case {
        QStringList params;
        QString profile;
        bool service;
    };
    const Case cases[] = {
        {{}, QString(), false},
        {{"X", "/s", "Y"}, "Y", true},
        {{"/Servicio"}, QString(), true},
        {{"/Q", "Prueba"}, "Prueba", false},
        {{"/q"}, QString(), false},
        {{"A", "B"}, "B", false},
    };
    for (const Case& c : cases) {
        const TCommandLine line = ParseCommandLine(c.params);
        EXPECT_EQ(line.Profile, c.profile) << c.params.join(' ').toStdString();
        EXPECT_EQ(line.ServiceMode, c.service) << c.params.join(' ').toStdString();
    }
}

TEST(CompanyMenu, WorkshopCaptionAndPlantProtectionEntries)
{
    TkxModulesCollection c;
    TkxModule* workshop = RegisterMenuModules(c);
    masters::TqzRegistroEmpresaActiva company;
    products::TProductsOptions products;
    // OTTipo picks the caption of the workshop sub-area: 1 gives Vehículos and 0, set further
    // down, gives Máquinas. The same catalogue is used for all three calls, so each one starts
    // from what the one before left.
    company.OTTipo = 1;
    ApplyCompanyMenu(c, workshop, company, products);
    EXPECT_EQ(workshop->Caption, QStringLiteral("Vehículos"));
    // Still hidden as registered, because the plant protection option is off in this first call.
    EXPECT_EQ(c.Find(QStringLiteral("PV032"))->Visible, 0);

    company.OTTipo = 0;
    products.ControlarProductosFitosanitarios = true;
    ApplyCompanyMenu(c, workshop, company, products);
    EXPECT_EQ(workshop->Caption, QStringLiteral("Máquinas"));
    EXPECT_EQ(c.Find(QStringLiteral("PV032"))->Visible, 1);
    EXPECT_EQ(c.Find(QStringLiteral("VE032"))->Visible, 1);

    // A company without the option does not hide them again.
    products.ControlarProductosFitosanitarios = false;
    ApplyCompanyMenu(c, workshop, company, products);
    EXPECT_EQ(c.Find(QStringLiteral("VE032"))->Visible, 1);
}

TEST(CompanyMenu, ModuleEnabledNeedsAccessAndForRestrictedEntriesThePermission)
{
    // The session is shared by the process; a fresh one makes sure no restricted-area permission
    // is left over from another test.
    Session() = TkxSession();
    TkxModulesCollection c;
    RegisterMenuModules(c);
    // A code the catalogue does not hold counts as enabled, whereas a listed one starts with
    // Access 0 and is refused.
    EXPECT_TRUE(IsModuleEnabled(c, QStringLiteral("NOPE99")));
    EXPECT_FALSE(IsModuleEnabled(c, QStringLiteral("VE302")));
    c.Find(QStringLiteral("VE302"))->Access = 1;
    EXPECT_TRUE(IsModuleEnabled(c, QStringLiteral("ve302")));
    // GN081 is a restricted entry, so Access 1 alone is not enough until the session also has
    // UserRestrictedAreaAccess.
    c.Find(QStringLiteral("GN081"))->Access = 1;
    EXPECT_FALSE(IsModuleEnabled(c, QStringLiteral("GN081")));
    Session().UserRestrictedAreaAccess = true;
    EXPECT_TRUE(IsModuleEnabled(c, QStringLiteral("GN081")));
    Session() = TkxSession();
}

} // namespace
