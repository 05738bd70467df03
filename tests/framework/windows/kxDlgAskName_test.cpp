// The name dialog of views: a blank name is refused with its message and
// the dialog stays open; the name typed is given back, a cancel keeps the
// caller's.
#include "framework/windows/kxDlgAskName.h"

#include "framework/data/kxMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(AskNameDialog, BlankNamesAreRefusedAndTheDialogStaysOpen)
{
    QStringList messages;
    const auto saved = SetMessagePresenter([&](const TkxMessageRequest& r) {
        messages << r.message;
        return mrOk;
    });
    // The presenter is shared by the whole program and the one set here refers to a local list, so
    // it is put back however the test ends.
    struct Restore {
        TkxMessagePresenter p;
        ~Restore() { SetMessagePresenter(p); }
    } restore{saved};

    bool stillOpenAfterBlank = false;
    // The hook stands in for the plain run of the dialog. Execute blocks until the dialog closes,
    // so the clicks are queued first and run in its event loop.
    AskNameHook() = [&](TkxFormDlgAskName& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            dialog.edtNewName()->setText(QStringLiteral("   "));
            dialog.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
            // A click runs its handler before it returns, so the refusal has already happened
            // here; the three spaces count as blank.
            stillOpenAfterBlank = dialog.isVisible();
            dialog.edtNewName()->setText(QStringLiteral("Ventas 2026"));
            dialog.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
        });
        return dialog.Execute();
    };
    QString name = QStringLiteral("Estandard");
    EXPECT_TRUE(AskName(QStringLiteral("Nueva Vista"), name));
    // The hook refers to local variables and must not outlive them.
    AskNameHook() = nullptr;
    EXPECT_TRUE(stillOpenAfterBlank);
    EXPECT_EQ(messages, QStringList{QStringLiteral("El Nombre no puede quedarse en blanco")});
    EXPECT_EQ(name, QStringLiteral("Ventas 2026"));

    // Cancel keeps the caller's name.
    AskNameHook() = [](TkxFormDlgAskName& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click(); });
        return dialog.Execute();
    };
    name = QStringLiteral("Estandard");
    EXPECT_FALSE(AskName(QStringLiteral("Guardar Vista como"), name));
    AskNameHook() = nullptr;
    // AskName writes to its argument only when accepted.
    EXPECT_EQ(name, QStringLiteral("Estandard"));
}

} // namespace
