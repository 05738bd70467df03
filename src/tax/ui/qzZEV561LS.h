// "Log de Registro en SII" (ZEV561LS): the submissions of one book invoice
// to the tax agency's immediate supply service, newest first, read only.
// Opened with the invoice's book component as link caller (the sending
// list) it follows that component; opened with the invoice's key (the
// invoice window's "SII › Histórico de Envios") it reads the invoice on a
// component of its own. First, previous, next and last move the invoice;
// a warning beep when there is none to move to.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace accounting {
class TdcZEVFacturasCab;
class TdcZEVFacturasSIILog;
} // namespace accounting

namespace tax {

class TqzZEV561LS : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    accounting::TdcZEVFacturasCab* dcCab = nullptr;
    accounting::TdcZEVFacturasSIILog* dcLog = nullptr;

private:
    void CargarHistorico();
    bool m_propia = false;
};

} // namespace tax
