// "Asiento Compras Parametros" (PV402D): the three posting accounts of a
// purchase invoice's entry in three rows, "Cuenta P.Pago" (CuentaPPago),
// "Cuenta Financiación" (CuentaFinan) and "Cuenta Suplidos"
// (CuentaSuplidos), each with the sub-account finder TqzZEV512C. The caller
// hands it the parameter record, whose values fill the rows; "Aceptar"
// writes the rows back into the record and closes with OK.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace purchases {

struct TAsientoParametros;

class TqzPV402D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;

    // The record the rows show and, on OK, are written back into.
    void SetParametros(TAsientoParametros* parametros);

private:
    TAsientoParametros* m_parametros = nullptr;
};

} // namespace purchases
