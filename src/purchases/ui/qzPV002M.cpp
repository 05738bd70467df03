/*
 * Asks for one supplier code in a single option row and remembers it per user. The row made in
 * mfOnCreate is found by name in the other methods, so it must exist before settings load or
 * GetModelCode runs.
 */
#include "purchases/ui/qzPV002M.h"

#include "framework/windows/kxDSheet.h"

namespace purchases {

namespace {

const QString kProveedorModelo = QStringLiteral("ProveedorModelo");

} // namespace

void TqzPV002M::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Copiar Proveedor Modelo"));
    TkxDataSheetNode* modelo = OptionSheet->Add(QStringLiteral("Proveedor Modelo"), kProveedorModelo, ntInteger);
    modelo->LookupModule = QStringLiteral("TqzPV010");
}

void TqzPV002M::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kProveedorModelo)->SetValue(Variant(ReadUserInteger(kProveedorModelo, 0)));
}

void TqzPV002M::Execute()
{
    SetModalResult(mrOk);
    WriteUserInteger(kProveedorModelo, GetModelCode());
}

int TqzPV002M::GetModelCode() const
{
    const Variant v = OptionSheet->NodeByName(kProveedorModelo)->GetValue();
    // An emptied row gives 0, the same value LoadUserSettings falls back to when nothing was
    // saved.
    return v.IsEmpty() ? 0 : static_cast<int>(v.ToInt());
}

} // namespace purchases
