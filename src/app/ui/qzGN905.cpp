#include "app/ui/qzGN905.h"

#include "app/pcBackup.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

const QString kBackupDir = QStringLiteral("BackupDir");

QWidget* Framed(TkxModuleForm* form)
{
    return form->SubWindow() ? static_cast<QWidget*>(form->SubWindow()) : static_cast<QWidget*>(form);
}

} // namespace

QString BackupWindowKey(const QString& className)
{
    return QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\") + className;
}

QString TGN905::ProposedFile()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QDir(documents).filePath(QFileInfo(DBDatabaseName()).completeBaseName() + QStringLiteral(".bak"));
    return TkxApplicationRegistry(BackupWindowKey(QStringLiteral("TGN905"))).ReadString(kBackupDir, fallback);
}

void TGN905::mfOnCreate()
{
    SetTitle(QStringLiteral("Copia de Seguridad"));
    auto* panel = new QVBoxLayout(ClientArea());
    panel->addWidget(new QLabel(QStringLiteral("Nombre Archivo Destino:"), ClientArea()));
    auto* row = new QHBoxLayout;
    edtFichero = new QLineEdit(ClientArea());
    edtFichero->setObjectName(QStringLiteral("edtFichero"));
    edtFichero->setMinimumWidth(380);
    SpeedButton1 = new QToolButton(ClientArea());
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("···"));
    row->addWidget(edtFichero);
    row->addWidget(SpeedButton1);
    panel->addLayout(row);
    lblNota = new QLabel(QStringLiteral("NOTA: La copia se guarda en el archivo indicado de este equipo; "
                                        "con PostgreSQL la realiza pg_dump."),
                         ClientArea());
    lblNota->setWordWrap(true);
    panel->addWidget(lblNota);
    panel->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOk = new QPushButton(QStringLiteral("Aceptar"), ClientArea());
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), ClientArea());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    panel->addLayout(bottom);

    edtFichero->setText(ProposedFile());
    SelectFile = [this](const QString& current) {
        QFileDialog dialog(this, QStringLiteral("Copia de Seguridad"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("bak"));
        dialog.setNameFilter(QStringLiteral("Bakcup (*.bak)"));
        dialog.selectFile(current);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString chosen = SelectFile ? SelectFile(edtFichero->text()) : QString();
        if (!chosen.isEmpty()) edtFichero->setText(chosen);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TGN905::AfterShowModule()
{
    QRect bounds = Framed(this)->geometry();
    if (TkxApplicationRegistry(BackupWindowKey(ClassName())).LoadFormPosition(bounds)) Framed(this)->setGeometry(bounds);
    else Framed(this)->resize(560, 190); // a small dialog-like window the first time
}

void TGN905::DoneModule()
{
    const QWidget* frame = Framed(this);
    try {
        TkxApplicationRegistry(BackupWindowKey(ClassName()))
            .SaveFormPosition(frame->geometry(), frame->isMaximized() || frame->isMinimized());
    } catch (const EkxBase&) {
        // The position is a convenience: a settings file that cannot be written loses it.
    }
}

bool TGN905::DoBackup()
{
    const QString file = edtFichero->text().trimmed();
    TkxHourglass hourglass;
    struct Progress {
        Progress() { ModuleStatusBar().BeginProcess(); }
        ~Progress() { ModuleStatusBar().EndProcess(); }
    } progress;
    TkxConnection connection(this); // the program's server, user and database
    ModuleStatusBar().SetProcessCount(0);
    ModuleStatusBar().SetProcessPhase(connection.Provider());
    ModuleStatusBar().SetProcessTask(QStringLiteral("Realizando Copia de Seguridad"));
    TkxBackupTarget target;
    try {
        target = BackupTargetOf(connection);
        BackupDatabase(target, file);
        TkxApplicationRegistry(BackupWindowKey(QStringLiteral("TGN905"))).WriteString(kBackupDir, file);
    } catch (const EkxBase& e) {
        ModuleStatusBar().EndProcess();
        ShowError(QStringLiteral("Error Copia Seguridad: ") + BackupCommandText(target, file) + QStringLiteral(". ") +
                  e.Message());
        return false;
    }
    ModuleStatusBar().EndProcess();
    Framed(this)->raise();
    ShowMessageKind(QStringLiteral("Copia Finalizada"), QString(), TMsgDlgType::mtInformation);
    SetModalResult(mrOk); // closes the window
    return true;
}

void TGN905::btnOkClick()
{
    DoBackup();
}

} // namespace app
