// A connection of a window's own on the program's database, with the
// settings of the shared one: what the kit components and the line print
// read and write through.
#pragma once

#include "framework/data/kxConnectionCopy.h"

namespace sales {

inline TkxConnection* VE302ConexionPropia(QObject* owner, TkxConnection* principal)
{
    if (!principal) return principal;
    return NewConnectionLike(*principal, owner);
}

} // namespace sales
