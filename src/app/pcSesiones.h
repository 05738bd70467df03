// Server sessions and the deletion of a company's movements, the two
// maintenance tools of the "Sistema" area.
//
// Sessions: PostgreSQL lists its sessions in pg_stat_activity and ends one
// with pg_terminate_backend; SQLite is a file without a server and has no
// sessions. Only administrators list or end sessions, and only the
// program's own sessions (those whose application name is the one this
// program gives its connections) may be ended.
#pragma once

#include "framework/data/kxMemData.h"

#include <QString>
#include <QStringList>

#include <functional>

class TkxConnection;

namespace app {

// One row per server session of the connection's database.
class TdcSesionesSQLServer : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

    // Empties the table and fills it from the server's session list, sorted
    // on ProgramName and HostName descending, on the first row. On SQLite
    // the table stays empty. Raises EStop when the current user is not an
    // administrator.
    void Refresh(TkxConnection& connection);

protected:
    void DefineFields() override;
};

// Text the sessions window shows on a backend without server sessions.
inline const QString kNoServerSessionsText =
    QStringLiteral("La base de datos SQLite es un fichero local: no tiene sesiones de servidor.");

// True when the backend of the connection has server sessions.
bool HasServerSessions(const TkxConnection& connection);

// True when a session's application name is the name this program gives
// its connections (DBApplicationName), letter case aside.
bool IsProgramSession(const QString& programName);

// The statement the session is running; empty when it runs none (idle or
// gone).
QString SessionCommand(TkxConnection& connection, int sessionId);

// Refusal of KillSession for a session of another program.
QString NotProgramSessionText();

// Ends a session of this program: EStop when the current user is not an
// administrator, when the backend has no sessions or when programName is
// not the program's connection name. The server checks the name again when
// it ends the session; false when no such session of the program was there
// to end.
bool KillSession(TkxConnection& connection, int sessionId, const QString& programName);

// ------------------------------------------------------------ movements

// The tables whose rows of a company are its movements, in the order they
// are deleted; the accounting ones only when every series goes.
QStringList MovementTables(bool allSeries);

// Deletes the movements of a company: first the rights of its window (an
// administrator with the restricted-area permission, in a company his
// group may open: CheckToolRights), then all (series 0) or those of one
// series (1 to 26, "A" to "Z"), table by table in the order above, each
// statement on its own. Tables this database does not have are skipped.
// Before each table onTable is told its name; an error of a table goes to
// onError (the statement's text and the message) and the next table
// follows. Returns the tables deleted from.
QStringList DeleteMovements(TkxConnection& connection, int company, int series,
                            const std::function<void(const QString& table)>& onTable = {},
                            const std::function<void(const QString& command, const QString& message)>& onError = {});

} // namespace app
