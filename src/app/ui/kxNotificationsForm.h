// The list of pending notifications: a grid window over the main window's
// notifications (given as the window's caller). A double click opens the
// window a notification names; "Borrar Todas" empties the list.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace app {

class TdcNotifications;
class TkxNotifier;

class TfrmNotifications : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    // Opens the current row's window (in its company only), deletes the row
    // and, when the list is then empty, closes and ends the pending state.
    void GridDblClick() override;
    // Closes the window and ends the pending state, emptying the list.
    void ClearAll();
    // The list is the main window's: closing the window leaves it open, its
    // rows kept.
    void CloseData() override {}

    TdcNotifications* Notifications() const { return m_notifications; }

private:
    TkxNotifier* Notifier() const;

    TdcNotifications* m_notifications = nullptr;
};

inline const QString kNotificationOtherCompanyText =
    QStringLiteral("Para abrir el modulo asociado a esta notificación debe primero cambiar a la empresa: ");

} // namespace app
