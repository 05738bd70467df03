// "Efectos" (ZEV511R): the receivable bills of one ledger account, read
// only: pending ("Solo Pendientes", the start), cancelled ("solo
// Cancelados") or all ("Todos"), by due date. Opened from the card it
// shares the card's accounts and follows the account the card shows;
// otherwise it selects the account passed in. "Ver" or a double click opens
// the bill in its window (TqzCA601 for receivables, TqzCA401 for payables)
// and comes back to that bill. The bills window of an entry line
// (TqzZEV521E) is this window with its own columns and bill menu.
#pragma once

#include "accounting/pcFichaCuentas.h"
#include "framework/windows/kxModulGrid.h"

namespace portfolio {
class TdcEfectos;
}

namespace accounting {

class TdcZEVCuentas;

class TqzZEV511R : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;
    void ReloadData() override;
    void MainDataChange() override;
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }
    void AppendGridRecord() override {}
    void Navigate(int kind) override;

    // Changes the filter and lists again.
    void Filtrar(TFiltroEfectos filtro);
    TFiltroEfectos Filtro() const { return m_filtro; }
    // Lists the bills of the account shown with the filter.
    void Recargar();

    TdcZEVCuentas* dcCuentas = nullptr;
    portfolio::TdcEfectos* dcEfectos = nullptr;
    QAction* actVer = nullptr;
    QAction* actFiltro[3] = {nullptr, nullptr, nullptr};

protected:
    // The grid's columns, and the bills' own menu (here "Efectos" with
    // "Ver"), put before "Filtrar".
    virtual QString ColumnasEfectos() const;
    virtual void CrearMenuEfectos();
    // The account whose bills are listed (empty without one).
    QString CuentaMostrada() const;
    // Lists again and stands on the bill of that number (at the end when
    // it is gone).
    void VolverAEfecto(int numero);

private:

    TFiltroEfectos m_filtro = TFiltroEfectos::Pendientes;
    QString m_cuentaListada;
    bool m_compartida = false;
};

} // namespace accounting
