// The buyer (Comprador) of a purchase quote or order is one of the sales
// agents, which sales keeps. Purchases stands below sales, so sales brings
// the check that a buyer exists (RegisterComprobarComprador, from its
// library's registration); the purchase rules call ComprobarComprador.
#pragma once

#include "framework/data/kxVariant.h"

#include <functional>

class QObject;
class TkxConnection;

namespace purchases {

// Raises the missing-key message when no agent has the code `comprador`
// in the current company, read on the connection.
using TComprobarComprador = std::function<void(QObject* owner, TkxConnection& connection, const Variant& comprador)>;
void RegisterComprobarComprador(TComprobarComprador comprobar);

// The registered check on a non-empty code; nothing without sales or for
// an empty code.
void ComprobarComprador(QObject* owner, TkxConnection& connection, const Variant& comprador);

} // namespace purchases
