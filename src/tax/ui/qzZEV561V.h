// "Factura PDF" (TqzZEV561V, Factura › PDF, Alt+P, of "Factura Recibida" /
// "Factura Emitida"): the PDF kept for a book invoice, in the company's
// linked-files folder under "ZEVFacturas\<year>\Compra" (received book) or
// "\Venta" (issued book), named by the invoice's number. It follows the
// invoice its record window shows (or, opened alone, the one its key
// names): an existing file opens at once, a missing one is offered to
// attach.
#pragma once

#include "framework/windows/kxModulOnePDF.h"

namespace accounting {
class TdcZEVFacturasCab;
}

namespace tax {

// The invoice's folder under the linked-files root and its file name
// (without ".pdf"): "ZEVFacturas\2026\Compra" and "5".
QString CarpetaPDFFactura(int ejercicio, bool emitidas);

class TqzZEV561V : public TkxFormOnePDF {
    Q_OBJECT
public:
    using TkxFormOnePDF::TkxFormOnePDF;
    void mfOnCreate() override;
    void OpenData() override;
    void RecordChanged() override;

    accounting::TdcZEVFacturasCab* dcCab = nullptr;

private:
    void MostrarFactura();

    bool m_propia = false;
    QString m_mostrada;
};

} // namespace tax
