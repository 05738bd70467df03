// The batch print options of the invoices of an invoicing run: "Imprimir
// Facturas" (VE402I), a dialog with the e-invoice kind of the invoices to
// print ("Tipo eFactura": empty, "PDF" or "Factura-e 3.2"; empty selects the
// invoices without a kind). OK only closes it; the list of generated
// invoices then asks for printer and copies and prints with
// ImprimirFacturas.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QList>
#include <functional>
#include <QStringList>

namespace sales {

class TqrFacturasVentas;

// An invoice of a run as the invoicing reports it (TpuFacturar): its
// number, e-invoice kind, the customer's e-mail address and language, and
// its print format.
struct TFacturaGenerada {
    QString NumFactura;
    QString TipoEFactura;
    QString EMail;
    QString Idioma;
    QString Formato;
};

class TqzVE402I : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;

    QString TipoEFactura() const;
    // Whether an invoice of that e-invoice kind prints: the same kind.
    bool Selecciona(const QString& tipoEFactura) const;
    // Prints, in order, the invoices selected by "Tipo eFactura", each in
    // its format, on the printer (empty: the default one) with the copies;
    // the numbers printed, each also told to `impresa` once printed.
    QStringList ImprimirFacturas(const QList<TFacturaGenerada>& facturas, const QString& impresora, int copias,
                                 const std::function<void(const QString& numero)>& impresa = {});

private:
    TqrFacturasVentas* m_informe = nullptr;
};

// The suggested e-invoice kinds of the option rows ("", "PDF", "Factura-e 3.2").
QStringList TiposEFactura();

} // namespace sales
