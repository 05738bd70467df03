/*
 * Holds one replaceable check in a function-local static, built on first use so a registration
 * during start-up finds it ready, and runs it only for non-blank codes.
 */
#include "purchases/pcCompradorCompras.h"

namespace purchases {

namespace {

TComprobarComprador& Comprobador()
{
    static TComprobarComprador comprobar;
    return comprobar;
}

} // namespace

void RegisterComprobarComprador(TComprobarComprador comprobar) { Comprobador() = std::move(comprobar); }

void ComprobarComprador(QObject* owner, TkxConnection& connection, const Variant& comprador)
{
    if (comprador.IsNull() || comprador.IsEmpty() || comprador.ToString().trimmed().isEmpty() || !Comprobador()) return;
    Comprobador()(owner, connection, comprador);
}

} // namespace purchases
