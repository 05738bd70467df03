// "Buscar Facturas Compras" (PV401, Compras › Facturas › Buscar): the find
// window of purchase invoices, newest first. The simple search: a text of
// digits lists the invoices of the supplier with that code; any other text
// finds the words' prefix in the invoice number or the supplier's name. The
// text reaches the database only as a bound value. A row chosen in the
// "LOOKUP" mode (the invoice window's Find) is the invoice's key; otherwise
// it opens "Factura Compras" (TqzPV402) on the invoice.
#pragma once

#include "documents/ui/documentsFind.h"

namespace purchases {

class TdcFacturasCompras;

class TqzPV401 : public documents::TqzDocumentosFind {
    Q_OBJECT
public:
    using documents::TqzDocumentosFind::TqzDocumentosFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;

    TdcFacturasCompras* dcFacturas = nullptr;

protected:
    documents::TDocumentosFind Busqueda() const override;
};

} // namespace purchases
