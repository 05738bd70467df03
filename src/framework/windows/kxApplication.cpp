#include "framework/windows/kxApplication.h"

#include "framework/data/kxDBErr.h"
#include "framework/data/kxExceptions.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

TkxApplication::TkxApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallDialogKeys(*this);
}

TkxApplication::~TkxApplication() = default;

bool TkxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleApplicationException(receiver, e);
    } catch (...) {
        // Something that is not an exception class: shown and logged like
        // any unexpected error.
        HandleApplicationException(receiver, EkxBase(QStringLiteral("Error desconocido.")));
    }
    return false;
}

namespace {

const char kEnterPressesDefault[] = "kxEnterPressesDefault";

// A control that takes a typed value (not a button, not a multi-line text).
bool IsField(const QWidget* w)
{
    if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)) return true;
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* parent = edit->parentWidget();
        return !qobject_cast<const QAbstractSpinBox*>(parent) && !qobject_cast<const QComboBox*>(parent);
    }
    return false;
}

int FieldCount(const QDialog* dialog)
{
    int count = 0;
    for (const QWidget* w : dialog->findChildren<QWidget*>())
        if (IsField(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) ++count;
    return count;
}

} // namespace

bool TkxDialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    // The key reaches the dialog itself when its field did not take it,
    // just before the dialog would press its default button.
    if (event->type() != QEvent::KeyPress) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (dialog->property(kEnterPressesDefault).toBool()) return false;
    QWidget* focused = dialog->focusWidget();
    if (!focused || !IsField(focused) || FieldCount(dialog) < 2) return false;
    // The next control of the dialog's focus chain, as Tab moves.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &tab);
    return true;
}

void InstallDialogKeys(QCoreApplication& application)
{
    if (application.property("kxDialogKeys").toBool()) return;
    application.setProperty("kxDialogKeys", true);
    application.installEventFilter(new TkxDialogKeys(&application));
}

void SetEnterPressesDefault(QDialog* dialog)
{
    dialog->setProperty(kEnterPressesDefault, true);
}
