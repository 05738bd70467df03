// "Cambiar Estado en web vumo" (VE202Y): the state and follow-up remarks
// that the Vumo e-commerce service holds for an order of its series, and
// their change. The order's editing component opens it modally with the
// link value [after-delivery-note flag, order number]; the window does not
// open when the service has no such order. Two options: "Nuevo Estado"
// (the service's states, the index being the state) and "Obs. Seguimento
// Web". "Aceptar" refuses "Especial" and "Tramitado" without remarks and
// leaves the window open; otherwise it writes the local order and the
// service (sales/pcEstadoWebPedido.h) and closes; a failure there rolls
// the local change back, closes the window and is shown.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QString>

namespace sales {

class TpcEstadoWebPedido;

class TqzVE202Y : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    // Set before SetPedido: the order has just been served.
    void SetDespuesAlbaran(bool despues);
    // Reads the order and shows the proposed state and remarks.
    void SetPedido(const QString& numero);

    // The options on the sheet.
    int NuevoEstado() const;
    QString Observaciones() const;

    TpcEstadoWebPedido* Reglas() const { return m_reglas; }

private:
    TpcEstadoWebPedido* m_reglas = nullptr;
};

} // namespace sales
