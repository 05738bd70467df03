// The purchase quote and order find windows (PV101 "Buscar Presupuestos",
// PV201 "Buscar Pedidos Compras") on their common base, which works on the
// purchase documents' header restricted to one kind: a window never lists
// the other kind, whatever its filter rows say. The simple search finds the
// words' prefix in the number or the supplier's name, and, for a text of
// digits, the documents of the supplier with that code too; the amount and
// line count of each document are read from its kept totals
// (VistaDocumentosComprasTotales). A double click
// opens the document's window (TqzPV102, TqzPV202) on the row; the window
// picks the number in the "LOOKUP" mode. PV201L lists the orders once per
// line, so that they are found by the lines' data.
#pragma once

#include "documents/ui/documentsFind.h"
#include "purchases/dmDocumentosCompras.h"

namespace purchases {

class TqzPV200Base : public documents::TqzDocumentosTipoFind<TdcDocumentosComprasCab> {
    Q_OBJECT
public:
    using documents::TqzDocumentosTipoFind<TdcDocumentosComprasCab>::TqzDocumentosTipoFind;
    void DefineDefaultView() override;

protected:
    documents::TDocumentosFind Busqueda() const override;
};

class TqzPV101 : public TqzPV200Base {
    Q_OBJECT
public:
    using TqzPV200Base::TqzPV200Base;
    void mfOnCreate() override;
};

class TqzPV201 : public TqzPV200Base {
    Q_OBJECT
public:
    using TqzPV200Base::TqzPV200Base;
    void mfOnCreate() override;
};

class TqzPV201L : public TqzPV201 {
    Q_OBJECT
public:
    using TqzPV201::TqzPV201;
    void mfOnCreate() override;
    void DefineDefaultView() override;
};

} // namespace purchases
