// A connection of a window's own on the program's database, with the
// settings of the shared one: what the kit components and the line print
// read and write through.
#pragma once

#include "framework/data/kxDBConnection.h"

namespace sales {

inline TkxConnection* VE302ConexionPropia(QObject* owner, TkxConnection* principal)
{
    if (!principal) return principal;
    auto* c = new TkxConnection(owner);
    c->SetBackend(principal->Backend());
    c->SetServer(principal->Server());
    c->SetPort(principal->Port());
    c->SetUserName(principal->UserName());
    c->SetSchema(principal->Schema());
    c->SetDatabase(principal->GetDatabase());
    c->SetSslMode(principal->SslMode());
    c->SetSslRootCert(principal->SslRootCert());
    c->SetLockTimeout(principal->LockTimeout());
    c->OnWillConnect = principal->OnWillConnect;
    return c;
}

} // namespace sales
