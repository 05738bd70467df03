/*
 * Adds a sheet row for a registration date, whose button turns the row's text into two dates for
 * the picker and writes the picked range back as text.
 */
#include "tax/ui/siiFechaRegistro.h"

#include "framework/data/kxFilters.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxPickDateRange.h"
#include "tax/dmFacturasSII.h"

#include <memory>

namespace tax {

TkxDataSheetNode* AnadirFilaFechaRegistro(TkxDataSheet* hoja, QWidget* ventana, const QString& nombre)
{
    TkxDataSheetNode* fecha = hoja->Add(QStringLiteral("Fecha Registro"), nombre, ntString);
    fecha->EditStyle = 2;
    fecha->Items() = OpcionesFechaRegistroSII();
    fecha->OnButtonClick = [ventana](TkxDataSheetNode* node) {
        std::unique_ptr<TkxPickDateRangeForm> dialogo;
        {
            TkxHourglass reloj;
            dialogo = std::make_unique<TkxPickDateRangeForm>(ventana);
            QDate desde, hasta;
            ParseFechaRegistro(node->GetValue().IsEmpty() ? QString() : node->GetValue().ToString().trimmed(), desde, hasta);
            // An upper end of 31/12/9999 means no limit; it is passed as a null date, so the
            // picker shows an open end instead of that day.
            dialogo->SetRangeText(DateRangeToText(desde, hasta == QDate(9999, 12, 31) ? QDate() : hasta));
        }
        // Cancelling leaves the row's text untouched.
        if (dialogo->Execute()) node->SetValue(Variant(dialogo->RangeText()));
    };
    return fecha;
}

} // namespace tax
