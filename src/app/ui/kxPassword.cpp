/*
 * Decides whether a typed password may be accepted and shows the result of each edit as a coloured
 * bar. TPasswordRules does the arithmetic and the checks on plain texts; TfrmPassword passes it
 * the texts and panel widths, and draws what comes back. The public entry points choose the
 * caption and whether the old row shows, then share Run, which blocks until accept or reject ends
 * the dialog. The strength bar must be updated before the confirmation bar, which takes its width
 * from it.
 */
#include "app/ui/kxPassword.h"

#include "framework/data/kxMessages.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace app {

// ------------------------------------------------------------ TPasswordRules

namespace {

// The inside of a panel with a one-pixel border on each side.
int InnerWidth(int panelWidth)
{
    // A panel 122 wide has 120 inside; widths of 2 or less give 0, never a negative width.
    return panelWidth > 2 ? panelWidth - 2 : 0;
}

} // namespace

TPasswordBar TPasswordRules::StrengthBar(const QString& newText, int panelWidth) const
{
    const int score = m_strength.Score(newText);
    TPasswordBar bar;
    bar.color = score < m_requiredStrength ? WeakColor() : StrongColor();
    // The colour is set before this return, so an empty text still gets one, with the width left
    // at 0.
    if (newText.isEmpty()) return bar;
    const int inner = InnerWidth(panelWidth);
    // Integer rounding to the nearest pixel: doubling the product and adding 100 before dividing
    // by 200 adds one half. With 120 inside, a score of 33 gives 8020 / 200 = 40 (39.6 exactly),
    // and a score of 5 gives 6, which is raised to 10 so that a weak password still shows.
    bar.width = std::max((score * inner * 2 + 100) / 200, kMinBarWidth);
    return bar;
}

int TPasswordRules::ConfirmBarWidth(const QString& newText, const QString& confirmText, int strengthBarWidth,
                                    int panelWidth) const
{
    if (newText != confirmText) return 0;
    return StrengthPanelVisible() ? strengthBarWidth : InnerWidth(panelWidth);
}

int TPasswordRules::OldBarWidth(const QString& oldText, int panelWidth) const
{
    return oldText == m_oldPassword ? InnerWidth(panelWidth) : 0;
}

// The first check that fails decides the outcome, so a wrong old password is reported before
// anything about the new one. The call is not free of effects: each wrong old password raises the
// counter.
TPasswordCheck TPasswordRules::CheckOk(const QString& oldText, const QString& newText, const QString& confirmText)
{
    TPasswordCheck check;
    if (m_oldRowVisible && oldText != m_oldPassword) {
        ++m_failedOldAttempts;
        // The counter was raised just above, so wrong attempts 1 to 5 refuse and the sixth
        // cancels.
        check.outcome = m_failedOldAttempts > kMaxFailedOldAttempts ? TPasswordCheck::Cancel : TPasswordCheck::Refuse;
        check.message = OldPasswordWrongMessage();
        check.focus = TPasswordField::Old;
        return check;
    }
    // The remaining failures all concern the new password, so the focus is set once for them.
    check.focus = TPasswordField::New;
    if (newText != confirmText) {
        check.outcome = TPasswordCheck::Refuse;
        check.message = ConfirmationMismatchMessage();
        return check;
    }
    // A score equal to the requirement passes: with 60 required, 59 is refused and 60 accepted.
    // Enforcement is separate from the bar, which can show a weak password that is still accepted.
    if (m_enforceStrength && m_requiredStrength != 0 && m_strength.Score(newText) < m_requiredStrength) {
        check.outcome = TPasswordCheck::Refuse;
        check.message = TooWeakMessage(m_requiredStrength);
        return check;
    }
    // Compared only while the old row shows, because the stored old password may remain from an
    // earlier change.
    if (m_oldRowVisible && newText == m_oldPassword) {
        check.outcome = TPasswordCheck::Refuse;
        check.message = SameAsOldMessage();
        return check;
    }
    // A fresh result, since the local one already carries a focus; its defaults mean Accept, with
    // no message.
    return TPasswordCheck{};
}

QString TPasswordRules::OldPasswordWrongMessage()
{
    return QStringLiteral("La antigua contraseña es incorrecta");
}

QString TPasswordRules::ConfirmationMismatchMessage()
{
    return QStringLiteral("La nueva contraseña no coincide con la de confirmación");
}

QString TPasswordRules::TooWeakMessage(int requiredPercent)
{
    return QStringLiteral("La Contraseña introducida no cumple con los mínimos de fortaleza requerida del ")
           + QString::number(requiredPercent) + QStringLiteral("%\n\n")
           + QStringLiteral("Para que una contraseña sea más fuerte debe contener una combinación de números, "
                            "letras (mayúsculas y minúsculas) que sea lo suficiente larga y que también "
                            "contenga caracteres especiales o de puntación.")
           + QStringLiteral("\n\nNOTA: No se permiten contraseñas simples del tipo: 1234, passw, ...");
}

QString TPasswordRules::SameAsOldMessage()
{
    return QStringLiteral("La nueva contraseña no puede ser igual a la antigua");
}

// ------------------------------------------------------------ TfrmPassword

namespace {

// The border takes 2 of the 122 pixels, so a full bar is 120 wide.
constexpr int kPanelWidth = 122;
constexpr int kPanelHeight = 10;
constexpr int kEditWidth = 220;

// The widgets of one password row. The pointers own nothing: label, edit and panel belong to the
// dialog, and the bar belongs to the panel.
struct TBarRow {
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QFrame* panel = nullptr;
    QWidget* bar = nullptr;
};

TBarRow MakeRow(QWidget* owner, QGridLayout* grid, int row, const QString& caption, const char* labelName,
                const char* editName, const char* panelName, const char* barName)
{
    TBarRow r;
    r.label = new QLabel(caption, owner);
    r.label->setObjectName(QLatin1String(labelName));
    r.edit = new QLineEdit(owner);
    r.edit->setObjectName(QLatin1String(editName));
    r.edit->setEchoMode(QLineEdit::Password);
    r.edit->setMinimumWidth(kEditWidth);
    r.label->setBuddy(r.edit);

    r.panel = new QFrame(owner);
    r.panel->setObjectName(QLatin1String(panelName));
    r.panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    r.panel->setLineWidth(1);
    r.panel->setFixedSize(kPanelWidth, kPanelHeight);
    r.bar = new QWidget(r.panel);
    r.bar->setObjectName(QLatin1String(barName));
    // A plain child widget does not paint its background by itself; without this the palette
    // colour set by SetBar would not show.
    r.bar->setAutoFillBackground(true);
    r.bar->setGeometry(1, 1, 0, kPanelHeight - 2);

    grid->addWidget(r.label, row * 2, 0);
    grid->addWidget(r.edit, row * 2 + 1, 0);
    grid->addWidget(r.panel, row * 2 + 1, 1, Qt::AlignVCenter);
    return r;
}

// The bar is a child of the panel, so its position counts from the panel's corner: the offset of 1
// and the height of 10 - 2 = 8 keep it inside the border.
void SetBar(QWidget* bar, int width, const QColor& color)
{
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, color);
    bar->setPalette(pal);
    bar->setGeometry(1, 1, width, kPanelHeight - 2);
}

// Password edits echo "*" (the style's own mask character otherwise).
void EchoAsterisks(QLineEdit* edit)
{
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

} // namespace

// The rules live as long as the dialog object, so settings and forbidden prefixes carry over from
// one showing to the next.
struct TfrmPassword::Private {
    TPasswordRules rules;
    TBarRow oldRow, newRow, confirmRow;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

TfrmPassword::TfrmPassword(QWidget* parent)
    : QDialog(parent),
      d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Cambio Contraseña"));
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(3);
    d->oldRow = MakeRow(this, grid, 0, QStringLiteral("Contraseña Antigua:"), "lblOld", "edtOld", "panelOld",
                        "ShapeOld");
    d->newRow = MakeRow(this, grid, 1, QStringLiteral("Nueva Contraseña:"), "Label2", "edtNew", "PanelStrength",
                        "ShapeStrength");
    d->confirmRow = MakeRow(this, grid, 2, QStringLiteral("Confirmar Contraseña:"), "lblConfirm", "edtConfirm",
                            "panConfirm", "shapeConfirm");
    for (int row : {2, 4}) grid->setRowMinimumHeight(row, 24);
    for (QLineEdit* e : {d->oldRow.edit, d->newRow.edit, d->confirmRow.edit}) EchoAsterisks(e);
    layout->addLayout(grid);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    d->ok = new QPushButton(QStringLiteral("Aceptar"), this);
    d->ok->setObjectName(QStringLiteral("btnAceptar"));
    d->ok->setDefault(true);
    d->cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    d->cancel->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addWidget(d->ok);
    buttons->addWidget(d->cancel);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so it shrinks when Run hides the old row and
    // grows when it shows it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(d->ok, &QPushButton::clicked, this, &TfrmPassword::accept);
    connect(d->cancel, &QPushButton::clicked, this, &TfrmPassword::reject);
    connect(d->oldRow.edit, &QLineEdit::textChanged, this, &TfrmPassword::UpdateOldBar);
    // A changed new password makes the earlier confirmation worthless, so it has to be typed
    // again. The strength bar comes first because the confirmation bar reads its width.
    connect(d->newRow.edit, &QLineEdit::textChanged, this, [this] {
        UpdateStrengthBar();
        d->confirmRow.edit->clear();
        // The confirmation may already be empty and then signals no change.
        UpdateConfirmBar();
    });
    connect(d->confirmRow.edit, &QLineEdit::textChanged, this, &TfrmPassword::UpdateConfirmBar);

    // The bars stay empty until an edit changes.
    for (const TBarRow* r : {&d->oldRow, &d->newRow, &d->confirmRow}) SetBar(r->bar, 0, TPasswordRules::StrongColor());
    // The required strength starts at 0, so this panel is hidden until SetRequiredStrength asks
    // for one.
    d->newRow.panel->setVisible(d->rules.StrengthPanelVisible());
}

TfrmPassword::~TfrmPassword() = default;

TPasswordRules& TfrmPassword::Rules()
{
    return d->rules;
}

TPasswordStrength& TfrmPassword::Strength()
{
    return d->rules.Strength();
}

void TfrmPassword::SetRequiredStrength(int percent)
{
    d->rules.SetRequiredStrength(percent);
    d->newRow.panel->setVisible(d->rules.StrengthPanelVisible());
    // With both edits empty the bars stay as they are. Otherwise a requirement of 0 would fill the
    // confirmation bar, as two empty texts are equal.
    if (!d->newRow.edit->text().isEmpty()) {
        UpdateStrengthBar();
        UpdateConfirmBar();
    }
}

int TfrmPassword::RequiredStrength() const
{
    return d->rules.RequiredStrength();
}

void TfrmPassword::SetEnforceStrength(bool enforce)
{
    d->rules.SetEnforceStrength(enforce);
}

bool TfrmPassword::EnforceStrength() const
{
    return d->rules.EnforceStrength();
}

void TfrmPassword::SetMaxLength(int characters)
{
    d->newRow.edit->setMaxLength(characters);
}

const QString& TfrmPassword::OldPassword() const
{
    return d->rules.OldPassword();
}

int TfrmPassword::FailedOldAttempts() const
{
    return d->rules.FailedOldAttempts();
}

bool TfrmPassword::SetNewPassword(QString& password)
{
    d->newRow.label->setText(QStringLiteral("Nueva Contraseña:"));
    d->rules.SetOldRowVisible(false);
    return Run(password);
}

bool TfrmPassword::AskPassword(QString& password)
{
    d->newRow.label->setText(QStringLiteral("Introducir Contraseña:"));
    d->rules.SetOldRowVisible(false);
    return Run(password);
}

bool TfrmPassword::ChangePassword(const QString& oldPassword, QString& newPassword)
{
    // Added before the dialog shows, so the bar and the check on OK both score against it.
    d->rules.Strength().ForbiddenPrefixes().append(oldPassword);
    d->newRow.label->setText(QStringLiteral("Nueva Contraseña:"));
    d->rules.SetOldPassword(oldPassword);
    d->rules.SetOldRowVisible(true);
    return Run(newPassword);
}

// Shared by the three entry points, which must set the caption and the old row's visibility first.
// The count of wrong old passwords starts again at each showing.
bool TfrmPassword::Run(QString& password)
{
    const bool oldRow = d->rules.OldRowVisible();
    d->oldRow.label->setVisible(oldRow);
    d->oldRow.edit->setVisible(oldRow);
    d->oldRow.panel->setVisible(oldRow);
    d->rules.ResetFailedOldAttempts();
    (oldRow ? d->oldRow.edit : d->newRow.edit)->setFocus();

    const bool ok = exec() == QDialog::Accepted;
    // The caller's variable is overwritten on cancel too, so a value it held before is lost.
    password = ok ? d->newRow.edit->text() : QString();
    return ok;
}

void TfrmPassword::accept()
{
    const TPasswordCheck check =
        d->rules.CheckOk(d->oldRow.edit->text(), d->newRow.edit->text(), d->confirmRow.edit->text());
    if (check.outcome == TPasswordCheck::Accept) {
        // The base class is called by name, as a plain accept() would run the checks again without
        // end. This ends exec() in Run with Accepted.
        QDialog::accept();
        return;
    }
    ShowWarning(check.message);
    if (check.outcome == TPasswordCheck::Cancel) {
        QDialog::reject();
        return;
    }
    // The typed texts are kept; only the focus moves, to the edit the failed check named.
    QLineEdit* edit = check.focus == TPasswordField::Old ? d->oldRow.edit : d->newRow.edit;
    edit->setFocus();
}

void TfrmPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // centring then would undo a position the user chose.
    if (event->spontaneous()) return;
    if (QScreen* s = screen()) {
        // The frame includes the title bar, and the available area leaves out taskbars, so the
        // whole window is centred in the usable space.
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmPassword::UpdateOldBar()
{
    SetBar(d->oldRow.bar, d->rules.OldBarWidth(d->oldRow.edit->text(), d->oldRow.panel->width()),
           TPasswordRules::StrongColor());
}

void TfrmPassword::UpdateStrengthBar()
{
    const TPasswordBar bar = d->rules.StrengthBar(d->newRow.edit->text(), d->newRow.panel->width());
    SetBar(d->newRow.bar, bar.width, bar.color);
}

void TfrmPassword::UpdateConfirmBar()
{
    // The strength bar's width is read from the widget itself, so it must already match the
    // current text.
    const int width = d->rules.ConfirmBarWidth(d->newRow.edit->text(), d->confirmRow.edit->text(),
                                               d->newRow.bar->width(), d->confirmRow.panel->width());
    SetBar(d->confirmRow.bar, width, TPasswordRules::StrongColor());
}

} // namespace app
