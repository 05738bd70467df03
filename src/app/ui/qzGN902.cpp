/*
 * Edits the security policy held in the session and saves it to the database. Prepare builds the
 * rows and fills them from the session; PressOk checks them, copies the differences into the
 * session, logs the old values and writes the policy. The row names link the two steps, so both
 * must use the same ones. The window also remembers its position between uses.
 */
#include "app/ui/qzGN902.h"

#include "app/qzProperties.h"

#include "framework/windows/kxFormPlacement.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/qmAudit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

const QString kRegistryKey = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TGN902");
const QColor kLightGrey(0xE9, 0xE9, 0xE9); // 15329769

// Called when the rows are built and again on saving, so the rights are those held at the moment
// of the write.
void CheckAdministrator()
{
    if (Session().UserLoggedIn && !IsAdministrator()) throw EkxException(kxNoPermissionMessage);
}

} // namespace

// Builds the empty frame only; the rows come from Prepare. The child widgets belong to the dialog
// and need no deletion.
TGN902::TGN902(QWidget* parent, TkxConnection* connection)
    : QDialog(parent), m_connection(connection ? connection : MainConnection())
{
    setObjectName(QStringLiteral("GN902"));
    setWindowTitle(QStringLiteral("Configuración General"));
    resize(519, 275);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sheet = new TkxDataSheet(this);
    m_sheet->setObjectName(QStringLiteral("Sheet"));
    m_sheet->SetColor(Qt::white);
    m_sheet->SetFixedColor(kLightGrey);
    QPalette captions = m_sheet->palette();
    captions.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy captions
    m_sheet->setPalette(captions);
    m_sheet->setFrameShape(QFrame::NoFrame);
    // The caption column is set against the width the sheet will have.
    m_sheet->resize(519, 235);
    m_sheet->SetCaptionWidth(300);
    layout->addWidget(m_sheet, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 6, 6, 6);
    auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName(QStringLiteral("btnAceptar"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    // OK is not tied to accept: PressOk closes the window itself, and an exception from it leaves
    // the window open with the typed values.
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TGN902::~TGN902() = default;

TkxDataSheetNode* TGN902::Row(const QString& name) const
{
    return m_sheet->NodeByName(name);
}

// Clears the sheet first, so it can be called repeatedly without doubling the rows. The two group
// rows get no name because no value is read from them.
void TGN902::Prepare()
{
    CheckAdministrator();
    m_sheet->BeginUpdate();
    m_sheet->Clear();
    TkxDataSheetNode* login = m_sheet->AddChild(m_sheet->Root(), QStringLiteral("Seguridad Acceso Apliación (Login)"), ntGroup);
    m_sheet->AddChild(login, QStringLiteral("Uso obligatorio de Contraseñas"), ntBoolean, QStringLiteral("PasswordRequired"));
    m_sheet->AddChild(login, QStringLiteral("Nº Máximo de Intentos Fallidos"), ntInteger, QStringLiteral("MaxLoginAttempts"));
    m_sheet->AddChild(login, QStringLiteral("% Fortaleza Contraseña"), ntInteger, QStringLiteral("PasswordStrength"));
    m_sheet->AddChild(login, QStringLiteral("Días Caducidad de la Contraseña"), ntInteger, QStringLiteral("PasswordExpiryDays"));
    TkxDataSheetNode* audit = m_sheet->AddChild(m_sheet->Root(), QStringLiteral("Auditoría"), ntGroup);
    m_sheet->AddChild(audit, QStringLiteral("Registrar Acceso a Módulos"), ntBoolean, QStringLiteral("AuditModuleAccess"));
    m_sheet->AddChild(audit, QStringLiteral("Registrar Cambios Datos en Tablas"), ntBoolean, QStringLiteral("AuditDataChanges"));
    const TkxSession& s = Session();
    Row(QStringLiteral("PasswordRequired"))->SetValue(Variant(s.PasswordRequiredOn));
    // The session keeps these numbers as quint16; they are converted to int for the Variant.
    Row(QStringLiteral("MaxLoginAttempts"))->SetValue(Variant(int(s.MaxLoginAttempts)));
    Row(QStringLiteral("PasswordStrength"))->SetValue(Variant(int(s.PasswordStrengthPercent)));
    Row(QStringLiteral("PasswordExpiryDays"))->SetValue(Variant(int(s.PasswordExpiryDays)));
    Row(QStringLiteral("AuditModuleAccess"))->SetValue(Variant(s.AuditModuleAccess));
    Row(QStringLiteral("AuditDataChanges"))->SetValue(Variant(s.AuditDataChanges));
    m_sheet->FullExpand();
    m_sheet->EndUpdate();
}

// Prepare throws for a refused user, so exec is not reached and no window appears.
bool TGN902::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

void TGN902::PressOk()
{
    // Must come first: a value still being typed would otherwise be missing from the checks and
    // the comparison below.
    m_sheet->PostEditValue();
    CheckAdministrator();
    TkxHourglass hourglass;

    // Both limits are allowed values. All three rows are checked before the session is touched, so
    // a rejected value changes nothing.
    struct Range {
        const char* name;
        int low, high;
    };
    static const Range ranges[] = {
        {"MaxLoginAttempts", 3, 12}, {"PasswordStrength", 0, 99}, {"PasswordExpiryDays", 30, 365}};
    for (const Range& r : ranges) {
        TkxDataSheetNode* node = Row(QString::fromLatin1(r.name));
        const int v = node->GetAsInteger();
        // An emptied row is refused too, even where 0 lies in the range, as it does for
        // PasswordStrength. For MaxLoginAttempts, 2 and 13 are refused, 3 and 12 pass.
        if (node->GetValue().IsEmpty() || v < r.low || v > r.high)
            RaiseStop(node->Caption() + QStringLiteral(": Los valores permitidos van de %1 a %2").arg(r.low).arg(r.high));
    }

    TkxSession& s = Session();
    QString changes;
    // Collects the old values, not the new ones, as "caption=old;". Raising the login attempts
    // from 3 to 5 adds "Nº Máximo de Intentos Fallidos=3;".
    const auto note = [&](const QString& name, const QString& old) {
        changes += Row(name)->Caption() + QStringLiteral("=") + old + QStringLiteral(";");
    };
    const auto yesNo = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    // Takes the session field by reference. The old value must be noted before it is overwritten,
    // and an unchanged row leaves no trace in the text.
    const auto flag = [&](const char* name, bool& value) {
        const bool row = Row(QString::fromLatin1(name))->GetValue().ToBool();
        if (row == value) return;
        note(QString::fromLatin1(name), yesNo(value));
        value = row;
    };
    const auto number = [&](const char* name, quint16& value) {
        const int row = Row(QString::fromLatin1(name))->GetAsInteger();
        if (row == value) return;
        note(QString::fromLatin1(name), QString::number(value));
        // The narrowing loses nothing, since the range check has limited the rows to at most 365.
        value = static_cast<quint16>(row);
    };
    // From here on the session already holds the new policy, which is why a failed write below has
    // to read the old one back.
    flag("PasswordRequired", s.PasswordRequiredOn);
    number("MaxLoginAttempts", s.MaxLoginAttempts);
    number("PasswordStrength", s.PasswordStrengthPercent);
    number("PasswordExpiryDays", s.PasswordExpiryDays);
    flag("AuditDataChanges", s.AuditDataChanges);
    flag("AuditModuleAccess", s.AuditModuleAccess);

    // With nothing changed there is no audit row, no write and no warning; the window simply
    // closes with OK.
    if (!changes.isEmpty()) {
        try {
            // Without an audit writer the policy is still saved, only unlogged. An error in
            // logging prevents the write, since both share the try block.
            if (TAuditComponent* audit = AuditWriter())
                audit->LogDataChange(-1, CurrentUserNumber(), true, changes, QString(), QStringLiteral("ParametrosGenerales"), 1);
            WriteSecurityPolicy(*m_connection);
        } catch (...) {
            // The session goes back to what the database holds.
            ReadSecurityPolicy(*m_connection);
            throw;
        }
        ReadSecurityPolicy(*m_connection);
        ShowWarning(QStringLiteral("ATENCIÓN: Para que los cambios sean aplicados a los otros usuarios que estan "
                                   "conectados, debera pedirles que salgan y vuelvan a entrar a la aplicación"));
    }
    done(QDialog::Accepted);
}

// Restores the saved position at the first showing only; a later show keeps the place where the
// user left the window.
void TGN902::showEvent(QShowEvent* event)
{
    if (!m_positionRestored) {
        m_positionRestored = true;
        RestoreFramePlacement(this, kRegistryKey);
    }
    QDialog::showEvent(event);
}

// OK, Cancel, Escape and the title bar's close button all pass through here in Qt, so each of them
// saves the position, and does so before the base class hides the window.
void TGN902::done(int result)
{
    SaveFramePlacement(this, kRegistryKey);
    QDialog::done(result);
}

} // namespace app
