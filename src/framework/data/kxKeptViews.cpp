/*
 * Keeps registered views as tables by writing the SQL that creates, fills, drops and maintains
 * them. RegisterKeptView only records the source and columns in a registry in memory; creating or
 * rebuilding then looks the view up there, runs the drop statements and runs the create
 * statements. The view's own SELECT goes into a helper view, from which both the first filling and
 * the triggers take their rows. A view has to be registered before it is created or rebuilt,
 * otherwise EDatabaseError is thrown before the database is touched.
 */
#include "framework/data/kxKeptViews.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"

#include <QHash>

namespace {

// What the registry knows of one kept view. The names go into the SQL as they stand, unquoted.
struct TKeptView {
    QString Source;
    // Each name must exist in both the source table and the view, because KeptRefresh compares the
    // two under the same name. At least one is needed, or its WHERE would be empty.
    QStringList Group;
    // The other source columns the view reads; empty: not said, every
    // change of a source row computes its groups again.
    QStringList Read;
};

// Built on first use, so a registration made while other static objects are being set up still
// finds it ready.
QHash<QString, TKeptView>& KeptRegistry()
{
    static QHash<QString, TKeptView> registry;
    return registry;
}

// "Totales" and "TOTALES" give the same key, in line with the lookups in the database, which
// ignore letter case too.
QString KeptKey(const QString& view) { return view.toLower(); }

QString KeptHelper(const TkxViewDecl& view) { return view.Name + QStringLiteral("_Fuente"); }

// The table, the helper view or any other object of that name exists.
bool KeptObjectExists(TkxConnection& connection, const QString& name, bool view)
{
    TkxQuery q;
    q.SetConnection(&connection);
    if (connection.Dialect().Backend() == TkxBackend::SQLite)
        q.SetSQLText(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = '%1' AND lower(name) = lower(:N)")
                         .arg(view ? QStringLiteral("view") : QStringLiteral("table")));
    else
        q.SetSQLText(QStringLiteral("SELECT 1 FROM information_schema.%1 WHERE table_schema = current_schema() AND "
                                    "table_name = lower(:N)")
                         .arg(view ? QStringLiteral("views") : QStringLiteral("tables")));
    // The name travels as a bound value; only the fixed words for the object's type are written
    // into the text.
    q.ParamByName(QStringLiteral("N")).SetAsString(name);
    q.Open();
    return !q.IsEmpty();
}

// The statements that compute the group of the row (NEW or OLD) again,
// under the further condition `also` when given.
QString KeptRefresh(const TkxViewDecl& view, const TKeptView& kept, const QString& row, const QString& also = {})
{
    // For the group Serie, Numero and the row NEW the condition is "Serie = NEW.Serie AND Numero =
    // NEW.Numero". The same text serves the DELETE on the table and the INSERT from the helper
    // view. The triggers run after the change, so the helper view already sees the new state: a
    // group that lost its last row is deleted and nothing comes back. Deleting first also makes it
    // harmless to compute one group twice.
    QStringList match;
    for (const QString& c : kept.Group) match << QStringLiteral("%1 = %2.%1").arg(c, row);
    if (!also.isEmpty()) match << also;
    const QString where = match.join(QStringLiteral(" AND "));
    return QStringLiteral("DELETE FROM %1 WHERE %2; INSERT INTO %1 SELECT * FROM %3 WHERE %2;")
        .arg(view.Name, where, KeptHelper(view));
}

// The columns as OLD.c, ... or NEW.c, ... (a row value on PostgreSQL).
QString KeptRow(const QStringList& columns, const QString& row)
{
    QStringList out;
    for (const QString& c : columns) out << row + QLatin1Char('.') + c;
    return out.join(QStringLiteral(", "));
}

// On SQLite: each of the columns is the same in OLD and NEW (nulls alike).
QString KeptSameSQLite(const QStringList& columns)
{
    // IS is used because "=" gives null when either side is null, while IS takes two nulls as
    // equal. The parentheses let callers put NOT before the whole condition.
    QStringList out;
    for (const QString& c : columns) out << QStringLiteral("OLD.%1 IS NEW.%1").arg(c);
    return QLatin1Char('(') + out.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

// Every statement has IF EXISTS, so the list also runs on a database that has only some of the
// objects or none.
QStringList KeptDropStatements(const TkxDialect& d, const TkxViewDecl& view, const TKeptView& kept)
{
    QStringList out;
    if (d.Backend() == TkxBackend::SQLite) {
        // These triggers belong to the source table, so dropping the view's table would leave them
        // behind, writing to a table that is gone.
        for (const char* suffix : {"_I", "_U", "_D"})
            out << QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(view.Name, QString::fromLatin1(suffix));
    } else {
        // The function goes last because PostgreSQL refuses to drop it while a trigger uses it.
        // Both triggers are named whatever the present registration says, since an earlier one may
        // have had read columns and this one none.
        out << QStringLiteral("DROP TRIGGER IF EXISTS %1_Mantener ON %2").arg(view.Name, kept.Source)
            << QStringLiteral("DROP TRIGGER IF EXISTS %1_MantenerU ON %2").arg(view.Name, kept.Source)
            << QStringLiteral("DROP FUNCTION IF EXISTS %1_Mantener()").arg(view.Name);
    }
    out << QStringLiteral("DROP TABLE IF EXISTS %1").arg(view.Name) << QStringLiteral("DROP VIEW IF EXISTS %1").arg(KeptHelper(view));
    return out;
}

QStringList KeptCreateStatements(const TkxDialect& d, const TkxViewDecl& view, const TKeptView& kept)
{
    // A copy under the helper's name, so that CreateViewStatement writes the view's SELECT without
    // taking the name the table needs.
    TkxViewDecl helper = view;
    helper.Name = KeptHelper(view);
    // The order counts: the table is filled from the helper view, and the index needs the table.
    // SELECT * gives both the same columns in the same order, which the INSERT of KeptRefresh
    // relies on.
    QStringList out{CreateViewStatement(d, helper),
                    QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(view.Name, helper.Name),
                    QStringLiteral("CREATE INDEX IX_%1 ON %1 (%2)").arg(view.Name, kept.Group.join(QStringLiteral(", ")))};
    const QString oldRefresh = KeptRefresh(view, kept, QStringLiteral("OLD"));
    const QString newRefresh = KeptRefresh(view, kept, QStringLiteral("NEW"));
    if (d.Backend() == TkxBackend::SQLite) {
        // Both groups are computed, since the update may have moved the row: from document 5 to 6,
        // the totals of 5 lose it and those of 6 gain it.
        QString update = QStringLiteral("CREATE TRIGGER %1_U AFTER UPDATE ON %2 BEGIN %3 %4 END")
                             .arg(view.Name, kept.Source, oldRefresh, newRefresh);
        // With the columns it reads known: a change that leaves them all
        // alone leaves the view, and one that keeps the row's group computes
        // that group once.
        if (!kept.Read.isEmpty())
            update = QStringLiteral("CREATE TRIGGER %1_U AFTER UPDATE ON %2 WHEN NOT %3 BEGIN %4 %5 END")
                         .arg(view.Name, kept.Source, KeptSameSQLite(kept.Group + kept.Read),
                              KeptRefresh(view, kept, QStringLiteral("OLD"), QStringLiteral("NOT ") + KeptSameSQLite(kept.Group)), newRefresh);
        // An insert has only NEW and a delete only OLD, so each computes a single group.
        out << QStringLiteral("CREATE TRIGGER %1_I AFTER INSERT ON %2 BEGIN %3 END").arg(view.Name, kept.Source, newRefresh) << update
            << QStringLiteral("CREATE TRIGGER %1_D AFTER DELETE ON %2 BEGIN %3 END").arg(view.Name, kept.Source, oldRefresh);
    } else if (kept.Read.isEmpty()) {
        // One function serves the three events and picks its groups by TG_OP; an update passes
        // both tests. The $kept$ quoting lets the body hold 'INSERT' without doubled apostrophes,
        // and the result of an AFTER row trigger is ignored, hence NULL.
        out << QStringLiteral("CREATE FUNCTION %1_Mantener() RETURNS trigger LANGUAGE plpgsql %2 AS $kept$ BEGIN "
                              "IF TG_OP <> 'INSERT' THEN %3 END IF; IF TG_OP <> 'DELETE' THEN %4 END IF; RETURN NULL; END $kept$")
                   .arg(view.Name, QLatin1String(kKeyedTriggerFunctionSettings), oldRefresh, newRefresh)
            << QStringLiteral("CREATE TRIGGER %1_Mantener AFTER INSERT OR UPDATE OR DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION %1_Mantener()")
                   .arg(view.Name, kept.Source);
    } else {
        // The update's own trigger runs only when a column the view reads
        // changed (its condition is the server's, no call of the function).
        out << QStringLiteral("CREATE FUNCTION %1_Mantener() RETURNS trigger LANGUAGE plpgsql %2 AS $kept$ BEGIN "
                              "IF TG_OP = 'UPDATE' AND ROW(%3) IS NOT DISTINCT FROM ROW(%4) THEN %5 RETURN NULL; END IF; "
                              "IF TG_OP <> 'INSERT' THEN %6 END IF; IF TG_OP <> 'DELETE' THEN %5 END IF; RETURN NULL; END $kept$")
                   .arg(view.Name, QLatin1String(kKeyedTriggerFunctionSettings), KeptRow(kept.Group, QStringLiteral("OLD")),
                        KeptRow(kept.Group, QStringLiteral("NEW")), newRefresh, oldRefresh)
            << QStringLiteral("CREATE TRIGGER %1_Mantener AFTER INSERT OR DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION %1_Mantener()")
                   .arg(view.Name, kept.Source)
            << QStringLiteral("CREATE TRIGGER %1_MantenerU AFTER UPDATE ON %2 FOR EACH ROW WHEN (ROW(%3) IS DISTINCT FROM ROW(%4)) "
                              "EXECUTE FUNCTION %1_Mantener()")
                   .arg(view.Name, kept.Source, KeptRow(kept.Group + kept.Read, QStringLiteral("OLD")),
                        KeptRow(kept.Group + kept.Read, QStringLiteral("NEW")));
    }
    return out;
}

// The reference points into the registry, where a later registration may move or replace the
// entry, so it is for use at once and not for keeping.
const TKeptView& KeptOf(const TkxViewDecl& view)
{
    const auto it = KeptRegistry().constFind(KeptKey(view.Name));
    if (it == KeptRegistry().constEnd()) throw EDatabaseError(QStringLiteral("La vista %1 no se mantiene como tabla").arg(view.Name));
    return *it;
}

// Runs the statements one by one in list order, as later ones depend on earlier ones.
void RunKept(TkxConnection& connection, const QStringList& statements)
{
    for (const QString& sql : statements) connection.ExecuteDirect(sql);
}

} // namespace

void RegisterKeptView(const QString& view, const QString& sourceTable, const QStringList& groupColumns, const QStringList& readColumns)
{
    // Registering a name again replaces its entry. Triggers already in the database keep their old
    // form until the view is rebuilt.
    KeptRegistry().insert(KeptKey(view), {sourceTable, groupColumns, readColumns});
}

bool IsKeptView(const QString& view)
{
    return KeptRegistry().contains(KeptKey(view));
}

void CreateKeptView(TkxConnection& connection, const TkxViewDecl& view)
{
    const TKeptView& kept = KeptOf(view);
    if (KeptObjectExists(connection, view.Name, false)) return;
    // A plain view of that name from before gives way to the table.
    if (KeptObjectExists(connection, view.Name, true)) connection.ExecuteDirect(QStringLiteral("DROP VIEW %1").arg(view.Name));
    // The table is absent at this point, but a helper view or triggers may remain, and the CREATE
    // statements would fail on their names.
    RunKept(connection, KeptDropStatements(connection.Dialect(), view, kept));
    RunKept(connection, KeptCreateStatements(connection.Dialect(), view, kept));
}

void RebuildKeptView(TkxConnection& connection, const TkxViewDecl& view)
{
    const TKeptView& kept = KeptOf(view);
    // Needed before the drop list, whose DROP TABLE IF EXISTS fails when the name belongs to a
    // view instead of a table.
    if (KeptObjectExists(connection, view.Name, true)) connection.ExecuteDirect(QStringLiteral("DROP VIEW %1").arg(view.Name));
    RunKept(connection, KeptDropStatements(connection.Dialect(), view, kept));
    RunKept(connection, KeptCreateStatements(connection.Dialect(), view, kept));
}
