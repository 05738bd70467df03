// A connection of one's own to the database another connection works on,
// with its settings (backend, server, user, schema, database, TLS, time
// limits and the password hook): what a window or report uses when its
// transaction must be its alone. Not opened.
#pragma once

#include "framework/data/kxDBConnection.h"

inline TkxConnection* NewConnectionLike(const TkxConnection& principal, QObject* owner = nullptr)
{
    auto* c = new TkxConnection(owner);
    c->SetBackend(principal.Backend());
    c->SetServer(principal.Server());
    c->SetPort(principal.Port());
    c->SetUserName(principal.UserName());
    c->SetSchema(principal.Schema());
    c->SetDatabase(principal.GetDatabase());
    c->SetConnectTimeout(principal.ConnectTimeout());
    c->SetSslMode(principal.SslMode());
    c->SetSslRootCert(principal.SslRootCert());
    c->SetLockTimeout(principal.LockTimeout());
    c->OnWillConnect = principal.OnWillConnect;
    return c;
}
