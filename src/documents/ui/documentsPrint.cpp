/*
 * Picks the page design of a document report and runs the report to printer, screen or PDF from an
 * options window. The document arrives through SetDocumento, called directly or from the link
 * value in BeforeShowModule; Execute then prepares the one report the window keeps and sends it
 * where RunKind says. Descendants supply the report, its data and the party's defaults through the
 * virtual methods.
 */
#include "documents/ui/documentsPrint.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"

namespace documents {

namespace {
const QString kFormato = QStringLiteral("Formato");
} // namespace

void CargarDisenoDocumento(TkxQueryPageReport& informe, TkxConnection* connection, const QString& claseDiseno,
                           const QString& formato, TDocumentKind kind, const QString& programa)
{
    // Set first, so the report has a design whichever way this function ends.
    informe.Layout = programa;
    if (formato.trimmed().isEmpty()) return;
    TkxDCFormStore disenos(connection);
    TkxDCFormStore::Design diseno;
    if (disenos.ReadDesign(claseDiseno, formato.trimmed(), kPageReportViewType, diseno)) {
        TkxQueryPageReportStore store;
        store.Bind(&informe, false);
        store.ReadDesign(diseno.Object);
        return;
    }
    // Only EStop counts as a missing design; other exceptions reach the caller. The throw comes
    // before the assignment, so Layout still holds the program's design.
    try {
        informe.Layout = ReadDocumentFormatDesign(connection, formato.trimmed(), static_cast<int>(kind));
    } catch (const EStop&) {
        // The format has no design of this kind: the program's.
    }
}

void TqzImprimirDocumento::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(Titulo());
    SetButtonsMode(2);
    // One option: a small window, not the options windows' usual size.
    resize(440, 150);
    TkxDataSheetNode* formato = OptionSheet->Add(kFormato, kFormato, ntString);
    formato->LookupListClass = [](QObject* owner) { return new TluFormatosDocumentosCab(owner); };
    // Only a starting value: LeerParte can replace it with the party's format once the document is
    // known.
    formato->SetValue(Variant(QStringLiteral("Estandard")));
}

// Opened with the link value [series, party, number].
void TqzImprimirDocumento::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // A link value that is no array, or has fewer than three parts, leaves a document set earlier
    // by SetDocumento as it is.
    const VariantList documento = Link().InputValue.IsArray() ? Link().InputValue.ToArray() : VariantList{};
    if (documento.size() >= 3)
        SetDocumento(static_cast<int>(documento[0].ToInt()), static_cast<int>(documento[1].ToInt()), documento[2].ToString());
}

void TqzImprimirDocumento::SetDocumento(int serie, int parte, const QString& numero)
{
    LeerParte(serie, parte);
    m_numero = numero;
}

void TqzImprimirDocumento::SetFormato(const QString& formato)
{
    OptionSheet->NodeByName(kFormato)->SetValue(Variant(formato));
}

QString TqzImprimirDocumento::Formato() const
{
    const Variant v = OptionSheet->NodeByName(kFormato)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

void TqzImprimirDocumento::PrepararInforme()
{
    // The report is made once, but the format and number are given at each run, as the user may
    // have changed the format row in between.
    if (!m_informe) m_informe = CrearInforme();
    PrepararDocumento(m_informe, Formato(), m_numero);
    // Clears a printer left by an earlier run; the printing branch sets its own after this call.
    m_informe->SetPrinterName(QString());
}

void TqzImprimirDocumento::Execute()
{
    TkxHourglass espera;
    switch (RunKind) {
    case TkxPageReportOutput::proPrinter:
        // Proposed before the dialog, so the user can still change the number. Cancelling returns
        // before the report is prepared, and the window stays open.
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
        // The preview has already run by now, so the user decides on the PDF with the document in
        // view. Cancelling writes no file and leaves the window open.
        if (!AskPDFOptions(TipoDocumentoPDF())) return;
        m_informe->Output = TkxPageReportOutput::proPDF;
        // Folder and name are settled here, so the report must not ask for them again.
        m_informe->AskFileName = false;
        m_informe->OpenPDF = false;
        m_informe->SetEmailMode(0);
        // The name is made safe: the number and the company's name cannot
        // lead the file out of the chosen folder.
        m_informe->DocumentName =
            DocumentFileBaseName(PalabraDocumento() + u' ' + m_numero, masters::RegistroEmpresaActiva().Nombre);
        m_informe->PDFFolder = PDFFolder;
        m_informe->Execute();
        // Read back after the run instead of reusing the name given above; signing and mailing
        // both work on this value.
        const QString archivo = m_informe->DocumentName;
        // Signing comes before mailing, so the message carries the signed file.
        if (SignPDF) SignPDFFile(archivo);
        if (SendByEmail)
            SendDocumentEmail(Connection(), TipoDocumentoPDF(), AsuntoDocumento(), EmailAddress, archivo, Language, m_numero);
        break;
    }
    default:
        PrepararInforme();
        m_informe->Output = TkxPageReportOutput::proScreen;
        m_informe->Execute();
        // The preview stays when the window, freed after the run, goes.
        if (auto* vista = qobject_cast<TkxModuleForm*>(m_informe->Preview())) vista->SetCloseWithCaller(false);
        break;
    }
    // Reached only by a run that was not cancelled: both dialogs return earlier, without a result.
    SetModalResult(mrOk);
}

} // namespace documents
