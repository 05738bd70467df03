#include "sales/ui/qzVE202B.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmClientes.h"
#include "sales/qmClientes.h"
#include "sales/salesOptions.h"
#include "sales/ui/qrDocumentosVentas.h"

namespace sales {

namespace {
const QString kFormato = QStringLiteral("Formato");
} // namespace

void TqzImprimirDocumentoVenta::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(Titulo());
    SetButtonsMode(2);
    // One option: a small window, not the options windows' usual size.
    resize(440, 150);
    TkxDataSheetNode* formato = OptionSheet->Add(kFormato, kFormato, ntString);
    formato->LookupListClass = [](QObject* owner) { return new TluFormatosDocumentosCab(owner); };
    formato->SetValue(Variant(QStringLiteral("Estandard")));
}

// Opened with the link value [series, customer, number].
void TqzImprimirDocumentoVenta::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    const VariantList documento = Link().InputValue.IsArray() ? Link().InputValue.ToArray() : VariantList{};
    if (documento.size() >= 3)
        SetDocumento(static_cast<int>(documento[0].ToInt()), static_cast<int>(documento[1].ToInt()), documento[2].ToString());
}

void TqzImprimirDocumentoVenta::SetDocumento(int serie, int cliente, const QString& numero)
{
    TqzGetFormatoDocumento formato(nullptr, Connection());
    formato.Execute(serie, cliente);
    OptionSheet->NodeByName(kFormato)->SetValue(Variant(formato.Formato()));
    EmailAddress = !formato.EMail1().isEmpty() ? formato.EMail1() : formato.EMail2();
    Language = formato.Idioma();
    AddressLookup = [](QObject* owner) { return new TluEmailClientesContactos(owner); };
    AddressLookupKey = Variant(cliente);
    m_numero = numero;
}

QString TqzImprimirDocumentoVenta::Formato() const
{
    const Variant v = OptionSheet->NodeByName(kFormato)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

void TqzImprimirDocumentoVenta::PrepararInforme()
{
    if (!m_informe) m_informe = CrearInforme();
    m_informe->Options.FindByName(kFormato)->SetValue(Variant(Formato()));
    m_informe->Numero = m_numero;
    m_informe->SetPrinterName(QString());
}

void TqzImprimirDocumentoVenta::Execute()
{
    TkxHourglass espera;
    switch (RunKind) {
    case TkxPageReportOutput::proPrinter:
        Copies = CopiasDocumento();
        if (!SelectPrinter()) return;
        PrepararInforme();
        m_informe->SetPrinterName(PrinterName);
        m_informe->Output = TkxPageReportOutput::proPrinter;
        m_informe->SetCopies(Copies);
        m_informe->Execute();
        break;
    case TkxPageReportOutput::proPDF: {
        PrepararInforme();
        m_informe->Output = TkxPageReportOutput::proScreen;
        m_informe->Execute();
        if (!AskPDFOptions(TipoDocumentoPDF())) return;
        m_informe->Output = TkxPageReportOutput::proPDF;
        m_informe->AskFileName = false;
        m_informe->OpenPDF = false;
        m_informe->SetEmailMode(0);
        // The name is made safe: the number and the company's name cannot
        // lead the file out of the chosen folder.
        m_informe->DocumentName =
            DocumentFileBaseName(PalabraDocumento() + u' ' + m_numero, masters::RegistroEmpresaActiva().Nombre);
        m_informe->PDFFolder = PDFFolder;
        m_informe->Execute();
        const QString archivo = m_informe->DocumentName;
        if (SignPDF) SignPDFFile(archivo);
        if (SendByEmail)
            SendDocumentEmail(Connection(), TipoDocumentoPDF(), PalabraDocumento(), EmailAddress, archivo, Language, m_numero);
        break;
    }
    default:
        PrepararInforme();
        m_informe->Output = TkxPageReportOutput::proScreen;
        m_informe->Execute();
        break;
    }
    SetModalResult(mrOk);
}

int TqzVE202B::CopiasDocumento() const { return SalesOptions().CopiasPedidosVentas; }

TqrDocumentosVentas* TqzVE202B::CrearInforme() { return new TqrPedidosVentas(this, Connection()); }

} // namespace sales
