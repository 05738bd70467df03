/*
 * Lets the user create the program's database from a script, and supplies the progress callbacks
 * such a run reports through. The constructor builds the widgets and the script object, Execute()
 * runs the dialog modally, and the button leads to Button1Click(). There each check throws EStop
 * before anything is created, and the button's handler shows the message and leaves the dialog
 * open. The caller sets AppVersion and AppRevision before the button is used, because the script's
 * header is compared with them.
 */
#include "app/ui/kxCreateBD.h"

#include "app/appSchema.h"
#include "app/kxBDScript.h"
#include "app/kxPasswordStrength.h"
#include "app/qzPasswordPolicy.h"
#include "app/ui/kxPassword.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The password strength a new database asks for: the value its properties
// row starts with.
int NewDatabaseStrengthPercent()
{
    // The figure is read from the table declaration, not from a database, since none exists yet at
    // this point.
    for (const TkxColumnDecl& c : Table(QStringLiteral("_Properties")).Columns)
        if (c.Name == QLatin1String("PasswordStrengthPercentage")) return c.Default.toInt();
    // Without such a column the result is 0, which CheckFirstAdministratorPassword takes as no
    // requirement.
    return 0;
}

// The first administrator's password (InitialAdministratorPassword) meets
// the new database's password policy, as the password dialog holds it:
// the strength scored with his login and name "Admin" as forbidden
// beginnings, refused with the dialog's message. None at all is left to
// the policy at his first login.
void CheckFirstAdministratorPassword()
{
    const QString password = InitialAdministratorPassword();
    const int percent = NewDatabaseStrengthPercent();
    // A requirement of 0 percent can refuse nothing, so the scoring is skipped for it as well.
    if (password.isEmpty() || percent == 0) return;
    TPasswordStrength strength;
    strength.ForbiddenPrefixes() << QStringLiteral("Admin") << QStringLiteral("Admin");
    // Reaching the percentage is enough: if 60 were required, a score of 59 would throw and 60
    // would pass.
    if (strength.Score(password) < percent) throw EStop(TPasswordRules::TooWeakMessage(percent));
}

} // namespace

// The callbacks capture nothing and ask for ModuleStatusBar() each time they run, so the returned
// struct can be copied and kept after this function has ended.
TkxScriptProgress StatusBarProgress()
{
    TkxScriptProgress p;
    p.Begin = [] { ModuleStatusBar().BeginProcess(); };
    p.End = [] { ModuleStatusBar().EndProcess(); };
    p.Task = [](const QString& text) { ModuleStatusBar().SetProcessTask(text); };
    p.Phase = [](const QString& text) { ModuleStatusBar().SetProcessPhase(text); };
    p.Count = [](int steps) { ModuleStatusBar().SetProcessCount(steps); };
    p.Step = [] { ModuleStatusBar().StepProcess(); };
    return p;
}

TfrmCreateBD::TfrmCreateBD(QWidget* parent) : QDialog(parent)
{
    const QString title = MessageApplicationTitle();
    setWindowTitle(title);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    setFont(verdana);
    m_script = new TkxBDScript(this);
    m_script->Progress = StatusBarProgress();

    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Crear Base Datos ") + title);
    caption->setObjectName(QStringLiteral("lblTitulo"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(19);
    arial.setBold(true);
    arial.setItalic(true);
    caption->setFont(arial);
    layout->addWidget(caption);

    auto* nameBox = new QGroupBox(QStringLiteral(" Nombre Base Datos "));
    auto* nameLayout = new QHBoxLayout(nameBox);
    // The name comes from DBDatabaseName() and is read-only for the user; Button1Click hands this
    // text to CreateDatabase.
    m_name = new QLineEdit(DBDatabaseName());
    m_name->setObjectName(QStringLiteral("edtBDName"));
    m_name->setReadOnly(true);
    nameLayout->addWidget(m_name);
    layout->addWidget(nameBox);

    auto* placeBox = new QGroupBox(QStringLiteral(" Ubicación Archivos Base Datos "));
    auto* placeLayout = new QGridLayout(placeBox);
    m_standard = new QRadioButton(QStringLiteral("Estandard del Servidor"));
    m_standard->setObjectName(QStringLiteral("rbtUbicacionEstandars"));
    m_standard->setChecked(true);
    m_custom = new QRadioButton(QStringLiteral("Personalizada:"));
    m_custom->setObjectName(QStringLiteral("rbtUbicacionPersonalizada"));
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("edtUbicacionArchivos"));
    m_folderButton = new QToolButton;
    m_folderButton->setObjectName(QStringLiteral("sbtFolder"));
    m_folderButton->setText(QStringLiteral("···"));
    placeLayout->addWidget(m_standard, 0, 0, 1, 3);
    placeLayout->addWidget(m_custom, 1, 0);
    placeLayout->addWidget(m_folder, 1, 1);
    placeLayout->addWidget(m_folderButton, 1, 2);
    layout->addWidget(placeBox);
    // Puts the folder widgets in step with the standard choice checked above. The explicit call is
    // needed because setChecked() does not emit clicked, the signal the handlers below listen to.
    SetCustomFolder(false);
    connect(m_custom, &QRadioButton::clicked, this, [this] {
        SetCustomFolder(true);
        m_folder->setFocus();
    });
    connect(m_standard, &QRadioButton::clicked, this, [this] { SetCustomFolder(false); });
    connect(m_folderButton, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), m_folder->text());
        // A cancelled folder dialog returns an empty string, and the folder entered before is then
        // kept.
        if (!folder.isEmpty()) m_folder->setText(folder);
    });

    auto* scriptBox = new QGroupBox(QStringLiteral(" Script Base Datos "));
    auto* scriptLayout = new QHBoxLayout(scriptBox);
    m_scriptFile = new QLineEdit;
    m_scriptFile->setObjectName(QStringLiteral("edtScriptBD"));
    m_scriptFile->setPlaceholderText(QStringLiteral("(el del programa)"));
    auto* scriptButton = new QToolButton;
    scriptButton->setObjectName(QStringLiteral("SpeedButton2"));
    scriptButton->setText(QStringLiteral("···"));
    scriptLayout->addWidget(m_scriptFile);
    scriptLayout->addWidget(scriptButton);
    layout->addWidget(scriptBox);
    connect(scriptButton, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), m_scriptFile->text(), QStringLiteral("*.xml"));
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.selectFile(m_scriptFile->text());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            m_scriptFile->setText(dialog.selectedFiles().first());
    });

    m_create = new QPushButton(QStringLiteral("Crear BD"));
    m_create->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_create);
    layout->addLayout(buttons);
    // Button1Click reports a failed check by throwing. The exception is caught inside the slot
    // because it must not travel through Qt's event loop; the dialog stays open with its entries,
    // so the user can correct them and try again.
    connect(m_create, &QPushButton::clicked, this, [this] {
        try {
            Button1Click();
        } catch (const std::exception& e) {
            HandleApplicationException(this, e);
        }
    });
}

TfrmCreateBD::~TfrmCreateBD() = default;

// Only switches the edit and its button; a folder already typed stays in the edit when the
// standard choice is taken again.
void TfrmCreateBD::SetCustomFolder(bool custom)
{
    m_folder->setReadOnly(!custom);
    m_folder->setEnabled(custom);
    m_folderButton->setEnabled(custom);
}

void TfrmCreateBD::SetScriptFileName(const QString& name)
{
    const QString file = QDir(ProgramDataFolder()).filePath(name);
    // A missing file leaves the edit empty instead of naming it, so Button1Click skips its
    // existence check and does not stop on a file the user never chose.
    m_scriptFile->setText(QFileInfo::exists(file) ? file : QString());
}

// The answer is Created and not the dialog's result code; Button1Click sets it just before
// accept(), so closing the window any other way returns false.
bool TfrmCreateBD::Execute()
{
    exec();
    return Created;
}

// The order is from cheap to final: entries, script header, version, password, and only then the
// creation. A throw from any check therefore leaves no database behind.
void TfrmCreateBD::Button1Click()
{
    const QString file = m_scriptFile->text();
    if (!file.isEmpty() && !QFileInfo::exists(file))
        throw EStop(QStringLiteral("El fichero: ") + file + QStringLiteral(" no existe "));
    // Blanks alone do not count as a folder when the custom location is chosen.
    if (m_custom->isChecked() && m_folder->text().trimmed().isEmpty())
        throw EStop(QStringLiteral("Debe Indicar una carpeta para ubicar los archivos de la Base de Datos"));
    // The file name must be set before ReadScriptHeader, which takes no file argument. It is set
    // on each click, so a corrected entry replaces the one of an earlier attempt.
    m_script->FileName = file;
    QString version, revision;
    if (!m_script->ReadScriptHeader(version, revision))
        throw EStop(QStringLiteral("Error Leyendo el fichero: ") + file);
    // The texts as written: "030" is not version 30.
    if (version != QString::number(AppVersion) || revision != QString::number(AppRevision))
        throw EStop(QStringLiteral("La versión BD de la aplicación: %1.%2 no coincide con la versión del fihero script: ")
                        .arg(AppVersion)
                        .arg(AppRevision) +
                    file);
    // Checked here, as the last step before the creation, so that a password that is too weak
    // stops the run while there is still nothing to undo.
    CheckFirstAdministratorPassword();
    // Declared after the checks, so it spans the creation only.
    TkxHourglass hourglass;
    // The folder typed is used whichever choice is checked.
    if (m_script->CreateDatabase(m_name->text(), m_folder->text())) {
        // Reached only when CreateDatabase returns true; on false the dialog stays open and
        // Created keeps its value.
        Created = true;
        accept();
    }
}

} // namespace app
