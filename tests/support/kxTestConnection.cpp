/*
 * Turns a test database's parameters into connections, and gives tests helpers to query, run and
 * analyze on them. The overloads with a builder first make the database a copy of a template, then
 * open it like the plain one. The template's builder gets a connection of its own, closed before
 * the copy is taken.
 */
#include "support/kxTestConnection.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"

#include <QDateTime>
#include <QRegularExpression>

std::unique_ptr<TkxConnection> KxConnectTestDatabase(const TkxTestDatabase& db)
{
    auto c = KxTestDatabaseConnection(db);
    c->Open();
    return c;
}

namespace {

// The connection asks for its password through the callback, which keeps its own copy because p
// may be gone by the time it opens.
std::unique_ptr<TkxConnection> ConnectionTo(const TkxConnectParams& p)
{
    auto c = std::make_unique<TkxConnection>();
    c->SetBackend(p.Backend);
    c->SetServer(p.Server);
    c->SetPort(p.Port);
    c->SetUserName(p.UserName);
    c->SetDatabase(p.Database);
    c->SetSchema(p.Schema);
    c->OnWillConnect = [pw = p.Password](QString& password) { password = pw; };
    return c;
}

} // namespace

std::unique_ptr<TkxConnection> KxTestDatabaseConnection(const TkxTestDatabase& db)
{
    return ConnectionTo(db.Params());
}

// Must come before anything asks db for its parameters: that makes the database, and CopyTemplate
// then throws. The builder runs only when key has no template yet.
std::unique_ptr<TkxConnection> KxConnectTestDatabase(TkxTestDatabase& db, const QString& key,
                                                     const std::function<void(TkxConnection&)>& builder)
{
    db.CopyTemplate(key, [&builder](const TkxConnectParams& params) {
        auto c = ConnectionTo(params);
        c->Open();
        builder(*c);
        // PostgreSQL refuses to copy a database while another session is connected to it.
        c->Close();
    });
    return KxConnectTestDatabase(db);
}

std::unique_ptr<TkxConnection> KxConnectTestDatabase(TkxTestDatabase& db, TkxTestSchemaBuilder builder)
{
    // The function's address serves as the key, 0x4011a0 giving "builder 4011a0". It need only
    // hold within one run, as the templates are kept per program.
    const auto address = reinterpret_cast<quintptr>(builder);
    return KxConnectTestDatabase(db, QStringLiteral("builder %1").arg(address, 0, 16), builder);
}

// Changes the program-wide settings and does not put the earlier ones back, so later connections
// made from them go to this database too.
void KxPointSettingsAtTestDatabase(const TkxTestDatabase& db)
{
    const TkxConnectParams& p = db.Params();
    TkxConnectionSettings& s = DBSettings();
    s.Backend = p.Backend;
    s.ServerName = p.Server;
    s.Port = p.Port;
    s.UserName = p.UserName;
    s.Password = p.Password;
    s.DatabaseName = p.Database;
    s.Schema = p.Schema;
}

QStringList KxQueryRows(TkxConnection& connection, const QString& sql, bool markNulls)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cols;
        for (TField* f : q.Fields()) cols << (markNulls && f->IsNull() ? QStringLiteral("<null>") : f->AsString());
        out << cols.join(u'|');
    }
    return out;
}

void KxExecWithDates(TkxConnection& connection, const QString& sql)
{
    QString text = sql;
    // Only quoted midnights match: '2026-03-05 00:00:00' is replaced, '2026-03-05 10:00:00' stays
    // as written.
    static const QRegularExpression date(QStringLiteral("'(\\d{4})-(\\d{2})-(\\d{2}) 00:00:00'"));
    QRegularExpressionMatch m;
    while ((m = date.match(text)).hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(),
                     connection.Dialect().DateTimeLiteral(
                         QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()), QTime(0, 0))));
    connection.ExecuteDirect(text);
}

void KxAnalyzeOwnTables(TkxConnection& connection, bool vacuum)
{
    // PostgreSQL does not run VACUUM inside a transaction block, so the caller must have none open
    // when asking for it.
    const QString verb = vacuum ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE");
    if (connection.Backend() != TkxBackend::PostgreSQL) {
        connection.ExecuteDirect(verb);
        return;
    }
    QStringList tables;
    for (const VariantList& row :
         KxPreparedRows(connection, QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"), {}))
        tables << connection.Dialect().QuoteIdentifier(row.first().ToString());
    // With no tables nothing may run, since the verb alone would take in the whole database.
    if (!tables.isEmpty()) connection.ExecuteDirect(verb + QLatin1Char(' ') + tables.join(QStringLiteral(", ")));
}
