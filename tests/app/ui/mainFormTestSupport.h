// The program's connection settings pointed at the test database, as the
// main window tests start the program on it, the stand-in sales window
// those tests open from the menu, and the stage of the tests that walk the
// menu as a new user does.
#pragma once

#include "app/dmUsuarios.h"
#include "app/kxBDScript.h"
#include "app/ui/appProgram.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/qzMainForm.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/qzGN901B.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestSecrets.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

// Stands for a sales window of the program. The window registry is one per
// process, so every test of the program registers this one class under the
// sales windows' names ("TqzVE302", "TqzVE301").
class TqzTstVentas : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Albaranes de Venta"));
        auto* layout = new QVBoxLayout(ClientArea());
        layout->addWidget(new QLabel(QStringLiteral("Ventana abierta desde el menú")));
        resize(360, 160);
    }
};

// The first company of a new database as a user makes it: the company
// editor's proposal ("EMPRESA 1") accepted; what the main window's
// CreateFirstCompany does without showing the editor.
inline bool KxAcceptFirstCompany(TkxConnection& connection)
{
    masters::TGN901B editor(nullptr, &connection);
    editor.PrepareCreate(true);
    editor.PressOk();
    return editor.result() == QDialog::Accepted;
}

// Before the program starts in a test: its settings in the folder, no
// session, an empty module catalogue and the whole program registered.
inline void KxPrepareProgram(const QTemporaryDir& config)
{
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_STATE_HOME", config.path().toUtf8());
    Session() = TkxSession();
    ModulesCollection().Clear();
    RegisterLibraries(app::ProgramLibraries());
}

// The desktop's part in a click: a window clicked comes to the front with
// the keyboard (click to focus), unless a menu is dropped or a dialog
// holds the program. The offscreen platform has no window manager to do
// it, so the keys of a walk would go to the window that had them.
class TkxClickToFocus : public QObject {
public:
    TkxClickToFocus() { qApp->installEventFilter(this); }
    ~TkxClickToFocus() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress || QApplication::activePopupWidget()) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isVisible()) return false;
        QWidget* window = w->window();
        if (window == QApplication::activeWindow() || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            return false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return false;
        QApplication::setActiveWindow(window);
        return false;
    }
};

// A new database, its first administrator ("Admin", who chooses his first
// password) and its first company, with the whole program registered and
// its shipped data at hand: where a new user starts. Every message is kept
// in messages and answered as Enter would, but the company takes the model
// chart only when modelChart is set: the tests write the accounts they use.
class NewProgramMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.MakeOwnDatabase();
        KxPrepareProgram(config);
        clickToFocus = std::make_unique<TkxClickToFocus>();
        app::SetProgramDataFolder(QStringLiteral(KX_DATA_FOLDER));
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            if (!modelChart && r.message == QStringLiteral("¿Desea Copiar el Plan Contable Modelo?")) return int(mrNo);
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        clickToFocus.reset();
        app::SetProgramDataFolder(QString());
        Session() = TkxSession();
        ModulesCollection().Clear();
        masters::RegistroEmpresaActiva() = masters::TqzRegistroEmpresaActiva();
    }
    // Starts the program in form, shown at 1100 x 720, up to the first
    // company open.
    void Start(app::TqzMainForm& form)
    {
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
        form.AskNewPassword = [](app::TdcUsuarios2*, const QString&, QString& chosen) {
            chosen = QStringLiteral("Primera#Clave-2024");
            return true;
        };
        form.show();
        form.setWindowState(Qt::WindowNoState);
        form.resize(1100, 720);
        form.Start();
    }
    // Started as Start does, the program's window then active as the
    // desktop makes it, so that a walk's keys reach its focused widget.
    void StartForKeys(app::TqzMainForm& form)
    {
        Start(form);
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // The entry of the main menu's area and sub-area clicked (it must be
    // offered, not greyed, and open one window): the window it opened.
    TkxModuleForm* RunEntry(app::TqzMainForm& form, const QString& area, const QString& subArea, const QString& entry)
    {
        app::TMainMenuForm* menu = form.MainMenu();
        if (!menu) return nullptr;
        menu->OpenArea(menu->AreaCaptions().indexOf(area));
        const int sub = menu->SubAreaCaptions().indexOf(subArea);
        EXPECT_GE(sub, 0) << subArea.toStdString();
        if (sub < 0) return nullptr;
        menu->OpenSubArea(sub);
        EXPECT_TRUE(menu->ModulePanelShown());
        const int row = menu->ModuleCaptions().indexOf(entry);
        EXPECT_GE(row, 0) << menu->ModuleCaptions().join(u'|').toStdString();
        if (row < 0) return nullptr;
        EXPECT_FALSE(menu->GreyedModules().contains(row));
        const int before = form.MdiArea()->subWindowList().size();
        menu->RunModule(row);
        QApplication::processEvents();
        EXPECT_EQ(form.MdiArea()->subWindowList().size(), before + 1) << messages.join(u'|').toStdString();
        if (form.MdiArea()->subWindowList().size() != before + 1) return nullptr;
        return qobject_cast<TkxModuleForm*>(form.MdiArea()->subWindowList().last()->widget());
    }

    QTemporaryDir config;
    std::unique_ptr<TkxClickToFocus> clickToFocus;
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    QStringList messages;
    bool modelChart = false;

private:
    TkxMessagePresenter m_presenter;
};
