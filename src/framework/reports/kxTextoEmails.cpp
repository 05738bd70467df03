/*
 * Composes and sends the mail that goes with a document's PDF, signs such a PDF and works out its
 * file name. The Send functions compose a TkxMailMessage and pass it to SendEMail. Composing opens
 * a TdcTextoEmails on the caller's connection, seeds the default rows when the kind has none, and
 * takes subject and body from the row of the wanted language. Signing and naming are independent
 * of that path; the functions that build PDF paths get their file name through SafeFileBaseName.
 */
#include "framework/reports/kxTextoEmails.h"

#include "framework/data/kxDigitalSigner.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsSchema.h"

#include <QDir>
#include <QFileInfo>

namespace {

// These spellings are stored in Idioma and compared with the requested language, so changing one
// would stop the rows already stored from matching. Spanish has no constant because it is stored
// as the empty string.
const QString kCatala = QStringLiteral("Català");
const QString kIngles = QStringLiteral("Ingles");

// The three texts of a kind: Spanish, Catalan, English.
struct KindTexts {
    // Compared through QLatin1String, so a kind code added to the table must stay within Latin-1.
    const char* Kind;
    TkxEmailText Texts[3];
};

const QList<KindTexts>& KnownKinds()
{
    // Built on the first call and shared afterwards. A body must spell %DOCUMENTO% exactly so, in
    // capitals, because ComposeDocumentEmail replaces it with letter case respected.
    static const QList<KindTexts> kinds = {
        {"FacturaV",
         {{QString(), QStringLiteral("Factura"),
           QStringLiteral("Estimado Cliente, \r\n\r\nAdjunta a este correo encontrará nuestra factura número: %DOCUMENTO%. \r\n\r\nSaludos.")},
          {kCatala, QStringLiteral("Factura"),
           QStringLiteral("Estimat Client, \r\n\r\nAdjunta a aquest correu trobareu la nostra factura número: %DOCUMENTO%. \r\n\r\nSalutacions.")},
          {kIngles, QStringLiteral("Invoice"),
           QStringLiteral("Dear Customer, \r\n\r\nAttached to this mail will find our invoice number: %DOCUMENTO%. \r\n\r\nRegards.")}}},
        {"PresupuestoV",
         {{QString(), QStringLiteral("Presupuesto"),
           QStringLiteral("Estimado Cliente, \r\n\r\nAdjunto a este correo encontrará nuestro presupuesto número: %DOCUMENTO%. \r\n\r\nSaludos.")},
          {kCatala, QStringLiteral("Pressupost"),
           QStringLiteral("Estimat Client, \r\n\r\nAdjunt a aquest correu trobareu el nostre pressupost número: %DOCUMENTO%. \r\n\r\nSalutacions.")},
          {kIngles, QStringLiteral("Budget"),
           QStringLiteral("Dear Customer, \r\n\r\nAttached to this email you will find your budget number: %DOCUMENTO%. \r\n\r\nRegards.")}}},
        {"PedidoV",
         {{QString(), QStringLiteral("Pedido"),
           QStringLiteral("Estimado Cliente, \r\n\r\nAdjunto a este correo encontrará su pedido número: %DOCUMENTO%. \r\n\r\nSaludos.")},
          {kCatala, QStringLiteral("Comanda"),
           QStringLiteral("Estimat Client, \r\n\r\nAdjunta a aquest correu trobareu la vostre comanda  número: %DOCUMENTO%. \r\n\r\nSalutacions.")},
          {kIngles, QStringLiteral("Order"),
           QStringLiteral("Dear Customer, \r\n\r\nAttached to this email you will find your order number: %DOCUMENTO%. \r\n\r\nRegards.")}}},
        {"AlbaranV",
         {{QString(), QStringLiteral("Albarán"),
           QStringLiteral("Estimado Cliente, \r\n\r\nAdjunto a este correo encontrará nuesto albaràn número: %DOCUMENTO%. \r\n\r\nSaludos.")},
          {kCatala, QStringLiteral("Albarà"),
           QStringLiteral("Estimat Client, \r\n\r\nAdjunt a aquest correu trobareu el nostre albarà  número: %DOCUMENTO%. \r\n\r\nSalutacions.")},
          {kIngles, QStringLiteral("Waybill"),
           QStringLiteral("Dear Customer, \r\n\r\nAttached to this email you will find our waybill number: %DOCUMENTO%. \r\n\r\nRegards.")}}},
        {"PresupuestoC",
         {{QString(), QStringLiteral("Petición Presupuesto"),
           QStringLiteral("Estimado Proveedor, \r\n\r\nAdjunto a este correo encontrará nuestra petición de presupuesto número: %DOCUMENTO%. \r\n\r\nSaludos.")},
          {kCatala, QStringLiteral("Petició Pressupost"),
           QStringLiteral("Estimat Proveïdor, \r\n\r\nAdjunt a aquest correu trobareu la nostre petició de pressupost número: %DOCUMENTO%. \r\n\r\nSalutacions.")},
          {kIngles, QStringLiteral("Budget Request"),
           QStringLiteral("Dear Provider, \r\n\r\nAttached to this mail will find our budget request number: %DOCUMENTO%. \r\n\r\nRegards.")}}},
        {"PedidoC",
         {{QString(), QStringLiteral("Pedido"),
           QStringLiteral("Estimado Proveedor, \r\n\r\nAdjunto a este correo encontrará nuestro pedido número: %DOCUMENTO%. \r\n\r\nSaludos.")},
          {kCatala, QStringLiteral("Comanda"),
           QStringLiteral("Estimat Proveïdor, \r\n\r\nAdjunta a aquest correu trobareu la nostre comanda  número: %DOCUMENTO%. \r\n\r\nSalutacions.")},
          {kIngles, QStringLiteral("Order"),
           QStringLiteral("Dear Provider, \r\n\r\nAttached to this email you will find our order number: %DOCUMENTO%. \r\n\r\nRegards.")}}},
    };
    return kinds;
}

// Selects the current company's rows of the kind; seeds them when none.
void SelectKind(TdcTextoEmails& dc, const QString& kind)
{
    // Seeding depends on the kind having no row at all: if one language's row was deleted and
    // another remains, the deleted one is not written again, and mails in that language get the
    // default subject and an empty body.
    if (!dc.SelectWhere({QStringLiteral("Documento")}, 0, QStringLiteral("Codigo"), Variant(kind), Variant(QStringLiteral("="))))
        dc.AddDefaultTexts(kind);
}

// Subject and body of the language's row; default subject and empty body
// when none.
void ReadTexts(TkxConnection* connection, const QString& kind, const QString& language, QString& subject, QString& body)
{
    // subject arrives holding the caller's default and body arrives empty; both stay that way when
    // no row matches the language.
    TdcTextoEmails dc(nullptr, connection);
    SelectKind(dc, kind);
    // Seeding moves the cursor through the rows it appends, so the scan has to start again from
    // the first one.
    dc.First();
    while (!dc.Eof()) {
        // "CATALÀ" finds the "Català" row and an empty language finds the Spanish one. Accents do
        // count: "Inglés" does not match "Ingles".
        if (dc.FieldByName(QStringLiteral("Idioma"))->AsString().compare(language, Qt::CaseInsensitive) == 0) {
            const QString asunto = dc.FieldByName(QStringLiteral("Asunto"))->AsString();
            // An empty Asunto keeps the caller's subject, whereas Cuerpo is taken as it is, even
            // empty. The first matching row ends the search.
            if (!asunto.isEmpty()) subject = asunto;
            body = dc.FieldByName(QStringLiteral("Cuerpo"))->AsString();
            break;
        }
        dc.Next();
    }
    dc.Close();
}

TkxMailMessage Message(const QString& address, const QString& attachment, const QString& subject, const QString& body)
{
    TkxMailMessage m;
    m.To = address;
    m.Subject = subject;
    m.Body = body;
    m.Attachment = attachment;
    return m;
}

void Send(const TkxMailMessage& m)
{
    SendEMail(Session().UserUsesOutlook, m.To, QString(), m.Subject, m.Body, m.Attachment);
}

} // namespace

QList<TkxEmailText> DefaultEmailTexts(const QString& kind)
{
    // An unknown kind falls through to the generic texts. Their bodies carry no placeholder, so
    // the document number then appears just in the subject.
    for (const KindTexts& k : KnownKinds())
        if (kind == QLatin1String(k.Kind)) return {k.Texts[0], k.Texts[1], k.Texts[2]};
    return {
        {QString(), QStringLiteral("Documento"),
         QStringLiteral("Estimados, \r\n\r\nAdjunto a este correo encontrará nuestro Documento \r\n\r\nSaludos.")},
        {kCatala, QStringLiteral("Document"),
         QStringLiteral("Benvolguts, \r\n\r\nAdjunta a aquest correu trobareu el nostre document \r\n\r\nSalutacions.")},
        {kIngles, QStringLiteral("Document"),
         QStringLiteral("Dears, \r\n\r\nAttached to this email you will find our Document \r\n\r\nRegards.")},
    };
}

// ------------------------------------------------------------ TdcTextoEmails

TdcTextoEmails::TdcTextoEmails(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    // At this point the object is already a TdcTextoEmails, so virtual calls made from here reach
    // the overrides below; during the base constructor they would not.
    Initialize();
}

void TdcTextoEmails::GetParams(TkxDCParams& params)
{
    // The parameters hold a pointer, so it must point at the shared table declaration, which
    // FrameworkReportsTable returns by reference, and not at a local copy that would be gone after
    // this method.
    params.Table = &FrameworkReportsTable(QStringLiteral("TextoEmails"));
}

void TdcTextoEmails::DefineFields()
{
    SetCaption(QStringLiteral("Texto Emails"));
    Decorate<TField>(QStringLiteral("Codigo"), QStringLiteral("Código"));
    TField* documento = Decorate<TField>(QStringLiteral("Documento"), QStringLiteral("Documento"));
    // SelectKind finds rows by Documento, so a row without a kind could not be reached by any
    // mail.
    documento->SetRequired(true);
    auto* idioma = Decorate<TkxStringField>(QStringLiteral("Idioma"), QStringLiteral("Idioma"));
    // The list of languages is found by its class name at run time; renaming that class means
    // changing this string too, as the compiler cannot notice the difference.
    idioma->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluIdiomas"));
    Decorate<TField>(QStringLiteral("Asunto"), QStringLiteral("Nombre Documento"), 30);
    Decorate<TField>(QStringLiteral("Cuerpo"), QStringLiteral("Cuerpo"), 50);
    TField* formato = Decorate<TField>(QStringLiteral("Formato"), QStringLiteral("Formato"));
    formato->SetVisible(false);
}

void TdcTextoEmails::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Runs after the base class so that this value stands: a new row starts as the Spanish one,
    // which is what an empty Idioma means.
    FieldByName(QStringLiteral("Idioma"))->SetAsString(QString());
}

void TdcTextoEmails::AddDefaultTexts(const QString& kind)
{
    DisableControls();
    // The destructor runs on a normal return and also when Append or Post throws, so the
    // DisableControls above is matched by one EnableControls either way.
    struct Enable {
        TdcTextoEmails* dc;
        ~Enable() { dc->EnableControls(); }
    } enable{this};
    for (const TkxEmailText& t : DefaultEmailTexts(kind)) {
        Append();
        FieldByName(QStringLiteral("Documento"))->SetAsString(kind);
        FieldByName(QStringLiteral("Idioma"))->SetAsString(t.Idioma);
        FieldByName(QStringLiteral("Asunto"))->SetAsString(t.Asunto);
        FieldByName(QStringLiteral("Cuerpo"))->SetAsString(t.Cuerpo);
        Post();
    }
}

// ------------------------------------------------------------ composing and sending

TkxMailMessage ComposeDocumentEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                                    const QString& address, const QString& attachment, const QString& language,
                                    const QString& documentNumber)
{
    QString subject = defaultSubject;
    QString body;
    ReadTexts(connection, kind, language, subject, body);
    // With number "A-12", "número: %DOCUMENTO%." becomes "número: A-12.". Each occurrence is
    // replaced; "%documento%" in small letters is left as typed.
    body.replace(QLatin1String(kDocumentPlaceholder), documentNumber, Qt::CaseSensitive);
    // The number is added to the subject whatever the row says: "Factura", "A-12" and the company
    // "Mi Empresa" give "Factura A-12 - Mi Empresa". A placeholder typed in the subject is not
    // replaced.
    subject = subject + u' ' + documentNumber + QStringLiteral(" - ") + Session().CurrentCompanyName;
    return Message(address, attachment, subject, body);
}

TkxMailMessage ComposeReportEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                                  const QString& address, const QString& attachment, const QString& language)
{
    QString subject = defaultSubject;
    QString body;
    ReadTexts(connection, kind, language, subject, body);
    subject = subject + QStringLiteral(" - ") + Session().CurrentCompanyName;
    return Message(address, attachment, subject, body);
}

void SendDocumentEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                       const QString& address, const QString& attachment, const QString& language,
                       const QString& documentNumber)
{
    Send(ComposeDocumentEmail(connection, kind, defaultSubject, address, attachment, language, documentNumber));
}

void SendReportEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                     const QString& address, const QString& attachment, const QString& language)
{
    Send(ComposeReportEmail(connection, kind, defaultSubject, address, attachment, language));
}

// ------------------------------------------------------------ signing

void SignPDFFile(const QString& file)
{
    TDigitalSigner signer;
    signer.CertificateFile = CompanyOptions().CertificadoDigital;
    const QString sealed = CompanyOptions().CertificadoContrasenyaSellada;
    // A company with no stored password signs with an empty one, and the sealed text is not opened
    // in that case.
    signer.CertificatePassword = sealed.isEmpty() ? QString() : OpenSealedSecret(sealed);
    // Holds a reference to the signer's own string and overwrites the characters before clearing
    // it. Being declared after signer, it is destroyed first, while the string still exists, and
    // it also runs when SignPDF throws.
    struct Wipe {
        QString& s;
        ~Wipe() { s.fill(QChar(u'\0')); s.clear(); }
    } wipe{signer.CertificatePassword};
    // Source and target are the same path, so the signed document takes the place of the unsigned
    // one.
    signer.SignPDF(file, file);
}

// ------------------------------------------------------------ file names

QString DocumentFileBaseName(const QString& caption, const QString& companyName)
{
    return SafeFileBaseName(caption + QStringLiteral(" - ") + companyName);
}

QString SafeFileBaseName(const QString& baseName)
{
    QString name = baseName;
    for (QChar& c : name) {
        // Characters are replaced one for one, so "Factura 1/2: A*" becomes "Factura 1 2  A ", and
        // the blank left at the end goes in the trim below.
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == u'/' || u == u'\\' || u == u':' || u == u'*' || u == u'?' || u == u'"' ||
            u == u'<' || u == u'>' || u == u'|')
            c = u' ';
    }
    // Dots are trimmed along with blanks, so a name such as ".." comes out empty and ends up as
    // "Documento" instead of meaning the parent folder.
    auto trim = [](QString& s) {
        int a = 0, b = static_cast<int>(s.size());
        while (a < b && (s[a] == u' ' || s[a] == u'.')) ++a;
        while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'.')) --b;
        s = s.mid(a, b - a);
    };
    trim(name);
    // Room for ".pdf" within the 255 bytes of a file name.
    while (name.toUtf8().size() > 200) {
        // The limit counts UTF-8 bytes while chop removes UTF-16 units, so the size is measured
        // again after each cut: 150 times "à" is 300 bytes and is cut to 100 characters, 200
        // bytes.
        name.chop(1);
        // When the unit just removed was the second half of a surrogate pair, the first half has
        // to go as well, or half a character would stay at the end.
        if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    }
    // The cut can leave a blank or a dot at the new end, so the trim is repeated; the test for an
    // empty name comes after it.
    trim(name);
    if (name.isEmpty()) name = QStringLiteral("Documento");
    return name;
}

QString DocumentPdfPath(const QString& folder, const QString& caption, const QString& companyName)
{
    // Joins the same text as DocumentFileBaseName and leaves the cleaning to the two-argument
    // overload, so it is done in one place.
    return DocumentPdfPath(folder, caption + QStringLiteral(" - ") + companyName);
}

QString DocumentPdfPath(const QString& folder, const QString& documentName)
{
    // The folder check below compares text, so both paths are made absolute and cleaned first:
    // "/tmp/docs/../out" becomes "/tmp/out". With the folder "/", cleaning also removes the double
    // slash that the join produces.
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(dir + u'/' + SafeFileBaseName(documentName) + QStringLiteral(".pdf"));
    // Separators in the name have already become blanks, so the path has exactly one component
    // more than dir; the test keeps that rule if the cleaning is ever changed.
    if (QFileInfo(path).absolutePath() != dir)
        throw EkxException(QStringLiteral("El nombre del documento sale de la carpeta: ") + path);
    return path;
}
