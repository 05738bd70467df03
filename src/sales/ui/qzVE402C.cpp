/*
 * Sends one existing invoice to the output chosen in RunKind, using options kept in the base
 * window and its sheet. AnadirFormato must run first, because LeerDatosCliente and Formato look
 * the format row up by name. LeerDatosCliente then lays the customer's values over the defaults,
 * and SalidaFactura combines them with what the printer or PDF dialogs return. Its boolean result
 * decides whether the window closes.
 */
#include "sales/ui/qzVE402C.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmClientes.h"
#include "sales/qmClientes.h"
#include "sales/salesOptions.h"
#include "sales/ui/kxSalidaFacturasVentas.h"

#include <QPushButton>

namespace sales {

namespace {
const QString kFormato = QStringLiteral("Formato");
const QString kDocumentoPDF = QStringLiteral("FacturaV");
} // namespace

// The row starts at "Estandard", which stays in force when LeerDatosCliente finds no format for
// the series and customer.
void TqzSalidaFacturaVentas::AnadirFormato()
{
    TkxDataSheetNode* formato = OptionSheet->Add(kFormato, kFormato, ntString);
    formato->LookupListClass = [](QObject* owner) { return new TluFormatosDocumentosCab(owner); };
    formato->SetValue(Variant(QStringLiteral("Estandard")));
}

void TqzSalidaFacturaVentas::LeerDatosCliente(int serie, int cliente)
{
    m_serie = serie;
    TqzGetFormatoDocumento datos(nullptr, Connection());
    datos.Execute(serie, cliente);
    // An empty format must not overwrite the row, or the default set in AnadirFormato would be
    // lost.
    if (!datos.Formato().isEmpty()) OptionSheet->NodeByName(kFormato)->SetValue(Variant(datos.Formato()));
    m_copiasExtra = datos.CopiasFra();
    // EMail2 is trimmed only for the test, so a value of blanks falls back to EMail1; the address
    // itself is taken as stored.
    EmailAddress = !datos.EMail2().trimmed().isEmpty() ? datos.EMail2() : datos.EMail1();
    Language = datos.Idioma();
    AddressLookup = [](QObject* owner) { return new TluEmailClientesContactos(owner); };
    AddressLookupKey = Variant(cliente);
}

QString TqzSalidaFacturaVentas::Formato() const
{
    const Variant v = OptionSheet->NodeByName(kFormato)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

bool TqzSalidaFacturaVentas::SalidaFactura(const QString& numero)
{
    TkxHourglass espera;
    TSalidaFacturaVentas s;
    s.NumFactura = numero;
    s.Formato = Formato();
    switch (RunKind) {
    case TkxPageReportOutput::proPrinter:
        // The proposal must be in Copies before SelectPrinter, and printer and copies are read
        // only after it. With 2 company copies and 1 extra for the customer, 3 are proposed.
        Copies = SalesOptions().CopiasFacturasVentas + m_copiasExtra;
        if (!SelectPrinter()) return false;
        s.Salida = TkxPageReportOutput::proPrinter;
        s.Impresora = PrinterName;
        s.Copias = Copies;
        SalidaFacturaVentas(s);
        return true;
    case TkxPageReportOutput::proPDF: {
        // The invoice is first run to the screen, and only then are the PDF options asked.
        // Cancelling them returns false with the preview already done and no PDF written. The
        // second run reuses the same structure, so number and format stay equal.
        s.Salida = TkxPageReportOutput::proScreen;
        SalidaFacturaVentas(s);
        if (!AskPDFOptions(kDocumentoPDF)) return false;
        s.Salida = TkxPageReportOutput::proPDF;
        s.CarpetaPDF = PDFFolder;
        s.NombrePDF = NombrePDFFactura(numero);
        SalidaFacturaVentas(s);
        // When the run leaves no file name, the path is rebuilt from the same folder and name the
        // report was given.
        const QString fichero = s.FicheroPDF.isEmpty() ? DocumentPdfPath(PDFFolder, s.NombrePDF) : s.FicheroPDF;
        // Signing comes before mailing so that the attachment is the signed file.
        if (SignPDF) SignPDFFile(fichero);
        if (SendByEmail)
            SendDocumentEmail(Connection(), kDocumentoPDF, QStringLiteral("Factura"), EmailAddress, fichero, Language, numero);
        return true;
    }
    case TkxPageReportOutput::proXML: {
        // The e-invoice options and generator of the electronic exchange.
        TkxModuleForm* opciones = CreateModule(QStringLiteral("TqzVE415O"), this);
        // Frees the options window on every way out, including an exception from ShowModuleModal.
        struct TLibera {
            TkxModuleForm* w;
            ~TLibera() { FreeModule(w); }
        } libera{opciones};
        opciones->Link().InputValue = Variant(numero);
        return opciones->ShowModuleModal() == mrOk;
    }
    default:
        s.Salida = TkxPageReportOutput::proScreen;
        SalidaFacturaVentas(s);
        return true;
    }
}

void TqzVE402C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Imprimir Factura"));
    SetButtonsMode(2);
    btnXML->setVisible(true);
    resize(440, 150);
    AnadirFormato();
}

// Opened by class name with the link value [series, customer, number] or the number.
void TqzVE402C::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // A number already set through Inicializar wins over the link value.
    if (!m_numFactura.isEmpty()) return;
    const Variant v = Link().InputValue;
    if (v.IsArray()) {
        const VariantList d = v.ToArray();
        // A shorter array is ignored and leaves the number empty. A plain number, handled below,
        // brings no customer, so the default format and zero extra copies remain.
        if (d.size() >= 3) Inicializar(int(d[0].ToInt()), int(d[1].ToInt()), d[2].ToString());
    } else if (!v.IsEmpty()) {
        m_numFactura = v.ToString();
    }
}

void TqzVE402C::Inicializar(int serie, int cliente, const QString& numFactura)
{
    LeerDatosCliente(serie, cliente);
    m_numFactura = numFactura;
}

void TqzVE402C::Execute()
{
    if (SalidaFactura(m_numFactura)) SetModalResult(mrOk);
}

} // namespace sales
