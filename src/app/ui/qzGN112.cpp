/*
 * Deletes audit history up to a date chosen by the user. mfOnCreate builds three named rows, with
 * both history kinds off, and Execute reads them back by the same names. The purge runs only after
 * the confirmations and the access check, in that order.
 */
#include "app/ui/qzGN112.h"

#include "app/kxDlgAvancedUser.h"
#include "app/qzAuditoriaDataComponent.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"

#include <QPushButton>

namespace app {

namespace {

const QString kDate = QStringLiteral("FechaBorrado");
const QString kAccesses = QStringLiteral("AuditoriaAccesos");
const QString kChanges = QStringLiteral("AuditoriaTablas");

} // namespace

// Run on 10/05/2024 this gives 10/05/2021; from 29 February, Qt falls back to the 28th when the
// target year has no such day.
QDate TqzGN112::DefaultDate(const QDate& today)
{
    return today.addYears(-3);
}

void TqzGN112::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Borrar Históricos de Auditorías"));
    btnStart->setText(QStringLiteral("B O R R A R"));
    OptionSheet->Add(QStringLiteral("Borrar Hasta Fecha"), kDate, ntDate)->SetValue(Variant(QDateTime(DefaultDate(), QTime())));
    OptionSheet->Add(QStringLiteral("Borrar Histórico Accesos"), kAccesses, ntBoolean)->SetValue(Variant(false));
    OptionSheet->Add(QStringLiteral("Borrar Histórico Cambios en Tablas"), kChanges, ntBoolean)->SetValue(Variant(false));
}

void TqzGN112::Execute()
{
    const Variant dateValue = OptionSheet->NodeByName(kDate)->GetValue();
    const bool accesses = OptionSheet->NodeByName(kAccesses)->GetValue().ToBool();
    const bool changes = OptionSheet->NodeByName(kChanges)->GetValue().ToBool();
    const QDate date = dateValue.IsEmpty() ? QDate() : dateValue.ToDateTime().date();
    // An empty date row becomes an invalid QDate, so it ends here like a run with neither history
    // chosen.
    if ((!accesses && !changes) || !date.isValid()) return;
    const QString dateText = date.toString(QStringLiteral("dd/MM/yyyy"));
    QString question = QStringLiteral("ATENCIÓN: Confirma que desea:     \n");
    if (accesses) question += QStringLiteral("\n   ·") + OptionSheet->NodeByName(kAccesses)->Caption();
    if (changes) question += QStringLiteral("\n   ·") + OptionSheet->NodeByName(kChanges)->Caption();
    question += QStringLiteral("\n\nHasta la Fecha: ") + dateText;
    if (!WarningYesNo(question, QString(), 2)) return;
    // Asked only for dates after the default: with a default of 10/05/2021, that day passes and
    // 11/05/2021 needs the second answer.
    if (date > DefaultDate() &&
        !WarningYesNo(QStringLiteral("Es recomandable que al menos se conserven dos años de histórico de auditorias.\n\n"
                                     "¿Confirma esta Fecha de BORRADO: ") +
                          dateText + QStringLiteral(" aunque esta, borre información más reciente?"),
                      QString(), 2))
        return;
    // No result is read, so a refusal can stop the purge only by throwing.
    CheckRestrictedModuleAccess(CurrentUserLogin());
    {
        TkxHourglass hourglass;
        PurgeAuditHistory(*Connection(), accesses, changes, date);
    }
    ShowMessageKind(QStringLiteral("Borrado Finalizado"), QString(), TMsgDlgType::mtInformation);
    SetModalResult(mrOk);
}

} // namespace app
