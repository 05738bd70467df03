// "Conciliar y Cuadre Facturas con SII" (ZEV577, Impuestos › SII ›
// Conciliar y Cuadre Facturas): the year, the months and the book
// (TqzZEV577, kept as the user's values); "Conciliar" compares each month
// of each book with what the tax agency holds and shows the result
// (TqzZEV577L) modally, with the tabs " Todas " and " No Conciliadas (n) ".
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"

namespace tax {

class TdcFacturasConciliacionSII;
class TqzZEVConciliacionSII;

class TqzZEV577 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
};

class TqzZEV577L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    ~TqzZEV577L() override;
    void mfOnCreate() override;
    // Runs the months from mesDesde to mesHasta of the book (0 both, 1
    // received, 2 issued) and shows their rows.
    void Conciliar(int ejercicio, int mesDesde, int libro, int mesHasta);
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }
    // "Histórico Envios" of the current row's invoice.
    void HistoricoEnvios();
    TdcFacturasConciliacionSII* Lista() const { return m_lista; }

private:
    void DibujarCelda(class QPainter* painter, const class QRect& rect, int dataCol, class TColumn* column);
    TqzZEVConciliacionSII* m_conciliacion = nullptr;
    TdcFacturasConciliacionSII* m_lista = nullptr;
};

} // namespace tax
