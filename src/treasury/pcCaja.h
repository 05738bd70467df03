// The rules of the cash box without a window: a movement of one kind with
// its documents and money (numbered from counter 48 when first posted, its
// number given back when deleted), its totals, the checks of a desk's
// counts, the checks and the registration of a movement in one
// transaction, the limit of a payment method; and the count of a desk
// (TpcArqueoCaja): an open count, the amount counted, and its registration
// with the difference movement (kind 4) against the desk's differences
// account.
#pragma once

#include "framework/data/kxMoney.h"
#include "portfolio/dmCajas.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TkxConnection;

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

// What stands before a movement of a desk can be made: nothing, an open
// count, or no registered count at all.
enum class TEstadoArqueoCaja { Listo, ArqueoSinRegistrar, SinArqueoInicial };

class TpcMovimientoCaja : public QObject {
public:
    TpcMovimientoCaja(QObject* owner, TkxConnection* connection, portfolio::TTipoMovimientoCaja tipo);
    ~TpcMovimientoCaja() override;

    portfolio::TdcCajasMovimientos& Movimientos();
    portfolio::TdcCajasMovimientosDocumentos& Documentos();
    portfolio::TdcCajasMovimientosFormasPago& FormasPago();

    struct TTotales {
        Money Total;     // ImporteTotal
        Money Entregado; // ImporteEntregado
        Money Cambio;    // Entregado - Total
    };
    TTotales Totales();
    // Run when a document or money row was written or deleted (the window
    // recomputes its totals).
    std::function<void()> AlCambiarLineas;

    // The counts of the desk; `numero` gets the open count's number.
    TEstadoArqueoCaja EstadoArqueo(const QString& caja, QString& numero);
    // The question a count state asks (empty for Listo).
    static QString PreguntaArqueo(TEstadoArqueoCaja estado, const QString& caja, const QString& numero);

    // A registered movement refuses edits and deletes:
    // "No es posible modificar/borrar un movimiento registrado".
    bool Registrado();
    // Deletes the current unregistered movement with its lines, giving its
    // number back to counter 48.
    void Borrar();
    // The money row's limit: "El límite para " + method + " es de " + limit.
    void ComprobarLimite(const QString& formaPago, Money importe);

    // The register's checks in order (desk, cash account, lines, one
    // account, delivered against total, one cash row cut to the total,
    // counts, the user's permission), then the registration inside one
    // transaction; on any error everything is rolled back and the error
    // reaches the caller.
    void Registrar();

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

class TpcArqueoCaja : public QObject {
public:
    TpcArqueoCaja(QObject* owner, TkxConnection* connection);
    ~TpcArqueoCaja() override;

    portfolio::TdcCajasMovimientosCierre& Arqueos();
    // The balance of the desk: money of its registered movements to its
    // cash account, in minus out.
    Money SaldoCaja(const QString& caja);
    // Registers the current count in one transaction: its balance, the
    // difference to the amount counted and, when not zero, the registered
    // movement of kind 4 that takes it (money in or out of the cash account
    // against the desk's differences account).
    void Registrar();

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

} // namespace treasury
