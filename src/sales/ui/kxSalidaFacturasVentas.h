// One sales invoice through the invoice report (TqrFacturasVentas) as the
// invoicing windows ask for it: preview, printer or PDF file, with the
// print format, the copies and the printer chosen. Tests put their own run
// in; without the report's unit the run stops with the factory's message
// for the missing class.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QString>
#include <functional>

namespace sales {

struct TSalidaFacturaVentas {
    TkxPageReportOutput Salida = TkxPageReportOutput::proScreen;
    QString NumFactura;
    QString Formato;
    int Copias = 1;
    QString Impresora;  // empty: the default printer
    QString CarpetaPDF; // the PDF's folder (no file dialog)
    QString NombrePDF;  // the PDF's document name, without folder or extension
    QString FicheroPDF; // out: the file written
    bool Simplificada = false; // in the simplified-invoice layout
};

// A run in place of the report's (tests).
std::function<void(TSalidaFacturaVentas&)>& SalidaFacturaVentasHook();
// The run in place, else the report's.
void SalidaFacturaVentas(TSalidaFacturaVentas& salida);
// The simplified invoice of a point-of-sale checkout on the user's ticket
// printer ("ImpresoraTickets" of the point-of-sale settings; empty: the
// default printer), in the format of the invoice's series and customer;
// with "ConfirmarImpresion" on, only after "¿Imprimir Factura
// Simplificada?" is answered yes.
void ImprimirFacturaSimplificada(const QString& numFactura);
// "Factura " + number + " - " + the company name without its trailing full
// stop, as a file name (DocumentFileBaseName: no separators, no "..").
QString NombrePDFFactura(const QString& numero);

} // namespace sales
