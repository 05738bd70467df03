/*
 * Keeps program-wide registries through which other units supply lists, product descriptions, name
 * readers and special columns without this code knowing their classes. Each registry is a static
 * inside an accessor function, created on first use, so registration does not depend on the order
 * in which units are initialised. Readers get an empty result, not an error, when nothing has been
 * registered.
 */
#include "masters/mastersContributions.h"

#include <QHash>

namespace masters {

namespace {

QList<TContributedColumn>& Columns()
{
    static QList<TContributedColumn> columns;
    return columns;
}

// Table and column names are compared without regard to letter case, so "Clientes" and "CLIENTES"
// count as one table; the kind must also match.
bool SameColumn(const TContributedColumn& a, const TContributedColumn& b)
{
    return a.Kind == b.Kind && a.Table.compare(b.Table, Qt::CaseInsensitive) == 0 &&
           a.Column.compare(b.Column, Qt::CaseInsensitive) == 0;
}

QHash<int, TkxLookUpListClass>& SharedLists()
{
    static QHash<int, TkxLookUpListClass> lists;
    return lists;
}

} // namespace

void RegisterSharedList(TSharedList list, TkxLookUpListClass listClass)
{
    // An empty class withdraws the list instead of storing something that cannot be called.
    if (listClass) SharedLists().insert(int(list), std::move(listClass));
    else SharedLists().remove(int(list));
}

TkxLookUpListClass SharedList(TSharedList list)
{
    // Captures only the key and searches the registry when called, so a field may take this class
    // before the list is registered and sees later replacements. Until then the call yields
    // nullptr.
    return [key = int(list)](QObject* owner) -> TkxLookUpList* {
        const auto it = SharedLists().constFind(key);
        return it != SharedLists().constEnd() ? (*it)(owner) : nullptr;
    };
}

namespace {

TDescriptorProductos& ProductDescriber()
{
    static TDescriptorProductos describer;
    return describer;
}

} // namespace

void RegisterProductDescriber(TDescriptorProductos describer)
{
    ProductDescriber() = std::move(describer);
}

std::optional<TProductoDescrito> DescribeProduct(TkxConnection* connection, int company, const QString& codigo)
{
    // No describer and no code give the same answer, so callers cannot tell the two cases apart.
    if (!ProductDescriber() || codigo.isEmpty()) return std::nullopt;
    return ProductDescriber()(connection, company, codigo);
}

namespace {

// The one registered maker of each kind of name reader (the makers of both
// kinds have the same type).
enum class TLectorNombre { Proveedor, Usuario };
// The kind is a template parameter so that each kind gets its own static; with the type alone,
// suppliers and users would share one maker.
template <TLectorNombre kind>
TFabricaLectorNombreProveedor& ReaderFactory()
{
    static TFabricaLectorNombreProveedor factory;
    return factory;
}

} // namespace

void RegisterSupplierNameReader(TFabricaLectorNombreProveedor factory)
{
    ReaderFactory<TLectorNombre::Proveedor>() = std::move(factory);
}

TLectorNombreProveedor SupplierNameReader(QObject* owner, TkxConnection* connection)
{
    const auto& factory = ReaderFactory<TLectorNombre::Proveedor>();
    // Without a registered maker the returned reader is empty, so test it before calling it.
    return factory ? factory(owner, connection) : TLectorNombreProveedor();
}

void RegisterUserNameReader(TFabricaLectorNombreUsuario factory)
{
    ReaderFactory<TLectorNombre::Usuario>() = std::move(factory);
}

TLectorNombreUsuario UserNameReader(QObject* owner, TkxConnection* connection)
{
    const auto& factory = ReaderFactory<TLectorNombre::Usuario>();
    return factory ? factory(owner, connection) : TLectorNombreUsuario();
}

// A repeated registration replaces the earlier entry in place, keeping its position; only a new
// column goes to the end.
void RegisterContributedColumn(TContributedColumn column)
{
    for (TContributedColumn& c : Columns())
        if (SameColumn(c, column)) {
            c = std::move(column);
            return;
        }
    Columns().append(std::move(column));
}

void RegisterLedgerAccountColumns(const QString& table, const QStringList& columns)
{
    // The members not named here take their defaults, so this also resets any extra data
    // registered before for the same account column.
    for (const QString& column : columns)
        RegisterContributedColumn({.Kind = TDataColumnKind::LedgerAccount, .Table = table, .Column = column});
}

// Returns a copy in registration order, which later registrations do not alter.
QList<TContributedColumn> ContributedColumns(TDataColumnKind kind)
{
    QList<TContributedColumn> out;
    for (const TContributedColumn& c : Columns())
        if (c.Kind == kind) out << c;
    return out;
}

} // namespace masters
