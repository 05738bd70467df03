/*
 * Asks for a model product code in a one-row option sheet and remembers the answer. Loading puts
 * the stored code in the row, and accepting writes back what GetProductoModelo returns.
 */
#include "products/ui/qzPR002M.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"

namespace products {

namespace {
// Names both the row and the stored setting, so changing it would leave the stored choices unread.
const QString kPR002MModelo = QStringLiteral("ProductoModelo");
} // namespace

void TqzPR002M::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Copiar Producto Modelo"));
    TkxDataSheetNode* modelo = OptionSheet->Add(QStringLiteral("Producto Modelo"), kPR002MModelo, ntString);
    modelo->LookupModule = QStringLiteral("TqzPR010");
}

void TqzPR002M::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kPR002MModelo)->SetValue(Variant(ReadUserString(kPR002MModelo, QString())));
}

void TqzPR002M::Execute()
{
    SetModalResult(mrOk);
    WriteUserString(kPR002MModelo, GetProductoModelo());
}

QString TqzPR002M::GetProductoModelo() const
{
    // An empty row gives an empty string, and outer spaces are dropped: " P01 " returns "P01".
    const Variant v = OptionSheet->NodeByName(kPR002MModelo)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

} // namespace products
