// "Vínculos Productos" (PR013): the linked documents, e-mail and web
// addresses of a product, by name. "&Abrir" opens the current link by its
// kind (a program only after the user's yes, web links only as http or
// https); "Adjuntar Documento..." picks a file, starting in the company's
// folder of linked files or in the folder of the row's file.
#pragma once

#include "products/ui/qzProductoDetalle.h"

class QMenu;

namespace products {

class TdcProductosVinculos;

class TqzPR013 : public TqzProductoGrid {
    Q_OBJECT
public:
    using TqzProductoGrid::TqzProductoGrid;
    void mfOnCreate() override;

    // "&Abrir": the current row's link by its kind.
    void AbrirVinculo();
    // "Adjun&tar Documento...": the chosen file as the row's document.
    void AdjuntarDocumento();

    TdcProductosVinculos* dcVinculos = nullptr;
    QMenu* VinculoPopup = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace products
