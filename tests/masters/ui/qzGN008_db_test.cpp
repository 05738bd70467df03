// The accounting groups windows and the accounts configuration: the
// "&Cuentas" action posts the group being edited and opens the accounts
// window, whose new rows show the accounts expanded to sub-accounts.
#include "masters/ui/qzGN008.h"
#include "masters/ui/qzGN010.h"
#include "masters/ui/qzGN030.h"
#include "masters/dmAuxiliares.h"
#include "mastersWindowsFixture.h"

#include "framework/windows/kxGrids.h"

#include <QAction>

using namespace masters;

namespace {

// Looks through the main window's MDI area for an open accounts window and gives null when there
// is none. The first test needs this because the action that opens the window hands nothing back:
// it appends a group, triggers the action, then checks both the posted row and the window found
// here. The second test opens the accounts window directly and checks its row order and the values
// of a new row.
TqzGN010* AccountsWindow(QMdiArea* area)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        if (auto* w = dynamic_cast<TqzGN010*>(sub->widget())) return w;
    return nullptr;
}

TEST_F(MastersWindows, GroupWindowsPostTheGroupAndOpenTheAccountsConfiguration)
{
    const struct {
        const char* window;
        const char* title;
        const char* table;
    } cases[] = {{"TqzGN008", "Grupos Contables Negocio", "GruposContablesNegocio"},
                 {"TqzGN030", "Grupos Contables Productos", "GruposContablesProductos"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Codigo", "Descripcion"}));
        TDataSet* ds = w->MainDataSet();
        // The group is left unposted on purpose of the check: the row found in the table after the
        // action can only come from the action itself.
        ds->Append();
        ds->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("nacional"));
        auto* action = w->findChild<QAction*>(QStringLiteral("actCuentasContables"));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QStringLiteral("Tabla Configuración Cuentas Contables"));
        action->trigger();
        QApplication::processEvents();
        // The company is filled in without being typed, and "nacional" is stored with a capital.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM %1").arg(QLatin1String(c.table))), QStringList{"1|Nacional"});
        TqzGN010* accounts = AccountsWindow(main->MdiArea());
        ASSERT_NE(accounts, nullptr);
        EXPECT_EQ(accounts->Title(), QStringLiteral("Tabla Configuración Cuentas Contables"));
        // Both windows are closed and flushed before the next case, so that AccountsWindow cannot
        // find the one opened by this case.
        accounts->close();
        w->close();
        FlushDeletes();
    }
}

TEST_F(MastersWindows, AccountsConfigurationNewRowShowsFullSubaccounts)
{
    // The business and product groups the rows name.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo) VALUES (1, 'X'), (1, 'Y'), (2, 'A')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'A'), (1, 'B'), (2, 'A')"));
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO GruposContablesCtas (Empresa, GrupoContableProducto, GrupoContableNegocio, CtaVentas) VALUES "
        "(1, 'B', 'X', '70000002'), (1, 'A', 'Y', '70000003'), (1, 'A', 'X', '70000004'), (2, 'A', 'A', '70000009')"));
    auto* w = Open<TqzGN010>(QStringLiteral("TqzGN010"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"GrupoContableProducto", "GrupoContableNegocio", "CtaVentas", "CtaCompras"}));
    QStringList order;
    TDataSet* ds = w->MainDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) order << ds->FieldByName(QStringLiteral("CtaVentas"))->AsString();
    // Sorted by product group, then business group: A/X, A/Y, B/X. The account numbers run the
    // other way, so sorting by CtaVentas would fail here, and company 2's 70000009 must be absent.
    EXPECT_EQ(order, (QStringList{"70000004", "70000003", "70000002"}));

    main->Action(QStringLiteral("actDataSetInsert"))->trigger();
    // The accounts come out eight digits long, matching the ContableSubcuentasLong of 8 set by the
    // fixture's SetUp.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CtaVentas"))->AsString(), QStringLiteral("70000001"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CtaCompras"))->AsString(), QStringLiteral("60000001"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CtaCostes"))->AsString(), QStringLiteral("60200001"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CtaExistencias"))->AsString(), QStringLiteral("32500001"));
    // Blanks alone count as no account: the field ends up empty, and no question is asked about
    // it.
    ds->FieldByName(QStringLiteral("CtaCompras"))->SetText(QStringLiteral("  "));
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("CtaCompras"))->AsString().isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
