// "Envío Cobros en Metálico SII (Anual)" (ZEV571, Impuestos › SII › Envío
// Cobros en Metálico): the year (TqzZEV571, kept as the user's value),
// "Calcular" opens the year's list of customers paid in cash (TqzZEV571L,
// "Cobros en Metálico - Sistema SII - " + year) modally: what the books
// say beside what the agency holds, the messages in maroon; "SII › Enviar"
// (F10) sends the registrations and modifications.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"

#include <memory>

class QPainter;
class QRect;
class TColumn;

namespace tax {

class TqzZEVCobrosMetalicoSII;

class TqzZEV571 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
};

class TqzZEV571L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzZEV571L(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV571L() override;
    void mfOnCreate() override;
    // Builds the year's list and shows it.
    void Calcular(int ejercicio);
    // "SII › Enviar".
    void Enviar();
    // Opening a row does nothing.
    void GridDblClick() override {}
    void OpenRecord() override {}
    TqzZEVCobrosMetalicoSII* Cobros() const { return m_cobros.get(); }

private:
    // The cursor on the first row with a message, else on the first row.
    void Posicionar();
    void PintarCelda(QPainter* p, const QRect& r, int col, TColumn* c);
    std::unique_ptr<TqzZEVCobrosMetalicoSII> m_cobros;
};

} // namespace tax
