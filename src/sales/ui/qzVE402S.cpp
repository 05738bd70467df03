/*
 * Shows one list row whose item index is itself the result, so a number stored with SetSerie comes
 * back from Serie without conversion.
 */
#include "sales/ui/qzVE402S.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxDSheet.h"

namespace sales {

namespace {
const QString kSerieVE402S = QStringLiteral("Serie");
} // namespace

void TqzVE402S::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Serie Factura"));
    SetButtonsMode(1);
    resize(420, 140);
    TkxDataSheetNode* serie = OptionSheet->Add(QStringLiteral("Serie"), kSerieVE402S, ntList);
    FillSeriesLetters(&serie->Items());
    serie->SetValue(Variant(0));
}

void TqzVE402S::Execute() { SetModalResult(mrOk); }

int TqzVE402S::Serie() const { return OptionSheet->NodeByName(kSerieVE402S)->GetAsInteger(); }

void TqzVE402S::SetSerie(int serie)
{
    // The range is the empty item plus 26 letters: 3 selects "C", while -1 or 27 falls back to 0.
    OptionSheet->NodeByName(kSerieVE402S)->SetValue(Variant(serie >= 0 && serie <= 26 ? serie : 0));
}

} // namespace sales
