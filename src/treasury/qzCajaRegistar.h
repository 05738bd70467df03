// The registration of a cash movement with its journal entry: the bills
// its documents settle, their cash-basis VAT and, when the desk posts, one
// entry in the company of the last document's series (origin 8,
// "Movimiento Caja"). The cash box window and the invoicing's collection
// at a desk (portfolio's TqzCaja) both register through it: the library's
// registration hands it to portfolio once.
#pragma once

#include "portfolio/qzCaja.h"

#include <QObject>
#include <memory>

class TkxConnection;

namespace treasury {

// The origin of a cash movement's entry.
inline constexpr uint8_t kOrigenMovimientoCaja = 8;

class TqzCajaRegistar : public QObject, public portfolio::TRegistroMovimientoCaja {
public:
    TqzCajaRegistar(QObject* owner, TkxConnection* connection);
    ~TqzCajaRegistar() override;

protected:
    void EmpezarAsiento(const QDate& fecha) override;
    Money RegistrarIVACaja(portfolio::TdcEfectos& efectos) override;
    void LineaDocumento(const QString& cuenta, const QString& centro, const QString& concepto, const QString& documento,
                        bool ingreso, Money importe, Money iva) override;
    void LineaDinero(const QString& cuenta, const QString& centro, const QString& concepto, const QString& documento,
                     bool ingreso, Money importe) override;
    bool Contabilizar(int serie, const QString& numero, int& ejercicio, int& asiento) override;

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

// Hands the registration to portfolio (from the library's registration).
void RegisterCajaRegistar();

} // namespace treasury
