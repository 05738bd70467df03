/*
 * Uses one name, kModelo, both for the dialog's only row and for the user setting: the stored code
 * goes into the row on loading and is written back on accepting.
 */
#include "framework/reports/ui/qzGN097M.h"

#include "framework/data/kxMessages.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/windows/kxDSheet.h"

namespace {

const QString kModelo = QStringLiteral("FormatosDocumentoModelo");

} // namespace

void TqzGN097M::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Copiar Modelo"));
    TkxDataSheetNode* modelo = OptionSheet->Add(QStringLiteral("Modelo"), kModelo, ntString);
    modelo->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new TluFormatosDocumentosCab(owner); };
}

void TqzGN097M::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kModelo)->SetValue(Variant(ReadUserString(kModelo, QString())));
}

void TqzGN097M::Execute()
{
    SetModalResult(mrOk);
    WriteUserString(kModelo, GetModelo());
}

QString TqzGN097M::GetModelo() const
{
    const Variant v = OptionSheet->NodeByName(kModelo)->GetValue();
    // A row without a value reads as an empty string, which Execute then stores like any other
    // choice.
    return v.IsEmpty() ? QString() : v.ToString();
}
