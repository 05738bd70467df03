// The dialog that unlocks the restricted areas.
#include "app/usersFixture.h"

#include "framework/windows/kxApplication.h"
#include "app/ui/kxDlgAvancedUserForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace app;

// The widget application of this test program.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

TEST_F(Users, RestrictedAreaDialogStaysOpenUntilAPermittedUserTypesHisPassword)
{
    AddUser(3, "jefa", "Jefa#2024", "Ventas", "", 1);
    TfrmAccessoAreaRestringida dialog(conn.get());
    dialog.SetLogin("jefa", true);
    EXPECT_FALSE(dialog.edtUsuario()->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "Acceso a Area Restringida");
    QTimer::singleShot(0, &dialog, [&] {
        dialog.edtContrasenya()->setText("mal");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()); // a wrong password keeps it open, without a message
        dialog.edtContrasenya()->setText("Jefa#2024");
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dialog.edtContrasenya()->echoMode(), QLineEdit::Password);
}
