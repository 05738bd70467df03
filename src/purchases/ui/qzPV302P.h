// The windows over the pending receipts of purchase orders:
// - "Pendientes de Recibir" (PV202X): the other order lines of a product
//   still to receive (open orders, received total below the pending
//   quantity), read-only; a row opens its order (TqzPV202).
// - "Productos en Pedidos Pendientes" (PV302P): the picker of the pending
//   lines of one supplier into one delivery note (TpcRecibirPendientes):
//   the quantities typed in the grid, "  OK  " accepting the picking and
//   closing the window with OK; "Documentos" opens a row's sales order
//   (TqzVE202) or work order (TqzOT002).
// - "Crear Albarán a partir de Pedidos" (PV291, Compras > Pedidos > Crear
//   Albarán): the supplier, the supplier's note number and date, the
//   warehouse and series of a new note, then the picker and the new note's
//   window (TqzPV302).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"

#include <QDate>

class TkxConnection;
class TkxQuery;

namespace purchases {

class TpcRecibirPendientes;

class TqzPV202X : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }
    // The line the list leaves out and the product it lists, before showing.
    void SetLinea(const QString& producto, const QString& pedido, int linea);
    TkxQuery* Query() const { return m_query; }

private:
    TkxConnection* m_conexion = nullptr;
    TkxQuery* m_query = nullptr;
};

class TqzPV302P : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    // "  OK  ": the picking accepted, the window closed with OK; an error is
    // shown and the window stays open with the order as it was.
    void OpenRecord() override;
    void GridDblClick() override;
    // The rules, whose inputs the opener sets before showing.
    TpcRecibirPendientes* Reglas() const { return m_reglas; }

protected:
    // Enter in the grid ends a cell's typing only: the picking is accepted
    // by "  OK  " alone.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AbrirDocumento(const char* campo, const QString& clase);
    TpcRecibirPendientes* m_reglas = nullptr;
    bool m_cargado = false;
};

class TqzPV291 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
};

} // namespace purchases
