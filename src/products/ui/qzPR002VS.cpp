#include "products/ui/qzPR002VS.h"

#include "products/dmVariantes.h"

namespace products {

void TqzPR002VS::mfOnCreate()
{
    TqzPR002BaseV::mfOnCreate();
    SetTitle(QStringLiteral("Stocks Variantes"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetDefaultColumns(QStringLiteral("Variante;StockTotal;"));
    SetModo(kModoStocks);
    SetGridMode(1);
}

void TqzPR002VS::LoadUserSettings()
{
    TqzPR002BaseV::LoadUserSettings();
    // A layout stored before a warehouse was opened still shows it.
    AddColumnasAlmacenes();
}

} // namespace products
