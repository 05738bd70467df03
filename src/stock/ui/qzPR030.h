// "Extracto Producto" (PR030, Almacén › Productos › Extracto Movimientos):
// the stock ledger of one product on its shipped design: the selection
// (product, warehouse, batch, expiry date, variant attributes) and the
// totals above, the movements oldest first with the stock after each below,
// 2,500 at a time ("Cargar más líneas", F9, or a double click on the marker
// line). Every rule is TpcExtractoProducto's; the window maps its menus and
// the grid's keys onto it: Enter or a double click opens the line's
// document, a digit or F3 "Ir a Fecha", "+" and "-" the next and previous
// product, Escape closes a window a caller opened (else empties the
// product). Opened with a product code or [product, warehouse, batch,
// expiry date]; without one, on the product of the last time and the
// warehouse of the user's work centre. The batch button picks a batch in
// "Stocks por Lotes" (TqzPR002F).
#pragma once

#include "framework/windows/kxUMFDataRO.h"

#include <QDate>
#include <functional>

class QAction;
class TkxDBGrid;

namespace stock {

class TpcExtractoProducto;

class TqzPR030 : public TkxMFDataRO {
    Q_OBJECT
public:
    using TkxMFDataRO::TkxMFDataRO;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void ReloadData() override;
    void Navigate(int kind) override;
    void AfterShowModule() override;
    bool CloseQuery() override;
    void ExecuteCommand(uint8_t kind) override;
    void ActionExecute(QAction* action) override;

    TpcExtractoProducto* Extracto = nullptr;
    TkxDBGrid* Rejilla() const;

    void CargarMas();
    void IrAFecha();
    void ActualizarAcciones();

    // The date dialog of "Ir a Fecha" (caption "Fecha") with the proposed
    // date: true and the date chosen. Tests answer it here; empty: shown.
    std::function<bool(QDate& fecha)> PedirFecha;

    QAction* actCargarMas = nullptr;
    QAction* actBuscar = nullptr;
    QAction* actIrAFecha = nullptr;
    QAction* actMostrarDocumento = nullptr;
    // "Imprimir" and "Exportar a Excel" of the menu "&Extracto", enabled
    // while lines are shown.
    QAction* actImprimir = nullptr;
    QAction* actExportar = nullptr;
    // The print options (TqzPR030P) over the grid: output 1 printer, 4 Excel.
    void Imprimir(int salida);

private:
    void Seleccion(const char* campo);
    void ElegirLote();
    bool TeclaRejilla(int key, Qt::KeyboardModifiers mods);
    void EnlazarRejilla();

    bool m_conValor = false;
    bool m_sinRecarga = false;
    bool m_rejillaEnlazada = false;
};

} // namespace stock
