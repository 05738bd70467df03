/*
 * Runs statements that return no rows and calls C++ functions registered as procedures. A command
 * keeps its text, its parameters and a weak reference to the statement its connection prepared, so
 * repeated executions reuse the preparation while it lives. A procedure call looks its name up in
 * a process-wide table, whatever the case of the letters, and runs the function found inside a
 * transaction on the given connection.
 */
#include "framework/data/kxDBCommand.h"

#include "framework/data/kxDBTrace.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxNameRegistry.h"

#include <QHash>

// ------------------------------------------------------------ TkxDBCommand

void TkxDBCommand::SetCommandText(const QString& text)
{
    m_text = text;
    m_prepared.reset();
    m_params.Assign(ParseNamedParams(text, SQLiteDialect()).Names);
}

int TkxDBCommand::Execute()
{
    if (!m_connection) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    if (SQLTrace().Active()) SQLTrace().Add(m_text);
    std::shared_ptr<TkxConnection::Prepared> prepared;
    // The kept statement counts only on the connection it was prepared on. After a change of
    // connection, or once the statement is gone, the pointer stays empty and the text is prepared
    // again.
    if (m_preparedOn == m_connection) prepared = m_prepared.lock();
    if (!prepared) {
        prepared = m_connection->PrepareShared(m_text);
        m_prepared = prepared;
        m_preparedOn = m_connection;
    }
    TkxConnection::Prepared& p = *prepared;
    m_params.BindTo(p.Names, *p.Statement);
    m_connection->Driver().SetStatementTimeout(m_commandTimeout);
    int rows = 0;
    try {
        p.Statement->Execute();
        rows = static_cast<int>(p.Statement->RowsAffected());
        p.Statement->Reset();
    } catch (...) {
        // The statement can be shared, so it is reset after a failure too, before the error goes
        // on to the caller.
        p.Statement->Reset();
        throw;
    }
    return rows;
}

// ------------------------------------------------------------ TkxDBStoredProc

namespace {
QHash<QString, TkxDBStoredProc::Procedure>& Procedures()
{
    static QHash<QString, TkxDBStoredProc::Procedure> procs;
    return procs;
}
} // namespace

void TkxDBStoredProc::Register(const QString& name, Procedure procedure)
{
    const QString key = name.toLower();
    if (Procedures().contains(key)) RaiseNameTaken(QStringLiteral("procedimiento"), name);
    Procedures().insert(key, std::move(procedure));
}

TkxParam& TkxDBStoredProc::AddParameter(const QString& name, const Variant& value)
{
    QStringList names;
    // Assign takes the whole list of names, so the present ones are collected first. A name
    // already there is not listed twice; it only gets the new value.
    for (int i = 0; i < m_params.Count(); ++i) names << m_params.Item(i).Name();
    if (!m_params.FindParam(name)) names << name;
    m_params.Assign(names);
    TkxParam& p = m_params.ParamByName(name);
    p.SetValue(value);
    return p;
}

void TkxDBStoredProc::ExecProc()
{
    if (!m_connection) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    auto it = Procedures().find(m_name.toLower());
    if (it == Procedures().end())
        throw EDBEngineError(QStringLiteral("No se encuentra el procedimiento '%1'.").arg(m_name));
    if (SQLTrace().Active()) SQLTrace().Add(QStringLiteral("EXEC ") + m_name);
    RunInTransaction(*m_connection, [&] { (*it)(*m_connection, m_params); });
}
