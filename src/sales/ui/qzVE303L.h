// "Lineas Albarán" (VE303L): the product lines of a delivery note that still
// have containers to pack (an over-packed line with its negative pending
// value included), several of which the user ticks; the contents window of
// a package (VE303C) adds the ticked ones to it. The link value is the
// note's number. The totals bar adds the pending containers of the ticked
// rows per unit of measure. "  OK  ", Enter or a double click closes the
// window with the modal result OK; the caller reads Marcadas() before it
// frees the window. Opened by class, never registered.
#pragma once

#include "framework/windows/kxModulGridMultiSelect.h"
#include "sales/pcEmbalajesAlbaran.h"

namespace sales {

class TdcAlbaranesVentasLinExt;

class TqzVE303L : public TkxModuleFormGridMultiSelect {
public:
    using TkxModuleFormGridMultiSelect::TkxModuleFormGridMultiSelect;
    void mfOnCreate() override;
    void OpenData() override;
    // No navigation: the window shows one note.
    void Navigate(int) override {}
    // Closes the window with the modal result OK.
    void OpenRecord() override;
    void SelectionChanged() override;

    // The ticked rows in the order of the selection list: each line with
    // its pending containers.
    QList<TLineaEmbalaje> Marcadas() const;
    // The totals of the ticked rows as last computed.
    const TTotalesEmbalaje& Totales() const { return m_totales; }

    TdcAlbaranesVentasLinExt* dcLineas = nullptr;

private:
    void CalcTotales();
    TTotalesEmbalaje m_totales;
};

} // namespace sales
