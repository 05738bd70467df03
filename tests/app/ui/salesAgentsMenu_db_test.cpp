// The sales agents' entries of the main menu as a new user meets them: a
// new database, its first administrator and first company, then "Ventas >
// Vendedores": "Entrar" (VE901), "Grupos Comisiones" (VE902), "Tabla
// Comisiones" (VE903) and "Diario Comisiones" (VE422) each open their
// window; the commission table's is saved as a picture of the program.
#include "app/dmUsuarios.h"
#include "app/kxBDScript.h"
#include "app/ui/appProgram.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/qzMainForm.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestDb.h"
#include "support/kxTestSecrets.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app;

namespace {

class SalesAgentsMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_STATE_HOME", config.path().toUtf8());
        Session() = TkxSession();
        ModulesCollection().Clear();
        RegisterLibraries(ProgramLibraries());
        SetProgramDataFolder(QStringLiteral(KX_DATA_FOLDER));
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        SetProgramDataFolder(QString());
        Session() = TkxSession();
        ModulesCollection().Clear();
        masters::RegistroEmpresaActiva() = masters::TqzRegistroEmpresaActiva();
    }

    QTemporaryDir config;
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    QStringList messages;

private:
    TkxMessagePresenter m_presenter;
};

TEST_F(SalesAgentsMenu, EachEntryOpensItsWindow)
{
    TqzMainForm form;
    form.AutoStart = false;
    form.CreateFirstCompany = KxAcceptFirstCompany;
    form.Terminate = [] {};
    form.ChooseCompany = [] { return -1; };
    form.Create({});
    KxPointSettingsAtTestDatabase(db);
    form.LoginDialog = [logins = 0](QString& user, QString& password) mutable {
        if (logins++) return false;
        user = QStringLiteral("Admin");
        password.clear();
        return true;
    };
    form.AskNewPassword = [](TdcUsuarios2*, const QString&, QString& chosen) {
        chosen = QStringLiteral("Primera#Clave-2024");
        return true;
    };
    form.show();
    form.setWindowState(Qt::WindowNoState);
    form.resize(1100, 720);
    form.Start();
    ASSERT_TRUE(form.CompanyOpen()) << messages.join(u'|').toStdString();

    TMainMenuForm* menu = form.MainMenu();
    ASSERT_NE(menu, nullptr);
    menu->OpenArea(menu->AreaCaptions().indexOf(QStringLiteral("Ventas")));
    const int vendedores = menu->SubAreaCaptions().indexOf(QStringLiteral("Vendedores"));
    ASSERT_GE(vendedores, 0);
    menu->OpenSubArea(vendedores);
    ASSERT_TRUE(menu->ModulePanelShown());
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
        const int row = menu->ModuleCaptions().indexOf(QString::fromUtf8(entries[i].entry));
        ASSERT_GE(row, 0) << menu->ModuleCaptions().join(u'|').toStdString();
        EXPECT_FALSE(menu->GreyedModules().contains(row));
        const int before = form.MdiArea()->subWindowList().size();
        menu->RunModule(row);
        QApplication::processEvents();
        ASSERT_EQ(form.MdiArea()->subWindowList().size(), before + 1) << messages.join(u'|').toStdString();
        auto* window = qobject_cast<TkxModuleForm*>(form.MdiArea()->subWindowList().last()->widget());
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
