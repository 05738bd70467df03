// The text the quick label of one supplier prints.
#pragma once

#include <QString>

class TkxConnection;

namespace purchases {

// The quick label of a supplier: Nombre; NombreFiscal when not blank and
// not the name (trimmed, letter case aside); DirFiscal1 and DirFiscal2 when
// not blank; postcode and town with " (" province ")" when there is one;
// the country's description (its code when unknown or without one); an
// empty line and "Tel.: " with the first telephone, an empty line and
// "A.A.: " with the contact, each when not blank. Lines are joined by "\n";
// an unknown supplier gives an empty text.
QString TextoEtiquetaProveedor(TkxConnection* connection, int proveedor);

} // namespace purchases
