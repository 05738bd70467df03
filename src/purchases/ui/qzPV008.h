// The links of one supplier (PV008), by name: "&Abrir" and the pop-up's
// "&Abrir Vínculo" open the current link after the user's yes, only as an
// existing local file that is no program (kind 1 "Documento"), a mail
// address (2 "EMail") or an http or https address (3 "WEB Internet"),
// through the desktop and never a shell; anything else says "Vínculo no
// válido: ". "Adjuntar Documento..." chooses a file (in the company's links
// folder, or at the link's own file) and makes the row a document link.
#pragma once

#include "purchases/ui/qzProveedoresDetalle.h"

#include <QUrl>

namespace purchases {

class TdcProveedoresVinculos;

// The address a stored link opens; empty when it may not be opened.
QUrl DireccionVinculoProveedor(int tipo, const QString& vinculo);

class TqzPV008 : public TqzProveedorDetalleGrid {
    Q_OBJECT
public:
    using TqzProveedorDetalleGrid::TqzProveedorDetalleGrid;
    void mfOnCreate() override;
    void OpenRecord() override { Abrir(); }
    void GridDblClick() override { Abrir(); }
    void Abrir();
    void AdjuntarDocumento();

    TdcProveedoresVinculos* dcVinculos = nullptr;
    QAction* actAbrir = nullptr;
    QAction* actAdjuntar = nullptr;
    QMenu* pmVinculo = nullptr;
};

} // namespace purchases
