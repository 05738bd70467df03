/*
 * Turns the libraries a program names into one process-wide, ordered registry of libraries and
 * tables. A registration first flattens the dependency graph, so a circle is refused before the
 * call registers anything. Then it takes each library in turn: the tables are checked and added
 * under the lock, and Register runs after the lock is released. Lookups take the same lock and
 * hand out copies, or pointers into lists the libraries own.
 */
#include "framework/data/kxLibrary.h"

#include "framework/data/kxExceptions.h"

#include <QMutex>
#include <QSet>

#include <algorithm>

namespace {

struct TDeclared {
    const TkxTableDecl* Table;
    const TkxLibrary* Library;
};

struct Registry {
    // Guards both lists below. QMutex is not recursive, so code that holds it must not call a
    // function that takes it again.
    QMutex Lock;
    TkxLibraryList Libraries;
    // The tables where their libraries keep them: a library's list lives as
    // long as the process.
    QList<TDeclared> Tables;
};

Registry& TheRegistry()
{
    static Registry r;
    return r;
}

thread_local const TkxLibrary* t_registering = nullptr;

bool IsRegistered(const Registry& r, const TkxLibrary* library)
{
    for (const TkxLibrary* l : r.Libraries)
        if (l == library || l->Name == library->Name) return true;
    return false;
}

// Letter case is ignored. The result points into r.Tables, so it is good only while the lock is
// held and the list is unchanged.
const TDeclared* FindIn(const Registry& r, const QString& name)
{
    for (const TDeclared& t : r.Tables)
        if (t.Table->Name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The library and everything it stands on, directly or not.
void AddClosure(const TkxLibrary* library, QSet<QString>& names)
{
    if (!library || names.contains(library->Name)) return;
    names.insert(library->Name);
    for (const TkxLibrary* d : library->Dependencies) AddClosure(d, names);
}

// The libraries to register, each after those it stands on.
void Expand(const TkxLibrary* library, TkxLibraryList& order, QStringList& path)
{
    if (!library) return;
    // A library in order is finished, with its dependencies ahead of it, so meeting it again by
    // another route is no circle.
    for (const TkxLibrary* l : std::as_const(order))
        if (l == library || l->Name == library->Name) return;
    // path holds the libraries still being expanded. With A standing on B and B on A, it is A, B
    // when A comes up again, and the message shows A → B → A.
    if (path.contains(library->Name))
        throw EDatabaseError(QStringLiteral("Las bibliotecas %1 dependen unas de otras")
                                 .arg((path.mid(path.indexOf(library->Name)) << library->Name).join(QStringLiteral(" → "))));
    path << library->Name;
    for (const TkxLibrary* d : library->Dependencies) Expand(d, order, path);
    path.removeLast();
    order << library;
}

// The tables of a library checked against what is registered: no name
// taken, and every table it references declared before it by the library
// or by one it stands on.
void CheckTables(const Registry& r, const TkxLibrary* library, const QList<TkxTableDecl>& tables)
{
    QSet<QString> below;
    for (const TkxLibrary* d : library->Dependencies) AddClosure(d, below);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const TkxTableDecl& t = tables[i];
        // The count includes t itself, so more than 1 means a second table of that name in the
        // same list.
        const bool twice = std::count_if(tables.begin(), tables.end(),
                                         [&](const TkxTableDecl& o) { return SameName(o.Name, t.Name); }) > 1;
        if (FindIn(r, t.Name) || twice)
            throw EDatabaseError(QStringLiteral("La tabla %1 de la biblioteca %2 ya está declarada").arg(t.Name, library->Name));
        for (const TkxTableDecl::ForeignKey& fk : t.ForeignKeys) {
            if (SameName(fk.RefTable, t.Name)) continue;
            const bool earlierHere = std::any_of(tables.begin(), tables.begin() + i,
                                                 [&](const TkxTableDecl& o) { return SameName(o.Name, fk.RefTable); });
            if (earlierHere) continue;
            const TDeclared* ref = FindIn(r, fk.RefTable);
            // Being registered is not enough: the owner must be among the direct or indirect
            // dependencies, or the reference would hold only when an unrelated library happened to
            // be registered first.
            if (ref && below.contains(ref->Library->Name)) continue;
            const bool laterHere = std::any_of(tables.begin() + i, tables.end(),
                                               [&](const TkxTableDecl& o) { return SameName(o.Name, fk.RefTable); });
            if (laterHere)
                throw EDatabaseError(QStringLiteral("La tabla %1 de la biblioteca %2 hace referencia a la tabla %3, "
                                                    "declarada después de ella")
                                         .arg(t.Name, library->Name, fk.RefTable));
            throw EDatabaseError(QStringLiteral("La tabla %1 de la biblioteca %2 hace referencia a la tabla %3, que no "
                                                "declara ninguna de las bibliotecas en las que se apoya")
                                     .arg(t.Name, library->Name, fk.RefTable));
        }
    }
}

} // namespace

void RegisterLibraries(const TkxLibraryList& libraries)
{
    TkxLibraryList order;
    QStringList path;
    for (const TkxLibrary* library : libraries) Expand(library, order, path);

    Registry& r = TheRegistry();
    for (const TkxLibrary* library : std::as_const(order)) {
        {
            // Held over both check and insertion, so that no other thread adds a table of the same
            // name in between. Tables() runs under it too and must not read the registry.
            QMutexLocker lock(&r.Lock);
            if (IsRegistered(r, library)) continue;
            // A named list makes both branches of the conditional lvalues, so tables refers to the
            // library's own list. With a temporary it would be a copy, and the addresses stored
            // below would dangle.
            const QList<TkxTableDecl> none;
            const QList<TkxTableDecl>& tables = library->Tables ? library->Tables() : none;
            CheckTables(r, library, tables);
            for (const TkxTableDecl& t : tables) r.Tables << TDeclared{&t, library};
            r.Libraries << library;
        }
        // Outside the lock: a library's registration may read the registry.
        if (library->Register) {
            // Kept so that a Register that registers further libraries gets its own name back
            // afterwards.
            const TkxLibrary* outer = t_registering;
            t_registering = library;
            try {
                library->Register();
            } catch (...) {
                // A library whose registration failed is not registered: its
                // tables go, and a later try registers it again.
                t_registering = outer;
                QMutexLocker lock(&r.Lock);
                r.Libraries.removeAll(library);
                r.Tables.removeIf([&](const TDeclared& t) { return t.Library == library; });
                throw;
            }
            t_registering = outer;
        }
    }
}

TkxLibraryList RegisteredLibraries()
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.Lock);
    return r.Libraries;
}

QList<TkxTableDecl> DeclaredTables()
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.Lock);
    QList<TkxTableDecl> out;
    for (const TDeclared& t : std::as_const(r.Tables)) out << *t.Table;
    return out;
}

QList<TkxViewDecl> DeclaredViews()
{
    QList<TkxViewDecl> out;
    for (const TkxLibrary* library : RegisteredLibraries())
        if (library->Views) out << library->Views();
    return out;
}

const TkxTableDecl* FindDeclaredTable(const QString& name)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.Lock);
    const TDeclared* t = FindIn(r, name);
    // Stays valid after the lock is released, as it points at the library's own list and not into
    // the registry.
    return t ? t->Table : nullptr;
}

QString RegisteringLibraryName()
{
    return t_registering ? t_registering->Name : QString();
}
