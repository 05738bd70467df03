// "Generar Modelo 340" (TqzZEV568M), opened from "Cuadre y Liquidación
// IVA": numbers the form 340 declaration of the period (a new one, the
// last one repeated or one of an earlier period, asked first) and runs its
// generation; only a new declaration keeps its number and the period's
// last day. "Incidencias" (TqzZEV568MR) lists the invoices a declaration
// cannot carry; a row with a register number opens its invoice.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"
#include "tax/pcLiquidacionIVA.h"

#include <QDate>

class TkxMemoryDataSet;

namespace tax {

class TqzZEV568M : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    // The contact and the folder as any user left them.
    void BeforeShowModule() override;
    void Execute() override;
    // The number, year and code of the period's declaration and its mode;
    // a declined question stops silently (EAbort).
    void SetPeriodo(const QString& periodo);
    TModoDeclaracion340 Modo() const { return m_modo; }

private:
    QString m_periodo;
    QDate m_hasta;
    QDate m_fin;
    int m_ultimo = 0;
    TModoDeclaracion340 m_modo = TModoDeclaracion340::Nueva;
};

class TqzZEV568MR : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }
    // The list becomes the window's data set, shared with the caller.
    void SetIncidencias(TkxMemoryDataSet* lista);

private:
    TkxMemoryDataSet* m_lista = nullptr;
};

// Installs the incident list's window as the way MostrarIncidencias shows
// a list.
void RegistrarVentanaIncidencias();

} // namespace tax
