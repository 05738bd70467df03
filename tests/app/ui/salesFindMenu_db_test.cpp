// The sales documents' find windows as a new user meets them: a new
// database, its first administrator and first company, then "Buscar" under
// each of "Ventas > Presupuestos", "Pedidos", "Albaranes" and "Facturas"
// opens its window, empty and ready for a search.
#include "app/ui/mainFormTestSupport.h"
#include "support/ui/kxTestShots.h"

using namespace app;

namespace {

using SalesFindMenu = NewProgramMenu;

TEST_F(SalesFindMenu, EachBuscarOpensItsFindWindow)
{
    TqzMainForm form;
    Start(form);
    ASSERT_TRUE(form.CompanyOpen()) << messages.join(u'|').toStdString();

    const struct {
        const char* subArea;
        const char* window;
        const char* title;
    } entries[] = {{"Presupuestos", "TqzVE101", "Buscar Presupuestos"},
                   {"Pedidos", "TqzVE201", "Buscar Pedidos Ventas"},
                   {"Albaranes", "TqzVE301", "Buscar Albaranes Ventas"},
                   {"Facturas", "TqzVE401", "Buscar Facturas Ventas"}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.window);
        TkxModuleForm* window = RunEntry(form, QStringLiteral("Ventas"), QString::fromUtf8(e.subArea), QStringLiteral("Buscar"));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ClassName(), QString::fromLatin1(e.window));
        EXPECT_EQ(window->Title(), QString::fromUtf8(e.title));
        const QImage shot = form.grab().toImage();
        EXPECT_TRUE(shot.save(KxTestFilePath(QStringLiteral("VURaru_buscar_%1.png").arg(QString::fromLatin1(e.window))), "PNG"));
        EXPECT_EQ(KxControlsShownProblems(shot, &form, {window}), QString());
    }
    form.close();
}

} // namespace
