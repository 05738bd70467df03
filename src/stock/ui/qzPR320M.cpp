/*
 * Asks for a single date in an options sheet. Fecha() finds the row by the name mfOnCreate gave
 * it, and an empty row becomes an invalid QDateTime.
 */
#include "stock/ui/qzPR320M.h"

#include "framework/windows/kxDSheet.h"

namespace stock {

namespace {
const QString kFechaPR320M = QStringLiteral("Fecha");
} // namespace

void TqzPR320M::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Duplicar"));
    OptionSheet->Add(kFechaPR320M, kFechaPR320M, ntDate);
}

void TqzPR320M::Execute() { SetModalResult(mrOk); }

QDateTime TqzPR320M::Fecha() const
{
    const Variant v = OptionSheet->NodeByName(kFechaPR320M)->GetValue();
    return v.IsEmpty() ? QDateTime() : v.ToDateTime();
}

} // namespace stock
