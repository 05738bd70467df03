// "Estadísticas Cliente" (VE002E): one customer's economic state, read-only:
// the pending amounts, bills and available credit of the customer it is
// invoiced to ("Ventas") and its own sales month by month this year
// ("VentasActuales") and the last ("VentasAnteriores"). Opened with a
// customer code as link value, or with the caller's customer component,
// which it then shares. Navigation moves the customer and beeps at the ends;
// a user limited to his sales agent's customers sees only those.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <QDate>
#include <QPointer>

class TkxMemoryDataComponent;
class TkxMemoryDataSet;

namespace sales {

class TdcClientes;
class TpcEstadisticasCliente;

class TqzVE002E : public TkxMFData {
public:
    explicit TqzVE002E(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE002E() override;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;
    void LoadUserSettings() override;
    // The figures of the shown customer, as of the date (today when null).
    void Recalcular();

    TdcClientes* dcClientes = nullptr;
    TkxMemoryDataSet* Ventas = nullptr;
    TkxMemoryDataSet* VentasActuales = nullptr;
    TkxMemoryDataSet* VentasAnteriores = nullptr;
    TpcEstadisticasCliente* estadisticas = nullptr;
    // The day the figures are of; null: today.
    QDate Hoy;

private:
    bool m_shared = false;
    QPointer<TdcClientes> m_caller;
    int m_listener = 0;
    int m_calculado = 0;
    bool m_calculando = false;
};

} // namespace sales
