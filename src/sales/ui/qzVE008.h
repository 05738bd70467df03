// "Vínculos Clientes" (VE008): a customer's links to documents, e-mail and
// web addresses, opened by their kind ("&Abrir", "&Abrir Vínculo"): a
// program only after the user's yes, web links only http and https.
// "Adjuntar Documento..." chooses a file (in the company's links folder,
// or at the link's own file) and makes the row a document link to it.
#pragma once

#include "sales/ui/qzClientesDetalle.h"

namespace sales {

class TdcClientesVinculos;

class TqzVE008 : public TqzClienteDetalleGrid {
    Q_OBJECT
public:
    using TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;
    void OpenRecord() override { Abrir(); }
    void GridDblClick() override { Abrir(); }
    void Abrir();
    void AdjuntarDocumento();

    TdcClientesVinculos* dcVinculos = nullptr;
    QAction* actAbrir = nullptr;
    QAction* actAdjuntar = nullptr;
};

} // namespace sales
