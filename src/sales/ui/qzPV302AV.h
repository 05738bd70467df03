// "Crear Albarán de Venta" (TqzPV302AV): the sales delivery note made from
// a purchase delivery note, opened by the purchase note window by class
// name with the note's number as link value and shown modally. A note
// already linked is asked about before the dialog shows; the rows are the
// customer (its button opens the customer search), the date, the series
// and the warehouse, those two proposed from the purchase note. "Aceptar"
// writes the note (pcAlbaranVentaCompra.h), warns that its prices want a
// look and opens the sales note window modally on it.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace sales {

// "ATENCIÓN: No olvide revisar los Precios en el Albarán de Venta"
extern const QString kRevisarPreciosAlbaranVenta;

class TqzPV302AV : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    // The purchase note of the link value: declined when it is linked
    // already and the user answers No (a silent stop, the dialog not shown).
    void PrepareShow() override;
    // "Debe llenar el campo Cliente" without a customer.
    void Execute() override;
    // Prepares and shows the dialog modally for the purchase note.
    int Open(const QString& numero);
    // The sales note made (empty when none).
    const QString& NumeroAlbaranVenta() const { return m_venta; }

private:
    QString m_numero;
    QString m_venta;
};

} // namespace sales
