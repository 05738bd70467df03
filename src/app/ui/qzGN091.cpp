/*
 * Offers one yes/no row per recalculation and runs the operations of those set to yes, in the
 * order of RecalculationRows. Rows are created and read back by name from that same list, so it
 * must give the same names both times. Progress reaches the status bar through a shared hook that
 * is set only during the run.
 */
#include "app/ui/qzGN091.h"

#include "app/pcRecalculos.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QMdiSubWindow>

namespace app {

void TqzGN091::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Recalcular"));
    QStringList idle;
    for (const TkxRecalculationRow& row : RecalculationRows()) {
        OptionSheet->Add(row.Caption, row.Name, ntBoolean)->SetValue(Variant(false));
        if (!RecalculationRowHasWork(row)) idle << row.Caption;
    }
    // The rows whose tables this program does not have yet run nothing.
    if (!idle.isEmpty())
        ShowInfoBar(QStringLiteral("Nada que recalcular en este programa: ") + idle.join(QStringLiteral(", ")));
}

void TqzGN091::Execute()
{
    ShowWarning(QStringLiteral(
        "Por favor pida a todos los usuarios de VAVAZ que salgan antes de continuar con este Recalculo. Gracias"));
    TkxConnection* connection = MainConnection();
    // Checked before the hook is set or any operation starts, so a missing connection leaves
    // nothing half done.
    if (!connection) throw EkxException(QStringLiteral("No hay conexión con la base de datos."));
    {
        TkxHourglass hourglass;
        TkxStatusText status{QString()}; // cleared whatever happens
        RecalculationStatusHook() = [](const QString& text) { ModuleStatusBar().SetText(text); };
        // Removes the hook even when an operation throws. Being declared last it is destroyed
        // first, so the hook is gone before the status text is cleared.
        struct Unhook {
            ~Unhook() { RecalculationStatusHook() = nullptr; }
        } unhook;
        for (const TkxRecalculationRow& row : RecalculationRows()) {
            if (!OptionSheet->NodeByName(row.Name)->GetValue().ToBool()) continue;
            for (const QString& operation : row.Operations) RunRecalculation(operation, *connection);
        }
    }
    ShowMessageKind(QStringLiteral("Recalculo Finalizado"), QString(), TMsgDlgType::mtInformation);
    // A modal window closes through its result, one inside an MDI area through its subwindow, and
    // a free one by itself.
    if (ModalResult() == mrNone && InModalLoop()) SetModalResult(mrOk);
    else if (SubWindow()) SubWindow()->close();
    else close();
}

} // namespace app
