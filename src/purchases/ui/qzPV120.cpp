/*
 * Opens the four purchase listings. Each mfOnCreate calls Iniciar with its report class and title,
 * and Iniciar makes the report on a new connection from Conexion.
 */
#include "purchases/ui/qzPV120.h"

#include "framework/data/kxDBConnection.h"
#include "purchases/ui/qrDocumentosCompras.h"

namespace purchases {

// Every call opens another connection, owned by the window; Iniciar calls it once.
TkxConnection* TqzListadoCompras::Conexion()
{
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    return conexion;
}

// The last argument selects quotes (1) or, in TqzPV220, orders (2) in the same report class.
void TqzPV120::mfOnCreate() { Iniciar<TqrDocumentosCompras>(QStringLiteral("Listado Presupuestos Compra"), 1); }

void TqzPV220::mfOnCreate() { Iniciar<TqrDocumentosCompras>(QStringLiteral("Lista Pedidos Compra"), 2); }

void TqzPV420::mfOnCreate() { Iniciar<TqrDiarioFacturacion>(QStringLiteral("Diario de Facturación Compras")); }

void TqzPV421::mfOnCreate() { Iniciar<TqrDiarioIVA>(QStringLiteral("Diario de IVA")); }

} // namespace purchases
