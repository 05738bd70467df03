#include "sales/ui/kxSalidaFacturasVentas.h"

#include "framework/data/kxDBConnection.h"
#include "framework/reports/kxTextoEmails.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/ui/qrFacturasVentas.h"

namespace sales {

std::function<void(TSalidaFacturaVentas&)>& SalidaFacturaVentasHook()
{
    static std::function<void(TSalidaFacturaVentas&)> hook;
    return hook;
}

namespace {
// The invoice report of this program.
void SalidaInforme(TSalidaFacturaVentas& s)
{
    TqrFacturasVentas informe(nullptr, MainConnection());
    informe.Numero = s.NumFactura;
    informe.SetFormato(s.Formato);
    informe.Output = s.Salida;
    informe.SetCopies(s.Copias);
    informe.SetPrinterName(s.Impresora);
    if (s.Salida == TkxPageReportOutput::proPDF) {
        informe.AskFileName = false;
        informe.OpenPDF = false;
        informe.SetEmailMode(0);
        informe.DocumentName = s.NombrePDF;
        informe.PDFFolder = s.CarpetaPDF;
    }
    informe.RunSeleccion();
    if (s.Salida == TkxPageReportOutput::proPDF) s.FicheroPDF = informe.DocumentName;
}
} // namespace

void SalidaFacturaVentas(TSalidaFacturaVentas& salida)
{
    if (SalidaFacturaVentasHook()) {
        SalidaFacturaVentasHook()(salida);
        return;
    }
    SalidaInforme(salida);
}

QString NombrePDFFactura(const QString& numero)
{
    // Made safe: neither the number nor the company's name can lead the file
    // out of its folder.
    return DocumentFileBaseName(QStringLiteral("Factura ") + numero, masters::RegistroEmpresaActiva().Nombre);
}

} // namespace sales
