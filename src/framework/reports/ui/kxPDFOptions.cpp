/*
 * Builds two option dialogs as named rows of a data sheet and turns the answers into stored
 * settings or, for the mailing dialog, a signed and sent PDF. The base constructor lays out the
 * sheet and buttons, and each derived constructor then fills the rows with defaults.
 * LoadUserSettings overwrites some of those defaults with the user's stored values, so the rows
 * must exist before it runs. OK goes through the virtual Accept, which reads the rows back by
 * name.
 */
#include "framework/reports/ui/kxPDFOptions.h"

#include "framework/data/kxDBErr.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The row names also end the keys of the stored settings: kind "Factura" keeps its folder under
// "FacturaCarpeta". Renaming a row would leave the values already stored unread.
const QString kCarpeta = QStringLiteral("Carpeta");
const QString kFirmar = QStringLiteral("Firmar");
// The e-mail texts window of the document kinds.
const QString kTextsWindow = QStringLiteral("TqzGN046");

} // namespace

// ------------------------------------------------------------ the base

TkxPDFOptionsBase::TkxPDFOptionsBase(QObject* owner, const QString& documentKind, const QString& className)
    : TkxModuleStoreForm(owner), DocumentKind(documentKind)
{
    SetClassName(className);
    auto* layout = new QVBoxLayout(ClientArea());
    Sheet = new TkxDataSheet(ClientArea());
    Sheet->setObjectName(QStringLiteral("DataSheet"));
    layout->addWidget(Sheet, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Aceptar"), ClientArea());
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), ClientArea());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(420, 260);
    // Qt does not support exceptions leaving a slot, so errors raised by Accept, such as a failed
    // signing or sending, are caught here.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        try {
            Accept();
        } catch (const std::exception& e) {
            HandleApplicationException(this, e);
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TkxDataSheetNode* TkxPDFOptionsBase::Row(const QString& name) const
{
    // A missing row throws instead of returning null, which lets the value helpers below use the
    // result without a test.
    TkxDataSheetNode* node = Sheet->FindNode(name);
    if (!node) throw ENodeError(QStringLiteral("Node not found: ") + name);
    return node;
}

Variant TkxPDFOptionsBase::RowValue(const QString& name) const { return Row(name)->GetValue(); }
QString TkxPDFOptionsBase::RowString(const QString& name) const { return Row(name)->GetValue().ToString(); }
bool TkxPDFOptionsBase::RowBool(const QString& name) const
{
    // A null value counts as off and is never converted.
    const Variant v = Row(name)->GetValue();
    return !v.IsNull() && v.ToBool();
}
void TkxPDFOptionsBase::SetRowValue(const QString& name, const Variant& value) { Row(name)->SetValue(value); }

void TkxPDFOptionsBase::AddSignRow()
{
    Sheet->Add(QStringLiteral("Firmar Digitalmente"), kFirmar, ntBoolean)->SetValue(Variant(false));
}

TkxDataSheetNode* TkxPDFOptionsBase::AddEmailGroup()
{
    return Sheet->Add(QStringLiteral("eMail"), QStringLiteral("email"), ntGroup);
}

void TkxPDFOptionsBase::AddParametersRow(TkxDataSheetNode* group)
{
    TkxDataSheetNode* row = Sheet->AddChild(group, QStringLiteral("Parámetros"), ntText, QStringLiteral("TextoEmail"));
    row->EditStyle = 1;
    row->OnButtonClick = [this](TkxDataSheetNode*) {
        TkxModuleForm* window = CreateModule(kTextsWindow, this);
        // The guard frees the window when the click ends, also when ShowModuleModal throws.
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{window};
        // The document kind has to be handed over before the modal call, which returns only when
        // the window is done.
        window->Link().InputValue = Variant(DocumentKind);
        window->ShowModuleModal();
    };
}

// ------------------------------------------------------------ Generar PDF

TkxPDFOptions::TkxPDFOptions(QObject* owner, const QString& documentKind)
    : TkxPDFOptionsBase(owner, documentKind, QStringLiteral("TkxPDFOptions"))
{
    setWindowTitle(QStringLiteral("Generar PDF"));
    SetTitle(QStringLiteral("Generar PDF"));
    Sheet->BeginUpdate();
    {
        // The guard ends the update even if adding a row throws. The inner block closes it before
        // FullExpand runs on the finished rows.
        struct End {
            TkxDataSheet* s;
            ~End() { s->EndUpdate(); }
        } end{Sheet};
        TkxDataSheetNode* folder = Sheet->Add(QStringLiteral("Carpeta Destino"), kCarpeta, ntString);
        folder->EditStyle = 1;
        folder->SetValue(Variant(GetMyDocumentsFolder()));
        folder->OnButtonClick = [this](TkxDataSheetNode*) { BrowseFolder(); };
        AddSignRow();
        TkxDataSheetNode* email = AddEmailGroup();
        // Sending starts switched on and the address empty. Accept stores neither, only the folder
        // and the signing flag.
        Sheet->AddChild(email, QStringLiteral("Enviar"), ntBoolean, QStringLiteral("EnviarPorEmail"))->SetValue(Variant(true));
        Sheet->AddChild(email, QStringLiteral("Dirección"), ntString, QStringLiteral("DireccionEmail"))->SetValue(Variant(QString()));
        AddParametersRow(email);
    }
    Sheet->FullExpand();
}

void TkxPDFOptions::BrowseFolder()
{
    QString folder = RowString(kCarpeta);
    if (SelectFolderDialog(QStringLiteral("Carpeta Destino"), QString(), folder)) SetRowValue(kCarpeta, Variant(folder));
}

void TkxPDFOptions::LoadUserSettings()
{
    TkxPDFOptionsBase::LoadUserSettings();
    // The row's present value, the documents folder set by the constructor, is the fallback when
    // the user has nothing stored.
    SetRowValue(kCarpeta, Variant(ReadUserString(VariableName(kCarpeta), RowString(kCarpeta))));
    SetRowValue(kFirmar, Variant(ReadUserBool(VariableName(kFirmar), false)));
}

void TkxPDFOptions::Accept()
{
    // Both rows are read before the modal result is set, so a missing row throws while nothing has
    // been decided or stored.
    const QString folder = RowString(kCarpeta);
    const bool sign = RowBool(kFirmar);
    SetModalResult(mrOk);
    WriteUserString(VariableName(kCarpeta), folder);
    WriteUserBool(VariableName(kFirmar), sign);
}

// ------------------------------------------------------------ Enviar PDF

TkxPDFOptionsEmailReport::TkxPDFOptionsEmailReport(QObject* owner, const QString& documentKind)
    : TkxPDFOptionsBase(owner, documentKind, QStringLiteral("TkxPDFOptionsEmailReport"))
{
    setWindowTitle(QStringLiteral("Enviar PDF"));
    SetTitle(QStringLiteral("Enviar PDF"));
    Sheet->BeginUpdate();
    {
        struct End {
            TkxDataSheet* s;
            ~End() { s->EndUpdate(); }
        } end{Sheet};
        AddSignRow();
        TkxDataSheetNode* email = AddEmailGroup();
        Sheet->AddChild(email, QStringLiteral("Dirección"), ntString, QStringLiteral("DireccionEmail"))->SetValue(Variant(QString()));
        AddParametersRow(email);
    }
    Sheet->FullExpand();
}

void TkxPDFOptionsEmailReport::LoadUserSettings()
{
    TkxPDFOptionsBase::LoadUserSettings();
    SetRowValue(kFirmar, Variant(ReadUserBool(VariableName(kFirmar), false)));
}

void TkxPDFOptionsEmailReport::Accept()
{
    const bool sign = RowBool(kFirmar);
    // Signing works on the same file name that is sent next, so it has to come first for the mail
    // to carry the signed PDF.
    if (sign) SignPDFFile(FileName);
    SendReportEmail(Connection(), DocumentKind, DefaultSubject, RowString(QStringLiteral("DireccionEmail")), FileName,
                    Language);
    // Reached only when the sending returned without an error. After a failed one the old setting
    // remains and no modal result is set, so the user can correct the address.
    WriteUserBool(VariableName(kFirmar), sign);
    SetModalResult(mrOk);
}
