/*
 * Supplies the order's kind and e-mail text to the shared print options.
 */
#include "purchases/ui/qzPV202B.h"

#include "purchases/dmDocumentosCompras.h"

#include <QStringList>

namespace purchases {

QString DireccionesEmailProveedor(const QString& email1, const QString& email2)
{
    QStringList direcciones;
    // Addresses are trimmed and blanks skipped: " a " with "b" gives "a;b", and with a blank gives
    // "a".
    for (const QString& d : {email1, email2})
        if (!d.trimmed().isEmpty()) direcciones << d.trimmed();
    return direcciones.join(u';');
}

int TqzPV202B::TipoDoc() const { return kTipoDocPedidoCompra; }

QString TqzPV202B::DireccionEmail(const QString& email1, const QString& email2) const
{
    return DireccionesEmailProveedor(email1, email2);
}

} // namespace purchases
