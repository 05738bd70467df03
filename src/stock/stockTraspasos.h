// The stock movements of warehouse transfers, kept by the database: every
// transfer line stands in Movimientos (Origen 2 "Traspaso", Documento the
// transfer's number, DocumentoLin the line) as an exit from its
// AlmacenOrigen and an entry into its AlmacenDestino, following each insert,
// change and delete of the line and the changes of its header.
#pragma once

namespace stock {

// Registers the row triggers (from the library's registration).
void RegisterMovimientosTraspasos();

} // namespace stock
