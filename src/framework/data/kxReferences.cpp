#include "framework/data/kxReferences.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <memory>

namespace {

// The keys by referenced table (lower case), built from the declarations
// of the libraries registered when it was built.
struct TReferenceIndex {
    qsizetype Libraries = -1;
    QHash<QString, QList<TkxReferencingKey>> ByTable;
};

QMutex& IndexMutex()
{
    static QMutex mutex;
    return mutex;
}

TReferenceIndex& Index()
{
    static TReferenceIndex index;
    return index;
}

QHash<QString, QString>& Captions()
{
    static QHash<QString, QString> captions;
    return captions;
}

// The caption of the data component registered for the table, made on the
// connection (a data component is made on one); empty when there is none.
QString ComponentCaption(const QString& table, TkxConnection& connection)
{
    const QString own = QStringLiteral("Tdc") + table;
    for (const QString& className : RegisteredDataComponentClasses()) {
        const QString bare = className.mid(className.lastIndexOf(QLatin1Char(':')) + 1);
        if (bare.compare(own, Qt::CaseInsensitive) != 0) continue;
        try {
            std::unique_ptr<TkxDataComponent> dc(CreateDataComponentByName(className, nullptr, &connection));
            if (dc && dc->TableName().compare(table, Qt::CaseInsensitive) == 0) return dc->GetCaption();
        } catch (const std::exception&) {
            // A component that cannot be made here leaves the table's name.
        }
    }
    return {};
}

// The caption of the table, found once: a table whose component cannot be
// made without a connection is named by its name meanwhile.
QString CaptionOn(const QString& table, TkxConnection* connection)
{
    {
        QMutexLocker lock(&IndexMutex());
        const auto it = Captions().constFind(table.toLower());
        if (it != Captions().constEnd()) return *it;
    }
    QString caption = connection ? ComponentCaption(table, *connection) : QString();
    if (caption.isEmpty()) caption = table;
    if (connection) {
        QMutexLocker lock(&IndexMutex());
        Captions().insert(table.toLower(), caption);
    }
    return caption;
}

// The table exists in the connection's database (a database may lack the
// tables of a library registered after it was made).
bool TableExists(TkxConnection& connection, const QString& table)
{
    TkxQuery q;
    q.SetConnection(&connection);
    if (connection.Dialect().Backend() == TkxBackend::SQLite)
        q.SetSQLText(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:N)"));
    else
        q.SetSQLText(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND "
                                    "table_name = lower(:N)"));
    q.ParamByName(QStringLiteral("N")).SetAsString(table);
    q.Open();
    return !q.IsEmpty();
}

// A row of the key's table names the values (those of the key's
// referenced columns, in order).
bool IsNamed(TkxConnection& connection, const TkxReferencingKey& ref, const VariantList& values)
{
    QStringList where;
    for (int i = 0; i < ref.Key.Columns.size(); ++i)
        where << QStringLiteral("%1 = :P%2").arg(TkxDialect::QuoteIdentifier(ref.Key.Columns[i])).arg(i);
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                     .arg(TkxDialect::QuoteIdentifier(ref.Table), where.join(QStringLiteral(" AND "))));
    for (int i = 0; i < values.size(); ++i) q.ParamByName(QStringLiteral("P%1").arg(i)).SetValue(values[i]);
    q.SetMaxRecords(1);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

QList<TkxReferencingKey> ReferencingKeys(const QString& table)
{
    QMutexLocker lock(&IndexMutex());
    TReferenceIndex& index = Index();
    const qsizetype libraries = RegisteredLibraries().size();
    if (index.Libraries != libraries) {
        index.ByTable.clear();
        for (const TkxTableDecl& t : DeclaredTables())
            for (const TkxTableDecl::ForeignKey& fk : t.ForeignKeys) index.ByTable[fk.RefTable.toLower()] << TkxReferencingKey{t.Name, fk};
        index.Libraries = libraries;
    }
    return index.ByTable.value(table.toLower());
}

QString TableCaption(const QString& table)
{
    return CaptionOn(table, MainConnection());
}

QString ReferencedInTableText(const QString& caption)
{
    return QStringLiteral("No es posible borrar este registro porque está siendo utilizado en la tabla %1.\r\n\r\nPara poder "
                          "borrarlo primero debera borrar todas las referencias de este registro en las otras tablas o módulos. ")
        .arg(caption);
}

QString ReferencingTableOfMessage(const QString& message)
{
    // The server quotes the names it gives ("..." or «...»): the table the
    // deletion was refused on comes first, the table that names the row last.
    static const QRegularExpression quoted(QStringLiteral("[\"«]([^\"»]+)[\"»]"));
    QStringList tables;
    for (QRegularExpressionMatchIterator it = quoted.globalMatch(message); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (const TkxTableDecl* t = FindDeclaredTable(name)) tables << t->Name;
    }
    if (tables.size() < 2) return {};
    const QString& referenced = tables.first();
    const QString& referencing = tables.last();
    for (const TkxReferencingKey& ref : ReferencingKeys(referenced))
        if (ref.Table == referencing) return referencing;
    return {};
}

void CheckRecordNotReferenced(const TkxDataComponent& component)
{
    const QList<TkxReferencingKey> keys = ReferencingKeys(component.TableName());
    if (keys.isEmpty()) return;
    TkxConnection* connection = component.Query()->Connection();
    if (!connection) return;
    for (const TkxReferencingKey& ref : keys) {
        if (ref.Key.Cascade) continue;
        VariantList values;
        for (const QString& column : ref.Key.RefColumns) {
            const TField* f = component.FindField(column);
            if (!f || f->IsNull()) break; // a value the row lacks is named by no row
            values << f->Value();
        }
        if (values.size() != ref.Key.RefColumns.size()) continue;
        if (!TableExists(*connection, ref.Table) || !IsNamed(*connection, ref, values)) continue;
        throw EStop(ReferencedInTableText(CaptionOn(ref.Table, connection)));
    }
}
