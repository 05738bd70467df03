#include "products/ui/qzPR010E.h"

#include "framework/windows/kxDSheet.h"
#include "products/pcMedidas.h"

namespace products {

namespace {
QString NombreFilaPR010E(int i) { return QStringLiteral("Medida%1").arg(i); }
} // namespace

void TqzPR010E::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Buscar por Medidas"));
    for (int i = 1; i <= 4; ++i) OptionSheet->Add(QStringLiteral("Medida %1").arg(i), NombreFilaPR010E(i), ntCurrency);
}

QList<Money> TqzPR010E::Medidas() const
{
    QList<Money> medidas;
    for (int i = 1; i <= 4; ++i) {
        const Variant v = OptionSheet->NodeByName(NombreFilaPR010E(i))->GetValue();
        medidas << (v.IsEmpty() ? Money() : v.ToMoney());
    }
    return medidas;
}

QString TqzPR010E::Texto() const { return TextoMedidas(Medidas()); }

void TqzPR010E::Execute()
{
    Link().ResultValue = Variant(Texto());
    SetModalResult(mrOk);
}

} // namespace products
