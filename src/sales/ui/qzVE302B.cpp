/*
 * Runs the options dialog that outputs one delivery note to a printer, a PDF or the screen.
 * Opening it with a note number loads that note, whose series and customer decide the format,
 * extra copies, language and email address offered. Execute first stores a changed valuation
 * choice in the note, then sets up one reused report object and runs it by RunKind. The note
 * number kept by SetDocumento drives both the saving and the report, so it has to be set before
 * Execute.
 */
#include "sales/ui/qzVE302B.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/qmClientes.h"
#include "sales/salesOptions.h"
#include "sales/ui/qrAlbaranesVentas.h"

namespace sales {

namespace {
const QString kFormatoVE302B = QStringLiteral("Formato");
const QString kValorarVE302B = QStringLiteral("Valorar");
const QString kTipoDocumentoVE302B = QStringLiteral("AlbaranV");
} // namespace

void TqzVE302B::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Imprimir Albarán"));
    SetButtonsMode(2);
    resize(440, 170);
    // This default format stands only until SetDocumento puts in the one found for the series and
    // customer.
    TkxDataSheetNode* formato = OptionSheet->Add(kFormatoVE302B, kFormatoVE302B, ntString);
    formato->LookupListClass = [](QObject* owner) { return new TluFormatosDocumentosCab(owner); };
    formato->SetValue(Variant(QStringLiteral("Estandard")));
    OptionSheet->Add(QStringLiteral("Valorar Albaran"), kValorarVE302B, ntBoolean)->SetValue(Variant(true));
}

// Opened with the note's number: its series, customer and ValorarAlbaran.
void TqzVE302B::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    const Variant numero = Link().InputValue;
    // Without a single number nothing is loaded: the sheet keeps its defaults and SetDocumento
    // still has to be called.
    if (numero.IsEmpty() || numero.IsArray()) return;
    TdcAlbaranesVentasCab cab(nullptr, Connection());
    cab.SelectByPKOrRaise(numero);
    SetDocumento(cab.FieldByName(QStringLiteral("Serie"))->AsInteger(), cab.FieldByName(QStringLiteral("VenCliente"))->AsInteger(),
                 numero.ToString());
    SetValorar(cab.FieldByName(QStringLiteral("ValorarAlbaran"))->AsInteger() != 0);
}

void TqzVE302B::SetDocumento(int serie, int cliente, const QString& numero)
{
    TqzGetFormatoDocumento formato(nullptr, Connection());
    formato.Execute(serie, cliente);
    OptionSheet->NodeByName(kFormatoVE302B)->SetValue(Variant(formato.Formato()));
    m_copiasCliente = formato.CopiasAlb();
    // The second address is used only when the first is empty.
    EmailAddress = !formato.EMail1().isEmpty() ? formato.EMail1() : formato.EMail2();
    Language = formato.Idioma();
    AddressLookup = [](QObject* owner) { return new TluEmailClientesContactos(owner); };
    AddressLookupKey = Variant(cliente);
    m_numero = numero;
}

// Also resets the baseline that GuardarValorar compares with, so calling this alone never causes a
// write to the note.
void TqzVE302B::SetValorar(bool valorar)
{
    m_valorar = valorar;
    OptionSheet->NodeByName(kValorarVE302B)->SetValue(Variant(valorar));
}

QString TqzVE302B::Formato() const
{
    const Variant v = OptionSheet->NodeByName(kFormatoVE302B)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

bool TqzVE302B::Valorar() const { return OptionSheet->NodeByName(kValorarVE302B)->GetValue().ToBool(); }

// Writes to the note only when the option differs from the baseline: loaded as true and then
// unticked, it stores 0, and a second run writes nothing. The baseline moves after Post, so if
// Post throws, the next run tries again.
void TqzVE302B::GuardarValorar()
{
    const bool valorar = Valorar();
    if (valorar == m_valorar) return;
    TdcAlbaranesVentasCab cab(nullptr, Connection());
    cab.SelectByPKOrRaise(Variant(m_numero));
    cab.Edit();
    cab.FieldByName(QStringLiteral("ValorarAlbaran"))->SetAsInteger(valorar ? 1 : 0);
    cab.Post();
    cab.Close();
    m_valorar = valorar;
}

void TqzVE302B::PrepararInforme()
{
    if (!m_informe) m_informe = new TqrAlbaranesVentas(this, Connection());
    m_informe->Options.FindByName(kFormatoVE302B)->SetValue(Variant(Formato()));
    m_informe->Numero = m_numero;
    // The report is reused between runs, so a printer chosen earlier is cleared here; the printer
    // branch sets its own afterwards.
    m_informe->SetPrinterName(QString());
}

void TqzVE302B::Execute()
{
    TkxHourglass espera;
    // Comes before any dialog, so the changed choice stays saved even if the user then cancels.
    GuardarValorar();
    switch (RunKind) {
    case TkxPageReportOutput::proPrinter:
        // The general copies plus the customer's: 1 and 2 propose 3. Copies is read again after
        // SelectPrinter.
        Copies = SalesOptions().CopiasAlbaranesVentas + m_copiasCliente;
        if (!SelectPrinter()) return;
        PrepararInforme();
        m_informe->SetPrinterName(PrinterName);
        m_informe->Output = TkxPageReportOutput::proPrinter;
        m_informe->SetCopies(Copies);
        m_informe->Imprimir(m_numero);
        break;
    case TkxPageReportOutput::proPDF: {
        PrepararInforme();
        // The note is run to the screen before the PDF options are asked; cancelling them ends
        // here with no PDF run.
        m_informe->Output = TkxPageReportOutput::proScreen;
        m_informe->Imprimir(m_numero);
        if (!AskPDFOptions(kTipoDocumentoVE302B)) return;
        m_informe->Output = TkxPageReportOutput::proPDF;
        m_informe->AskFileName = false;
        m_informe->OpenPDF = false;
        m_informe->SetEmailMode(0);
        // The report makes the name safe (DocumentPdfPath): the number and
        // the company's name cannot lead the file out of the folder.
        m_informe->DocumentName =
            QStringLiteral("Albaran ") + m_numero + QStringLiteral(" - ") + RemoveTrailingDot(masters::RegistroEmpresaActiva().Nombre);
        m_informe->PDFFolder = PDFFolder;
        m_informe->Imprimir(m_numero);
        // Read back after the run, because signing and emailing need the name the report ended up
        // with. Signing goes first so that it precedes the sending.
        const QString archivo = m_informe->DocumentName;
        if (SignPDF) SignPDFFile(archivo);
        if (SendByEmail)
            SendDocumentEmail(Connection(), kTipoDocumentoVE302B, QStringLiteral("Albaran"), EmailAddress, archivo, Language, m_numero);
        break;
    }
    default:
        PrepararInforme();
        m_informe->Output = TkxPageReportOutput::proScreen;
        m_informe->Imprimir(m_numero);
        break;
    }
    // A cancelled printer or PDF dialog returns earlier and never sets this result.
    SetModalResult(mrOk);
}

} // namespace sales
