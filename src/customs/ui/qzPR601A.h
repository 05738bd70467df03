// "Facturar Deposito" (PR601A): the dialog the deposit window shows before
// it invoices a line: the delivery note's series and date, the deposit
// charges ("Gastos Deposito": whether, two products, the quantity and the
// price) and the storage ("Gastos Almacenaje": whether, its product, the
// period, the units, the fortnights and a fortnight's price). The series,
// the products and the prices are kept for every user of the window.
// "Aceptar" closes it with OK.
#pragma once

#include "customs/pcEdicionDepositoAlmacen.h"
#include "framework/reports/ui/kxModulOptions.h"

namespace customs {

class TqzPR601A : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    // The proposal of the line, with the kept values over it.
    void Proponer(const TFacturacionDeposito& datos);
    // What the user left in the dialog.
    TFacturacionDeposito Datos() const;
};

} // namespace customs
