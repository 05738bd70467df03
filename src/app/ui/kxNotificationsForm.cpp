/*
 * Shows the dataset of the TdcNotifications that called the window and turns a double click on a
 * row into opening the module it names. Creation looks the caller up once and keeps the pointer;
 * the other methods reach the dataset through it and the notifier through its parent. They test
 * for null first, so a caller of another kind leaves the window without data.
 */
#include "app/ui/kxNotificationsForm.h"

#include "app/kxNotifications.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

namespace app {

void TfrmNotifications::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Notificaciones"));
    SetDefaultColumns(QStringLiteral("Title;Text;"));
    m_notifications = dynamic_cast<TdcNotifications*>(Link().Caller.data());
    if (m_notifications && m_notifications->DataSet()) {
        TDataSet* ds = m_notifications->DataSet();
        // The dataset belongs to the caller and may already be open, so it is opened only when it
        // is not.
        if (!ds->Active()) ds->Open();
        DataSets().Add(ds);
        SetDataSet(ds);
        SetGridDataSet(ds);
    }
    SetGridMode(1);
    if (TkxDBGrid* grid = Grid()) {
        grid->SetFixedColor(QColor(221, 221, 221));
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, QColor(233, 233, 233));
        grid->setPalette(palette);
    }
    QMenu* menu = AddMenu(QStringLiteral("Notificaciones"), QStringLiteral("mnuNotificaciones"));
    AddAction(QStringLiteral("Borrar Todas"), menu, 0, QStringLiteral("actBorrarTodas"), QString(), [this] { ClearAll(); });
}

TkxNotifier* TfrmNotifications::Notifier() const
{
    return m_notifications ? dynamic_cast<TkxNotifier*>(m_notifications->parent()) : nullptr;
}

void TfrmNotifications::ClearAll()
{
    close();
    // Without a notifier there is no pending state to end, so the list itself is cleared.
    if (TkxNotifier* notifier = Notifier()) notifier->SetNotificationsPending(false);
    else if (m_notifications) m_notifications->Clear();
}

void TfrmNotifications::GridDblClick()
{
    TDataSet* ds = m_notifications ? m_notifications->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const QString module = ds->FieldByName(QStringLiteral("Module"))->AsString();
    if (module.isEmpty()) return;
    const int company = ds->FieldByName(QStringLiteral("Company"))->AsInteger();
    // Company 0 fits every company: while working in company 2, rows for 0 or 2 open, and a row
    // for 3 only shows the message and stays.
    if (company != 0 && company != CurrentCompany()) {
        ShowMessageKind(kNotificationOtherCompanyText + QString::number(company), QString(), TMsgDlgType::mtInformation);
        return;
    }
    // A class that does not exist fails here and the row stays.
    TkxModuleForm* window = CreateModule(module);
    window->ShowModule();
    ds->Delete();
    if (ds->IsEmpty()) {
        close();
        if (TkxNotifier* notifier = Notifier()) notifier->SetNotificationsPending(false);
    }
}

} // namespace app
