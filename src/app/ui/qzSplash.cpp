/*
 * Shows the start splash with its status line, turns the same form into the login dialog, and
 * decides when the main window may appear. One shared guarded pointer names the current start
 * splash; SetStartSplash fills it and makes that form a filter on the application's events. When a
 * dialog or modal window is about to show, the filter clears the pointer and closes the splash. A
 * separate one-shot watcher waits for the first painted start window and then shows the main
 * window.
 */
#include "app/ui/qzSplash.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// A QPointer, so it turns null by itself when the form is deleted; it does not own the form.
QPointer<TSplashForm>& Splash()
{
    static QPointer<TSplashForm> splash;
    return splash;
}

// Shows its window after the first paint of a start window other than the
// splash, then goes.
class TShowAfterFirstWindow : public QObject {
public:
    explicit TShowAfterFirstWindow(QWidget* window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each path of this filter returns false: the watcher only looks on, and the paint still
        // reaches its widget.
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        // Paint events arrive for child widgets too, so the test is made on the top-level window
        // that holds them.
        QWidget* painted = static_cast<QWidget*>(watched)->window();
        if (painted == m_window || painted == Splash().data()) return false;
        if (!qobject_cast<QDialog*>(painted) && !painted->isModal()) return false;
        // Removed before the timer is set, so further paints in the same turn cannot queue a
        // second show.
        QCoreApplication::instance()->removeEventFilter(this);
        // After the paint has been flushed: the next turn of the loop.
        QTimer::singleShot(0, this, [this] {
            if (m_window && !m_window->isVisible()) m_window->show();
            deleteLater();
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void ShowAfterFirstStartWindow(QWidget* mainWindow)
{
    auto* watcher = new TShowAfterFirstWindow(mainWindow);
    // Owned by the main window, so the watcher goes with it if no start window is ever painted.
    watcher->setParent(mainWindow);
    QCoreApplication::instance()->installEventFilter(watcher);
}

TSplashForm* StartSplash()
{
    return Splash().data();
}

void SetStartSplash(TSplashForm* splash)
{
    // Null only forgets the form, without closing it. A form registered earlier stops reacting,
    // because its eventFilter compares itself with this pointer.
    Splash() = splash;
    // The start splash stays on top of every window: it watches the
    // windows that show, and gives way to the first question.
    if (splash && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(splash);
}

TSplashForm::TSplashForm(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    // Closing deletes the form, so a splash must live on the heap; LoginDialog turns this off for
    // its own use.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::WaitCursor);
    setFixedSize(460, 300);

    auto* title = new QLabel(QStringLiteral("ZEV sql"));
    QFont big = title->font();
    big.setPointSize(26);
    big.setBold(true);
    title->setFont(big);
    // Colours by palette, not style sheets: the splash is painted before
    // anything else, and a style sheet costs its parse and polish there.
    const auto colour = [](QLabel* label, QColor text) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
    };
    colour(title, QColor(0x3a, 0x3a, 0x8c));
    auto* subtitle = new QLabel(QStringLiteral("Gestión Empresarial y Financiera"));
    colour(subtitle, QColor(0x60, 0x60, 0x60));

    m_userLabel = new QLabel(QStringLiteral("Usuario:"));
    m_passwordLabel = new QLabel(QStringLiteral("Contraseña:"));
    m_versionLabel = new QLabel(QStringLiteral("Versión:"));
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("edtUsuario"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_version = new QLabel(QCoreApplication::applicationVersion());
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_ok = new QPushButton(QStringLiteral("Aceptar"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_status = new QLabel(QStringLiteral("Cargando..."));
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(m_userLabel, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(m_passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_versionLabel, 2, 0);
    grid->addWidget(m_version, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 14);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch();
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    // The form begins as a plain splash. PrepareLogin shows this same list of widgets, so a new
    // login field belongs in both.
    for (QWidget* w : {static_cast<QWidget*>(m_userLabel), static_cast<QWidget*>(m_passwordLabel),
                       static_cast<QWidget*>(m_versionLabel), static_cast<QWidget*>(m_user),
                       static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_version),
                       static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        w->hide();
}

TSplashForm::~TSplashForm()
{
    // A login form can be destroyed while another form is the start splash; that registration must
    // stay.
    if (Splash() == this) Splash() = nullptr;
}

void TSplashForm::SetStatus(const QString& text)
{
    m_status->setText(text);
    m_status->setVisible(!text.trimmed().isEmpty());
    // Painted directly, because the event loop may not run while the start is busy loading.
    m_status->repaint();
}

QString TSplashForm::Status() const
{
    return m_status->text();
}

bool TSplashForm::StatusVisible() const
{
    // Asks for the label's own hidden state; isVisible() would also be false whenever the whole
    // form is not on screen.
    return !m_status->isHidden();
}

void TSplashForm::PrepareLogin(const QString& user, const QString& password)
{
    // Set before the form is shown, because showEvent reads it to close the start splash.
    m_login = true;
    setCursor(Qt::ArrowCursor);
    for (QWidget* w : {static_cast<QWidget*>(m_userLabel), static_cast<QWidget*>(m_passwordLabel),
                       static_cast<QWidget*>(m_versionLabel), static_cast<QWidget*>(m_user),
                       static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_version),
                       static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        w->show();
    m_user->setText(user);
    m_password->setText(password);
    (user.isEmpty() ? m_user : m_password)->setFocus();
}

bool TSplashForm::LoginDialog(QString& user, QString& password)
{
    PrepareLogin(user, password);
    // With the attribute on, exec() would delete the form as it returns, and the fields are read
    // after that. The caller therefore keeps ownership.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const bool ok = exec() == QDialog::Accepted;
    // On cancel both arguments keep the values they came in with.
    if (ok) {
        user = m_user->text();
        password = m_password->text();
    }
    // The form outlives the dialog, so the typed password is wiped from the field whatever the
    // answer was.
    m_password->clear();
    return ok;
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog or a modal window of the start (a warning, the database
    // creation, the company editor, the login) closes the start splash
    // before it shows, so that nothing waits under it.
    if (event->type() == QEvent::Show && watched != this && Splash() == this && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && (qobject_cast<QDialog*>(window) || window->isModal())) {
            // The pointer is cleared first, so that StartSplash() no longer hands out a form that
            // close() is about to delete.
            Splash() = nullptr;
            close();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A login form closes the start splash.
    if (m_login && Splash() && Splash() != this) {
        // Does nothing when the event filter has already closed the splash. The local copy is
        // needed because the shared pointer is cleared before the close.
        TSplashForm* start = Splash();
        Splash() = nullptr;
        start->close();
    }
}

} // namespace app
