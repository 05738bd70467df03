/*
 * Holds the PDF and mail options of an invoicing run and produces the files from them. The rows
 * get defaults in mfOnCreate, LoadUserSettings replaces two of them with the user's stored values,
 * and Execute stores those two again. GenerarPDFFacturas filters and batches the invoices and
 * calls GenerarPDFFactura for each one. All these calls share a single report object, and the
 * options are read straight from the rows.
 */
#include "sales/ui/qzVE402F.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/ui/qrFacturasVentas.h"

namespace sales {

namespace {
// This name, like kLotesVE402F, is both the row's name and the key of the user's setting; changing
// it would orphan the values already stored.
const QString kCarpetaVE402F = QStringLiteral("Carpeta");
const QString kTipoEFacturaVE402F = QStringLiteral("TipoeFactura");
const QString kEnviarVE402F = QStringLiteral("EnviarPorEmail");
const QString kLotesVE402F = QStringLiteral("EmailLotes");
const QString kTextoEmailVE402F = QStringLiteral("TextoEmail");
// The same key opens the text editor and composes the message, so the texts edited in this window
// are the ones mailed.
const QString kDocumentoVE402F = QStringLiteral("FacturaV");
} // namespace

void TqzVE402F::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Opciones Factura PDF"));
    SetButtonsMode(1);
    resize(480, 230);
    TkxDataSheetNode* carpeta = OptionSheet->Add(QStringLiteral("Carpeta Destino"), kCarpetaVE402F, ntString);
    carpeta->EditStyle = 1;
    carpeta->OnButtonClick = [this](TkxDataSheetNode*) { SeleccionarCarpeta(); };
    carpeta->SetValue(Variant(GetMyDocumentsFolder()));
    TkxDataSheetNode* filtro = OptionSheet->Add(QStringLiteral("Filtro"), QStringLiteral("Filtro"), ntGroup);
    // AddChild takes the type before the name, the reverse of Add.
    TkxDataSheetNode* tipo = OptionSheet->AddChild(filtro, QStringLiteral("Tipo eFactura"), ntString, kTipoEFacturaVE402F);
    tipo->Items() = TiposEFactura();
    tipo->EditStyle = 2;
    tipo->SetValue(Variant(QStringLiteral("PDF")));
    filtro->Expand();
    TkxDataSheetNode* email = OptionSheet->Add(QStringLiteral("e-Mail"), QStringLiteral("eMail"), ntGroup);
    OptionSheet->AddChild(email, QStringLiteral("Enviar"), ntBoolean, kEnviarVE402F)->SetValue(Variant(true));
    OptionSheet->AddChild(email, QStringLiteral("Generar en Lotes de"), ntInteger, kLotesVE402F)->SetValue(Variant(10));
    TkxDataSheetNode* textos = OptionSheet->AddChild(email, QString::fromUtf8("Parámetros"), ntText, kTextoEmailVE402F);
    textos->OnButtonClick = [this](TkxDataSheetNode*) { EditarTextosEmail(); };
    email->Expand();
}

void TqzVE402F::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    // The row's current value is passed as the default, so the one from mfOnCreate survives when
    // nothing is stored. The kind and the send option are not stored and start from their
    // defaults.
    OptionSheet->NodeByName(kCarpetaVE402F)->SetValue(Variant(ReadUserString(kCarpetaVE402F, Carpeta())));
    OptionSheet->NodeByName(kLotesVE402F)->SetValue(Variant(ReadUserInteger(kLotesVE402F, EmailLotes())));
}

void TqzVE402F::Execute()
{
    TkxModuleOptionsForm::Execute();
    SetModalResult(mrOk);
    // Corrected before it is stored, so 0 or -3 is saved as 1.
    if (EmailLotes() < 1) OptionSheet->NodeByName(kLotesVE402F)->SetValue(Variant(1));
    WriteUserString(kCarpetaVE402F, Carpeta());
    WriteUserInteger(kLotesVE402F, EmailLotes());
}

QString TqzVE402F::Carpeta() const
{
    const Variant v = OptionSheet->NodeByName(kCarpetaVE402F)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

QString TqzVE402F::TipoEFactura() const
{
    const Variant v = OptionSheet->NodeByName(kTipoEFacturaVE402F)->GetValue();
    // An empty result means no filter: GenerarPDFFacturas then takes invoices of every kind.
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

bool TqzVE402F::EnviarPorEmail() const { return OptionSheet->NodeByName(kEnviarVE402F)->GetValue().ToBool(); }

int TqzVE402F::EmailLotes() const { return OptionSheet->NodeByName(kLotesVE402F)->GetAsInteger(); }

void TqzVE402F::SeleccionarCarpeta()
{
    QString carpeta = Carpeta();
    if (SelectFolderDialog(QStringLiteral("Carpeta Destino"), QString(), carpeta))
        OptionSheet->NodeByName(kCarpetaVE402F)->SetValue(Variant(carpeta));
}

void TqzVE402F::EditarTextosEmail()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzGN046"), this);
    // Frees the text window even when showing it throws.
    struct Liberar {
        TkxModuleForm* w;
        ~Liberar() { FreeModule(w); }
    } liberar{w};
    w->Link().InputValue = Variant(kDocumentoVE402F);
    w->ShowModuleModal();
}

// The message is composed before the report runs, even when it will not be sent, and its
// attachment is filled in once the file is known. An error while composing therefore leaves no PDF
// behind.
QString TqzVE402F::GenerarPDFFactura(const QString& numero, const QString& email, const QString& formato, const QString& idioma)
{
    // Created on first use and kept for the following invoices, with this window as its owner.
    // Because it is reused, every setting that varies by invoice must be assigned again below.
    if (!m_informe) m_informe = new TqrFacturasVentas(this, Connection());
    // The texts of the language (the default ones written when the company
    // has none), before anything is written.
    TkxMailMessage mensaje =
        ComposeDocumentEmail(Connection(), kDocumentoVE402F, QStringLiteral("Factura"), email, QString(), idioma, numero);
    m_informe->Output = TkxPageReportOutput::proPDF;
    m_informe->SetFormato(formato);
    m_informe->Numero = numero;
    m_informe->SetCopies(1);
    m_informe->PDFFolder = Carpeta();
    // Neither a file name question nor an opened PDF should interrupt a batch at each invoice.
    m_informe->AskFileName = false;
    m_informe->OpenPDF = false;
    m_informe->SetEmailMode(0);
    // The report makes the name safe (DocumentPdfPath): neither the number
    // nor the company's name can lead the file out of the folder.
    m_informe->DocumentName =
        QStringLiteral("Factura ") + numero + QStringLiteral(" - ") + RemoveTrailingDot(masters::RegistroEmpresaActiva().Nombre);
    m_informe->RunSeleccion();
    // DocumentName went in as a plain title; after the run it is read back as the file written,
    // which is both the attachment and the return value.
    const QString archivo = m_informe->DocumentName;
    if (!EnviarPorEmail()) return archivo;
    mensaje.Attachment = archivo;
    if (EnviarEmail)
        EnviarEmail(mensaje);
    else
        SendEMail(Session().UserUsesOutlook, mensaje.To, QString(), mensaje.Subject, mensaje.Body, mensaje.Attachment);
    return archivo;
}

QStringList TqzVE402F::GenerarPDFFacturas(const QList<TFacturaGenerada>& facturas,
                                          const std::function<void(const QString& numero)>& hecha)
{
    const QString tipo = TipoEFactura();
    const bool enviar = EnviarPorEmail();
    // Guards callers that never went through Execute. With a size of 0 the question would appear
    // before the very first invoice.
    const int lote = std::max(1, EmailLotes());
    QStringList hechas;
    int enLote = 0;
    for (const TFacturaGenerada& f : facturas) {
        // Invoices of another kind are skipped before the counter, so they take no place in a
        // batch.
        if (!tipo.isEmpty() && f.TipoEFactura.trimmed() != tipo) continue;
        // Tested before an invoice is made, not after, so the question appears only when another
        // matching invoice is waiting. With a size of 10, 25 invoices ask before the 11th and the
        // 21st, and exactly 10 never ask.
        if (enviar && enLote >= lote) {
            // Answering no ends the loop but still returns the numbers made so far.
            if (!ConfirmYesNo(QString::fromUtf8("¿Generar el siguiente lote de \"e-mails\"?"), QString(), 1)) break;
            enLote = 0;
        }
        GenerarPDFFactura(f.NumFactura, f.EMail, f.Formato, f.Idioma);
        // Reached only when the PDF, and the mail if wanted, raised no error. If a later invoice
        // throws, the returned list is lost, but the callback has already reported the earlier
        // ones.
        hechas << f.NumFactura;
        if (hecha) hecha(f.NumFactura);
        ++enLote;
    }
    return hechas;
}

} // namespace sales
