// Account interchange: the movements and references of one ledger account
// moved to another (optionally only within a period), and every sub-account
// of a group moved under another group. The components change the codes in
// the tables that name ledger accounts; the account records themselves stay,
// but for the group interchange, which creates the destination accounts and
// may delete the origin ones. None of them opens or ends a transaction: the
// caller runs them inside one on the same connection and rolls back on any
// error. While they work the connection's command time-out is none; each
// operation gives the connection back its own when it ends.
#pragma once

#include <QDate>
#include <functional>
#include <memory>
#include <QList>
#include <QObject>
#include <QString>
#include <utility>

class TkxConnection;
class TkxQuery;

namespace accounting {

class TdcZEVCuentas;

// Sets the connection's command time-out to none while it lives and gives
// the connection back the time-out it had.
class TSinLimiteTiempo {
public:
    explicit TSinLimiteTiempo(TkxConnection& connection);
    ~TSinLimiteTiempo();
    TSinLimiteTiempo(const TSinLimiteTiempo&) = delete;
    TSinLimiteTiempo& operator=(const TSinLimiteTiempo&) = delete;

private:
    TkxConnection& m_connection;
    int m_antes;
};

// The references an interchange rewrites, in the order it rewrites them:
// entry lines, book invoices, the three accounts of a fixed asset, the
// customer, the supplier, the bank and the bill. A pair whose table no
// registered library declares as holding a ledger account is left out.
QList<std::pair<QString, QString>> ReferenciasIntercambio();

class TNURIntercambioCuentas : public QObject {
public:
    // Works on `connection`; nullptr: a connection of its own.
    explicit TNURIntercambioCuentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURIntercambioCuentas() override;

    TkxConnection& Connection() const { return *m_connection; }

    // Every reference of the company to origen now names destino; the rows
    // changed over all the statements. Origen equal to destino: EStop.
    // Verificar: both accounts must exist (the not-found error otherwise).
    int Intercambiar(const QString& origen, const QString& destino, int empresa, bool verificar);
    // Only the lines of entries dated from desde to the end of hasta, the
    // book invoices dated in it and the bills whose invoice date lies in it.
    int IntercambiarPeriodo(const QString& origen, const QString& destino, int empresa, const QDate& desde,
                            const QDate& hasta, bool verificar);

private:
    void Comprobar(const QString& origen, const QString& destino, int empresa, bool verificar);

    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
    TdcZEVCuentas* m_cuentas = nullptr;
};

// The sub-accounts (any code longer than 6 characters) of a group, by code.
class TNURExistenSubCuentasGrupo : public QObject {
public:
    explicit TNURExistenSubCuentasGrupo(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURExistenSubCuentasGrupo() override;
    // The open query: Cuenta, Titulo.
    TkxQuery& Abrir(int empresa, const QString& grupo);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

// One pair moved by the group interchange, with the title of the origin.
struct TCuentaIntercambiada {
    QString CuentaOrigen;
    QString CuentaDestino;
    QString Titulo;
    bool operator==(const TCuentaIntercambiada&) const = default;
};

class TNURIntercambioGrupoCuentas : public QObject {
public:
    explicit TNURIntercambioGrupoCuentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURIntercambioGrupoCuentas() override;

    // Moves every sub-account of grupoOrigen under grupoDestino (of the same
    // number of characters): the destination account is created when
    // missing, every reference rewritten, the origin deleted when
    // borrarOrigen. An empty destination group changes nothing.
    void Execute(int empresa, const QString& grupoOrigen, bool borrarOrigen, const QString& grupoDestino);
    // The destination as a copy of the origin's non-null fields, when it
    // does not exist yet (the origin must).
    void CrearCuentaDestino(int empresa, const QString& origen, const QString& destino);
    // The pairs of the last run, in the order they were moved.
    const QList<TCuentaIntercambiada>& Resultado() const { return m_resultado; }

    // The progress of a run: its phase, the task line, the steps done and
    // the steps of the run.
    std::function<void(const QString& fase, const QString& tarea, int paso, int pasos)> OnProgreso;

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
    TdcZEVCuentas* m_nueva;
    TdcZEVCuentas* m_origen;
    TNURExistenSubCuentasGrupo* m_existen;
    TNURIntercambioCuentas* m_intercambio;
    QList<TCuentaIntercambiada> m_resultado;
};

} // namespace accounting
