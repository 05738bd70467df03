// "Imprimir Factura" (VE402C): the output of one existing sales invoice,
// opened by the delivery-note window on an invoiced note and by the invoice
// window: its print format (the customer's, else the series'), then preview,
// printer (the company's copies plus the customer's extra ones), PDF (into a
// folder, signed and mailed when asked) or e-invoice. A printer or PDF
// choice that is cancelled leaves the window open.
//
// TqzSalidaFacturaVentas is the output both invoice windows share (the
// delivery note's "Facturar", VE302C, invoices first).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QString>

namespace sales {

class TqzSalidaFacturaVentas : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    // The customer's print format, extra copies, e-mail (Email2 when set,
    // else Email1) and language for a document of the series.
    void LeerDatosCliente(int serie, int cliente);
    QString Formato() const;
    int Serie() const { return m_serie; }
    int CopiasExtra() const { return m_copiasExtra; }

    // The output of invoice N by RunKind; false when the user abandoned it
    // (printer or PDF options cancelled, no e-invoice made).
    bool SalidaFactura(const QString& numero);

protected:
    // The "Formato" row (the first row of both windows).
    void AnadirFormato();
    int m_serie = 0;
    int m_copiasExtra = 0;
};

class TqzVE402C : public TqzSalidaFacturaVentas {
    Q_OBJECT
public:
    using TqzSalidaFacturaVentas::TqzSalidaFacturaVentas;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
    void Inicializar(int serie, int cliente, const QString& numFactura);
    QString NumFactura() const { return m_numFactura; }

private:
    QString m_numFactura;
};

} // namespace sales
