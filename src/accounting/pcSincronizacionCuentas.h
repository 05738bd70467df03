// The ledger account of a customer or supplier kept in line with its
// record: created when missing, else rewritten only when a copied value
// differs.
#pragma once

#include "accounting/qzAsientoMemoria.h"

#include <QObject>
#include <QString>

#include <memory>

class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcTiposIRPF;
}

namespace accounting {

class TdcZEVCuentas;

class TNURSincronizacionGestionConCuentas : public QObject {
public:
    // Works on the connection given, or on one of its own when none is.
    TNURSincronizacionGestionConCuentas(QObject* owner, TkxConnection* connection);
    ~TNURSincronizacionGestionConCuentas() override;

    // What the record gives its account, filled by the caller before each
    // call: GestionFicha 1 customer / 2 supplier, GestionCodigo its code,
    // the account (trimmed), the names, address, telephones, tax data and
    // payment terms.
    TAsientoCuenta Cuenta;

    // Brings the account of the current company in line with Cuenta:
    // nothing without an account; a missing account is created; an existing
    // one is rewritten only when a copied value differs, compared without
    // regard to case (numbers as their text), and the withholding group
    // (LibreEntero1) is the Grupo of the item's withholding type, 0 when it
    // names none or an unknown one. An account left as it was keeps its
    // stamps. Errors of the data components propagate; no transaction.
    void Sincronizar();

    // Cuenta filled from a customer's or supplier's record (the fields both
    // tables name alike: the title is NombreFiscal and the trade name
    // Nombre, each taking the other when it is blank) and Sincronizar; a
    // record without an account does nothing.
    void SincronizarFicha(const TkxDataComponent& ficha, int gestionFicha);

private:
    // The Grupo of the withholding type, or -1 when it does not exist.
    int GrupoIRPF(const QString& tipo);

    std::unique_ptr<TkxConnection> m_ownConnection;
    TkxConnection* m_connection = nullptr;
    TdcZEVCuentas* m_cuentas = nullptr;
    masters::TdcTiposIRPF* m_tiposIRPF = nullptr;
};

} // namespace accounting
