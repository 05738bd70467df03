#include "framework/data/kxSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"

#include <QRegularExpression>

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
        QString def = d.QuoteIdentifier(c.Name) + u' ' + d.ColumnType(c.Type, c.Size);
        // Key columns are NOT NULL: SQLite would otherwise accept nulls in them.
        if (c.NotNull || InList(table.PrimaryKey, c.Name)) def += QStringLiteral(" NOT NULL");
        if (!c.Default.isEmpty()) def += QStringLiteral(" DEFAULT ") + DefaultExpression(d, c.Default);
        parts << def;
    }
    if (!table.PrimaryKey.isEmpty() && !identityIsKey && !keyAsIndex)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(ColumnList(d, table, table.PrimaryKey));
    for (const TkxTableDecl::ForeignKey& fk : table.ForeignKeys) {
        if (fk.RefTable.isEmpty() || fk.RefColumns.size() != fk.Columns.size())
            Fail(table, QStringLiteral("clave ajena mal declarada"));
        QStringList refs;
        for (const QString& r : fk.RefColumns) refs << d.QuoteIdentifier(r);
        QString def = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                          .arg(ColumnList(d, table, fk.Columns), d.QuoteIdentifier(fk.RefTable), refs.join(QStringLiteral(", ")));
        if (fk.Cascade) def += QStringLiteral(" ON DELETE CASCADE");
        parts << def;
    }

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

QString CreateViewStatement(const TkxDialect& d, const TkxViewDecl& view)
{
    if (view.Name.isEmpty() || view.Select.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Declaración de la vista %1: sin nombre o sin consulta").arg(view.Name));
    QStringList columns;
    for (const QString& c : view.Columns) columns << d.QuoteIdentifier(c);
    return QStringLiteral("%1 %2 (%3) AS\n%4")
        .arg(d.CreateViewIfMissing(), d.QuoteIdentifier(view.Name), columns.join(QStringLiteral(", ")), view.Select);
}

void CreateViews(TkxConnection& connection, const QList<TkxViewDecl>& views)
{
    if (views.isEmpty()) return;
    QStringList statements;
    for (const TkxViewDecl& v : views) statements << CreateViewStatement(connection.Dialect(), v);
    RunInTransaction(connection, [&] { connection.ExecuteDirect(statements.join(QStringLiteral(";\n"))); });
}

void RebuildView(TkxConnection& connection, const TkxViewDecl& view)
{
    const QString create = CreateViewStatement(connection.Dialect(), view);
    RunInTransaction(connection, [&] {
        connection.ExecuteDirect(QStringLiteral("DROP VIEW IF EXISTS ") + connection.Dialect().QuoteIdentifier(view.Name));
        connection.ExecuteDirect(create);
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
