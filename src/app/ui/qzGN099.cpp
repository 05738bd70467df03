/*
 * Shows the stored designs in a grid and moves their texts, and the program's help texts, between
 * the database and files. TqzGN099 owns the store whose query feeds both the form and the grid;
 * its menu actions work on the active row or on an XML file of many designs. File choices go
 * through AskFile, where an empty path means cancelled and ends the action's file work. TqzGN099A
 * edits the text of one design, on the caller's store if its link carries one and otherwise on a
 * store of its own, which OpenData then fills by key.
 */
#include "app/ui/qzGN099.h"

#include "app/kxHelpXML.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>

namespace app {

// The header declares these three constants extern; that gives them external linkage, which a
// namespace-level const would not have by itself.
const QString kReplaceAllDesignsQuestion =
    QStringLiteral("ATENCION: Todos los Formatos actuales seran sustituidos por estos nuevos ¿Esta Seguro?");
const QString kReplaceAllHelpQuestion =
    QStringLiteral("ATENCION: Toda la ayuda actual sera sustiuida por esta nueva ¿Esta Seguro?");
// Starts with a space because the count is put directly in front: 12 gives "12 Modulos
// Importados".
const QString kDesignsImported = QStringLiteral(" Modulos Importados");

namespace {

// Written as "text|pattern"; RunDialog hands only the part before the bar to Qt.
const QString kFmtFilter = QStringLiteral("Ficheros Formatos (*.fmt)|*.FMT");
const QString kXmlFilter = QStringLiteral("Modulos (*.xml)|*.XML");
// The field that holds a design's text. Loading, saving and the memo of TqzGN099A must all use the
// same one.
const QString kObject = QStringLiteral("Object");

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Turns a request into a modal Qt dialog and returns the chosen path, or an empty string when
// nothing was chosen.
QString RunDialog(const TkxDesignFileRequest& request, QWidget* parent)
{
    // Qt reads the patterns from the parentheses, so "Modulos (*.xml)|*.XML" is cut at the bar and
    // passed as "Modulos (*.xml)".
    QFileDialog dialog(parent, QString(), request.Folder, request.Filter.section(u'|', 0, 0));
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Added when the typed name has no extension: with "FMT", a name "Abc" comes back as
    // "Abc.fmt".
    dialog.setDefaultSuffix(request.DefaultExt.toLower());
    // Qt confirms overwriting by default, so the option has to be set for requests that leave
    // AskOverwrite false, as the single-design ones do.
    if (!request.AskOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// Export and import propose the same full path, so accepting the proposal in both reads back the
// file that was exported.
TkxDesignFileRequest HelpRequest(bool save)
{
    TkxDesignFileRequest r;
    r.Save = save;
    r.FileName = ProgramFolder() + QStringLiteral("/VavazHelp.xml");
    r.DefaultExt = QStringLiteral("XML");
    r.Filter = QStringLiteral("Help (*.xml)|*.XML");
    r.AskOverwrite = true;
    return r;
}

// Shared by the full export, the full import and the group import, so the three propose the same
// file name.
TkxDesignFileRequest XmlRequest(bool save)
{
    TkxDesignFileRequest r;
    r.Save = save;
    r.FileName = TkxModulesXML::DefaultFileName();
    r.DefaultExt = QStringLiteral("XML");
    r.Filter = kXmlFilter;
    r.AskOverwrite = true;
    return r;
}

} // namespace

// ------------------------------------------------------------ TqzGN099

TqzGN099::~TqzGN099() = default;

// The base class is set up first, then the store is created, because the data set registrations
// below need its query. The actions capture this window and call its public methods, which can
// therefore also be run without the menu.
void TqzGN099::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    m_store = std::make_unique<TkxDCFormStore>(Connection());
    DataSets().Add(m_store->Query());
    SetDataSet(m_store->Query());
    SetGridDataSet(m_store->Query());
    SetDefaultColumns(QStringLiteral("ID;Name;Type;Description"));
    SetTitle(QStringLiteral("Modules"));

    QMenu* objeto = AddMenu(QStringLiteral("&Objeto"), QStringLiteral("mnuObjeto"));
    AddAction(QStringLiteral("Texto"), objeto, 0, QStringLiteral("actEditDesignText"), QString(),
              [this] { EditDesignText(); });
    AddAction(QStringLiteral("Cargar de archivo..."), objeto, 0, QStringLiteral("actLoadDesignFile"), QString(),
              [this] { LoadDesignFile(); });
    AddAction(QStringLiteral("Guardar en archivo..."), objeto, 0, QStringLiteral("actSaveDesignFile"), QString(),
              [this] { SaveDesignFile(); });
    AddMenuSeparator(objeto);
    AddAction(QStringLiteral("Exportar Todos "), objeto, 0, QStringLiteral("actExportAllDesigns"), QString(),
              [this] { ExportAllDesigns(); });
    AddAction(QStringLiteral("Importar Todos "), objeto, 0, QStringLiteral("actImportAllDesigns"), QString(),
              [this] { ImportAllDesigns(); });
    AddMenuSeparator(objeto);
    AddAction(QStringLiteral("Importar Grupo "), objeto, 0, QStringLiteral("actImportDesignGroup"), QString(),
              [this] { ImportDesignGroup(); });
    QMenu* ayuda = AddMenu(QStringLiteral("&Ayuda"), QStringLiteral("mnuAyuda"));
    AddMenuSeparator(ayuda);
    AddAction(QStringLiteral("Exportar Todos "), ayuda, 0, QStringLiteral("actExportHelpTexts"), QString(),
              [this] { ExportHelpTexts(); });
    AddAction(QStringLiteral("Importar Todos "), ayuda, 0, QStringLiteral("actImportHelpTexts"), QString(),
              [this] { ImportHelpTexts(); });
}

// Called again by both design imports, so that the grid shows the rows they wrote.
void TqzGN099::OpenData()
{
    m_store->SelectAll(QStringLiteral("ID"));
}

// Takes the request by value so that the missing folder can be filled in without touching the
// caller's copy. A FileDialog function, when set, replaces the real dialog and receives the
// completed request.
QString TqzGN099::AskFile(TkxDesignFileRequest request)
{
    if (request.Folder.isEmpty()) request.Folder = ProgramFolder();
    return FileDialog ? FileDialog(request) : RunDialog(request, this);
}

// Returns the opened window, or nullptr when there is no active row to edit; callers must allow
// for that.
TkxModuleForm* TqzGN099::EditDesignText()
{
    // Pending edits are posted before the key fields are read and the second window opens on the
    // design.
    PostPendingChanges();
    TDataSet* ds = m_store->Query();
    if (!ds->Active() || ds->IsEmpty()) return nullptr;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzGN099A"));
    // ID, Name and Type, in this order, form the key that TqzGN099A::OpenData passes to SelectByPK
    // when it has its own store. It is set before the window is shown.
    window->Link().InputValue = VarArrayOf({Variant(ds->FieldByName(QStringLiteral("ID"))->AsString()),
                                            Variant(ds->FieldByName(QStringLiteral("Name"))->AsString()),
                                            Variant(ds->FieldByName(QStringLiteral("Type"))->AsInteger())});
    window->ShowModule();
    return window;
}

// Replaces the text of the active design with the contents of a file. The new text is only put in
// the row's field; this method does not post it.
void TqzGN099::LoadDesignFile()
{
    TDataSet* ds = m_store->Query();
    if (!ds->Active() || ds->IsEmpty()) return;
    TkxDesignFileRequest request;
    // The design's ID is the proposed name, without extension: an ID "Abc" is offered as "Abc" in
    // the program folder.
    request.FileName = ProgramFolder() + QStringLiteral("/") + ds->FieldByName(QStringLiteral("ID"))->AsString();
    request.DefaultExt = QStringLiteral("FMT");
    request.Filter = kFmtFilter;
    const QString path = AskFile(request);
    if (path.isEmpty()) return;
    QString text;
    {
        TkxHourglass hourglass;
        QFile file(path);
        // Thrown before the row goes into edit state, so a file that can't be opened leaves the
        // design as it was.
        if (!file.open(QIODevice::ReadOnly)) throw EkxException(path + QStringLiteral(": ") + file.errorString());
        text = QString::fromUtf8(file.readAll());
    }
    // A row already being edited or inserted keeps its state and its other unsaved values; Edit is
    // called only from the remaining states.
    if (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert) ds->Edit();
    ds->FieldByName(kObject)->SetAsString(text);
}

// Writes the active design's text as UTF-8, the encoding LoadDesignFile reads, so accented
// characters survive the round trip. The value comes from the field itself, so it includes a
// change not yet posted.
void TqzGN099::SaveDesignFile()
{
    TDataSet* ds = m_store->Query();
    if (!ds->Active() || ds->IsEmpty()) return;
    TkxDesignFileRequest request;
    request.Save = true;
    request.FileName = ProgramFolder() + QStringLiteral("/") + ds->FieldByName(QStringLiteral("ID"))->AsString();
    request.DefaultExt = QStringLiteral("FMT");
    request.Filter = kFmtFilter;
    const QString path = AskFile(request);
    if (path.isEmpty()) return;
    QFile file(path);
    // Truncating removes the old contents; otherwise a shorter text would leave the tail of a
    // longer earlier one in the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EkxException(path + QStringLiteral(": ") + file.errorString());
    file.write(ds->FieldByName(kObject)->AsString().toUtf8());
}

void TqzGN099::ExportAllDesigns()
{
    const QString path = AskFile(XmlRequest(true));
    if (path.isEmpty()) return;
    TkxHourglass hourglass;
    TkxModulesXML xml;
    xml.ExportAll(path, MainConnection());
}

void TqzGN099::ImportAllDesigns()
{
    const QString path = AskFile(XmlRequest(false));
    // The question comes after the file choice, and a cancelled dialog skips it through the short
    // circuit.
    if (path.isEmpty() || !ConfirmYesNo(kReplaceAllDesignsQuestion)) return;
    {
        // The inner block ends the hourglass and releases the XML object before the grid is
        // reloaded.
        TkxHourglass hourglass;
        TkxModulesXML xml;
        xml.ImportAll(path, MainConnection());
    }
    OpenData();
}

// Imports only the designs selected by a prefix. An empty prefix, a cancelled box or a "No" to the
// question returns 0 silently; a cancelled file dialog also returns 0 but still reaches the
// closing message.
int TqzGN099::ImportDesignGroup()
{
    // Serves as the proposed text and, being passed by reference, receives what the user typed.
    QString prefix = QStringLiteral("Tqz");
    const QString caption = QStringLiteral("Importar Grupo");
    const QString prompt = QStringLiteral("Los que empiezan por:");
    const bool ok = InputBox ? InputBox(caption, prompt, prefix) : InputTextDialog(caption, prompt, prefix);
    if (!ok || prefix.trimmed().isEmpty()) return 0;
    int count = 0;
    const QString path = AskFile(XmlRequest(false));
    if (!path.isEmpty()) {
        if (!ConfirmYesNo(kReplaceAllDesignsQuestion)) return 0;
        TkxModulesXML xml;
        count = xml.ImportByPrefix(path, prefix, MainConnection());
        OpenData();
    }
    ShowMessageKind(QString::number(count) + kDesignsImported, QString(), TMsgDlgType::mtInformation);
    return count;
}

void TqzGN099::ExportHelpTexts()
{
    const QString path = AskFile(HelpRequest(true));
    if (path.isEmpty()) return;
    TkxHourglass hourglass;
    TkxHelpXML::ExportHelp(path, *MainConnection());
}

// Unlike the design imports, this does not call OpenData: the grid lists designs, not help texts.
void TqzGN099::ImportHelpTexts()
{
    const QString path = AskFile(HelpRequest(false));
    if (path.isEmpty() || !ConfirmYesNo(kReplaceAllHelpQuestion)) return;
    TkxHourglass hourglass;
    TkxHelpXML::ImportHelp(path, *MainConnection());
}

// ------------------------------------------------------------ TqzGN099A

TqzGN099A::~TqzGN099A() = default;

// Chooses the data set first, since the memo, the form and the title all depend on it. Exactly one
// of shared and m_store is set afterwards.
void TqzGN099A::mfOnCreate()
{
    TkxModuleFormNotes::mfOnCreate();
    // Gives null both when there is no caller and when the caller is of another type; either way
    // the window makes its own store.
    auto* shared = dynamic_cast<TkxDCFormStore*>(Link().Caller.data());
    TDataSet* ds = nullptr;
    if (shared) {
        ds = shared->Query();
        SetSharedDataSet(true);
    } else {
        m_store = std::make_unique<TkxDCFormStore>(Connection());
        ds = m_store->Query();
    }
    SetNotesField(kObject);
    SetNotesDataSet(ds);
    SetDataSet(ds);
    SetCaptionFields(QStringLiteral("ID;Name"));
    SetTitle(shared ? shared->GetCaption() : m_store->GetCaption());
    QFont font(QStringLiteral("Fixedsys"));
    // The hint lets Qt pick another monospaced font where Fixedsys is not installed.
    font.setStyleHint(QFont::Monospace);
    DBMemo()->setFont(font);
    DBMemo()->SetWordWrap(false);
}

// On a shared data set there is nothing to select: m_store is empty and the caller's current row
// stays active.
void TqzGN099A::OpenData()
{
    if (m_store) m_store->SelectByPK(Link().InputValue);
}

} // namespace app
