#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/reports/ui/kxModulLinesReportDesign.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxDlgAskName.h"
#include "framework/windows/SizeGripPanel.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxFrmHelpFilters.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxProcessGui.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

const QString kxModulLinesReport::ExportKey = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Exportar");
const QString kxModulLinesReport::PDFKey = QStringLiteral("\\Software\\VAVAZ\\PDF");
const QString kxModulLinesReport::FolderValue = QStringLiteral("Carpeta");
const QString kxModulLinesReport::MoreFilters = QStringLiteral("[Más Filtros...]");
const QString kxModulLinesReport::MoreFiltersName = QStringLiteral("AGREGARMASFILTROS");
const QString kxModulLinesReport::ExportTitle = QStringLiteral("Exportar a Archivo Excel");
const QString kxModulLinesReport::PDFTitle = QStringLiteral("Guardar Archivo PDF en");

namespace {

void RegisterUserStore()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQueryViewClasses();
    RegisterComponentClass(TkxModuleLineReportUserStore::staticMetaObject,
                           [](QObject* parent) { return new TkxModuleLineReportUserStore(parent); });
}

} // namespace

TkxModuleLineReportUserStore::TkxModuleLineReportUserStore(QObject* parent) : TkxModuleQueryUserStore(parent)
{
    setObjectName(QStringLiteral("ModuleLineReportUserStore"));
}

struct TkxModuleLinesReport::Private {
    TkxQueryLineReport* report = nullptr;
    TkxQueryLineReportStore* viewStore = nullptr;
    TkxDCFormStore* formStore = nullptr;
    std::unique_ptr<TkxFieldFilters> fieldFilters;
    QString activeView = kxQueryViews::DefaultView;
    bool running = false;
    int currentRow = -1;
    int sheetWidth = -1;
};

TkxModuleLinesReport::TkxModuleLinesReport(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    RegisterUserStore();
    EscapeCloses = true;
    if (BottomBar()) BottomBar()->hide();
    resize(520, 420);
    d->viewStore = new TkxQueryLineReportStore(this);
    d->formStore = new TkxDCFormStore(MainConnection(), this);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    OptionSheet = new TkxDataSheet(ClientArea());
    OptionSheet->setObjectName(QStringLiteral("OptionSheet"));
    OptionSheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    OptionSheet->SetCaptionWidth(200);
    OptionSheet->setFrameShape(QFrame::NoFrame);
    layout->addWidget(OptionSheet, 1);

    auto* foot = new TSizeGripPanel(ClientArea());
    FootPanel = foot;
    foot->setObjectName(QStringLiteral("FootPanel"));
    foot->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(foot);
    buttons->setContentsMargins(6, 6, 6 + TSizeGripPanel::GripSize, 6);
    auto make = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, foot);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    sbtHelp = make(QStringLiteral("?"), "sbtHelp");
    sbtHelp->setFixedWidth(28);
    btnView = make(QStringLiteral("Vista"), "btnView");
    btnExecuteOwner = make(QString(), "btnExecuteOwner");
    btnExecuteOwner->hide();
    btnExecuteOwner->setEnabled(false);
    btnExport = make(QStringLiteral("Excel"), "btnExport");
    btnPrint = make(QStringLiteral("&Imprimir"), "btnPrint");
    btnStart = make(QStringLiteral("&Visualizar"), "btnStart");
    btnStart->setDefault(true);
    buttons->addWidget(sbtHelp);
    buttons->addWidget(btnView);
    buttons->addStretch(1);
    buttons->addWidget(btnExecuteOwner);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnStart);
    layout->addWidget(foot);

    ViewsMenu = new QMenu(this);
    ViewsMenu->setObjectName(QStringLiteral("ViewsMenu"));
    auto guarded = [this](std::function<void()> f) {
        return [this, f] {
            try {
                f();
            } catch (const EAbort&) {
            } catch (const EkxBase& e) {
                ShowError(e.Message());
            }
        };
    };
    QAction* design = ViewsMenu->addAction(QStringLiteral("Diseñar..."), this, guarded([this] { Design(); }));
    design->setObjectName(QStringLiteral("actDesign"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("&Nueva..."), this, guarded([this] { NewView(); }))->setObjectName(QStringLiteral("actNewView"));
    ViewsMenu->addAction(QStringLiteral("&Guardar Como..."), this, guarded([this] { SaveViewAs(); }))
        ->setObjectName(QStringLiteral("actSaveViewAs"));
    ViewsMenu->addAction(QStringLiteral("&Eliminar..."), this, guarded([this] { DeleteView(); }))
        ->setObjectName(QStringLiteral("actDeleteView"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Importar..."), this, guarded([this] {
        CheckDesignRight();
        ImportDesign(d->activeView, kLineReportViewType);
    }));
    ViewsMenu->addAction(QStringLiteral("Exportar..."), this, guarded([this] {
        CheckDesignRight();
        ExportDesign(d->activeView, kLineReportViewType);
    }));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Propiedades"), this, [this] { ShowModuleInfo(); });
    connect(ViewsMenu, &QMenu::aboutToShow, this, [design] { design->setEnabled(CanDesign()); });

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintMenu->addAction(QStringLiteral("Impresora"), this, guarded([this] { StartRun(int(TkxLineReportOutput::lroPrinter)); }))
        ->setObjectName(QStringLiteral("actPrinter"));
    PrintMenu->addAction(QStringLiteral("PDF"), this, guarded([this] { StartRun(int(TkxLineReportOutput::lroPDF)); }))
        ->setObjectName(QStringLiteral("actPDF"));

    connect(btnStart, &QPushButton::clicked, this, guarded([this] { StartRun(int(TkxLineReportOutput::lroScreen)); }));
    connect(btnExport, &QPushButton::clicked, this, guarded([this] { StartRun(int(TkxLineReportOutput::lroExcel)); }));
    connect(btnExecuteOwner, &QPushButton::clicked, this, guarded([this] { StartRun(int(TkxLineReportOutput::lroOwner)); }));
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PrintMenu->popup(btnPrint->mapToGlobal(QPoint(btnPrint->width(), 0))); });
    connect(btnView, &QPushButton::clicked, this,
            [this] { ViewsMenu->popup(btnView->mapToGlobal(QPoint(btnView->width(), 0))); });
    connect(sbtHelp, &QPushButton::clicked, this, [this] {
        TfrmHelpFilters help(this);
        help.exec();
    });
    OptionSheet->installEventFilter(this);
}

TkxModuleLinesReport::~TkxModuleLinesReport() = default;

TkxModuleLinesReport* TkxModuleLinesReport::SetReport(TkxQueryLineReport* report)
{
    d->report = report;
    return this;
}

TkxQueryLineReport* TkxModuleLinesReport::Report() const { return d->report; }
TkxQueryLineReportStore* TkxModuleLinesReport::ViewStore() const { return d->viewStore; }
TkxDCFormStore* TkxModuleLinesReport::FormStore() const { return d->formStore; }
const QString& TkxModuleLinesReport::ActiveView() const { return d->activeView; }
bool TkxModuleLinesReport::Running() const { return d->running; }
int TkxModuleLinesReport::CurrentRow() const { return d->currentRow; }

TkxFieldFilters& TkxModuleLinesReport::GetFieldFilters()
{
    if (!d->fieldFilters) d->fieldFilters = std::make_unique<TkxFieldFilters>();
    return *d->fieldFilters;
}

// ------------------------------------------------------------ settings

void TkxModuleLinesReport::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    d->activeView = ReadUserString(kxQueryViews::ActiveModelVar, kxQueryViews::DefaultView);
    OptionSheet->SetCaptionWidth(ReadUserInteger(QStringLiteral("DataSheetWidth"), OptionSheet->CaptionWidth()));
    d->sheetWidth = OptionSheet->CaptionWidth();
}

void TkxModuleLinesReport::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    if (OptionSheet->CaptionWidth() != d->sheetWidth)
        WriteUserInteger(QStringLiteral("DataSheetWidth"), OptionSheet->CaptionWidth());
}

void TkxModuleLinesReport::UpdateCaption() { setWindowTitle(Title()); }

void TkxModuleLinesReport::ExecuteCommand(uint8_t kind)
{
    if (kind == 0) NewRecordCommand();
    else if (kind == 1) SaveActiveView();
    else TkxModuleStoreForm::ExecuteCommand(kind);
}

void TkxModuleLinesReport::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    LoadView();
}

void TkxModuleLinesReport::AfterShowModule()
{
    TkxModuleStoreForm::AfterShowModule();
    OptionSheet->setFocus();
}

// ------------------------------------------------------------ views

QString TkxModuleLinesReport::ViewText() const
{
    d->viewStore->Bind(d->report, false);
    return d->viewStore->DesignText();
}

void TkxModuleLinesReport::ReadViewText(const QString& text)
{
    d->viewStore->Bind(d->report, true);
    d->viewStore->ReadDesign(text);
}

void TkxModuleLinesReport::ClearReportDesign() { d->viewStore->Bind(d->report, true); }

void TkxModuleLinesReport::LoadView()
{
    TkxStatusText status(kxQueryViews::ReadingData);
    LoadActiveView();
}

void TkxModuleLinesReport::LoadActiveView()
{
    if (!d->report) return;
    // The rows stand for the report's filters, which the view replaces.
    OptionSheet->Clear();
    if (!d->activeView.isEmpty()) {
        ClearReportDesign();
        TkxDCFormStore::Design row;
        bool found = d->formStore->ReadDesign(ClassName(), d->activeView, kLineReportViewType, row);
        if (!found) {
            const QString first = GetFirstViewName();
            if (!first.isEmpty()) {
                SetActiveView(first);
                found = d->formStore->ReadDesign(ClassName(), d->activeView, kLineReportViewType, row);
            }
        }
        if (found && !row.Object.trimmed().isEmpty()) ReadViewText(row.Object);
    }
    RestoreUserState();
    AfterLoadView();
    OptionSheet->BeginUpdate();
    OptionSheet->Clear();
    BuildOptionSheet();
    OptionSheet->EndUpdate();
    OptionSheet->Root()->FullExpand();
    try {
        if (d->currentRow >= 0) OptionSheet->SetSelectedIndex(d->currentRow);
    } catch (const EkxBase&) {
    }
}

QStringList TkxModuleLinesReport::ViewNames()
{
    QStringList names;
    for (const TkxDCFormStore::Design& row : d->formStore->Designs(ClassName(), kLineReportViewType)) names << row.Name;
    return names;
}

QString TkxModuleLinesReport::GetFirstViewName()
{
    QStringList names = ViewNames();
    if (names.isEmpty()) {
        try {
            TkxModulesXML().ImportModule(TkxModulesXML::DefaultFileName(), kLineReportViewType, MainConnection(), QString(),
                                         ClassName());
        } catch (const EkxBase&) {
        }
        names = ViewNames();
    }
    return names.value(0);
}

void TkxModuleLinesReport::SaveActiveView()
{
    if (d->activeView.isEmpty() || !d->report) return;
    if (!d->formStore->WriteDesign(ClassName(), d->activeView, ViewText(), kLineReportViewType))
        throw EkxException(d->formStore->LastError());
}

void TkxModuleLinesReport::SetActiveView(const QString& name)
{
    d->activeView = name;
    WriteUserString(kxQueryViews::ActiveModelVar, name);
    UpdateCaption();
}

void TkxModuleLinesReport::SwitchView(const QString& name)
{
    SetActiveView(name.trimmed().isEmpty() ? d->activeView : name.trimmed());
    LoadView();
}

void TkxModuleLinesReport::SelectView(const QString& name)
{
    SaveUserState();
    SwitchView(name);
}

void TkxModuleLinesReport::SaveUserState()
{
    if (!d->report) return;
    ReadOptionSheet();
    TkxModuleLineReportUserStore store;
    store.TakeFilters(d->report->Filters);
    store.TakeOptions(d->report->Options);
    store.SetOutput(int(d->report->Output));
    d->currentRow = OptionSheet->SelectedIndex();
    store.SetCurrentNode(d->currentRow);
    WriteUserObject(kxQueryViews::UserDataPrefix + d->activeView, &store);
}

void TkxModuleLinesReport::RestoreUserState()
{
    TkxModuleLineReportUserStore store;
    try {
        ReadUserObject(kxQueryViews::UserDataPrefix + d->activeView, &store);
    } catch (const EkxBase&) {
    }
    store.ApplyTo(d->report->Filters);
    TkxInputFields& options = d->report->Options;
    for (const auto& [name, value] : store.Options) {
        TkxInputField* field = options.FindByName(name);
        if (!field || !field->StoredInView) continue;
        try {
            field->SetValue(value.isEmpty() ? Variant() : Variant(value));
        } catch (const EkxBase&) {
        }
    }
    d->currentRow = store.CurrentNode();
    d->report->Output = TkxLineReportOutput(store.Output());
}

void TkxModuleLinesReport::BuildOptionSheet()
{
    TkxDataSheetNode* view = OptionSheet->Add(QStringLiteral("Vista"), QStringLiteral("Vista"), ntString);
    view->SetValue(d->activeView);
    view->EditStyle = 1;
    view->SetPopupMenu(ViewsMenu);
    view->LookupListClass = [this](QObject* owner) -> TkxLookUpList* {
        auto* list = new TluVistasLineReport(owner);
        list->SetWindowClass(ClassName());
        list->SetConnection(MainConnection());
        return list;
    };
    view->OnButtonClick = [this](TkxDataSheetNode*) { ViewsMenu->popup(QCursor::pos() - QPoint(25, 0)); };
    view->OnChange = [this](TkxDataSheetNode* node) {
        const QString name = node->GetValue().ToString();
        if (name == d->activeView) return;
        QTimer::singleShot(0, this, [this, name] {
            try {
                SelectView(name);
            } catch (const EkxBase& e) {
                ShowError(e.Message());
            }
        });
    };
    if (!d->report->DataFromEvents) {
        ShowFiltersInSheet(OptionSheet, &d->report->GetSources(), &d->report->Filters, &d->report->ExpressionCols,
                           d->fieldFilters && d->fieldFilters->Count() > 0 ? d->fieldFilters.get() : nullptr);
        TkxDataSheetNode* group = OptionSheet->FindNode(kxModInputUtils::FiltersRow);
        TkxDataSheetNode* more = OptionSheet->AddChild(group, kxModulLinesReport::MoreFilters, ntText);
        more->SetCaption(kxModulLinesReport::MoreFilters);
        more->EditStyle = 1;
        more->OnButtonClick = [this](TkxDataSheetNode*) {
            try {
                MoreFilters();
            } catch (const EkxBase& e) {
                ShowError(e.Message());
            }
        };
    }
    ShowInputFieldsInSheet(OptionSheet, &d->report->Options);
}

void TkxModuleLinesReport::ReadOptionSheet()
{
    if (!d->report->DataFromEvents) ReadFiltersFromSheet(OptionSheet);
    ReadInputFieldsFromSheet(OptionSheet);
}

void TkxModuleLinesReport::Design()
{
    CheckDesignRight();
    {
        TkxHourglass wait;
        ReadOptionSheet();
        const QString caption = windowTitle() + QStringLiteral(" - Diseñar");
        if (RunDesignWindow) {
            RunDesignWindow(d->report, caption);
        } else {
            TkxModuleLinesReportDesign design(this);
            design.setWindowTitle(caption);
            design.Report = d->report;
            QApplication::restoreOverrideCursor();
            design.Run();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    SaveActiveView();
    OptionSheet->BeginUpdate();
    OptionSheet->Clear();
    BuildOptionSheet();
    OptionSheet->EndUpdate();
    OptionSheet->Root()->FullExpand();
}

void TkxModuleLinesReport::NewView()
{
    CheckDesignRight();
    QString name;
    const bool ok = AskViewName ? AskViewName(QStringLiteral("Nueva Vista"), name)
                                : ::AskName(QStringLiteral("Nueva Vista"), name);
    if (!ok || name.trimmed().isEmpty()) return;
    SaveUserState();
    SetActiveView(name.trimmed());
    SaveActiveView();
    SwitchView(d->activeView);
    Design();
}

void TkxModuleLinesReport::SaveViewAs()
{
    CheckDesignRight();
    QString name = d->activeView;
    const bool ok = AskViewName ? AskViewName(QStringLiteral("Guardar Vista como"), name)
                                : ::AskName(QStringLiteral("Guardar Vista como"), name);
    if (!ok || name.trimmed().isEmpty()) return;
    SetActiveView(name.trimmed());
    SaveActiveView();
    SaveUserState();
    SwitchView(d->activeView);
}

void TkxModuleLinesReport::DeleteView()
{
    CheckDesignRight();
    if (!ConfirmYesNo(kxQueryViews::DeleteQuestion + d->activeView + u'?')) return;
    if (d->formStore->SelectByPK(VarArrayOf({ClassName(), d->activeView, kLineReportViewType}))) {
        d->formStore->Delete();
        SwitchView(GetFirstViewName());
        OptionSheet->setFocus();
    }
}

void TkxModuleLinesReport::MoreFilters()
{
    TkxHourglass wait;
    const int selected = OptionSheet->SelectedIndex();
    ReadOptionSheet();
    bool accepted;
    if (RunFiltersSelector) {
        accepted = RunFiltersSelector(d->report);
    } else {
        TkxFiltersSelectorEx selector;
        selector.Sources = &d->report->GetSources();
        selector.CalculatedColumns = &d->report->ExpressionCols;
        accepted = selector.Execute(d->report->Filters);
    }
    if (!accepted) return;
    SaveActiveView();
    OptionSheet->BeginUpdate();
    OptionSheet->Clear();
    BuildOptionSheet();
    OptionSheet->EndUpdate();
    OptionSheet->Root()->FullExpand();
    try {
        OptionSheet->SetSelectedIndex(selected);
    } catch (const EkxBase&) {
        try {
            OptionSheet->SetSelectedIndex(OptionSheet->RowCount() - 1);
        } catch (const EkxBase&) {
        }
    }
}

// ------------------------------------------------------------ running

void TkxModuleLinesReport::StartRun(int mode)
{
    if (d->running) return;
    RunMode = mode;
    StartRun();
}

void TkxModuleLinesReport::StartRun()
{
    if (d->running || !d->report) return;
    ReadOptionSheet();
    BeforeRun();
    Run();
}

QString TkxModuleLinesReport::ProposedFileName() const
{
    return windowTitle() + QStringLiteral(" - ") + Session().CurrentCompanyName;
}

static bool LinesFileDialog(QWidget* parent, TkxReportFileDialog& dlg)
{
    QFileDialog dialog(parent, dlg.Title, dlg.Folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(dlg.DefaultExtension.mid(1));
    dialog.setNameFilters(dlg.Filter.split(QStringLiteral(";;")));
    dialog.selectFile(QDir(dlg.Folder).filePath(dlg.ProposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    dlg.FileName = dialog.selectedFiles().first();
    dlg.TextFilter = dialog.selectedNameFilter().startsWith(QStringLiteral("Texto"));
    return true;
}

bool TkxModuleLinesReport::AskExportFileName(QString& fileName)
{
    TkxHourglass wait;
    TkxApplicationRegistry key(kxModulLinesReport::ExportKey);
    TkxReportFileDialog dlg;
    dlg.Title = kxModulLinesReport::ExportTitle;
    dlg.Folder = key.ReadString(kxModulLinesReport::FolderValue);
    // The workbook written is an .xlsx; a text export keeps what the user types.
    dlg.ProposedName = kxReportFileNames::ProposedName(fileName, QStringLiteral(".xlsx"));
    dlg.DefaultExtension = QStringLiteral(".xlsx");
    dlg.Filter = QStringLiteral("Excel (*.xlsx);;Texto (*.txt)");
    const bool ok = RunFileDialog ? RunFileDialog(dlg) : LinesFileDialog(this, dlg);
    if (!ok || dlg.FileName.isEmpty()) return false;
    const kxReportFileNames::TExportChoice choice = kxReportFileNames::ExportChoice(dlg.FileName, dlg.TextFilter);
    fileName = choice.FileName;
    RunMode = int(choice.Text ? TkxLineReportOutput::lroTextFile : TkxLineReportOutput::lroExcel);
    key.WriteString(kxModulLinesReport::FolderValue, QFileInfo(fileName).absolutePath());
    return true;
}

bool TkxModuleLinesReport::AskPDFFileName(QString& fileName)
{
    TkxHourglass wait;
    TkxApplicationRegistry key(kxModulLinesReport::PDFKey);
    TkxReportFileDialog dlg;
    dlg.Title = kxModulLinesReport::PDFTitle;
    dlg.Folder = key.ReadString(kxModulLinesReport::FolderValue);
    dlg.ProposedName = kxReportFileNames::ProposedName(fileName, QStringLiteral(".pdf"));
    dlg.DefaultExtension = QStringLiteral(".pdf");
    dlg.Filter = QStringLiteral("PDF (*.pdf)");
    const bool ok = RunFileDialog ? RunFileDialog(dlg) : LinesFileDialog(this, dlg);
    if (!ok || dlg.FileName.isEmpty()) return false;
    fileName = dlg.FileName;
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) fileName += QStringLiteral(".pdf");
    key.WriteString(kxModulLinesReport::FolderValue, QFileInfo(fileName).absolutePath());
    return true;
}

void TkxModuleLinesReport::Run()
{
    d->report->Output = TkxLineReportOutput(RunMode);
    if (RunMode == int(TkxLineReportOutput::lroPrinter)) {
        QPrinter printer;
        const bool ok = RunPrintDialog ? RunPrintDialog(printer) : [&] {
            QPrintDialog dialog(&printer, this);
            return dialog.exec() == QDialog::Accepted;
        }();
        if (!ok) return;
    } else if (RunMode == int(TkxLineReportOutput::lroExcel) || RunMode == int(TkxLineReportOutput::lroTextFile)) {
        QString name = ProposedFileName();
        if (!AskExportFileName(name)) return;
        d->report->Output = TkxLineReportOutput(RunMode);
        d->report->ExportFileName = name;
    } else if (RunMode == int(TkxLineReportOutput::lroPDF)) {
        QString name = ProposedFileName();
        if (!AskPDFFileName(name)) return;
        d->report->ExportFileName = name;
    }
    d->report->OnViewChanged = [this] { SaveActiveView(); };
    d->running = true;
    try {
        d->report->Execute();
    } catch (...) {
        d->running = false;
        throw;
    }
    d->running = false;
    if (RunMode == int(TkxLineReportOutput::lroExcel) || RunMode == int(TkxLineReportOutput::lroTextFile)) {
        if (OpenExportedFile) OpenExportedFile(d->report->ExportFileName);
        else QDesktopServices::openUrl(QUrl::fromLocalFile(d->report->ExportFileName));
    }
}

// ------------------------------------------------------------ closing and keys

bool TkxModuleLinesReport::CloseQuery()
{
    if (d->running) {
        raise();
        ShowMessageKind(QStringLiteral("Espere a que ") + windowTitle() + QStringLiteral(" termine."), QString(),
                        TMsgDlgType::mtInformation);
        return false;
    }
    return TkxModuleStoreForm::CloseQuery();
}

void TkxModuleLinesReport::closeEvent(QCloseEvent* event)
{
    if (!d->running) {
        try {
            SaveUserState();
        } catch (const EkxBase&) {
        }
    }
    TkxModuleStoreForm::closeEvent(event);
}

bool TkxModuleLinesReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OptionSheet && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            btnStart->click();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
