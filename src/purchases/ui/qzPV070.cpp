/*
 * Imports suppliers or their payment accounts from a text file, the kind being fixed by the
 * subclass's constructor. mfOnCreate builds two file rows, LoadUserSettings fills them with the
 * paths last saved, and Execute saves them again and runs the import. The structure menu passes
 * the same rows to a wizard. Fichero and EstructuraRow find the rows by name, so mfOnCreate must
 * have run before the other methods.
 */
#include "purchases/ui/qzPV070.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace purchases {

namespace {
// The last two names serve both as row names and as keys of the user's settings; renaming one
// would lose the path saved under it.
const QString kDatosImportacion = QStringLiteral("DatosImportacion");
const QString kFicheroaImportar = QStringLiteral("FicheroaImportar");
const QString kEstImpor = QStringLiteral("EstImpor");
} // namespace

TqzImportacionProveedores::TqzImportacionProveedores(QObject* caller, bool embedded, TImportacionProveedores kind, const QString& title)
    : TkxModuleOptionsForm(caller, embedded), m_kind(kind), m_title(title)
{
}

TqzPV070::TqzPV070(QObject* caller, bool embedded)
    : TqzImportacionProveedores(caller, embedded, TImportacionProveedores::Proveedores, QStringLiteral("Importar Proveedores"))
{
}

void TqzImportacionProveedores::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(m_title);
    resize(560, 220);
    TkxDataSheetNode* grupo = OptionSheet->Add(QString::fromUtf8("Datos Importación"), kDatosImportacion, ntGroup);
    // A file row whose button opens the file dialog with its filter.
    const auto fila = [this, grupo](const QString& caption, const QString& name, const QString& filter) {
        TkxDataSheetNode* row = OptionSheet->AddChild(grupo, caption, ntString, name);
        // The filter is captured by value because fila has long returned when the button is
        // clicked.
        row->OnButtonClick = [this, filter](TkxDataSheetNode* node) {
            const QString actual = node->GetValue().ToString();
            // The dialog starts in the folder of the present path: C:/datos/prov.txt opens
            // C:/datos with prov.txt selected. An empty row gives no folder and leaves the choice
            // to Qt.
            QFileDialog dialog(this, node->Caption(), actual.isEmpty() ? QString() : QFileInfo(actual).absolutePath(), filter);
            dialog.setFileMode(QFileDialog::ExistingFile);
            if (!actual.isEmpty()) dialog.selectFile(actual);
            // Cancelling leaves the row's path as it was.
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                node->SetValue(Variant(dialog.selectedFiles().first()));
        };
    };
    fila(QStringLiteral("Fichero a Importar"), kFicheroaImportar, QStringLiteral("Archivos de Texto (*.txt *.TXT);;Todos los Archivos (*)"));
    fila(QStringLiteral("Estructura"), kEstImpor,
         QString::fromUtf8("Estructuras Ficheros Importación (*.edd *.EDD);;Todos los Archivos (*)"));
    grupo->Expand();

    mnuEstructura = AddMenu(QStringLiteral("&Estrucura"), QStringLiteral("mnuEstructura"));
    AddAction(QStringLiteral("Crear..."), mnuEstructura, 0, QStringLiteral("actCrearEstructura"), QString(), [this] { Estructura(false); });
    AddAction(QStringLiteral("Modificar..."), mnuEstructura, 0, QStringLiteral("actModificarEstructura"), QString(),
              [this] { Estructura(true); });
}

TkxDataSheetNode* TqzImportacionProveedores::Fichero() const { return OptionSheet->NodeByName(kFicheroaImportar); }

TkxDataSheetNode* TqzImportacionProveedores::EstructuraRow() const { return OptionSheet->NodeByName(kEstImpor); }

void TqzImportacionProveedores::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    Fichero()->SetValue(Variant(ReadUserString(kFicheroaImportar, QString())));
    EstructuraRow()->SetValue(Variant(ReadUserString(kEstImpor, QString())));
}

// Execute is the one caller, so paths changed without starting an import are not written here.
void TqzImportacionProveedores::GuardarFilas()
{
    WriteUserString(kFicheroaImportar, Fichero()->GetValue().ToString());
    WriteUserString(kEstImpor, EstructuraRow()->GetValue().ToString());
}

void TqzImportacionProveedores::Estructura(bool modificar)
{
    // Takes in a value still being typed, so the test below sees what the user sees. A path of
    // blanks alone counts as empty.
    OptionSheet->PostEditValue();
    if (Fichero()->GetValue().ToString().trimmed().isEmpty()) {
        ShowMessageKind(QStringLiteral("Primero debe indicar que fichero se debe Importar"), QString(), TMsgDlgType::mtInformation);
        return;
    }
    // The wizard is the customisation windows' own.
    TkxModuleForm* wizard = CreateModule(QStringLiteral("TfrmImportDlg"), this);
    // The length of the list tells the wizard what to do: the file alone creates a structure, the
    // file and the structure path modify that one.
    wizard->Link().InputValue =
        modificar ? Variant(VariantList{Fichero()->GetValue(), EstructuraRow()->GetValue()}) : Variant(VariantList{Fichero()->GetValue()});
    wizard->ShowModuleModal();
    // The wizard is modal, so it is finished by now and can be freed here.
    FreeModule(wizard);
}

void TqzImportacionProveedores::Execute()
{
    // Saved before the import, so the paths are kept even if it ends in an exception.
    GuardarFilas();
    int importados = 0;
    {
        // The inner block ends the busy status before the message box appears; the count is
        // declared outside it to outlive the block.
        TkxBusyStatus busy(QString());
        importados = ImportarFicheroProveedores(Connection(), m_kind, Fichero()->GetValue().ToString().trimmed(),
                                                EstructuraRow()->GetValue().ToString().trimmed(), [](const QString& text) {
                                                    // Passes the import's progress text to the busy
                                                    // display. The hook may be unset, so it is tested at
                                                    // each call.
                                                    if (BusyStatusHook()) BusyStatusHook()(text, true);
                                                });
    }
    ShowMessageKind(QString::number(importados) + QStringLiteral(" Registros Importados."), QString(), TMsgDlgType::mtInformation);
}

} // namespace purchases
