// "Facturar Albarán Compras" (PV302C): the supplier's invoice number and
// date asked before one delivery note is invoiced from the note window;
// "Aceptar" closes it with OK and the caller reads both.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace purchases {

class TqzPV302C : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;

    void SetNumeroFactura(const QString& numero);
    void SetFechaFactura(const QDate& fecha);
    QString GetNumeroFactura() const;
    QDate GetFechaFactura() const;
};

} // namespace purchases
