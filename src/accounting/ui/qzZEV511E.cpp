#include "accounting/ui/qzZEV511E.h"

#include "accounting/qzZEVCuentasIE.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace accounting {

namespace {
const QString kFicheroZEV511E = QStringLiteral("Fichero");
} // namespace

void TqzZEV511E::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    BuildFileRow(QStringLiteral("Exportar Cuentas"), QStringLiteral("Fichero Destino"), true);
}

void TqzZEV511E::BuildFileRow(const QString& title, const QString& caption, bool guardar)
{
    SetButtonsMode(0);
    SetTitle(title);
    TkxDataSheetNode* row = OptionSheet->Add(caption, kFicheroZEV511E, ntString);
    row->OnButtonClick = [this, guardar](TkxDataSheetNode* node) {
        const QString actual = node->GetValue().ToString();
        const QString inicial =
            actual.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(QCoreApplication::applicationDirPath()).filePath(actual);
        QFileDialog dialog(this, node->Caption(), inicial, QStringLiteral("Ficheros (*.txt)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!guardar) dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            node->SetValue(Variant(dialog.selectedFiles().first()));
    };
}

TkxDataSheetNode* TqzZEV511E::FileRow() const { return OptionSheet->NodeByName(kFicheroZEV511E); }

void TqzZEV511E::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    FileRow()->SetValue(Variant(ReadUserString(kFicheroZEV511E, QString())));
}

QString TqzZEV511E::StoredFile()
{
    const QString file = FileRow()->GetValue().ToString();
    WriteUserString(kFicheroZEV511E, file);
    return file;
}

void TqzZEV511E::Execute()
{
    const QString file = StoredFile();
    {
        TkxHourglass hourglass;
        TqzZEVCuentasIE ie(this, Connection());
        ie.Exportar(file);
    }
    ShowMessageKind(QStringLiteral("Exportación Fianlizada"), QString(), TMsgDlgType::mtInformation);
    close();
}

} // namespace accounting
