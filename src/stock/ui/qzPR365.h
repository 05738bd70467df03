// "Bloqueo de Lotes" (PR365, Almacén › Almacenes › "Bloqueo Lotes"): the
// batches of one product, blocked and unblocked with a reason. Above, the
// selection that is never saved ("Producto", looked up in the product
// search, with the product's name; "Solo Bloqueados"); docked below, the
// editable grid "Lotes" (TqzPR365A: the batch's button picks it in "Stocks
// por Lotes", the reason's button shows its history). Menu "Acciones":
// "Insertar Lote" (F6), "Ver Histórial Bloqueos Lote" ("Histórial Bloqueo
// Lotes", TqzPR365H, modal) and "Buscar Lotes Bloqueados" (also Ctrl+B:
// "Buscar Productos con Lotes Bloqueados", TqzPR366, whose product becomes
// the selection). The rules are TpcBloqueoLotes's; the window reopens on
// the product shown last to the user and closes without a question.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulQry.h"
#include "stock/ui/qzLotesProducto.h"

namespace products {
class TdcProductos;
class TdcProductosLotes;
} // namespace products

namespace stock {

class TpcBloqueoLotes;
class TqzPR365A;

class TqzPR365 : public TqzLotesProductoBase {
    Q_OBJECT
public:
    using TqzLotesProductoBase::TqzLotesProductoBase;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    bool CloseQuery() override;
    void Find() override { BuscarLotesBloqueados(); }

    void InsertarLote();
    void VerHistorial();
    void BuscarLotesBloqueados();
    // The docked batch grid, once shown.
    TqzPR365A* Rejilla() const;

    TpcBloqueoLotes* Bloqueo = nullptr;

protected:
    TSeleccionLotesProducto& Seleccion() const override;
    QAction* actInsertarLote = nullptr;
    QAction* actHistorial = nullptr;
    QAction* actBuscarBloqueados = nullptr;

private:
    QString m_ultimo;
};

// The batches of the product of the window it is docked in.
class TqzPR365A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    // A new batch row, the cursor on its "Lote".
    void InsertarLote();
    // "Histórial Bloqueo Lotes" of the current batch, modal.
    void VerHistorial();

private:
    void ElegirLote();
    TpcBloqueoLotes* m_bloqueo = nullptr;
};

// The block history of the current batch, the newest last, read only; the
// navigation commands move to the first, previous, next or last batch.
class TqzPR365H : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

private:
    TpcBloqueoLotes* m_bloqueo = nullptr;
};

// The products with a blocked batch; the chosen product's code is the result.
class TqzPR366 : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;
};

} // namespace stock
