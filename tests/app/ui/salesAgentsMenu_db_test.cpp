// The sales agents' entries of the main menu as a new user meets them: a
// new database, its first administrator and first company, then "Ventas >
// Vendedores": "Entrar" (VE901), "Grupos Comisiones" (VE902), "Tabla
// Comisiones" (VE903) and "Diario Comisiones" (VE422) each open their
// window; the commission table's is saved as a picture of the program.
#include "app/ui/mainFormTestSupport.h"
#include "support/ui/kxTestShots.h"

using namespace app;

namespace {

using SalesAgentsMenu = NewProgramMenu;

TEST_F(SalesAgentsMenu, EachEntryOpensItsWindow)
{
    TqzMainForm form;
    Start(form);
    ASSERT_TRUE(form.CompanyOpen()) << messages.join(u'|').toStdString();

    const struct {
        const char* entry;
        const char* window;
        const char* title;
    } entries[] = {{"Entrar", "TqzVE901", "Vendedores"},
                   {"Grupos Comisiones", "TqzVE902", "Grupos Comisiones"},
                   {"Tabla Comisiones", "TqzVE903", "Tabla Comisiones"},
                   {"Diario Comisiones", "TqzVE422", "Diario de Comisiones"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(entries[i].window);
        TkxModuleForm* window = RunEntry(form, QStringLiteral("Ventas"), QStringLiteral("Vendedores"),
                                         QString::fromUtf8(entries[i].entry));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ClassName(), QString::fromLatin1(entries[i].window));
        EXPECT_EQ(window->Title(), QString::fromUtf8(entries[i].title));
        if (i == 2) {
            const QImage shot = form.grab().toImage();
            EXPECT_TRUE(shot.save(KxTestFilePath(QStringLiteral("VURaru_nueva_VE903.png")), "PNG"));
            EXPECT_EQ(KxControlsShownProblems(shot, &form, {window}), QString());
        }
    }
    form.close();
}

} // namespace
