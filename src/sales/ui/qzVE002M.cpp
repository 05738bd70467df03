/*
 * Asks for the code of a model customer in an options form with one integer row. mfOnCreate adds
 * the row, LoadUserSettings fills it with the code remembered for the user, and Execute stores the
 * code found there when the form is accepted.
 */
#include "sales/ui/qzVE002M.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"

namespace sales {

namespace {

const QString kClienteModelo = QStringLiteral("ClienteModelo");

} // namespace

void TqzVE002M::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Copiar Cliente Modelo"));
    TkxDataSheetNode* modelo = OptionSheet->Add(QStringLiteral("Cliente Modelo"), kClienteModelo, ntInteger);
    modelo->LookupModule = QStringLiteral("TqzVE010");
}

void TqzVE002M::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    SetClienteModelo(ReadUserInteger(kClienteModelo, 0));
}

void TqzVE002M::Execute()
{
    SetModalResult(mrOk);
    WriteUserInteger(kClienteModelo, GetClienteModelo());
}

int TqzVE002M::GetClienteModelo() const
{
    // An empty row reads as 0, the same value used when no code was remembered.
    const Variant v = OptionSheet->NodeByName(kClienteModelo)->GetValue();
    return v.IsEmpty() ? 0 : static_cast<int>(v.ToInt());
}

void TqzVE002M::SetClienteModelo(int codigo)
{
    OptionSheet->NodeByName(kClienteModelo)->SetValue(Variant(codigo));
}

} // namespace sales
