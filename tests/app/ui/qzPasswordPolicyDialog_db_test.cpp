// The dialog in which a user chooses his own new password after login.
#include "app/usersFixture.h"

#include "framework/windows/kxApplication.h"
#include "app/ui/qzPasswordPolicyDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace app;

// Runs the password dialog for one user with a password and one without, and compares its title,
// the visibility of the old password field and the password handed back. AskOwnNewPassword blocks
// while the dialog is open, so a timer set beforehand fills in the fields and presses the button.
TEST_F(Users, OwnNewPasswordDialogAsksTheOldPasswordOnlyWhenThereIsOne)
{
    AddUser(3, "pedro", "Vieja#2024");
    AddUser(4, "vacio", "");
    TdcUsuarios2 users(nullptr, conn.get());
    struct Case {
        int user;
        QString titleStart;
        bool oldShown;
    } cases[] = {{3, "Cambiar Contraseña - ", true}, {4, "Asignar Contraseña - ", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(users.SelectByPK(c.user));
        QString title;
        bool oldShown = false;
        // Fires once the dialog's own event loop runs. Title and visibility are read here because
        // the dialog is gone, or hidden, after the call; the captured locals outlive it.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            title = dialog->windowTitle();
            oldShown = dialog->findChild<QLineEdit*>("edtOld")->isVisible();
            if (oldShown) dialog->findChild<QLineEdit*>("edtOld")->setText("Vieja#2024");
            dialog->findChild<QLineEdit*>("edtNew")->setText("Nueva#Clave 1");
            dialog->findChild<QLineEdit*>("edtConfirm")->setText("Nueva#Clave 1");
            dialog->findChild<QPushButton*>("btnAceptar")->click();
        });
        QString chosen;
        EXPECT_TRUE(AskOwnNewPassword(&users, "Vieja#2024", chosen));
        EXPECT_EQ(chosen, "Nueva#Clave 1");
        EXPECT_TRUE(title.startsWith(c.titleStart)) << title.toStdString();
        EXPECT_EQ(oldShown, c.oldShown);
    }
}
