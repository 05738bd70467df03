// "Modificar Datos Fiscales" (VE402DF): the buyer's fiscal data that the
// invoice window writes into an invoice of the cash customer, in nine rows:
// "Nombre Fiscal", "Dirección", "Dirección (Cont.)", "Cód. Postal",
// "Población", "Provincía", "País" (the countries' lookup), "Tipo Id" (the
// kinds of identifier of the invoice's TipoNIF; the item index is the kind)
// and "NIF", whose button runs the tax agency's identification check. OK
// runs the rules of the fiscal data (pcDatosFiscalesFactura.h): a blank
// required row stops, a tax number the national check refuses is kept only
// when the user ignores the warning (any other answer leaves the dialog
// open, silently), and the number is written in upper case with only its
// letters and digits before the dialog closes.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "sales/pcDatosFiscalesFactura.h"

namespace sales {

class TqzVE402DF : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;

    // The rows.
    TDatosFiscalesFactura Datos() const;
    void SetDatos(const TDatosFiscalesFactura& datos);

    // The "NIF" row's button: the cell being edited is committed, then the
    // identification check of the tax agency (TqzVerificarNIF) runs on the
    // kind, the number and the fiscal name; the rows stay as they are.
    void NIFButtonClick();
};

} // namespace sales
