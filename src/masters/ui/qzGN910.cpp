/*
 * Moves the open company's data out to a folder or in from one. mfOnCreate builds the single
 * folder row, LoadUserSettings fills it from the user's stored value, and Execute writes that
 * value back, asks for confirmation and hands the folder to a TTALVOEmpresas engine on
 * ProcessConnection. TqzGN911 reuses the row and its storing, and replaces the title, the caption
 * and the work itself. An EkxBase raised by the engine is shown and leaves the window open, while
 * a finished run closes it.
 */
#include "masters/ui/qzGN910.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "masters/qzVAVAZEmpresas.h"

namespace masters {

namespace {

// Names both the row and the user variable, so changing it would lose the folders users have
// already stored.
const QString kCarpetaDatos = QStringLiteral("CarpetaDatos");
const QString kCrLf = QStringLiteral("\r\n");

QString OpenCompany()
{
    return QString::number(CurrentCompany()) + QStringLiteral(" - ") + Session().CurrentCompanyName;
}

} // namespace

void TqzGN910::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    BuildFolderRow(QStringLiteral("Exportar Empresa"), QStringLiteral("Carpeta Destino"));
}

void TqzGN910::BuildFolderRow(const QString& title, const QString& caption)
{
    SetButtonsMode(0);
    SetTitle(title);
    TkxDataSheetNode* row = OptionSheet->Add(caption, kCarpetaDatos, ntText);
    // The dialog gets the row's current folder in the variable it also fills; the row is written
    // only when it returns true, so cancelling keeps the old text.
    row->OnButtonClick = [](TkxDataSheetNode* node) {
        QString folder = node->GetValue().ToString();
        if (SelectFolderDialog(node->Caption(), QString(), folder)) node->SetValue(Variant(folder));
    };
}

TkxDataSheetNode* TqzGN910::FolderRow() const
{
    return OptionSheet->NodeByName(kCarpetaDatos);
}

void TqzGN910::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    FolderRow()->SetValue(Variant(ReadUserString(kCarpetaDatos, QString())));
}

// Runs before the confirmations, so the folder is remembered for next time even when the user then
// answers No.
QString TqzGN910::StoredFolder()
{
    const QString folder = FolderRow()->GetValue().ToString();
    WriteUserString(kCarpetaDatos, folder);
    return folder;
}

void TqzGN910::Execute()
{
    const QString folder = StoredFolder();
    if (!ConfirmYesNo(QStringLiteral("¿Confirma la exportación de datos contables de la empresa: ") + OpenCompany() + QStringLiteral("?"),
                      QString(), 2))
        return;
    TTALVOEmpresas engine(ProcessConnection);
    QStringList problems;
    try {
        problems = engine.ExportCompany(CurrentCompany(), folder);
    } catch (const EkxBase& e) {
        ShowError(e.Message());
        return;
    }
    // Problems come back as a list instead of being raised, so the closing message and close()
    // follow even when some were shown.
    for (const QString& problem : problems) ShowWarning(problem);
    ShowMessageKind(QStringLiteral("Exportación Finalizada"), QString(), TMsgDlgType::mtInformation);
    close();
}

void TqzGN911::mfOnCreate()
{
    // Calls the options form directly, skipping TqzGN910::mfOnCreate, which would add a first
    // folder row with the export title and caption.
    TkxModuleOptionsForm::mfOnCreate();
    BuildFolderRow(QStringLiteral("Importar Empresa"), QStringLiteral("Carpeta Origen"));
}

void TqzGN911::Execute()
{
    const QString folder = StoredFolder();
    QString name;
    try {
        // Read before asking, because the question shows the source company's name next to the
        // destination.
        if (!TTALVOEmpresas::ReadExportCompanyName(folder, name)) {
            ShowWarning(QStringLiteral("No se ha encontrado ninguna empresa para importar en la carpeta: ") + folder);
            return;
        }
    } catch (const EkxBase& e) {
        ShowError(e.Message());
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("Empresa Origen : ") + name + kCrLf + QStringLiteral("Empresa Destino: ") + OpenCompany() + kCrLf +
                          kCrLf + QStringLiteral("¿Confirma la importación?"),
                      QString(), 2))
        return;
    if (!WarningYesNo(QStringLiteral("ATENCIÓN\r\n\r\nSi existen datos en la empresa [") + OpenCompany() +
                          QStringLiteral("] estos seran sustituidos por los que a continuación se importaran.") + kCrLf + kCrLf +
                          QStringLiteral("¿Confirma la Importación?"),
                      QString(), 2))
        return;
    TTALVOEmpresas engine(ProcessConnection);
    // Keeps the session's own setting, so that a session with auditing already off does not end up
    // with it on.
    const bool audit = Session().AuditDataChanges;
    Session().AuditDataChanges = false;
    try {
        engine.ImportCompany(CurrentCompany(), folder);
    } catch (const EkxBase& e) {
        Session().AuditDataChanges = audit;
        ShowError(e.Message());
        return;
    }
    Session().AuditDataChanges = audit;
    ShowMessageKind(QStringLiteral("Importación Finalizada"), QString(), TMsgDlgType::mtInformation);
    close();
}

} // namespace masters
