// "Pasar Albaranes a Histórico" (VE392, Ventas › Utilidades): closes sales
// delivery notes by moving them to history (Estado 3), after which they can
// no longer be edited nor invoiced. The user filters the notes not in
// history, ticks them (each with the totals of its lines: amounts, amounts
// with VAT, outlays, costs and number of lines; empty for a note without
// lines), confirms on the last page and finishes. Notes not invoiced are
// moved only after a warning answered Yes; the move keeps each note's
// modification stamps (TpuPasarAHistorico).
#pragma once

#include "framework/windows/kxModulQryWizard.h"

namespace sales {

class TdcAlbaranesVentasCab;

class TqzVE392 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzVE392() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    // A stored query never carries the confirmation: "Confirma" back to No.
    void AfterLoadUserQuery() override;
    // "Detalle...": the row's note to the caller when shown modally (a
    // picker), else the delivery-note window on it.
    void OpenRecord() override;

    // "Confirma" of the last page.
    bool Confirmado() const;
    // The ticked notes to history, after the warning when some are not
    // invoiced.
    void PasarAHistorico();

private:
    TdcAlbaranesVentasCab* m_albaranes = nullptr;
};

} // namespace sales
