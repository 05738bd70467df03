// Every window the program registers under a module's code can be reached:
// from its entry of the menu (the entry of its number: "VE302" for
// "TqzVE302B"), or, for the modules below, from the windows and lookups
// that open them. A new module window without either fails here.
#include "app/menuCodesFixture.h"
#include "app/qzMenuModules.h"
#include "app/ui/appProgram.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxLibrary.h"
#include "framework/windows/kxModulsFactoryClasses.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Modules that other windows or lookups open, not the menu: the masters'
// tables (GN0xx), the users grid and company access (GN080, GN086), the
// designs (GN099), the product sheets and tables (PR0xx, PR1xx), the
// supplier's detail windows (PV003, PV005-PV009), the
// customers' and sales' detail windows (VE0xx, VE303, the invoice VE402
// opened from its search, VE403-VE405, VE508, VE801, VE906), the ledger's
// account windows (ZEV511, ZEV533, ZEV561, ZEV565, ZEV582), the remittance
// CA642, the collection remittances' finder CA641 (their window's Find), the
// payment remittances' search CA341 (their window's Find), the cash desk's
// bill selections CA644 (the cash desk's window opens them), the banks grid
// CA001 (the bank card's pick list), the till's TP304, the cash movement's
// docked lists CX010D and CX010E, the receipts of a remittance CA630C
// (the remittance's window opens it) and the search of blocked batches
// PR366 (the batch blocks' window opens it), the purchase invoice PV402
// (opened from its search and by the invoicing) with its posting and VAT
// windows PV402C, PV402D and PV403 and its bills PV405, the print of a purchase
// invoice PV410 (the purchase invoice window opens it) and the sales order
// made from a purchase order PV296 (the purchase order window opens it).
const QSet<QString>& OpenedFromOtherWindows()
{
    static const QSet<QString> numbers{
        "CA001", "CA341", "CA630", "CA641", "CA642", "CA644", "CX010", "GN003", "GN015", "GN016", "GN017", "GN018", "GN019", "GN020", "GN021", "GN022", "GN027", "GN033", "GN034",
        "GN035", "GN037", "GN038", "GN041", "GN042", "GN046", "GN047", "GN048", "GN049", "GN050", "GN051", "GN052", "GN054",
        "GN055", "GN056", "GN080", "GN086", "GN099", "GN101", "GN111", "GN910", "PR003", "PR006", "PR007", "PR008", "PR009",
        "PR012", "PR013", "PR014", "PR016", "PR017", "PR018", "PR019", "PR024", "PR025", "PR026", "PR027", "PR028", "PR029",
        "PR032", "PR035", "PR354", "PR366", "PR036", "PR050", "PR051", "PR102", "PR121", "PV003", "PV005", "PV006", "PV007", "PV008", "PV009",
        "TP304", "PV296", "PV402", "PV403", "PV405", "PV410", "VE003", "VE004", "VE005", "VE006", "VE007",
        "VE008", "VE009", "VE011", "VE012", "VE013", "VE082", "VE083", "VE303", "VE402", "VE403", "VE404", "VE405", "VE508",
        "VE801", "VE906", "ZEV511", "ZEV533", "ZEV561", "ZEV565", "ZEV582", "ZEV590"};
    return numbers;
}

// Modules the catalogue leaves without an entry on purpose, registered for
// their code only: the listing of the stock regularisations (PR322) and the
// database-side recalculation of stocks and costs (PR902).
const QSet<QString>& WithoutCatalogueEntry()
{
    static const QSet<QString> numbers{"PR322", "PR902"};
    return numbers;
}

struct TReach {
    QStringList withoutEntry;  // registered module windows nobody reaches
    QStringList listedInMenu;  // listed above, yet with their menu entry
    QStringList listedUnknown; // listed above, yet no window of that number
};

TReach Reach(const TkxModulesCollection& catalogue, const QStringList& registered)
{
    TReach r;
    QSet<QString> numbers;
    for (const QString& name : registered) {
        if (!name.startsWith(QLatin1String("Tqz"))) continue;
        const QString code = name.mid(3).toUpper();
        if (!test::IsModuleCode(code)) continue; // a window named for its subject, not a module
        const QString number = test::CodeNumber(code);
        numbers << number;
        if (catalogue.Find(code) || catalogue.Find(number) || OpenedFromOtherWindows().contains(number) ||
            WithoutCatalogueEntry().contains(number))
            continue;
        r.withoutEntry << name;
    }
    for (const QString& number : OpenedFromOtherWindows()) {
        if (catalogue.Find(number)) r.listedInMenu << number;
        if (!numbers.contains(number)) r.listedUnknown << number;
    }
    return r;
}

TInstallationOptions AllOptions()
{
    TInstallationOptions all;
    all.LeadTimeAnalyses = all.ShopLink = all.ToursLink = true;
    return all;
}

TEST(MenuModulesWindows, EveryRegisteredModuleWindowIsReachedFromTheMenuOrTheWindowsThatOpenIt)
{
    RegisterLibraries(ProgramLibraries());
    TkxModulesCollection catalogue;
    RegisterMenuModules(catalogue, AllOptions());
    const TReach r = Reach(catalogue, RegisteredModuleClasses());
    EXPECT_EQ(r.withoutEntry.join(u' ').toStdString(), "");
    EXPECT_EQ(r.listedInMenu.join(u' ').toStdString(), "");
    EXPECT_EQ(r.listedUnknown.join(u' ').toStdString(), "");
}

TEST(MenuModulesWindows, AWindowOfANewModuleWithoutItsEntryIsFound)
{
    TkxModulesCollection catalogue;
    RegisterMenuModules(catalogue, AllOptions());
    const QStringList registered{"TqzVE302", "TqzVE302B", "TqzVE402C", "TqzActualizarBD", "TqzVE777", "TqzVE302Z"};
    // VE302's windows have their entry, VE402's are opened by others, and a
    // window named for its subject is no module: only VE777 is unreached.
    EXPECT_EQ(Reach(catalogue, registered).withoutEntry, QStringList{"TqzVE777"});
}

} // namespace
