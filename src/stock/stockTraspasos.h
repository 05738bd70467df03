// The stock movements of warehouse transfers, kept by the database: every
// transfer line stands in Movimientos (Origen 2 "Traspaso", Documento the
// transfer's number, DocumentoLin the line) as an exit from its
// AlmacenOrigen and an entry into its AlmacenDestino, following each insert,
// change and delete of the line and the changes of its header.
#pragma once

#include <QString>

class TkxConnection;

namespace stock {

// Registers the row triggers (from the library's registration).
void RegisterMovimientosTraspasos();

// Gives the transfer `numero` of the company the number `nuevo`, in one
// transaction (or inside the caller's): the header under the new number,
// its lines and packages (with their contents) moved to it, the movements
// of the lines with them, and the header under the old number gone. The
// lines' key to their header does not follow a changed number by itself:
// a transfer is renumbered through here. Raises the database's error (a
// taken number, say), leaving everything as it was.
void RenumerarTraspaso(TkxConnection& connection, int empresa, const QString& numero, const QString& nuevo);

} // namespace stock
