/*
 * Turns a type's run-time information into readable class names and throws the error for a name
 * that is already registered. The demangled name is built afresh on each call, while the text
 * variant keeps one copy per type in a process-wide table behind a mutex.
 */
#include "framework/data/kxNameRegistry.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"

#include <QByteArray>
#include <QMutex>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

QString KxTypeName(const std::type_info& type, bool qualified)
{
    int status = 0;
    // With null buffers the demangler allocates the text with malloc, so free has to release it. A
    // failed status falls back to the mangled name.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    if (!qualified) {
        // The last component of a qualified name; template arguments, which
        // registered classes do not have, would hold "::" of their own.
        const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
        // "a::b::C" has its last "::" at 4, so mid(6) leaves "C".
        if (colons >= 0 && !name.contains(u'<')) name = name.mid(colons + 2);
    }
    return name;
}

const char* KxTypeNameText(const std::type_info& type)
{
    static QMutex lock;
    static std::unordered_map<std::type_index, QByteArray> names;
    QMutexLocker locker(&lock);
    auto it = names.find(type);
    // Entries are never erased and a rehash does not move the map's nodes, so the pointer returned
    // stays valid after the lock is released.
    if (it == names.end()) it = names.emplace(type, KxTypeName(type).toLatin1()).first;
    return it->second.constData();
}

void RaiseNameTaken(const QString& kind, const QString& name)
{
    const QString library = RegisteringLibraryName();
    if (library.isEmpty())
        throw EDatabaseError(QStringLiteral("El nombre %1 (%2) ya está registrado").arg(name, kind));
    throw EDatabaseError(
        QStringLiteral("El nombre %1 (%2) de la biblioteca %3 ya está registrado").arg(name, kind, library));
}
