#include "sales/ui/qzVE202c.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"

namespace sales {

namespace {
const QString kFechaAlb = QStringLiteral("FechaAlb");
} // namespace

void TqzVE202c::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Crear Albarán"));
    SetButtonsMode(1);
    // One option: a small window, not the options windows' usual size.
    resize(440, 150);
    OptionSheet->Add(QString::fromUtf8("Fecha Albarán"), kFechaAlb, ntDate)->SetValue(Variant(CurrentDate()));
}

void TqzVE202c::Execute() { SetModalResult(mrOk); }

QDate TqzVE202c::GetFechaAlbaran() const { return OptionSheet->NodeByName(kFechaAlb)->GetValue().ToDateTime().date(); }

} // namespace sales
