// The processes that change a company's chart of accounts as a whole: the
// missing higher-level accounts created from the sub-accounts, every account
// of one code length deleted, analytic accounting switched on for the lines
// already posted, and the sub-account codes widened together with every
// column that names a ledger account. They have no windows: the company
// editor runs them through its chart steps (accountingLibrary.cpp).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TkxConnection;

namespace accounting {

// Creates the group accounts that the company's sub-accounts lack, level by
// level from 1 to the chart's levels minus one (ContableNivelesPC of the
// company's parameters, 5 when it is not a number), each without title. A
// prefix is created only when a sub-account of the full length begins with
// it; existing accounts are kept.
class TNURRegenerarCuentasNivelMayor : public QObject {
public:
    explicit TNURRegenerarCuentasNivelMayor(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURRegenerarCuentasNivelMayor() override;
    // The sub-accounts are those of the open company's length.
    void Execute(int empresa);
    // The sub-accounts are the codes of that length.
    void Execute(int empresa, int longitudSubcuenta);
    // Told the status text while it works.
    std::function<void(const QString&)> OnEstado;

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
};

// Deletes every account of the open company whose code has that many
// characters, whatever its movements.
class TNURBorrarCuentasNivel : public QObject {
public:
    explicit TNURBorrarCuentasNivel(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURBorrarCuentasNivel() override;
    void Execute(int longitud);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
};

// The question of the default centre when analytics is switched on.
struct TPreguntaCentroAnalitica {
    QString Caption;
    QString Prompt;
    QString Propuesta;
};
// Shows it and returns the answer; nullopt when cancelled.
using TPreguntaCentroPresenter = std::function<std::optional<QString>(const TPreguntaCentroAnalitica&)>;
// Installs the presenter (the accounting windows install the input box) and
// returns the one before. Without one the proposal is taken as it is.
TPreguntaCentroPresenter SetPreguntaCentroPresenter(TPreguntaCentroPresenter presenter);

// Gives the default centre to the company's lines without centre whose
// account begins with one of the analytic groups (one character each, the
// ";"-list of ContableAnaliticaGrupos); the centre is asked, the first
// direct centre proposed ("001" when there is none), and created when
// missing. An empty list: EStop; a cancelled or empty answer: EAbort.
class TNURActivarAnalitica : public QObject {
public:
    explicit TNURActivarAnalitica(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURActivarAnalitica() override;
    void Execute(const QString& grupos);
    void Execute(const QString& grupos, int empresa);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
};

// The code a sub-account takes when its length grows: its first four
// characters, the zeros, then the rest (at most ten characters).
QString CodigoAmpliado(const QString& cuenta, int longitudActual, int longitudNueva);

// Widens every sub-account of the company from one length to the other,
// and every column that a library declares as holding a ledger account
// (masters::TDataColumnKind::LedgerAccount): all in one transaction (the
// caller's when it holds one), with no command time-out. A new length
// outside 8 to 12, or not greater than the present one, is refused before
// anything changes. The account keeps every field but its creation date.
class TNURAmpliarLongSubcuentas : public QObject {
public:
    explicit TNURAmpliarLongSubcuentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURAmpliarLongSubcuentas() override;
    // True when the change was made.
    bool Execute(int empresa, int longitudActual, int longitudNueva);
    // Progress: the phase "Cambiando Longitud Subcuentas", the task line
    // "old --> new", the steps done and the steps (one per sub-account).
    std::function<void(const QString& fase, const QString& tarea, int paso, int pasos)> OnProgreso;

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
};

} // namespace accounting
