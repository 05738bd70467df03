#include "masters/ui/qzImportarZEV.h"

#include "framework/data/kxMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace masters {

TImportFileDialog& ImportFileDialog()
{
    static TImportFileDialog dialog = [](const QString& preset) {
        QFileDialog box(QApplication::activeWindow(), QString(), QFileInfo(preset).absolutePath(),
                        QStringLiteral("(*.txt)"));
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(QFileDialog::ExistingFile);
        box.setDefaultSuffix(QStringLiteral("txt"));
        box.selectFile(QFileInfo(preset).fileName());
        return box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty() ? box.selectedFiles().first() : QString();
    };
    return dialog;
}

QString ZevFile(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ZEV/") + name);
}

QString ChooseImportFile(const QString& name)
{
    const QString file = ImportFileDialog()(ZevFile(name));
    if (file.isEmpty()) return QString();
    if (!ConfirmYesNo(QStringLiteral("¿Confirma la Importación?"), QString(), 2)) return QString();
    return file;
}

} // namespace masters
