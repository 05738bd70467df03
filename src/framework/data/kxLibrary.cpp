#include "framework/data/kxLibrary.h"

#include "framework/data/kxExceptions.h"

#include <QMutex>

namespace {

struct Registry {
    QMutex Lock;
    TkxLibraryList Libraries;
    // The tables where their libraries keep them: a library's list lives as
    // long as the process.
    QList<const TkxTableDecl*> Tables;
};

Registry& TheRegistry()
{
    static Registry r;
    return r;
}

bool IsRegistered(const Registry& r, const TkxLibrary* library)
{
    for (const TkxLibrary* l : r.Libraries)
        if (l == library || l->Name == library->Name) return true;
    return false;
}

const TkxTableDecl* FindIn(const Registry& r, const QString& name)
{
    for (const TkxTableDecl* t : r.Tables)
        if (t->Name.compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

} // namespace

void RegisterLibraries(const TkxLibraryList& libraries)
{
    Registry& r = TheRegistry();
    for (const TkxLibrary* library : libraries) {
        if (!library) continue;
        {
            QMutexLocker lock(&r.Lock);
            if (IsRegistered(r, library)) continue;
            const QList<TkxTableDecl> none;
            const QList<TkxTableDecl>& tables = library->Tables ? library->Tables() : none;
            for (const TkxTableDecl& t : tables)
                if (FindIn(r, t.Name) || std::count_if(tables.begin(), tables.end(), [&](const TkxTableDecl& o) {
                        return o.Name.compare(t.Name, Qt::CaseInsensitive) == 0;
                    }) > 1)
                    throw EDatabaseError(QStringLiteral("La tabla %1 de la biblioteca %2 ya está declarada")
                                             .arg(t.Name, library->Name));
            for (const TkxTableDecl& t : tables) r.Tables << &t;
            r.Libraries << library;
        }
        // Outside the lock: a library's registration may read the registry.
        if (library->Register) library->Register();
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
    for (const TkxTableDecl* t : std::as_const(r.Tables)) out << *t;
    return out;
}

const TkxTableDecl* FindDeclaredTable(const QString& name)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.Lock);
    return FindIn(r, name);
}
