// A sale collected at a cash desk, recorded as a cash movement that settles
// the sale's receivable, and the check of the users allowed on a desk.
#pragma once

#include "portfolio/cxRegistroCaja.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TkxConnection;

namespace portfolio {

class TdcCajasMovimientos;
class TdcCajasMovimientosDocumentos;
class TdcCajasMovimientosFormasPago;
class TdcEfectos;

inline const QString kEfectoCanceladoOtroUsuario = QStringLiteral(
    "El efecto ha sido cancelado por otro usuario. Borre este movimiento de caja y intente volverlo a crear");

// The registration of a cash movement: each document settles its bill
// (re-read first: a bill cancelled, or whose pending amount changed since
// its line was made, stops with kEfectoCanceladoOtroUsuario), the movement
// takes the registration's date and time and the summary of its documents
// ("VARIAS", "VARIOS", the "/" list) and is registered (Estado 1). The
// bills are collected on the movement's own date by other means
// (MedioCobroPago 2). It opens no transaction: the caller holds one.
//
// Here nothing is posted; the journal entry and the cash-basis VAT come
// from the registration treasury gives (TqzCajaRegistar), through the
// virtual steps below, which this class calls in the entry's order.
class TRegistroMovimientoCaja {
public:
    virtual ~TRegistroMovimientoCaja();

    // Registers the movement on which `movimientos` stands; the other three
    // components are of the same connection. Returns true.
    bool Registrar(bool contabilizar, TdcCajasMovimientos& movimientos, TdcEfectos& efectos,
                   TdcCajasMovimientosFormasPago& formasPago, TdcCajasMovimientosDocumentos& documentos);

protected:
    // A new entry dated `fecha`.
    virtual void EmpezarAsiento(const QDate& fecha) { (void)fecha; }
    // The cash-basis VAT of the bill just settled (the component on it):
    // the VAT recorded, 0 when none.
    virtual Money RegistrarIVACaja(TdcEfectos& efectos)
    {
        (void)efectos;
        return {};
    }
    // One line of the entry; `tipoOperacion` 0 takes money in.
    virtual void LineaDocumento(const QString& cuenta, const QString& centro, const QString& concepto,
                                const QString& documento, bool ingreso, Money importe, Money iva)
    {
        (void)cuenta, (void)centro, (void)concepto, (void)documento, (void)ingreso, (void)importe, (void)iva;
    }
    virtual void LineaDinero(const QString& cuenta, const QString& centro, const QString& concepto, const QString& documento,
                             bool ingreso, Money importe)
    {
        (void)cuenta, (void)centro, (void)concepto, (void)documento, (void)ingreso, (void)importe;
    }
    // Posts the entry into the company of series `serie` with the movement
    // number as its origin; false when nothing was posted.
    virtual bool Contabilizar(int serie, const QString& numero, int& ejercicio, int& asiento)
    {
        (void)serie, (void)numero, (void)ejercicio, (void)asiento;
        return false;
    }
};

// The registration treasury gives (one for the cash box window and the
// invoicing), made on a connection; none registered: TRegistroMovimientoCaja.
using TCrearRegistroCaja = std::function<std::unique_ptr<TRegistroMovimientoCaja>(TkxConnection* connection)>;
void RegisterRegistroCaja(TCrearRegistroCaja crear);
std::unique_ptr<TRegistroMovimientoCaja> CrearRegistroCaja(TkxConnection* connection);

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
    // caja" and nothing is written (the check runs before the movement).
    //
    // Writes a collection movement (counter kind 48, nine digits) of the
    // desk with its cash account, the centre and the sales agent; one
    // document row for the receivable (TipoMovimiento 0, TipoDocumento 1,
    // Documento the bill's, Efecto the receivable) settling what is not on
    // credit; one money row for each method that is not credit, to its
    // account or else the desk's; and registers it (CrearRegistroCaja),
    // posting its entry when the desk's Contabilizar is 1. Money partly on
    // credit (50,00 cash and 50,00 credit for 100,00) settles the cash part
    // and leaves the rest pending on the bill.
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

// The desk proposed for a new movement: the company's only desk, else the
// only desk the company's CajasUsuarios name, else blank.
class TqzCajaParaUsuario : public QObject {
public:
    TqzCajaParaUsuario(QObject* owner, TkxConnection* connection);
    void Execute(int empresa, QString& caja);

private:
    TkxConnection* m_connection;
};

// The sum of ImporteALiquidar of a movement's documents (0 for a blank
// number).
class TqzGetTotalesDocumentosALiquidar : public QObject {
public:
    TqzGetTotalesDocumentosALiquidar(QObject* owner, TkxConnection* connection);
    Money Execute(int empresa, const QString& numero);

private:
    TkxConnection* m_connection;
};

// The sum of Importe of a movement's money that is not on credit (0 for a
// blank number).
class TqzGetTotalesFormasPago : public QObject {
public:
    TqzGetTotalesFormasPago(QObject* owner, TkxConnection* connection);
    Money Execute(int empresa, const QString& numero);

private:
    TkxConnection* m_connection;
};

// Whether the desk has an open count (Estado below 1) other than `numero`;
// when so, `numero` becomes that count's. False for a blank desk.
class TqzHayArqueosSinRegistrar : public QObject {
public:
    TqzHayArqueosSinRegistrar(QObject* owner, TkxConnection* connection);
    bool Execute(int empresa, const QString& caja, QString& numero);

private:
    TkxConnection* m_connection;
};

// Whether the desk has a registered count (Estado 1). False for a blank
// desk.
class TqzHayArqueosRegistrados : public QObject {
public:
    TqzHayArqueosRegistrados(QObject* owner, TkxConnection* connection);
    bool Execute(int empresa, const QString& caja);

private:
    TkxConnection* m_connection;
};

} // namespace portfolio
