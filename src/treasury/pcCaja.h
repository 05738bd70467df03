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

#include <QList>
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
    // While Borrar deletes the movement's row (a window's delete hook lets
    // that delete through).
    bool Borrando() const;
    // The money row's limit: "El límite para " + method + " es de " + limit.
    void ComprobarLimite(const QString& formaPago, Money importe);

    // The rules of the documents' lines as the window edits them: a new
    // line numbered on in steps of 10000 with the movement's kind; a bill
    // typed in "Efecto" (refused when cancelled, "Este efecto esta
    // Cancelado", or of the other portfolio, "Este Efecto no es correcto
    // para este movimiento") brings its document, account, name, series and
    // pending amount, which is settled unless lowered (never above it); the
    // account typed in "Cuenta": blank stores NULL, a text starting with a
    // digit is expanded to a sub-account and taken when it is complete,
    // otherwise (and for any other text) BuscarSubcuenta with the text
    // (cancelled: the input stops); an account outside the customer groups
    // in a collection, or the supplier groups in a payment, asks "La Cuenta:
    // ... no pertenece al grupo previsto para Cobro. ¿Confirma la Cuenta?"
    // (No stops), one that is not a complete sub-account stops with "Cuenta
    // Incorrecta", one missing from the chart with the not-found error; a
    // new account gives the line its name and balance.
    void ReglasLineas();
    std::function<bool(const QString& texto, QString& codigo)> BuscarSubcuenta;
    // The bills chosen in "Seleccionar efectos a Cobrar" (or "a Pagar"), in
    // order: the current line takes the first when its "Efecto" is empty,
    // the others are appended; each posted. The movement is posted first.
    void AnadirEfectos(const QList<int>& efectos);
    // A new movement started for one document (the movement being added,
    // its desk set): posted with the sales agent given; one line: the
    // pending bill to collect whose invoice is the document, else the sales
    // invoice of that number (its customer's account, its name, its total
    // CALImporteTotal and series; a missing invoice raises the not-found
    // error); with a payment method given that exists and whose limit the
    // amount does not pass, a row of that method for the whole amount.
    void IniciarDocumento(const QString& documento, const QString& vendedor, const QString& formaPago);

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
