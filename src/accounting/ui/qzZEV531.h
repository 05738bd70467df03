// "Extracto" (ZEV531, Contable › Histórico › Extractos): the ledger of one
// sub-account on its shipped design (qzZEV531Diseno): the account, its
// title and sums above, the lines with the balance after each below. Every
// rule is TpcExtracto's; the window gives its hooks real windows (the
// sub-account finder, the status and information bars, the windows opened
// by class name, the input box), maps its menus and the grid's keys and
// clicks onto it, paints the grid (light yellow while it has the focus, the
// Punteo column as pictures) and runs the ticking panel (TqzZEV531Punteo).
// Opened on an account it shows it, on [account, Ejercicio, Numero, Linea]
// it stands on that line; Escape in the grid then closes it.
// TqzZEV531D is the same window in the restricted mode of the customer and
// supplier windows.
#pragma once

#include "accounting/ui/qzZEV531Punteo.h"
#include "framework/windows/kxUMFDataRO.h"

#include <QDate>
#include <QPointer>

#include <functional>

class QMenu;
class TColumn;
class TkxDBGrid;

namespace accounting {

class TpcExtracto;

class TqzZEV531 : public TkxMFDataRO {
    Q_OBJECT
public:
    explicit TqzZEV531(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV531() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void UpdateEditActions() override;
    void OpenData() override;
    void ReloadData() override;
    void DataChanged() override;
    void Navigate(int kind) override;
    void Find() override;
    void AfterShowModule() override;
    bool CloseQuery() override;
    void ExecuteCommand(uint8_t kind) override;
    void ActionExecute(QAction* action) override;

    TpcExtracto* Extracto = nullptr;

    // The lines' grid of the design.
    TkxDBGrid* Rejilla() const;
    // The ticking panel while ticking is on.
    TqzZEV531Punteo* Panel() const { return m_panel; }

    // The menus' actions.
    void CargarMas();
    void IrAFecha();
    void Puntear();
    void SetPunteo(bool on);
    void PuntearLinea();
    void Imprimir();
    void ExportarExcel();
    void DocumentosVivos();
    // "Conciliar" (F10): the rows selected in the grid.
    void Conciliar();
    // Enables F9 and the statement's actions by what is loaded.
    void ActualizarAcciones();

    // The date dialog of "Ir a Fecha" (caption "Fecha") with the proposed
    // date: true and the date chosen. Tests answer it here; empty: shown.
    std::function<bool(QDate& fecha)> PedirFecha;

    QAction* actFicha = nullptr;
    QAction* actCartera = nullptr;
    QAction* actSaldosMensuales = nullptr;
    QAction* actCargarMas = nullptr;
    QAction* actBuscar = nullptr;
    QAction* actIrAFecha = nullptr;
    QAction* actMostrarAsiento = nullptr;
    QAction* actConciliar = nullptr;
    QAction* actImprimir = nullptr;
    QAction* actExportarExcel = nullptr;
    QAction* actDocumentosVivos = nullptr;
    QMenu* mnuPuntear = nullptr;

protected:
    // Restricted mode (TqzZEV531D).
    bool m_restringido = false;

private:
    void BuildHooks();
    void BuildMenus();
    void EnlazarRejilla();
    // The Punteo column, appended when the layout lacks it.
    TColumn* ColumnaPunteo(bool crear);
    void PintarCelda(QPainter* p, const QRect& r, int col, TColumn* column);
    bool TeclaRejilla(QKeyEvent* key);
    void DobleClic();
    void Escape();
    void EnfocarCuenta();
    void PanelCerrado();
    // The print options over the grid, to the printer or to Excel.
    void Informe(int salida);

    QPointer<TqzZEV531Punteo> m_panel;
    bool m_conValor = false;
    bool m_rejillaEnlazada = false;
    bool m_validando = false;
    bool m_cerrandoPanel = false;
};

// The statement in restricted mode, opened by the customer and supplier
// windows.
class TqzZEV531D : public TqzZEV531 {
    Q_OBJECT
public:
    explicit TqzZEV531D(QObject* caller = nullptr, bool embedded = false);
};

} // namespace accounting
