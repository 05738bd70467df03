/*
 * Leads the user through a database upgrade on four stacked pages. The object name of the current
 * page is the wizard's only state: the "Seguir" and "Atras" handlers read it to decide what to do
 * and which page comes next. mfOnCreate must run first, since it creates the script object, the
 * pages and the buttons that the other methods use. On the confirmation page control passes to
 * Run, which applies the script and then the follow-up steps, writing to the log as it goes.
 */
#include "app/ui/frmActualizatBD.h"

#include "app/frmActualizatBDSteps.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "app/ui/kxCreateBD.h"
#include "app/ui/qzGN905.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModulsFactory.h"

#include <memory>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// The name becomes the page's object name, which PageName returns and the button handlers compare,
// so it must match their strings. The page has no parent yet; the stacked widget takes ownership
// when it is added.
QWidget* TextPage(const QString& name, const QString& title, const QString& text)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(title);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto* body = new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(caption);
    layout->addWidget(body, 1);
    return page;
}

} // namespace

TqzActualizarBD::TqzActualizarBD(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded) {}

TqzActualizarBD::~TqzActualizarBD() = default;

void TqzActualizarBD::mfOnCreate()
{
    SetTitle(QStringLiteral("VAVAZ sql"));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    setFont(verdana);
    OldDesignsFolder = DefaultOldDesignsFolder();
    DesignsFile = DefaultDesignsFile();

    // The script beside the program when there is one, else the one of the
    // program's own table declarations.
    m_script = new TkxBDScript(this);
    // Progress of the script goes to the status bar, its text lines to the log below.
    m_script->Progress = StatusBarProgress();
    m_script->FileName = UpgradeScriptFile();
    // m_log does not exist yet at this point. The lambda reads the member only when it is called,
    // so the script must not run before the log page is built further down.
    m_script->Log = [this](const QString& line) {
        m_log->appendPlainText(line);
        // The run occupies the user interface's thread, so without this the new line would not be
        // painted until the run ends.
        QCoreApplication::processEvents();
    };
    // The revisions run on a connection of their own to the open database.
    m_script->Connect = [] {
        // The settings are copied from the main connection at the time of the call, not when the
        // window is created. Without a main connection the new one opens with its defaults.
        // Ownership goes to the caller.
        auto c = std::make_unique<TkxConnection>();
        if (TkxConnection* main = MainConnection()) {
            c->SetBackend(main->Backend());
            c->SetServer(main->Server());
            c->SetPort(main->Port());
            c->SetUserName(main->UserName());
            c->SetDatabase(main->GetDatabase());
            c->SetSchema(main->Schema());
        }
        c->Open();
        return c;
    };

    auto* layout = new QVBoxLayout(ClientArea());
    m_notebook = new QStackedWidget;
    m_notebook->setObjectName(QStringLiteral("Notebook"));
    // The order of the addWidget calls fixes the indexes the handlers use: 0 "Inici", 1 "Copia", 2
    // "Default", 3 "Procesar". A page inserted between them would shift every setCurrentIndex
    // after it.
    m_notebook->addWidget(TextPage(
        QStringLiteral("Inici"), QStringLiteral("Actualizar Base Datos"),
        QStringLiteral("Este proceso actualiza la Base de Datos de VAVAZ Sql para que sea compatible con la versión actual de "
                       "la Aplicación.\r\n\r\nATENCION: Asegurese que nadie esta trabajando con la aplicación VAVAZ sql\r\n\r\n"
                       "Pulse Seguir para Iniciar el proceso.")));
    m_notebook->addWidget(TextPage(
        QStringLiteral("Copia"), QStringLiteral("Copia de Seguridad"),
        QStringLiteral("Antes de Actualizar es muy importante realizar una Copia se Seguridad de la Base de Datos.\r\n\r\n"
                       "Pulse el Boton \"Seguir\" para realizar la Copia de Seguridad")));
    m_notebook->addWidget(TextPage(
        QStringLiteral("Default"), QStringLiteral("Confirmar Actualización"),
        QStringLiteral("Si la Copia de Seguridad se ha realizado correctamente pulse Seguir para Iniciar la Actualización de la "
                       "Base de Datos, en caso contrario pulse el Boton \"Atras\" para repetir el proceso.\r\n\r\n\r\n"
                       "Pulse el Boton \"Seguir\" para Iniciar la Actualización.")));
    auto* run = new QWidget;
    run->setObjectName(QStringLiteral("Procesar"));
    auto* runLayout = new QVBoxLayout(run);
    runLayout->setContentsMargins(0, 0, 0, 0);
    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("Log"));
    m_log->setReadOnly(true);
    m_log->setFrameShape(QFrame::NoFrame);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    runLayout->addWidget(m_log);
    m_notebook->addWidget(run);
    layout->addWidget(m_notebook, 1);

    auto* buttons = new QHBoxLayout;
    m_exit = new QPushButton(QStringLiteral("Salir"));
    m_exit->setObjectName(QStringLiteral("Button1"));
    m_back = new QPushButton(QStringLiteral("< Atras"));
    m_back->setObjectName(QStringLiteral("btnAtras"));
    // There is nothing before the first page; the button is enabled on leaving it.
    m_back->setEnabled(false);
    m_next = new QPushButton(QStringLiteral("Seguir >"));
    m_next->setObjectName(QStringLiteral("btnNextPage"));
    buttons->addWidget(m_exit);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);
    connect(m_exit, &QPushButton::clicked, this, [this] { close(); });
    connect(m_back, &QPushButton::clicked, this, [this] { btnAtrasClick(); });
    connect(m_next, &QPushButton::clicked, this, [this] { btnNextPageClick(); });
    m_notebook->setCurrentIndex(0);
    resize(480, 340);
}

QString TqzActualizarBD::PageName() const
{
    return m_notebook->currentWidget()->objectName();
}

// The page name is read once, before any page change, so a single click does the work of one page
// only.
void TqzActualizarBD::btnNextPageClick()
{
    const QString page = PageName();
    if (page == QLatin1String("Inici")) {
        m_back->setEnabled(true);
        m_notebook->setCurrentIndex(1);
    } else if (page == QLatin1String("Copia")) {
        m_back->setEnabled(true);
        // The backup window, when the program has it.
        if (IsModuleClassRegistered(QStringLiteral("TGN905"))) {
            // Stays null until the factory has made the window. The inner block ends the hourglass
            // before the modal window opens, so the user gets the normal cursor there.
            TkxModuleForm* backup = nullptr;
            {
                TkxHourglass hourglass;
                backup = CreateModule(QStringLiteral("TGN905"), this);
            }
            // The window's "Aceptar" backs up and, when that works, closes
            // with Cancel: an OK result means its backup is to be tried again.
            if (backup->ShowModuleModal() == mrOk)
                if (auto* window = qobject_cast<TGN905*>(backup)) window->DoBackup();
            // The window is released only after DoBackup, which still needs it.
            FreeModule(backup);
        }
        // The confirmation page follows whatever way the backup window was closed; its text asks
        // the user to go back and repeat the copy if it went wrong.
        m_notebook->setCurrentIndex(2);
    } else if (page == QLatin1String("Default")) {
        // The log page is shown before the run starts so that its lines can be seen. Both page
        // buttons go off because the run processes events, and a click could otherwise start a
        // second step.
        m_notebook->setCurrentIndex(3);
        m_back->setEnabled(false);
        m_next->setEnabled(false);
        try {
            Run();
        } catch (const std::exception&) {
            // The steps after the revisions failed: the error was shown, the
            // window stays open and only "Salir" closes it.
            return;
        }
        // Reached whenever Run returns without an exception, also when the script reported
        // failure. The page is now "Procesar", so the next click falls to the last branch and
        // closes the window.
        m_next->setText(QStringLiteral("Cerrar"));
        m_next->setEnabled(true);
    } else {
        close();
    }
}

void TqzActualizarBD::btnAtrasClick()
{
    const QString page = PageName();
    if (page == QLatin1String("Copia")) {
        m_notebook->setCurrentIndex(0);
        m_back->setEnabled(false);
    } else if (page == QLatin1String("Default")) {
        m_notebook->setCurrentIndex(1);
    }
}

void TqzActualizarBD::Run()
{
    TkxConnection* connection = MainConnection();
    if (!connection) return;
    // The old version must be read before the script runs, because the revisions change it. With
    // 10 before and 12 after, the steps below receive both numbers.
    ReadVersion(*connection, OldVersion, OldRevision);
    {
        TkxHourglass hourglass;
        // When the script does not succeed, the follow-up steps are skipped and no exception is
        // raised.
        if (!m_script->UpgradeDatabase()) return;
    }
    int version = 0, rev = 0;
    ReadVersion(*connection, version, rev);
    try {
        TkxHourglass hourglass;
        // Each step under its task in the progress window.
        ModuleStatusBar().BeginProcess();
        // The destructor ends the progress display on every way out, exceptions included. It and
        // the hourglass are gone before a catch block runs, so the error message appears with the
        // normal cursor.
        struct TEnd {
            ~TEnd() { ModuleStatusBar().EndProcess(); }
        } end;
        RunPostUpgradeSteps(*connection, OldVersion, version, OldDesignsFolder, DesignsFile, [this](const QString& task) {
            m_log->appendPlainText(task);
            ModuleStatusBar().SetProcessTask(task);
            QCoreApplication::processEvents();
        });
    } catch (const EkxBase& e) {
        ShowError(e.Message());
        // Showing the error is not enough: the exception goes on to btnNextPageClick, which then
        // leaves "Seguir" disabled.
        throw;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        throw;
    }
}

} // namespace app
