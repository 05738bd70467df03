// Commands of the database unit: statements without result set and the
// calls of the procedures that stand for the server's stored procedures.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// A statement without result set.
class TkxDBCommand : public QObject {
public:
    explicit TkxDBCommand(QObject* owner = nullptr) : QObject(owner) {}
    TkxConnection* Connection() const { return m_connection; }
    void SetConnection(TkxConnection* connection) { m_connection = connection; }
    const QString& CommandText() const { return m_text; }
    void SetCommandText(const QString& text);
    TkxParams& Parameters() { return m_params; }
    TkxParam& ParamByName(const QString& name) const { return m_params.ParamByName(name); }
    // Time-out in seconds of the statement; 0: no limit.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    // Runs the command; returns the rows affected.
    int Execute();

private:
    TkxConnection* m_connection = nullptr;
    QString m_text;
    TkxParams m_params;
    int m_commandTimeout = DefaultCommandTimeout;
    std::weak_ptr<TkxConnection::Prepared> m_prepared;
    TkxConnection* m_preparedOn = nullptr;
};

// A call of a database-side procedure. The backends have none: each
// procedure is a C++ function registered under its name, run inside one
// transaction on the given connection.
class TkxDBStoredProc : public QObject {
public:
    explicit TkxDBStoredProc(QObject* owner = nullptr) : QObject(owner) {}
    using Procedure = std::function<void(TkxConnection&, TkxParams&)>;
    // A procedure's name is taken once: a second registration raises
    // (RaiseNameTaken).
    static void Register(const QString& name, Procedure procedure);

    TkxConnection* Connection() const { return m_connection; }
    void SetConnection(TkxConnection* connection) { m_connection = connection; }
    const QString& ProcedureName() const { return m_name; }
    void SetProcedureName(const QString& name) { m_name = name; }
    TkxParams& Parameters() { return m_params; }
    // Adds a parameter (names as the procedure takes them, "@Empresa").
    TkxParam& AddParameter(const QString& name, const Variant& value = Variant());
    void ExecProc();

private:
    TkxConnection* m_connection = nullptr;
    QString m_name;
    TkxParams m_params;
};
