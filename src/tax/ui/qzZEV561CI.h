// "IVA Caja" (TqzZEV561CI): the cash-basis payments (received book) or
// collections (issued book) of a book invoice, docked in its record window
// ("Factura Recibida" / "Factura Emitida") on the window's header; opened
// alone it keeps a header of its own. Only a cash-basis invoice takes them;
// a row sent to the SII is not changed; a new row first saves the header;
// typing the amount splits it into base and VAT (capped at what is still
// pending); a row is written only within its dates and with its means.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <memory>

namespace accounting {
class TdcZEVFacturasCab;
class TdcZEVFacturasIVACaja;
} // namespace accounting

namespace tax {

class TpcFacturaLibroIVA;

class TqzZEV561CI : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzZEV561CI(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV561CI() override;

    void mfOnCreate() override;
    void OpenData() override;

    accounting::TdcZEVFacturasCab* dcCab = nullptr;
    accounting::TdcZEVFacturasIVACaja* dcCaja = nullptr;

private:
    void CargarLineas();
    void GrabarCabecera();
    TpcFacturaLibroIVA* Reglas() const;

    bool m_propia = false;
    std::unique_ptr<TpcFacturaLibroIVA> m_reglasPropias;
    bool m_cargando = false;
};

} // namespace tax
