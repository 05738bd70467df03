/*
 * Turns a request for one sales invoice into a run of the invoice report and hands the PDF's name
 * back in the same record. Requests pass through SalidaFacturaVentas, which tries a replaceable
 * hook before it starts the report. The ticket path fills its own request from the point-of-sale
 * settings and the stored invoice, then takes that same route.
 */
#include "sales/ui/kxSalidaFacturasVentas.h"

#include "framework/data/kxDBConnection.h"
#include "framework/reports/kxTextoEmails.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/data/kxMessages.h"
#include "sales/dmFacturasVentas.h"
#include "sales/pcVisorTPV.h"
#include "sales/qmClientes.h"
#include "sales/ui/qrFacturasVentas.h"

namespace sales {

std::function<void(TSalidaFacturaVentas&)>& SalidaFacturaVentasHook()
{
    // Built on the first call, so the hook can be assigned even while other units' statics are
    // initialised.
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
    informe.Simplificada = s.Simplificada;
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
    // Read after the run, when DocumentName stands for the file written; other outputs leave
    // FicheroPDF as the caller had it.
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

void ImprimirFacturaSimplificada(const QString& numFactura)
{
    const TOpcionesTPV opciones = TOpcionesTPV::Leer(MainConnection());
    if (opciones.ConfirmarImpresion && !ConfirmYesNo(QStringLiteral("¿Imprimir Factura Simplificada?"))) return;
    TSalidaFacturaVentas s;
    s.Salida = TkxPageReportOutput::proPrinter;
    s.NumFactura = numFactura;
    s.Impresora = opciones.ImpresoraTickets.trimmed();
    s.Simplificada = true;
    TdcFacturasVentas factura(nullptr, MainConnection());
    // An invoice that is not found leaves Formato empty, and the ticket is still sent to the
    // report.
    if (factura.SelectByPK(Variant(numFactura))) {
        TqzGetFormatoDocumento datos(nullptr, MainConnection());
        datos.Execute(factura.FieldByName(QStringLiteral("Serie"))->AsInteger(),
                      factura.FieldByName(QStringLiteral("Cliente"))->AsInteger());
        s.Formato = datos.Formato();
    }
    SalidaFacturaVentas(s);
}

QString NombrePDFFactura(const QString& numero)
{
    // Made safe: neither the number nor the company's name can lead the file
    // out of its folder.
    return DocumentFileBaseName(QStringLiteral("Factura ") + numero, masters::RegistroEmpresaActiva().Nombre);
}

} // namespace sales
