// The invoice find window (VE401 "Buscar Facturas Ventas"): a text of
// digits lists the invoices of that customer; any other text searches
// numbers and names.
#pragma once

#include "documents/ui/documentsFind.h"

namespace sales {

class TdcFacturasVentas;

class TqzVE401 : public documents::TqzDocumentosFind {
public:
    using documents::TqzDocumentosFind::TqzDocumentosFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;

    TdcFacturasVentas* dcFacturas = nullptr;

protected:
    documents::TDocumentosFind Busqueda() const override;
};

} // namespace sales
