#include "framework/data/kxLazyLibrary.h"

#include "framework/data/kxExceptions.h"

#include <dlfcn.h>

TkxLazyLibrary::TkxLazyLibrary(const char* soname, const char* purpose) : m_soname(soname), m_purpose(purpose)
{
    // Global: a library loaded later (xmlsec's OpenSSL part, a library a
    // loaded one opens itself) finds the symbols of this one.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (!m_handle)
        throw EkxException(QStringLiteral("No se puede cargar la biblioteca %1, necesaria para %2: %3")
                               .arg(QString::fromUtf8(soname), QString::fromUtf8(purpose), QString::fromLocal8Bit(dlerror())));
}

void* TkxLazyLibrary::Symbol(const char* name) const
{
    dlerror();
    void* symbol = dlsym(m_handle, name);
    if (!symbol)
        throw EkxException(QStringLiteral("La biblioteca %1, necesaria para %2, no tiene %3")
                               .arg(QString::fromUtf8(m_soname), QString::fromUtf8(m_purpose), QString::fromUtf8(name)));
    return symbol;
}
