/*
 * Lists the server's sessions in a memory dataset, shows the command of one and closes those that
 * belong to this program; separately, it deletes a company's movements table by table. The SQL for
 * sessions comes from the connection's dialect, and an empty text there means that the backend has
 * none. Reading or closing sessions requires an administrator, checked on each call, while the
 * deletion has its own rights check. The list's ID and ProgramName are what a caller needs to pass
 * on to KillSession.
 */
#include "app/pcSesiones.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

#include <QSet>

namespace app {

namespace {

void CheckAdministrator()
{
    if (!IsAdministrator())
        throw EStop(QStringLiteral("Solo los administradores pueden consultar o cerrar las sesiones del servidor."));
}

int IntegerOf(const QString& text)
{
    // Text that is not a whole number, including an empty one, counts as 0, so one odd value does
    // not stop the list from filling.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

void TdcSesionesSQLServer::DefineFields()
{
    const auto decorate = [](TField* field, const QString& label, int width) {
        field->SetDisplayLabel(label);
        field->SetDisplayWidth(width);
    };
    // Refresh finds these fields by name and cuts texts to the sizes given here, so a renamed
    // field must change there too. The last argument is only the display width: Status stores 25
    // characters and shows 10.
    decorate(AddIntegerField(QStringLiteral("ID")), QStringLiteral("Id. Sesión"), 5);
    decorate(AddStringField(QStringLiteral("Status"), 25), QStringLiteral("Estatus"), 10);
    decorate(AddStringField(QStringLiteral("Login"), 25), QStringLiteral("Login SQL"), 10);
    decorate(AddStringField(QStringLiteral("HostName"), 25), QStringLiteral("Nombre PC"), 10);
    decorate(AddStringField(QStringLiteral("BlockByID"), 12), QStringLiteral("Bloqueado por Id. Sesión"), 10);
    decorate(AddStringField(QStringLiteral("DBName"), 50), QStringLiteral("Nombre Base Datos"), 10);
    decorate(AddStringField(QStringLiteral("Command"), 50), QStringLiteral("Comando"), 10);
    decorate(AddStringField(QStringLiteral("LastBatch"), 20), QStringLiteral("Última Actividad"), 15);
    decorate(AddStringField(QStringLiteral("ProgramName"), 100), QStringLiteral("Nombre Aplicación"), 20);
    decorate(AddIntegerField(QStringLiteral("CPUTime")), QStringLiteral("Tiempo CPU (ms)"), 10);
    decorate(AddIntegerField(QStringLiteral("DiskIO")), QStringLiteral("Disco E/S"), 10);
}

void TdcSesionesSQLServer::Refresh(TkxConnection& connection)
{
    CheckAdministrator();
    TkxMemoryDataSet* ds = DataSet();
    if (!ds) return;
    // The window shows the list read-only; only the refill writes it.
    const bool readOnly = ds->ReadOnly();
    ds->SetReadOnly(false);
    ds->DisableControls();
    try {
        // Closing and opening again is what discards the rows of the previous refresh.
        if (ds->Active()) ds->Close();
        ds->ClearSort();
        ds->Open(); // a memory dataset opens empty
        const QString sql = connection.Dialect().SessionsQuery();
        // Without a sessions query the dataset stays open and empty, which is not an error.
        if (!sql.isEmpty()) {
            TkxQuery q;
            q.SetConnection(&connection);
            q.SetSQLText(sql);
            q.Open();
            // Pairs the query's columns with the fields by position, so each dialect's query must
            // return at least these eleven columns in this order.
            static const char* const names[] = {"ID",     "Status",    "Login",       "HostName", "BlockByID", "DBName",
                                                "Command", "LastBatch", "ProgramName", "CPUTime",  "DiskIO"};
            for (q.First(); !q.Eof(); q.Next()) {
                ds->Append();
                for (int i = 0; i < 11; ++i) {
                    const QString text = q.Fields()[i]->AsString().trimmed();
                    TField* field = ds->FieldByName(QString::fromLatin1(names[i]));
                    // Positions 0, 9 and 10 are the integer fields ID, CPUTime and DiskIO. The
                    // others are cut to the field's size, so a ProgramName of 130 characters keeps
                    // its first 100; a size of 0 means no cut.
                    if (i == 0 || i >= 9) field->SetAsInteger(IntegerOf(text));
                    else field->SetAsString(text.left(field->Size() > 0 ? field->Size() : text.size()));
                }
                ds->Post();
            }
        }
        ds->SortBy(QStringLiteral("ProgramName DESC;HostName DESC"));
        ds->First();
    } catch (...) {
        // Restores the read-only state and pairs the DisableControls call on the error path as
        // well; otherwise the window would stay frozen and its list writable.
        ds->SetReadOnly(readOnly);
        ds->EnableControls();
        throw;
    }
    ds->SetReadOnly(readOnly);
    ds->EnableControls();
}

bool HasServerSessions(const TkxConnection& connection)
{
    // Asks the backend's dialect only and runs nothing on the server, so it needs no administrator
    // and serves to decide whether to offer the list.
    return !DialectOf(connection.Backend()).SessionsQuery().isEmpty();
}

bool IsProgramSession(const QString& programName)
{
    const QString own = DBApplicationName().trimmed();
    // An empty program name matches nothing; without that test, every session that reports no name
    // would count as ours. Spaces around the name and its case are ignored.
    return !own.isEmpty() && programName.trimmed().compare(own, Qt::CaseInsensitive) == 0;
}

QString NotProgramSessionText()
{
    return QStringLiteral("No es posible cerrar esta sesión porque no pertenece a la aplicación ") + DBApplicationName();
}

QString SessionCommand(TkxConnection& connection, int sessionId)
{
    CheckAdministrator();
    const QString sql = connection.Dialect().SessionCommandQuery();
    // An empty result stands for three cases alike: the backend has no such query, the session is
    // gone, or its command is blank.
    if (sql.isEmpty()) return {};
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("PARAM_ID")).SetValue(sessionId);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields()[0]->AsString().trimmed();
}

bool KillSession(TkxConnection& connection, int sessionId, const QString& programName)
{
    CheckAdministrator();
    const QString sql = connection.Dialect().SessionKillQuery();
    if (sql.isEmpty()) throw EStop(kNoServerSessionsText);
    // Compares the name the caller took from the list, so a foreign session is refused before
    // anything is sent to the server.
    if (!IsProgramSession(programName)) throw EStop(NotProgramSessionText());
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("PARAM_ID")).SetValue(sessionId);
    // The statement gets the program's own name, not the caller's text, along with the id.
    q.ParamByName(QStringLiteral("PARAM_APP")).SetValue(DBApplicationName().trimmed());
    q.Open();
    // True only when the statement returns a row whose first column is true; no row counts as not
    // closed.
    return !q.IsEmpty() && q.Fields()[0]->AsBoolean();
}

// ------------------------------------------------------------ movements

QStringList MovementTables(bool allSeries)
{
    QStringList tables{QStringLiteral("Efectos"),           QStringLiteral("FacturasVentas"),
                       QStringLiteral("AlbaranesVentasCab"), QStringLiteral("DocumentosVentasCab"),
                       QStringLiteral("FacturasCompras"),    QStringLiteral("AlbaranesComprasCab"),
                       QStringLiteral("DocumentosComprasCab"), QStringLiteral("DiarioMovProductosCab"),
                       QStringLiteral("TraspasosProductosCab"), QStringLiteral("MFSOrdenesProduccionCab")};
    // These tables are added only for all series, and are then cleared by company alone, because
    // the Serie condition is written only for a single series.
    if (allSeries)
        tables << QStringLiteral("ZEVEjercicios") << QStringLiteral("ZEVAsientosLin") << QStringLiteral("ZEVAsientosCab")
               << QStringLiteral("ZEVFacturasCab");
    return tables;
}

QStringList DeleteMovements(TkxConnection& connection, int company, int series,
                            const std::function<void(const QString& table)>& onTable,
                            const std::function<void(const QString& command, const QString& message)>& onError)
{
    CheckToolRights({true, true, {company}});
    // Series 0 stands for all of them, and 1 to 26 select one. Checked before the first deletion,
    // so a bad number removes nothing.
    if (series < 0 || series > 26) throw EStop(QStringLiteral("Serie no válida: ") + QString::number(series));
    // Holds the names of the existing tables in lower case, so that the comparison works whatever
    // case the backend reports. The inner block ends the query before the deletions start.
    QSet<QString> present;
    {
        TkxQuery q;
        q.SetConnection(&connection);
        q.SetSQLText(connection.Dialect().BaseTablesQuery());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) present.insert(q.Fields()[0]->AsString().toLower());
    }
    QStringList done;
    for (const QString& table : MovementTables(series == 0)) {
        // A table this database lacks is passed over without a call to onTable or onError, and
        // does not appear in the result.
        if (!present.contains(table.toLower())) continue;
        if (onTable) onTable(table);
        // The table name can be joined into the text because it comes from the fixed list above;
        // company and series travel as parameters.
        QString text = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE Empresa = :PARAM_EMPRESA");
        if (series != 0) text += QStringLiteral(" AND Serie = :PARAM_SERIE");
        try {
            TkxDBCommand command;
            command.SetConnection(&connection);
            command.SetCommandTimeout(0);
            command.SetCommandText(text);
            command.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(company);
            // Bound under the same condition that put the parameter into the text; the two must
            // change together.
            if (series != 0) command.ParamByName(QStringLiteral("PARAM_SERIE")).SetValue(series);
            command.Execute();
            done << table;
        } catch (const EkxBase& e) {
            // With a handler, a failed table is reported with its statement and the loop goes on
            // to the next one; without one, the first failure ends the run. Either way the result
            // names only the tables whose deletion succeeded, even if it removed no rows.
            if (!onError) throw;
            onError(text, e.Message());
        }
    }
    return done;
}

} // namespace app
