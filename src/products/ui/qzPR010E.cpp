/*
 * Gathers four amounts in a dialog and hands the text made from them back through the window link;
 * its rows are found again by a name built from their number. FiltroPorMedidas drives the dialog
 * for a query window: it checks the selected filter row, runs the form modally, and reads the link
 * before freeing the form.
 */
#include "products/ui/qzPR010E.h"

#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"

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
        // An empty row still adds a default amount, so an entry's position stays its measure
        // number.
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

bool FiltroPorMedidas(TkxModuleViewsForm& ventana, const QString& tabla)
{
    if (!ventana.Sheet) return false;
    TkxDataSheetNode* row = ventana.Sheet->CurrentNode();
    const TkxQueryFilter* filter = FilterOfRow(row);
    if (!filter || filter->TableName.compare(tabla, Qt::CaseInsensitive) != 0 ||
        filter->FieldName.compare(QStringLiteral("Nombre"), Qt::CaseInsensitive) != 0)
        return false;
    TkxModuleForm* medidas = CreateModule(QStringLiteral("TqzPR010E"), &ventana);
    // True although no dialog came up: the row was the right one, so the key counts as handled.
    if (!medidas) return true;
    const bool ok = medidas->ShowModuleModal() == mrOk;
    const Variant texto = medidas->Link().ResultValue;
    FreeModule(medidas);
    // Cancelling leaves the filter as it was.
    if (ok && !texto.IsEmpty()) row->SetValue(Variant(texto.ToString()));
    return true;
}

} // namespace products
