#include "framework/data/kxSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxKeptViews.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

[[noreturn]] void Fail(const TkxTableDecl& table, const QString& what)
{
    throw EDatabaseError(QStringLiteral("Declaración de la tabla %1: %2").arg(table.Name, what));
}

QString ColumnList(const TkxDialect& d, const TkxTableDecl& table, const QStringList& names)
{
    if (names.isEmpty()) Fail(table, QStringLiteral("lista de columnas vacía"));
    QStringList out;
    for (const QString& n : names) {
        if (!FindColumn(table, n)) Fail(table, QStringLiteral("la columna %1 no existe").arg(n));
        out << d.QuoteIdentifier(n);
    }
    return out.join(QStringLiteral(", "));
}

// The column's type as the dialect writes it, with the byte-order
// collation where the backend needs one (SQLite compares bytes already).
QString ColumnTypeOf(const TkxDialect& d, const TkxColumnDecl& c)
{
    QString type = d.ColumnType(c.Type, c.Size);
    if (c.ByteOrder && d.Backend() == TkxBackend::PostgreSQL) type += QStringLiteral(" COLLATE \"C\"");
    return type;
}

bool InList(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// A default as the backend writes it: "NOW" is the dialect's current local
// time; plain literals stand as they are; anything else is parenthesised,
// which both backends accept as a default expression.
QString DefaultExpression(const TkxDialect& d, const QString& text)
{
    static const QRegularExpression literal(QStringLiteral("^(-?[0-9]+(\\.[0-9]+)?|'([^']|'')*'|NULL)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("NOW"), Qt::CaseInsensitive) == 0) return u'(' + d.Now() + u')';
    if (literal.match(t).hasMatch()) return t;
    return u'(' + t + u')';
}

// A stored generated column's clause, the same on both backends.
QString GeneratedClause(const TkxColumnDecl& c)
{
    return QStringLiteral(" GENERATED ALWAYS AS (%1) STORED").arg(c.Generated);
}

// "FOREIGN KEY (...) REFERENCES ...", as a table's creation and an added
// key write it.
QString ForeignKeyClause(const TkxDialect& d, const TkxTableDecl& table, const TkxTableDecl::ForeignKey& fk)
{
    if (fk.RefTable.isEmpty() || fk.RefColumns.size() != fk.Columns.size())
        Fail(table, QStringLiteral("clave ajena mal declarada"));
    QStringList refs;
    for (const QString& r : fk.RefColumns) refs << d.QuoteIdentifier(r);
    QString def = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                      .arg(ColumnList(d, table, fk.Columns), d.QuoteIdentifier(fk.RefTable), refs.join(QStringLiteral(", ")));
    if (fk.Cascade) def += QStringLiteral(" ON DELETE CASCADE");
    if (fk.CascadeUpdate) def += QStringLiteral(" ON UPDATE CASCADE");
    return def;
}

} // namespace

QStringList CreateTableStatements(const TkxDialect& d, const TkxTableDecl& table)
{
    if (table.Name.isEmpty()) Fail(table, QStringLiteral("sin nombre"));
    if (table.Columns.isEmpty()) Fail(table, QStringLiteral("sin columnas"));

    const TkxColumnDecl* identity = nullptr;
    for (const TkxColumnDecl& c : table.Columns) {
        if (!c.Identity) continue;
        if (identity) Fail(table, QStringLiteral("más de una columna de identidad"));
        identity = &c;
    }
    const bool identityIsKey = identity && (table.PrimaryKey.isEmpty() ||
                                            (table.PrimaryKey.size() == 1 && InList(table.PrimaryKey, identity->Name)));
    // Where the backend numbers rows only in its key column, an identity
    // column that is not the declared key still becomes the table's key; the
    // declared key is then kept by a unique index of its own.
    const bool keyAsIndex = identity && !identityIsKey && d.IdentityIsAlwaysKey();
    if (table.PerCompany) {
        const TkxColumnDecl* company = FindColumn(table, QStringLiteral("Empresa"));
        if (!company || company->Type != TFieldType::Smallint)
            Fail(table, QStringLiteral("una tabla por empresa necesita la columna Empresa (Smallint)"));
    }

    QStringList parts;
    for (const TkxColumnDecl& c : table.Columns) {
        if (c.Name.isEmpty()) Fail(table, QStringLiteral("columna sin nombre"));
        if (c.Version < table.Version)
            Fail(table, QStringLiteral("la columna %1 es anterior a su tabla").arg(c.Name));
        if (&c == identity) {
            parts << d.IdentityColumn(c.Name, c.Type, identityIsKey);
            continue;
        }
        QString def = d.QuoteIdentifier(c.Name) + u' ' + ColumnTypeOf(d, c);
        if (!c.Generated.isEmpty()) {
            if (InList(table.PrimaryKey, c.Name)) Fail(table, QStringLiteral("la columna %1 es calculada y clave").arg(c.Name));
            parts << def + GeneratedClause(c);
            continue;
        }
        // Key columns are NOT NULL: SQLite would otherwise accept nulls in them.
        if (c.NotNull || InList(table.PrimaryKey, c.Name)) def += QStringLiteral(" NOT NULL");
        if (!c.Default.isEmpty()) def += QStringLiteral(" DEFAULT ") + DefaultExpression(d, c.Default);
        parts << def;
    }
    if (!table.PrimaryKey.isEmpty() && !identityIsKey && !keyAsIndex)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(ColumnList(d, table, table.PrimaryKey));
    for (const TkxTableDecl::ForeignKey& fk : table.ForeignKeys) parts << ForeignKeyClause(d, table, fk);

    QStringList out;
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(d.QuoteIdentifier(table.Name), parts.join(QStringLiteral(", ")));
    if (keyAsIndex)
        out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(d.QuoteIdentifier(QStringLiteral("PK_") + table.Name), d.QuoteIdentifier(table.Name),
                        ColumnList(d, table, table.PrimaryKey));
    for (const TkxIndexDecl& ix : table.Indexes) {
        QString cols = ColumnList(d, table, ix.Columns);
        if (ix.IgnoreCase) {
            QStringList lowered;
            for (const QString& c : ix.Columns) lowered << QStringLiteral("LOWER(%1)").arg(ColumnList(d, table, {c}));
            cols = lowered.join(QStringLiteral(", "));
        }
        const QString name = ix.Name.isEmpty()
                                 ? QStringLiteral("IX_%1_%2").arg(table.Name, ix.Columns.join(u'_'))
                                 : ix.Name;
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(ix.Unique ? QStringLiteral("UNIQUE ") : QString(), d.QuoteIdentifier(name),
                        d.QuoteIdentifier(table.Name), cols);
    }
    if (table.Companions) out << table.Companions(d);
    return out;
}

TkxTableDecl TableAtVersion(const TkxTableDecl& table, int version)
{
    TkxTableDecl t = table;
    if (t.Version > version) {
        t.Columns.clear();
        return t;
    }
    t.Columns.removeIf([&](const TkxColumnDecl& c) { return c.Version > version; });
    t.ForeignKeys.removeIf([&](const TkxTableDecl::ForeignKey& fk) { return fk.Version > version; });
    // The keys dropped after that version were still there.
    for (const TkxTableDecl::FormerForeignKey& f : table.FormerForeignKeys)
        if (f.DroppedIn > version && f.Key.Version <= version) t.ForeignKeys << f.Key;
    t.FormerForeignKeys.removeIf([&](const TkxTableDecl::FormerForeignKey& f) { return f.DroppedIn > version; });
    t.Indexes.removeIf([&](const TkxIndexDecl& ix) {
        return std::any_of(ix.Columns.cbegin(), ix.Columns.cend(), [&](const QString& n) { return !FindColumn(t, n); });
    });
    for (TkxColumnDecl& c : t.Columns) {
        if (c.RetypedIn > version) {
            c.Type = c.FormerType;
            c.Size = c.FormerSize;
            c.RetypedIn = 0;
            c.ByteOrder = false;
        }
        if (c.RenamedIn > version) {
            c.Name = c.FormerName;
            c.RenamedIn = 0;
        }
        if (c.GeneratedIn > version) {
            c.Generated.clear();
            c.GeneratedIn = 0;
        }
    }
    return t;
}

namespace {

// A column added to an existing table: its type, default and, with a
// default, its NOT NULL.
QString AddColumnStatement(const TkxDialect& d, const TkxTableDecl& table, const TkxColumnDecl& c)
{
    QString sql = QStringLiteral("ALTER TABLE ") + d.QuoteIdentifier(table.Name) + QStringLiteral(" ADD COLUMN ") +
                  d.QuoteIdentifier(c.Name) + u' ' + ColumnTypeOf(d, c);
    if (!c.Generated.isEmpty()) return sql + GeneratedClause(c);
    if (!c.Default.isEmpty()) {
        sql += QStringLiteral(" DEFAULT ") + DefaultExpression(d, c.Default);
        if (c.NotNull) sql += QStringLiteral(" NOT NULL");
    }
    return sql;
}

// SQLite changes no column's type: the table is made again under a passing
// name at the new version, the rows of the old one copied over (the
// retyped columns converted), the old one dropped and the new one renamed,
// its indexes made last under their own names.
// `added`: the plain columns of the version are already in the old table.
// Generated columns are never copied: the new table computes them.
QStringList RebuildTableStatements(const TkxDialect& d, const TkxTableDecl& table, int version, bool added = false)
{
    TkxTableDecl before = TableAtVersion(table, version - 1);
    TkxTableDecl after = TableAtVersion(table, version);
    if (added)
        for (const TkxColumnDecl& c : after.Columns)
            if (c.Version == version && c.Generated.isEmpty()) before.Columns << c;
    const QStringList create = CreateTableStatements(d, after);
    after.Name = table.Name + QStringLiteral("_v") + QString::number(version);
    QStringList out;
    out << CreateTableStatements(d, after).first();
    QStringList names, values;
    for (const TkxColumnDecl& c : before.Columns) {
        // A column renamed in this version has its new name already.
        QString name = c.Name;
        for (const TkxColumnDecl& r : table.Columns)
            if (r.RenamedIn == version && r.FormerName.compare(c.Name, Qt::CaseInsensitive) == 0) name = r.Name;
        const TkxColumnDecl* now = FindColumn(after, name);
        if (!now || !now->Generated.isEmpty() || !c.Generated.isEmpty()) continue;
        names << d.QuoteIdentifier(name);
        values << (now->Type == c.Type && now->Size == c.Size
                       ? d.QuoteIdentifier(name)
                       : QStringLiteral("CAST(%1 AS %2)").arg(d.QuoteIdentifier(name), d.ColumnType(now->Type, now->Size)));
    }
    out << QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
               .arg(d.QuoteIdentifier(after.Name), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                    d.QuoteIdentifier(table.Name));
    out << QStringLiteral("DROP TABLE ") + d.QuoteIdentifier(table.Name);
    // The triggers and views of other tables that name this one (the sums
    // kept by triggers) name it again once the new table has its name: the
    // rename checks none of them meanwhile.
    out << QStringLiteral("PRAGMA legacy_alter_table = ON");
    out << QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(d.QuoteIdentifier(after.Name), d.QuoteIdentifier(table.Name));
    out << QStringLiteral("PRAGMA legacy_alter_table = OFF");
    out << create.mid(1);
    return out;
}

// PostgreSQL's statement that drops the table's foreign key of those
// columns to that table, whatever name the backend gave it. The names are
// the declaration's own, never typed by a user.
QString DropForeignKeyStatement(const TkxDialect& d, const TkxTableDecl& table, const TkxTableDecl::ForeignKey& fk)
{
    QStringList columns;
    for (const QString& c : fk.Columns) {
        const TkxColumnDecl* column = FindColumn(table, c);
        if (!column) Fail(table, QStringLiteral("clave ajena mal declarada"));
        // Unquoted names are folded to small letters by the backend.
        columns << QStringLiteral("'%1'").arg(column->Name.toLower());
    }
    return QStringLiteral(
               "DO $$DECLARE n text; BEGIN "
               "FOR n IN SELECT c.conname FROM pg_constraint c WHERE c.contype = 'f' AND c.conrelid = '%1'::regclass "
               "AND c.confrelid = '%2'::regclass AND ARRAY(SELECT lower(a.attname::text) FROM unnest(c.conkey) WITH ORDINALITY "
               "AS k(attnum, i) JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum ORDER BY k.i) = "
               "ARRAY[%3]::text[] LOOP EXECUTE 'ALTER TABLE %1 DROP CONSTRAINT ' || quote_ident(n); END LOOP; END$$")
        .arg(d.QuoteIdentifier(table.Name), d.QuoteIdentifier(fk.RefTable), columns.join(QStringLiteral(", ")));
}

} // namespace

QStringList UpgradeTableStatements(const TkxDialect& d, const TkxTableDecl& table, int version)
{
    QStringList out;
    if (table.Version >= version) return out;
    // Renamed columns first: what follows names them by their new name.
    for (const TkxColumnDecl& c : table.Columns)
        if (c.RenamedIn == version && c.Version < version)
            out << QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                       .arg(d.QuoteIdentifier(table.Name), d.QuoteIdentifier(c.FormerName), d.QuoteIdentifier(c.Name));
    const int renames = static_cast<int>(out.size());
    // A column given only the byte-order collation changes nothing on SQLite.
    const bool sqlite = d.Backend() == TkxBackend::SQLite;
    auto retypedNow = [&](const TkxColumnDecl& c) {
        return c.RetypedIn == version && c.Version < version &&
               !(sqlite && c.Type == c.FormerType && c.Size == c.FormerSize);
    };
    const bool retyped = std::any_of(table.Columns.cbegin(), table.Columns.cend(), retypedNow);
    // Keys added to the existing table: SQLite adds none to a table, so it
    // makes the table again; the version's Upgrades go first.
    QList<TkxTableDecl::ForeignKey> keysAdded = table.ForeignKeys;
    keysAdded.removeIf([&](const TkxTableDecl::ForeignKey& fk) { return fk.Version != version; });
    // Keys dropped from it: SQLite drops none either, it makes the table again
    // without them; PostgreSQL drops the constraint the key was given, found
    // by its columns (the backend named it when the table was made).
    QList<TkxTableDecl::ForeignKey> keysDropped;
    for (const TkxTableDecl::FormerForeignKey& f : table.FormerForeignKeys)
        if (f.DroppedIn == version && f.Key.Version < version) keysDropped << f.Key;
    bool upgradesRun = false;
    if (!keysAdded.isEmpty()) {
        for (const TkxTableDecl::Upgrade& u : table.Upgrades)
            if (u.Version == version) out << u.Sql;
        upgradesRun = true;
    }
    // Columns that became generated, or generated ones new in an existing
    // table: the plain new columns come first and the table's Upgrades then
    // fill them from the old values; only after that do the generated
    // columns replace the old ones (SQLite adds no stored generated column:
    // it makes the table again).
    const bool generated = std::any_of(table.Columns.cbegin(), table.Columns.cend(), [&](const TkxColumnDecl& c) {
        return (c.GeneratedIn == version && c.Version < version) || (!c.Generated.isEmpty() && c.Version == version);
    });
    if (generated) {
        for (const TkxColumnDecl& c : table.Columns)
            if (c.Version == version && c.Generated.isEmpty()) out << AddColumnStatement(d, table, c);
        if (!sqlite)
            for (const TkxColumnDecl& c : table.Columns)
                if (retypedNow(c))
                    out << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CAST(%2 AS %4)")
                               .arg(d.QuoteIdentifier(table.Name), d.QuoteIdentifier(c.Name), ColumnTypeOf(d, c),
                                    d.ColumnType(c.Type, c.Size));
        for (const TkxTableDecl::Upgrade& u : table.Upgrades)
            if (u.Version == version) out << u.Sql;
        if (sqlite) return out << RebuildTableStatements(d, table, version, true);
        for (const TkxColumnDecl& c : table.Columns) {
            if (c.GeneratedIn == version && c.Version < version)
                out << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(d.QuoteIdentifier(table.Name), d.QuoteIdentifier(c.Name));
            if ((c.GeneratedIn == version && c.Version < version) || (!c.Generated.isEmpty() && c.Version == version))
                out << AddColumnStatement(d, table, c);
        }
        return out << CreateTableStatements(d, TableAtVersion(table, version)).mid(1);
    }
    if ((retyped || !keysAdded.isEmpty() || !keysDropped.isEmpty()) && sqlite) {
        out << RebuildTableStatements(d, table, version);
    } else {
        for (const TkxColumnDecl& c : table.Columns) {
            if (c.Version == version) out << AddColumnStatement(d, table, c);
            else if (retypedNow(c))
                out << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CAST(%2 AS %4)")
                           .arg(d.QuoteIdentifier(table.Name), d.QuoteIdentifier(c.Name), ColumnTypeOf(d, c),
                                d.ColumnType(c.Type, c.Size));
        }
        // The indexes over the columns added now.
        if (out.size() > renames) out << CreateTableStatements(d, TableAtVersion(table, version)).mid(1);
        for (const TkxTableDecl::ForeignKey& fk : keysDropped) out << DropForeignKeyStatement(d, table, fk);
        for (const TkxTableDecl::ForeignKey& fk : keysAdded)
            out << QStringLiteral("ALTER TABLE %1 ADD %2").arg(d.QuoteIdentifier(table.Name), ForeignKeyClause(d, table, fk));
    }
    if (!upgradesRun)
        for (const TkxTableDecl::Upgrade& u : table.Upgrades)
            if (u.Version == version) out << u.Sql;
    return out;
}

void CreateTables(TkxConnection& connection, const QList<TkxTableDecl>& tables)
{
    const TkxDialect& d = connection.Dialect();
    QStringList statements;
    for (const TkxTableDecl& t : tables) statements << CreateTableStatements(d, t);
    if (statements.isEmpty()) return;
    // One script, one round trip: a new database gets its tables in milliseconds.
    const QString script = statements.join(QStringLiteral(";\n"));
    RunInTransaction(connection, [&] { connection.ExecuteDirect(script); });
}

namespace {

// What ViewSumMoney writes before its expression.
const QString kViewSumMoney = QStringLiteral("kx_sum_money(");

} // namespace

QString ViewSumMoney(const QString& expr)
{
    return kViewSumMoney + expr + u')';
}

QString CreateViewStatement(const TkxDialect& d, const TkxViewDecl& view)
{
    if (view.Name.isEmpty() || view.Select.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Declaración de la vista %1: sin nombre o sin consulta").arg(view.Name));
    QStringList columns;
    for (const QString& c : view.Columns) columns << d.QuoteIdentifier(c);
    // The dialect's sum of money is its function applied to the expression:
    // written with none, less the closing parenthesis, it is what stands
    // before the expression.
    QString select = view.Select;
    select.replace(kViewSumMoney, d.SumMoney(QString()).chopped(1));
    return QStringLiteral("%1 %2 (%3) AS\n%4")
        .arg(d.CreateViewIfMissing(), d.QuoteIdentifier(view.Name), columns.join(QStringLiteral(", ")), select);
}

void CreateViews(TkxConnection& connection, const QList<TkxViewDecl>& views)
{
    if (views.isEmpty()) return;
    QStringList statements;
    for (const TkxViewDecl& v : views)
        if (!IsKeptView(v.Name)) statements << CreateViewStatement(connection.Dialect(), v);
    RunInTransaction(connection, [&] {
        if (!statements.isEmpty()) connection.ExecuteDirect(statements.join(QStringLiteral(";\n")));
        for (const TkxViewDecl& v : views)
            if (IsKeptView(v.Name)) CreateKeptView(connection, v);
    });
}

void RebuildView(TkxConnection& connection, const TkxViewDecl& view)
{
    if (IsKeptView(view.Name)) {
        RunInTransaction(connection, [&] { RebuildKeptView(connection, view); });
        return;
    }
    const QString create = CreateViewStatement(connection.Dialect(), view);
    RunInTransaction(connection, [&] {
        connection.ExecuteDirect(QStringLiteral("DROP VIEW IF EXISTS ") + connection.Dialect().QuoteIdentifier(view.Name));
        connection.ExecuteDirect(create);
        // SQLite takes a view's SELECT unchecked: reading it once makes a
        // SELECT that cannot run fail here, and the old view come back.
        TkxQuery probe;
        probe.SetConnection(&connection);
        probe.SetSQLText(QStringLiteral("SELECT * FROM ") + connection.Dialect().QuoteIdentifier(view.Name) +
                         QStringLiteral(" WHERE 1 = 0"));
        probe.Open();
    });
}

const TkxColumnDecl* FindColumn(const TkxTableDecl& table, const QString& name)
{
    for (const TkxColumnDecl& c : table.Columns)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const TkxTableDecl* FindTable(const QList<TkxTableDecl>& tables, const QString& name)
{
    for (const TkxTableDecl& t : tables)
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

const TkxTableDecl& TableOf(const QList<TkxTableDecl>& tables, const QString& name)
{
    const TkxTableDecl* t = FindTable(tables, name);
    if (!t) throw EDatabaseError(QStringLiteral("La tabla %1 no está declarada").arg(name));
    return *t;
}

QString ComponentKeyFields(const TkxTableDecl& table)
{
    QStringList key = table.PrimaryKey;
    if (key.isEmpty())
        for (const TkxColumnDecl& c : table.Columns)
            if (c.Identity) key << c.Name;
    if (table.PerCompany) key.removeIf([](const QString& n) { return n.compare(QStringLiteral("Empresa"), Qt::CaseInsensitive) == 0; });
    return key.join(u';');
}
