// A sale collected at a cash desk, recorded as a cash movement that settles
// the sale's receivable, and the check of the users allowed on a desk.
#pragma once

#include "portfolio/cxRegistroCaja.h"

#include <QObject>
#include <QString>
#include <memory>

class TkxConnection;

namespace portfolio {

// Records the collections taken at a desk, on the given connection and
// inside the caller's transaction (it opens none).
class TqzCaja : public QObject {
public:
    TqzCaja(QObject* owner, TkxConnection* connection);
    ~TqzCaja() override;

    // Records the collection of the receivable registro.Efecto at the desk
    // registro.Caja and returns the movement's number. Each payment line
    // names one of the desks' payment methods (CajasFormasPago); lines of
    // the same method count as one. Cash beyond the total is change and is
    // not taken. The receivable's pending amount must equal what the lines
    // hand over, credit included, else EStop "Error al Registrar el Cobro en
    // Caja: El Importe pendiente del efecto no corresponde al total de
    // caja" and nothing is written.
    //
    // Writes a registered collection movement (counter kind 48, nine
    // digits) of the desk with its cash account, the centre and the sales
    // agent; one document row for the receivable's invoice (TipoMovimiento
    // 0, TipoDocumento 2, Documento the invoice, Efecto the receivable)
    // settling what is not on credit; one money row for each method that is
    // not credit, to its account or else the desk's. The receivable is
    // settled by that amount: cancelled (Estado 3) when it covers what is
    // pending, else its pending amount lowered (the first pending amount
    // kept in ImporteInicial); either way collected today by other means
    // (MedioCobroPago 2). A receivable that is missing raises the
    // not-found error; one cancelled meanwhile, or whose pending amount
    // changed, stops with "El efecto ha sido cancelado por otro usuario.
    // Borre este movimiento de caja y intente volverlo a crear".
    QString Registrar(const TcxRegistroCaja& registro);

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

// Whether a user may operate a cash desk: a desk that lists its users in
// CajasUsuarios takes only them; a desk without such rows, or a blank desk
// code, takes everybody.
class TqzUsuarioConPermisoParaCaja : public QObject {
public:
    TqzUsuarioConPermisoParaCaja(QObject* owner, TkxConnection* connection);

    // Returns when the user number may operate the desk of the company;
    // else EStop "El Usuario: " + the logged-in user's login + " no tiene
    // permiso para operar con la caja: " + the desk.
    void Execute(int empresa, const QString& caja, int usuario);

private:
    TkxConnection* m_connection;
};

} // namespace portfolio
