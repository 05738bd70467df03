// Where a product is used (module PR002X, "Usado en Conjuntos"): every kit
// that holds the product, directly or through other kits, with its level
// and quantity, read only, on the window's own connection. "Ver" shows the
// active kits ("Solo Activos", the start) or the discontinued ones ("Solo
// Bajas"). A cycle written into the data still ends the list. A row opens
// the kit window on its kit.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "products/ui/qzProductoDetalle.h"

class TkxQuery;

namespace products {

class TqzPR002X : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void FitToContent() override;
    void Navigate(int kind) override;
    void OpenRecord() override;

    // 0 active kits, 1 discontinued ones.
    void SetEstatus(int estatus);
    int Estatus() const { return m_estatus; }
    TkxQuery* qryArbol = nullptr;
    TdcProductos* dcProductos = nullptr;

private:
    void Cargar(const QString& codigo);

    TProductoDeVentana m_producto;
    TkxConnection* m_conexion = nullptr;
    int m_estatus = 0;
    QAction* m_activos = nullptr;
    QAction* m_bajas = nullptr;
};

} // namespace products
