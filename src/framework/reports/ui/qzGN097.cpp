/*
 * Maintains document formats: a header record (dcCab) with its design lines (dcLin), each line
 * holding a design as text in Objeto. Moving to another header does not bring its lines along by
 * itself, so the routines that change header call LoadLines afterwards. The line commands pass
 * through CheckSelection, then take the text from the designer, a file or another format and write
 * it into the current line. Export and import of the whole set go through TLineReportsXML on the
 * main connection. Dialogs, the designer and the sample data can be replaced by function members.
 */
#include "framework/reports/ui/qzGN097.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxReportsXML.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/qzGN097M.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QBoxLayout>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>

const QString kSelectDocumentFirst = QStringLiteral("Primero seleccione el documento que desea utilizar");
const QString kReplaceAllFormatsQuestion =
    QStringLiteral("ATENCION: Todos los Reports actuales seran sustituidos. ¿Esta Seguro?");

namespace {

const QString kCodigo = QStringLiteral("Codigo");
const QString kFormato = QStringLiteral("Formato");
const QString kTipoDoc = QStringLiteral("TipoDoc");
const QString kObjeto = QStringLiteral("Objeto");
const QString kFmtFilter = QStringLiteral("Ficheros Formatos (*.fmt)|*.FMT");
const QString kXmlFilter = QStringLiteral("Reports (*.xml)|*.XML");

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

// True while the record holds changes that still need a Post or a Cancel, whether it is new or
// existing.
bool Editing(TDataSet* ds)
{
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

QString ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EkxException(path + QStringLiteral(": ") + file.errorString());
    return QString::fromUtf8(file.readAll());
}

// Opening truncates, so the former content is gone before the first byte is written.
void WriteTextFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EkxException(path + QStringLiteral(": ") + file.errorString());
    file.write(text.toUtf8());
    // QFile buffers what it writes; the explicit flush brings a failure such as a full disk to
    // light while it can still be thrown, since the destructor would close the file without
    // reporting it.
    if (!file.flush()) throw EkxException(path + QStringLiteral(": ") + file.errorString());
}

} // namespace

// Returns an empty string on cancel, which callers take as "do nothing".
QString RunFormatFileDialog(const TkxFormatFileRequest& request, QWidget* parent)
{
    // "Description (*.ext)|*.EXT": the part before "|" is Qt's filter.
    const QString filter = request.Filter.section(u'|', 0, 0);
    QFileDialog dialog(parent, QString(), request.Folder, filter);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The suffix is added to a name typed without one: with DefaultExt "FMT", "carta" comes back
    // as "carta.fmt".
    dialog.setDefaultSuffix(request.DefaultExt.toLower());
    if (!request.AskOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

TqzGN097::~TqzGN097()
{
    // The last design outlives its designer run, so it is released here, while the members of this
    // window still exist; with no design this deletes a null pointer, which does nothing.
    delete m_design.data();
}

void TqzGN097::mfOnCreate()
{
    RememberPosition = 1;
    dcCab = CreateDataComponent<TdcFormatosDocumentosCab>(this, Connection());
    dcLin = CreateDataComponent<TdcFormatosDocumentosLin>(this, Connection());
    // The lines are tied to the header's query before any data is opened.
    dcLin->SetMasterDataSet(dcCab->Query());
    DataSets().Add(dcCab->Query());
    DataSets().Add(dcLin->Query());
    SetDataSet(dcCab->Query());
    SetTitle(QStringLiteral("Diseño Documentos"));
    SetCaptionFields(kCodigo);

    auto* codigo = dcCab->DeclaredField<TkxStringField>(kCodigo);
    codigo->GetAnnex()->LookupModule.clear();
    // The button in the code field runs this window's own search instead of a lookup module.
    codigo->GetAnnex()->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    TField* objeto = dcLin->DeclaredField<TField>(kObjeto);
    // Only the displayed text is replaced; a request for the real value leaves `text` alone, so
    // the grid shows a short caption and not the whole stored design.
    objeto->OnGetText = [](TField*, QString& text, bool displayText) {
        if (displayText) text = QStringLiteral("Diseñar...");
    };
    GetFieldAnnex(objeto)->OnEditButton = [this](TkxFieldAnnex*) { DesignFormat(); };

    TDataSet* cab = dcCab->Query();
    // Deleting a header clears its lines first. Starting or cancelling a new header changes the
    // current code, so the lines are read again to match it.
    cab->BeforeDelete = [this](TDataSet*) { DeleteLinesOfHeader(); };
    cab->AfterInsert = [this](TDataSet*) { LoadLines(); };
    cab->AfterCancel = [this](TDataSet*) { LoadLines(); };
    TDataSet* lin = dcLin->Query();
    // Each way of changing a line, be it insert, edit or delete, calls RepostMaster first, so the
    // header is dealt with before its line.
    const auto repost = [this](TDataSet*) { dcLin->RepostMaster(); };
    lin->BeforeInsert = repost;
    lin->BeforeEdit = repost;
    lin->BeforeDelete = repost;

    QMenu* xml = AddMenu(QStringLiteral("&XML"), QStringLiteral("mnuXML"));
    actExportAll = AddAction(QStringLiteral("Exportar todos..."), xml, 0, QStringLiteral("actExportAll"), QString(),
                             [this] { ExportAllFormats(); });
    actImportAll = AddAction(QStringLiteral("Importar Todos..."), xml, 0, QStringLiteral("actImportAll"), QString(),
                             [this] { ImportAllFormats(); });
    QMenu* formato = AddMenu(QStringLiteral("&Formato"), QStringLiteral("mnuFormato"));
    actDesignFormat = AddAction(QStringLiteral("Diseñar"), formato, 0, QStringLiteral("actDesignFormat"), QString(),
                                [this] { DesignFormat(); });
    actImportFormatFile = AddAction(QStringLiteral("Importar de archivo..."), formato, 0,
                                    QStringLiteral("actImportFormatFile"), QString(), [this] { ImportFormatFile(); });
    actExportFormatFile = AddAction(QStringLiteral("Exportar en archivo..."), formato, 0,
                                    QStringLiteral("actExportFormatFile"), QString(), [this] { ExportFormatFile(); });
    actCopyFormatFrom = AddAction(QStringLiteral("Copiar de..."), formato, 0, QStringLiteral("actCopyFormatFrom"),
                                  QString(), [this] { CopyFormatFrom(); });

    // The designs of the format under the record, with the "&Formato" items
    // as their popup menu ("Diseñar" on a double click).
    m_linesSource = new TDataSource(this);
    m_linesSource->SetDataSet(dcLin->Query());
    gridLines = new TkxDBGrid(ClientArea());
    gridLines->setObjectName(QStringLiteral("gridLines"));
    gridLines->SetDataSource(m_linesSource);
    gridLines->setFixedHeight(140);
    gridLines->setContextMenuPolicy(Qt::ActionsContextMenu);
    gridLines->addActions({actDesignFormat, actImportFormatFile, actExportFormatFile, actCopyFormatFrom});
    connect(gridLines, &QAbstractItemView::doubleClicked, this, [this] { DesignFormat(); });
    if (auto* layout = qobject_cast<QBoxLayout*>(ClientArea()->layout())) layout->insertWidget(1, gridLines);
}

// The base class sizes the window for the record alone, so the grid's fixed height is added after
// it: 600 x 400 grows to 600 x 540. Inside an MDI area the surrounding subwindow is the one to
// resize.
void TqzGN097::FitToContent()
{
    // The record's design, and the designs' grid under it.
    TkxMFData::FitToContent();
    const QSize extra(0, gridLines->height());
    if (QMdiSubWindow* sub = SubWindow())
        sub->resize(sub->size() + extra);
    else
        resize(size() + extra);
}

// Reads the lines whose Formato equals the header's Codigo; a closed header query counts as an
// empty code.
void TqzGN097::LoadLines()
{
    const QString code = dcCab->Query()->Active() ? dcCab->FieldByName(kCodigo)->AsString() : QString();
    dcLin->SelectWhere(QStringList{kFormato}, 0, kTipoDoc, Variant(code), Variant(QStringLiteral("=")));
}

void TqzGN097::ShowFormat(const QString& code)
{
    // A pending header edit is dropped before the header is selected anew. The cancel fires
    // AfterCancel, which loads lines for the old record, so LoadLines has to run again after the
    // selection.
    if (Editing(dcCab->Query())) dcCab->Query()->Cancel();
    dcCab->SelectByPK(Variant(code));
    LoadLines();
}

void TqzGN097::OpenData()
{
    // The starting record is chosen in order: the code handed over by the caller, then the stored
    // position, and failing both the full list by Codigo.
    const Variant input = Link().InputValue;
    if (!input.IsEmpty() && !input.ToString().isEmpty()) {
        ShowFormat(input.ToString());
    } else if (!StoredPosition.IsEmpty() && !StoredPosition.ToString().isEmpty()) {
        ShowFormat(StoredPosition.ToString());
    } else {
        dcCab->SelectAll(kCodigo);
        LoadLines();
    }
}

void TqzGN097::ReloadData()
{
    // The code is read before ShowFormat cancels any edit, so it is the one on screen at that
    // moment.
    ShowFormat(dcCab->Query()->Active() ? dcCab->FieldByName(kCodigo)->AsString() : QString());
}

void TqzGN097::Navigate(int kind)
{
    // Lines are read again after a successful move only; when the header cannot move, the grid
    // already shows the right ones and a beep tells the user.
    if (dcCab->Navigate(kind))
        LoadLines();
    else
        WarningBeep();
}

void TqzGN097::Find()
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzGN097C"));
    // This guard frees the search window on leaving the function, also when an exception passes
    // through. The chosen key is therefore copied from the link while the window still exists.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->Link().SetMode(QStringLiteral("LOOKUP"));
    if (window->ShowModuleModal() == mrOk) {
        const Variant key = window->Link().ResultValue;
        if (!key.IsEmpty() && !key.ToString().isEmpty()) ShowFormat(key.ToString());
    }
    SelectActiveControlText(this);
}

void TqzGN097::GetDeleteQuestion(TDataSet* dataSet, QString& question)
{
    if (dataSet == dcCab->Query()) {
        // The number of lines loaded goes into the header's question, so the user sees how much a
        // deletion takes with it; a closed line query counts as 0.
        const int lines = dcLin->Query()->Active() ? dcLin->Query()->RecordCount() : 0;
        GetDeleteHeaderMessage(lines, question);
    } else if (dataSet == dcLin->Query()) {
        question = QStringLiteral("¿Borrar Línea?");
    }
}

void TqzGN097::DeleteLinesOfHeader()
{
    // Every design of the format goes first; when one cannot be deleted the
    // header stays, without a further message.
    TkxHourglass hourglass;
    const QString code = dcCab->FieldByName(kCodigo)->AsString();
    // A separate component does the deleting, created once and kept. The visible lines are not
    // walked through, and their BeforeDelete handler, which calls RepostMaster, does not fire for
    // each row.
    if (!m_deleting) m_deleting = CreateDataComponent<TdcFormatosDocumentosLin>(this, Connection());
    try {
        m_deleting->SelectWhere(QStringList{kFormato}, 0, kTipoDoc, Variant(code), Variant(QStringLiteral("=")));
        // The loop takes whatever record is current until none is left, and a Delete that fails
        // leaves it by exception.
        TDataSet* ds = m_deleting->Query();
        while (!ds->IsEmpty()) ds->Delete();
    } catch (const EkxBase&) {
        // This runs inside the header's BeforeDelete, so throwing is what stops the header from
        // being deleted.
        throw EAbort(QString());
    }
}

// Gate of the line commands: the lines must be the active data set or their grid must have the
// focus, and there must be a current line. LinesSelected, when set, replaces the focus test but
// not the check for an empty query. On refusal the user is told here, so callers just return.
bool TqzGN097::CheckSelection()
{
    const bool selected = LinesSelected ? LinesSelected()
                                        : GetActiveDataSet() == dcLin->Query() ||
                                              (gridLines && gridLines->hasFocus());
    if (!selected || !dcLin->Query()->Active() || dcLin->Query()->IsEmpty()) {
        ShowMessageKind(kSelectDocumentFirst, QString(), TMsgDlgType::mtInformation);
        return false;
    }
    return true;
}

// The request is taken by value, so filling in the program folder does not alter the caller's
// copy.
QString TqzGN097::AskFile(TkxFormatFileRequest request)
{
    if (request.Folder.isEmpty()) request.Folder = ProgramFolder();
    return FileDialog ? FileDialog(request) : RunFormatFileDialog(request, this);
}

// A line already being edited or inserted is left in that state; calling Edit otherwise fires
// BeforeEdit and with it RepostMaster.
void TqzGN097::EditLine()
{
    if (!Editing(dcLin->Query())) dcLin->Query()->Edit();
}

namespace {

QHash<int, TkxFormatSampleDataSets>& SampleRegistry()
{
    // Created on first use, so that registrations made during start-up find it ready whatever
    // order they run in.
    static QHash<int, TkxFormatSampleDataSets> registry;
    return registry;
}

} // namespace

void RegisterFormatSampleDataSets(int kind, TkxFormatSampleDataSets dataSets)
{
    // One entry per kind: a second registration replaces the first, and an empty function removes
    // it.
    if (dataSets) SampleRegistry().insert(kind, std::move(dataSets));
    else SampleRegistry().remove(kind);
}

QList<TDataSet*> FormatSampleDataSets(int kind, QObject* owner)
{
    // An unregistered kind yields an empty function, hence an empty list; the designer then opens
    // without sample data.
    const TkxFormatSampleDataSets dataSets = SampleRegistry().value(kind);
    return dataSets ? dataSets(kind, owner) : QList<TDataSet*>();
}

void TqzGN097::DesignFormat()
{
    if (!CheckSelection()) return;
    const int kind = dcLin->FieldByName(kTipoDoc)->AsInteger();
    // Kinds 0 to 8 can be designed; for another value the command ends without a message.
    if (kind < 0 || kind > 8) return;
    QList<TDataSet*> dataSets;
    {
        TkxHourglass hourglass;
        // The owner passed to the sample provider is made anew for each run, so objects parented
        // to it go away with the previous one instead of piling up.
        delete m_sample;
        m_sample = new QObject(this);
        dataSets = SampleDataSets ? SampleDataSets(kind, m_sample) : FormatSampleDataSets(kind, m_sample);
    }
    delete m_design.data();
    m_design = new TkxDesignReport(this);
    m_design->setFont(font());
    m_design->DesignText = dcLin->FieldByName(kObjeto)->AsString();
    // The data sets are attached before the design is loaded or started, so they are already there
    // when its text is read.
    for (TDataSet* ds : dataSets) m_design->DataSets().Add(ds);
    // A blank text means the line has no design yet and gets a new report. A text that fails to
    // load ends the command before EditLine, so the stored design is not touched.
    if (!m_design->DesignText.trimmed().isEmpty()) {
        try {
            m_design->LoadDesign();
        } catch (const EAbort&) {
            // The host has shown why; the stored design is kept as it is.
            return;
        } catch (const EkxBase& e) {
            ShowError(e.Message(), DisplayTitle());
            return;
        }
    } else {
        m_design->NewReport();
    }
    if (RunDesigner)
        RunDesigner(m_design);
    else
        m_design->RunDesigner();
    // The designer's result is stored at once: the line is put in edit state, given the text and
    // posted, unlike an import, which leaves the posting to the user.
    EditLine();
    dcLin->FieldByName(kObjeto)->SetAsString(m_design->DesignText);
    dcLin->Query()->Post();
}

void TqzGN097::ImportFormatFile()
{
    if (!CheckSelection()) return;
    TkxFormatFileRequest request;
    request.DefaultExt = QStringLiteral("FMT");
    request.Filter = kFmtFilter;
    const QString path = AskFile(request);
    if (path.isEmpty()) return;
    // The file is read in full before the line enters edit state, so an unreadable file throws
    // without having touched the record.
    QString text;
    {
        TkxHourglass hourglass;
        text = ReadTextFile(path);
    }
    // No Post follows: the imported text stays a pending change, and cancelling the edit brings
    // the former design back.
    EditLine();
    dcLin->FieldByName(kObjeto)->SetAsString(text);
}

void TqzGN097::ExportFormatFile()
{
    if (!CheckSelection()) return;
    TkxFormatFileRequest request;
    request.Save = true;
    request.DefaultExt = QStringLiteral("FMT");
    request.Filter = kFmtFilter;
    const QString path = AskFile(request);
    if (path.isEmpty()) return;
    // What is written is the field's present value, including a change not yet posted, in the same
    // UTF-8 that ImportFormatFile reads.
    WriteTextFile(path, dcLin->FieldByName(kObjeto)->AsString());
}

void TqzGN097::CopyFormatFrom()
{
    if (!CheckSelection()) return;
    auto* dialog = dynamic_cast<TqzGN097M*>(CreateModule(QStringLiteral("TqzGN097M")));
    if (!dialog) return;
    QString model;
    {
        // The inner block ends the dialog's life before the copying starts, so its answer has to
        // be taken into `model` inside it.
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{dialog};
        if (dialog->ShowModuleModal() != mrOk) return;
        model = dialog->GetModelo();
    }
    EditLine();
    if (model.isEmpty()) return;
    TkxHourglass hourglass;
    // The model is read through a component of its own, which leaves the line being edited as the
    // current one.
    if (!m_model) m_model = CreateDataComponent<TdcFormatosDocumentosLin>(this, Connection());
    const int kind = dcLin->FieldByName(kTipoDoc)->AsInteger();
    // The design is taken from the model's line of the same kind: model "FAC1" and a line with
    // TipoDoc 3 look up the key "FAC1", 3. With no such line the present text stays.
    if (m_model->SelectByPK(VarArrayOf({Variant(model), Variant(kind)})))
        dcLin->FieldByName(kObjeto)->SetAsString(m_model->FieldByName(kObjeto)->AsString());
}

void TqzGN097::ExportAllFormats()
{
    // Pending edits are posted first because the export is made from the connection, where
    // unposted changes would be absent.
    PostPendingChanges();
    TkxFormatFileRequest request;
    request.Save = true;
    request.FileName = TLineReportsXML::DefaultFileName();
    request.DefaultExt = QStringLiteral("XML");
    request.Filter = kXmlFilter;
    request.AskOverwrite = true;
    const QString path = AskFile(request);
    if (path.isEmpty()) return;
    TLineReportsXML xml;
    xml.ExportAll(path, MainConnection());
}

void TqzGN097::ImportAllFormats()
{
    PostPendingChanges();
    TkxFormatFileRequest request;
    request.FileName = TLineReportsXML::DefaultFileName();
    request.DefaultExt = QStringLiteral("XML");
    request.Filter = kXmlFilter;
    request.AskOverwrite = true;
    const QString path = AskFile(request);
    if (!path.isEmpty()) {
        // The question comes once a file has been chosen, and a No leaves both the data and the
        // window as they are.
        if (!ConfirmYesNo(kReplaceAllFormatsQuestion)) return;
        TkxHourglass hourglass;
        TLineReportsXML xml;
        xml.ImportAll(path, MainConnection());
    }
    // The import goes past this window's queries, so the format on screen is read again by its
    // code; this also happens when no file was chosen.
    ReloadData();
}
