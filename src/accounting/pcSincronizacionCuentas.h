// The ledger account of a customer or supplier kept in line with its
// record: created when missing, else changed only where a value differs.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;

namespace accounting {

class TdcZEVCuentas;

// What the record gives its ledger account. The chart keeps, of these, the
// account's title (Titulo) and tax identifier (NIF); the rest travels
// with the record for the columns a chart may hold.
struct TCuentaGestion {
    QString Cuenta;
    QString Titulo;
    QString NombreFiscal;
    int TipoPropietario = 0; // 1 customer, 2 supplier
    int CodigoPropietario = 0;
    QString Contacto;
    QString Direccion1, Direccion2, DireccionPostal;
    QString Poblacion, CPostal, Provincia, Pais;
    QString Telefono1, Telefono2, Telefono3, Fax;
    QString NIF;
    QString EMail;
    QString TipoIRPF;
    QString FormaPago;
    int DiaPago1 = 0, DiaPago2 = 0, DiaPago3 = 0;
    int TipoNIF = 0;
};

class TNURSincronizacionGestionConCuentas : public QObject {
public:
    TNURSincronizacionGestionConCuentas(QObject* owner, TkxConnection* connection);

    TCuentaGestion Cuenta;
    // Creates the account of the current company when it does not exist,
    // else writes the values that differ. True when a row was written.
    bool Execute();

private:
    TdcZEVCuentas* m_cuentas;
};

} // namespace accounting
