// "Importar Dir. Pago Proveedores" (PV072): the suppliers' payment accounts
// read from a text file through a structure that names Codigo and
// Proveedor (TqzImportacionProveedores, qzPV070.h).
#pragma once

#include "purchases/ui/qzPV070.h"

namespace purchases {

class TqzPV072 : public TqzImportacionProveedores {
    Q_OBJECT
public:
    explicit TqzPV072(QObject* caller = nullptr, bool embedded = false);
};

} // namespace purchases
