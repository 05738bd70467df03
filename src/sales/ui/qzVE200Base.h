// The quote and order find windows (VE101 "Buscar Presupuestos", VE201
// "Buscar Pedidos Ventas") on their common base, which works on the sales
// documents' header restricted to one kind: a window never lists the other
// kind, whatever its filter rows say. The totals and line count come from
// the totals view of the quotes and orders.
#pragma once

#include "documents/ui/documentsFind.h"
#include "sales/dmDocumentosVentas.h"

namespace sales {

class TqzVE200Base : public documents::TqzDocumentosTipoFind<TdcDocumentosVentasCab> {
public:
    using documents::TqzDocumentosTipoFind<TdcDocumentosVentasCab>::TqzDocumentosTipoFind;
    void DefineDefaultView() override;

protected:
    documents::TDocumentosFind Busqueda() const override;
};

class TqzVE101 : public TqzVE200Base {
public:
    using TqzVE200Base::TqzVE200Base;
    void mfOnCreate() override;
};

class TqzVE201 : public TqzVE200Base {
public:
    using TqzVE200Base::TqzVE200Base;
    void mfOnCreate() override;
};

} // namespace sales
