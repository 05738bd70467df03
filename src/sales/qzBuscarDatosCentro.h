// What a centre gives the sales documents: their series and warehouse, and
// the tariff a delivery note switches to above a number of units.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <memory>

class TkxConnection;

namespace masters {
class TdcCentros;
}

namespace sales {

class TqzBuscarDatosCentro : public QObject {
public:
    // Reads through `connection`; without one, through a read-only
    // connection of its own.
    explicit TqzBuscarDatosCentro(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzBuscarDatosCentro() override;

    // The centre to read (set before Execute).
    QString Centro;

    // Clears the four results; false for an empty centre code. Reads the
    // centre and copies its values; a missing centre gives false, or, when
    // `avisarSiNoExiste`, the warning La clave "<code>" no existe en la
    // tabla "<caption>". and a silent abort (EAbort).
    bool Execute(bool avisarSiNoExiste);

    int Serie() const { return m_serie; }
    const QString& Almacen() const { return m_almacen; }
    Money CambioTarifaSiTotalUnidadesEsSuperiorA() const { return m_umbral; }
    const QString& CambioTarifaNombre() const { return m_tarifa; }

private:
    std::unique_ptr<TkxConnection> m_own;
    masters::TdcCentros* m_centros;
    int m_serie = 0;
    QString m_almacen;
    Money m_umbral;
    QString m_tarifa;
};

} // namespace sales
