#include "framework/data/kxSchemaMark.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"

#include <QCryptographicHash>

namespace {

// The advisory-lock class of the preparation of a schema on PostgreSQL; the
// other key is the hash of the schema's name.
constexpr int kPreparationLockClass = 0x6B7850;

// The count of the schema's objects as an expression of a SELECT.
QString ObjectCountExpression(const TkxConnection& connection)
{
    if (connection.Backend() == TkxBackend::SQLite)
        return QStringLiteral("(SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\')");
    // The catalogue's rows of the schema's relations and of their triggers
    // (a trigger's function goes only with its trigger).
    const QString schema = QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
    return QStringLiteral("((SELECT COUNT(*) FROM pg_class c WHERE c.relnamespace = %1) + "
                          "(SELECT COUNT(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                          "WHERE c.relnamespace = %1 AND NOT t.tgisinternal))")
        .arg(schema);
}

} // namespace

QString SchemaFingerprint(const QStringList& statements)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& s : statements) {
        hash.addData(s.toUtf8());
        hash.addData(QByteArrayView("\n;\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

int SchemaObjectCount(TkxConnection& connection)
{
    const QList<VariantList> rows = KxPreparedRows(connection, QStringLiteral("SELECT ") + ObjectCountExpression(connection), {});
    return rows.isEmpty() || rows.first().isEmpty() ? 0 : rows.first().first().ToInt();
}

bool SchemaMarkMatches(TkxConnection& connection, const QString& fingerprint, const QStringList& tablesWithRows)
{
    QString sql = QStringLiteral("SELECT Fingerprint, Objects, ") + ObjectCountExpression(connection);
    for (const QString& table : tablesWithRows)
        sql += QStringLiteral(", CASE WHEN EXISTS (SELECT 1 FROM %1) THEN 1 ELSE 0 END").arg(table);
    sql += QStringLiteral(" FROM _SchemaMark");
    QList<VariantList> rows;
    try {
        rows = KxPreparedRows(connection, sql, {});
    } catch (const EDBEngineError&) {
        return false; // no mark's table yet (or none of those tables)
    }
    if (rows.size() != 1) return false;
    const VariantList& row = rows.first();
    if (row.value(0).ToString() != fingerprint || row.value(1).IsNull() || row.value(1).ToInt() != row.value(2).ToInt()) return false;
    for (int i = 0; i < tablesWithRows.size(); ++i)
        if (row.value(3 + i).ToInt() != 1) return false;
    return true;
}

void WriteSchemaMark(TkxConnection& connection, const QString& fingerprint)
{
    // The fingerprint is hexadecimal: written as it is.
    connection.ExecuteDirect(QStringLiteral("DELETE FROM _SchemaMark;\nINSERT INTO _SchemaMark (Fingerprint, Objects) SELECT '%1', %2")
                                 .arg(fingerprint, ObjectCountExpression(connection)));
}

void LockSchemaPreparation(TkxConnection& connection)
{
    if (connection.Backend() != TkxBackend::PostgreSQL) return;
    if (!connection.InTransaction())
        throw EDatabaseError(QStringLiteral("La preparación de la base de datos se bloquea dentro de una transacción"));
    connection.ExecuteDirect(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))").arg(kPreparationLockClass));
}
