/*
 * Turns registered trigger declarations into the DDL of the connection's backend and runs it.
 * Declarations collect in one process-wide list; RowTriggerStatements joins the drops and the
 * creations for one of them, and the two functions at the end run that text, either for the
 * declarations whose trigger the database lacks or for the whole list. SQLite carries the
 * statements inside each trigger, while PostgreSQL needs a shared function that branches on the
 * event. Registration must come first: with an empty list both return without touching the
 * database.
 */
#include "framework/data/kxRowTriggers.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"

namespace {

QList<TkxRowTriggerDecl>& Registry()
{
    // Built on the first call, so a registration made during the static initialisation of another
    // source file still finds the list ready.
    static QList<TkxRowTriggerDecl> triggers;
    return triggers;
}

QString WithNow(const TkxDialect& d, QString sql)
{
    return sql.replace(QStringLiteral("{NOW}"), d.Now());
}

// "OLD.a IS NOT NEW.a OR ...": whether one of the columns changed, NULL
// against a value included.
QString Changed(const TkxDialect& d, const QStringList& columns)
{
    // A plain <> yields NULL when either side is NULL, and the trigger would then not fire; these
    // operators yield true or false even then.
    const QString differs = d.Backend() == TkxBackend::SQLite ? QStringLiteral("IS NOT") : QStringLiteral("IS DISTINCT FROM");
    QStringList parts;
    for (const QString& c : columns) parts << QStringLiteral("OLD.%1 %2 NEW.%1").arg(c, differs);
    return parts.join(QStringLiteral(" OR "));
}

struct TEvent {
    const char* Suffix;
    const char* Verb;
    QString TkxRowTriggerDecl::* Body;
};
const TEvent kEvents[] = {{"_I", "INSERT", &TkxRowTriggerDecl::OnInsert},
                          {"_U", "UPDATE", &TkxRowTriggerDecl::OnUpdate},
                          {"_D", "DELETE", &TkxRowTriggerDecl::OnDelete}};

QStringList DropStatements(const TkxDialect& d, const TkxRowTriggerDecl& t)
{
    QStringList out;
    const bool sqlite = d.Backend() == TkxBackend::SQLite;
    for (const TEvent& e : kEvents)
        out << (sqlite ? QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(t.Name, QLatin1String(e.Suffix))
                       : QStringLiteral("DROP TRIGGER IF EXISTS %1%2 ON %3").arg(t.Name, QLatin1String(e.Suffix), t.Table));
    // Goes after the triggers: PostgreSQL refuses to drop a function while a trigger still depends
    // on it.
    if (!sqlite) out << QStringLiteral("DROP FUNCTION IF EXISTS %1_F()").arg(t.Name);
    return out;
}

QStringList CreateStatements(const TkxDialect& d, const TkxRowTriggerDecl& t)
{
    if (t.Name.isEmpty() || t.Table.isEmpty())
        throw EDatabaseError(QStringLiteral("Declaración del disparador %1: sin nombre o sin tabla").arg(t.Name));
    const bool sqlite = d.Backend() == TkxBackend::SQLite;
    QStringList out;
    if (!sqlite) {
        QStringList branches;
        for (const TEvent& e : kEvents)
            if (!(t.*e.Body).trimmed().isEmpty())
                branches << QStringLiteral("IF TG_OP = '%1' THEN %2 END IF;").arg(QLatin1String(e.Verb), WithNow(d, t.*e.Body));
        // Comes before the triggers that name it. The dollar quoting lets the statements hold
        // single quotes, but they must not contain $kxrt$ themselves. PostgreSQL ignores the
        // result of an AFTER row trigger, hence RETURN NULL.
        out << QStringLiteral("CREATE FUNCTION %1_F() RETURNS trigger LANGUAGE plpgsql %2 AS $kxrt$ BEGIN %3 RETURN NULL; END $kxrt$")
                   .arg(t.Name, QLatin1String(kKeyedTriggerFunctionSettings), branches.join(u' '));
    }
    for (const TEvent& e : kEvents) {
        const QString body = t.*e.Body;
        if (body.trimmed().isEmpty()) continue;
        const bool update = QLatin1String(e.Verb) == QLatin1String("UPDATE");
        QString condition = update && !t.UpdateOf.isEmpty() ? Changed(d, t.UpdateOf) : QString();
        // With UpdateOf A, B and UpdateUnchanged C, SQLite gets WHEN ((OLD.A IS NOT NEW.A OR OLD.B
        // IS NOT NEW.B) AND NOT (OLD.C IS NOT NEW.C)). The inner parentheses matter because AND
        // binds tighter than OR.
        if (update && !t.UpdateUnchanged.isEmpty())
            condition = (condition.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(condition)) +
                        QStringLiteral("NOT (%1)").arg(Changed(d, t.UpdateUnchanged));
        const QString when = condition.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(condition);
        // One arg call replaces all its arguments in a single pass, so a %1 inside the statements,
        // as in a LIKE pattern, stays as written.
        if (sqlite)
            out << QStringLiteral("CREATE TRIGGER %1%2 AFTER %3 ON %4 FOR EACH ROW%5 BEGIN %6 END")
                       .arg(t.Name, QLatin1String(e.Suffix), QLatin1String(e.Verb), t.Table, when, WithNow(d, body));
        else
            out << QStringLiteral("CREATE TRIGGER %1%2 AFTER %3 ON %4 FOR EACH ROW%5 EXECUTE FUNCTION %1_F()")
                       .arg(t.Name, QLatin1String(e.Suffix), QLatin1String(e.Verb), t.Table, when);
    }
    if (!t.Fill.trimmed().isEmpty()) out << WithNow(d, t.Fill);
    return out;
}

// Whether a trigger of the declaration exists (its first event's).
bool Exists(TkxConnection& connection, const TkxRowTriggerDecl& t)
{
    QString name;
    for (const TEvent& e : kEvents)
        if (!(t.*e.Body).trimmed().isEmpty()) {
            name = t.Name + QLatin1String(e.Suffix);
            break;
        }
    // A declaration without statements for any event counts as present, so CreateRowTriggers does
    // not run its Fill.
    if (name.isEmpty()) return true;
    TkxQuery q;
    q.SetConnection(&connection);
    // PostgreSQL stores the unquoted trigger names in lower case, so only the parameter is lowered
    // there; SQLite keeps them as written, so both sides are.
    if (connection.Dialect().Backend() == TkxBackend::SQLite)
        q.SetSQLText(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND lower(name) = lower(:N)"));
    else
        q.SetSQLText(QStringLiteral("SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                    "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                    "WHERE n.nspname = current_schema() AND t.tgname = lower(:N)"));
    q.ParamByName(QStringLiteral("N")).SetAsString(name);
    q.Open();
    return !q.IsEmpty();
}

void Run(TkxConnection& connection, const TkxRowTriggerDecl& t)
{
    for (const QString& sql : RowTriggerStatements(connection.Dialect(), t)) connection.ExecuteDirect(sql);
}

} // namespace

void RegisterRowTrigger(const TkxRowTriggerDecl& trigger)
{
    for (TkxRowTriggerDecl& t : Registry())
        if (t.Name.compare(trigger.Name, Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the declaration's position in the order of registration.
            t = trigger;
            return;
        }
    Registry() << trigger;
}

QList<TkxRowTriggerDecl> RegisteredRowTriggers()
{
    return Registry();
}

QStringList RowTriggerStatements(const TkxDialect& dialect, const TkxRowTriggerDecl& trigger)
{
    return DropStatements(dialect, trigger) + CreateStatements(dialect, trigger);
}

void CreateRowTriggers(TkxConnection& connection)
{
    const QList<TkxRowTriggerDecl> triggers = Registry();
    if (triggers.isEmpty()) return;
    RunInTransaction(connection, [&] {
        for (const TkxRowTriggerDecl& t : triggers)
            if (!Exists(connection, t)) Run(connection, t);
    });
}

void RebuildRowTriggers(TkxConnection& connection)
{
    const QList<TkxRowTriggerDecl> triggers = Registry();
    if (triggers.isEmpty()) return;
    RunInTransaction(connection, [&] {
        for (const TkxRowTriggerDecl& t : triggers) Run(connection, t);
    });
}
