#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulPageBase.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/reports/ui/kxModulPageReportDesign.h"
#include "framework/reports/ui/kxDesignReport.h" // the report's design host
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/SizeGripPanel.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgAskName.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

const QString kxModulPageBase::ViewRow = QStringLiteral("Vista");
const QString kxModulPageBase::SheetWidthVar = QStringLiteral("DataSheetWidth");
const QString kxModulPageBase::WaitPrefix = QStringLiteral("Espere a que ");
const QString kxModulPageBase::WaitSuffix = QStringLiteral(" termine.");
const QString kxModulPageBase::DesignSuffix = QStringLiteral(" - Diseñar");
const QString kxModulPageBase::NewViewCaption = QStringLiteral("Nueva Vista");
const QString kxModulPageBase::SaveAsCaption = QStringLiteral("Guardar Vista Como");

TkxModulePageReportUserStore::TkxModulePageReportUserStore(QObject* parent) : TkxModuleQueryUserStore(parent)
{
    setObjectName(QStringLiteral("ModulePageReportUserStore"));
}

void RegisterPageReportUserStore()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterQueryViewClasses();
        RegisterComponentClass(TkxModulePageReportUserStore::staticMetaObject,
                               [](QObject* parent) { return new TkxModulePageReportUserStore(parent); });
    });
}

struct TkxModulePageBase::Private {
    TkxQueryPageReport* report = nullptr;
    TkxQueryPageReportStore* viewStore = nullptr;
    TkxDCFormStore* formStore = nullptr;
    std::unique_ptr<TkxFieldFilters> fieldFilters;
    QString activeView = kxQueryViews::DefaultView;
    bool running = false;
    int currentRow = -1;
    int sheetWidth = -1;
};

TkxModulePageBase::TkxModulePageBase(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    RegisterPageReportUserStore();
    if (BottomBar()) BottomBar()->hide();
    resize(520, 400);
    d->viewStore = new TkxQueryPageReportStore(this);
    d->formStore = new TkxDCFormStore(MainConnection(), this);

    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    DesignPanel = new QWidget(ClientArea());
    DesignPanel->setObjectName(QStringLiteral("panDesign"));
    outer->addWidget(DesignPanel);
    auto* layout = new QVBoxLayout(DesignPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DataSheetPanel = new QWidget(DesignPanel);
    DataSheetPanel->setObjectName(QStringLiteral("panDataSheet1"));
    DataSheetPanel->setAutoFillBackground(true);
    QPalette sheetPalette = DataSheetPanel->palette();
    sheetPalette.setColor(QPalette::Window, QColor(0xE9, 0xE9, 0xE9));
    DataSheetPanel->setPalette(sheetPalette);
    auto* sheetLayout = new QVBoxLayout(DataSheetPanel);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    OptionSheet = new TkxDataSheet(DataSheetPanel);
    OptionSheet->setObjectName(QStringLiteral("OptionSheet"));
    OptionSheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    QPalette captions = OptionSheet->palette();
    captions.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy captions
    OptionSheet->setPalette(captions);
    OptionSheet->SetDisplayOptions(OptionSheet->DisplayOptions() | 0x71);
    // The caption column is set against the width the sheet will have.
    OptionSheet->resize(width(), height() - 36);
    OptionSheet->SetCaptionWidth(200);
    OptionSheet->setFrameShape(QFrame::NoFrame);
    sheetLayout->addWidget(OptionSheet);
    layout->addWidget(DataSheetPanel, 1);

    auto* foot = new TSizeGripPanel(DesignPanel);
    FootPanel = foot;
    foot->setObjectName(QStringLiteral("panFoot"));
    foot->setFixedHeight(36);
    foot->setAutoFillBackground(true);
    QPalette footPalette = foot->palette();
    footPalette.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xDD));
    foot->setPalette(footPalette);
    foot->setFrameShape(QFrame::NoFrame);
    foot->setStyleSheet(QStringLiteral("#panFoot { border-top: 1px solid silver; }"));
    auto* buttons = new QHBoxLayout(foot);
    buttons->setContentsMargins(6, 4, 6 + TSizeGripPanel::GripSize, 4);
    auto make = [&](const QString& caption, const char* name, int tag) {
        auto* b = new QPushButton(caption, foot);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("tag", tag);
        return b;
    };
    btnView = make(kxModulPageBase::ViewRow, "btnView", 2);
    btnStart = make(QStringLiteral("&Visualizar"), "btnStart", 1);
    btnPrint = make(QStringLiteral("&Imprimir"), "btnPrint", 0);
    btnPrint->setDefault(true);
    buttons->addWidget(btnView);
    buttons->addStretch(1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnPrint);
    layout->addWidget(foot);

    ViewsMenu = new QMenu(this);
    ViewsMenu->setObjectName(QStringLiteral("ViewsMenu"));
    QAction* design = ViewsMenu->addAction(QStringLiteral("Diseñar..."), this, [this] { Guarded([this] { Design(); }); });
    design->setObjectName(QStringLiteral("actDesign"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("&Nueva..."), this, [this] { Guarded([this] { NewView(); }); })
        ->setObjectName(QStringLiteral("actNewView"));
    ViewsMenu->addAction(QStringLiteral("&Guardar Como..."), this, [this] { Guarded([this] { SaveViewAs(); }); })
        ->setObjectName(QStringLiteral("actSaveViewAs"));
    ViewsMenu->addAction(QStringLiteral("&Eliminar..."), this, [this] { Guarded([this] { DeleteView(); }); })
        ->setObjectName(QStringLiteral("actDeleteView"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Importar..."), this, [this] {
        Guarded([this] {
            CheckDesignRight();
            ImportDesign(d->activeView, kPageReportViewType);
        });
    })->setObjectName(QStringLiteral("actImport"));
    ViewsMenu->addAction(QStringLiteral("Exportar..."), this, [this] {
        Guarded([this] {
            CheckDesignRight();
            ExportDesign(d->activeView, kPageReportViewType);
        });
    })->setObjectName(QStringLiteral("actExport"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Propiedades"), this, [this] { ShowModuleInfo(); })
        ->setObjectName(QStringLiteral("actProperties"));
    connect(ViewsMenu, &QMenu::aboutToShow, this, [design] { design->setEnabled(CanDesign()); });

    connect(btnView, &QPushButton::clicked, this,
            [this] { ViewsMenu->popup(btnView->mapToGlobal(QPoint(btnView->width(), 0))); });
    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(1); }); });
    OptionSheet->installEventFilter(this);
}

TkxModulePageBase::~TkxModulePageBase() = default;

void TkxModulePageBase::SetReport(TkxQueryPageReport* report) { d->report = report; }
TkxQueryPageReport* TkxModulePageBase::Report() const { return d->report; }
TkxQueryPageReportStore* TkxModulePageBase::ViewStore() const { return d->viewStore; }
TkxDCFormStore* TkxModulePageBase::FormStore() const { return d->formStore; }
const QString& TkxModulePageBase::ActiveView() const { return d->activeView; }
bool TkxModulePageBase::Running() const { return d->running; }
int TkxModulePageBase::CurrentRow() const { return d->currentRow; }
void TkxModulePageBase::SetCurrentRow(int row) { d->currentRow = row; }
void TkxModulePageBase::SetActiveViewName(const QString& name) { d->activeView = name; }

TkxFieldFilters& TkxModulePageBase::GetFieldFilters()
{
    if (!d->fieldFilters) d->fieldFilters = std::make_unique<TkxFieldFilters>();
    return *d->fieldFilters;
}

bool TkxModulePageBase::HasFieldFilters() const { return d->fieldFilters && d->fieldFilters->Count() > 0; }

int TkxModulePageBase::TagOf(QObject* sender) { return sender ? sender->property("tag").toInt() : 0; }

void TkxModulePageBase::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EAbort&) {
    } catch (const EkxBase& e) {
        ShowError(e.Message());
    }
}

// ------------------------------------------------------------ settings

void TkxModulePageBase::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    d->activeView = ReadUserString(kxQueryViews::ActiveModelVar, kxQueryViews::DefaultView);
    OptionSheet->SetCaptionWidth(ReadUserInteger(kxModulPageBase::SheetWidthVar, OptionSheet->CaptionWidth()));
    d->sheetWidth = OptionSheet->CaptionWidth();
}

void TkxModulePageBase::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    if (OptionSheet->CaptionWidth() != d->sheetWidth)
        WriteUserInteger(kxModulPageBase::SheetWidthVar, OptionSheet->CaptionWidth());
}

void TkxModulePageBase::UpdateCaption() { setWindowTitle(Title()); }

void TkxModulePageBase::ExecuteCommand(uint8_t kind)
{
    if (kind == 0) NewRecordCommand();
    else if (kind == 1) SaveActiveView();
    else TkxModuleStoreForm::ExecuteCommand(kind);
}

void TkxModulePageBase::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    LoadView();
}

void TkxModulePageBase::AfterShowModule()
{
    TkxModuleStoreForm::AfterShowModule();
    OptionSheet->setFocus();
}

// ------------------------------------------------------------ views

void TkxModulePageBase::LoadView()
{
    TkxStatusText status(kxQueryViews::ReadingData);
    LoadActiveView();
}

QStringList TkxModulePageBase::ViewNames()
{
    QStringList names;
    for (const TkxDCFormStore::Design& row : d->formStore->Designs(ClassName(), kPageReportViewType)) names << row.Name;
    return names;
}

QString TkxModulePageBase::GetFirstViewName()
{
    QStringList names = ViewNames();
    if (names.isEmpty()) {
        try {
            TkxModulesXML().ImportModule(TkxModulesXML::DefaultFileName(), kPageReportViewType, MainConnection(),
                                         QString(), ClassName());
        } catch (const EkxBase&) {
        }
        names = ViewNames();
    }
    return names.value(0);
}

void TkxModulePageBase::ReadViewDesign()
{
    if (d->activeView.isEmpty() || !d->report) return;
    TkxDCFormStore::Design row;
    bool found = d->formStore->ReadDesign(ClassName(), d->activeView, kPageReportViewType, row);
    if (!found) {
        const QString first = GetFirstViewName();
        if (!first.isEmpty()) {
            SelectView(first);
            found = d->formStore->ReadDesign(ClassName(), d->activeView, kPageReportViewType, row);
        }
    }
    // The stored order and filters take the place of the report's; without
    // a stored view the report keeps its own design.
    if (found && !row.Object.trimmed().isEmpty()) {
        d->viewStore->Bind(d->report, true);
        d->viewStore->ReadDesign(row.Object);
    }
}

void TkxModulePageBase::SaveViewUnder(const QString& name)
{
    if (name.isEmpty() || !d->report) return;
    d->viewStore->Bind(d->report, false);
    if (!d->formStore->WriteDesign(ClassName(), name, d->viewStore->DesignText(), kPageReportViewType))
        throw EkxException(d->formStore->LastError());
}

void TkxModulePageBase::SaveActiveView() { SaveViewUnder(d->activeView); }

void TkxModulePageBase::SetActiveView(const QString& name)
{
    d->activeView = name;
    WriteUserString(kxQueryViews::ActiveModelVar, name);
    UpdateCaption();
}

void TkxModulePageBase::SwitchView(const QString& name)
{
    SelectView(name.trimmed().isEmpty() ? d->activeView : name.trimmed());
    LoadView();
}

void TkxModulePageBase::RebuildSheet()
{
    OptionSheet->BeginUpdate();
    OptionSheet->Clear();
    BuildOptionsSheet();
    OptionSheet->EndUpdate();
    OptionSheet->Root()->FullExpand();
}

void TkxModulePageBase::SelectSheetRow(int row)
{
    try {
        if (row >= 0 && row < OptionSheet->RowCount()) OptionSheet->SetSelectedIndex(row);
    } catch (const EkxBase&) {
    }
}

void TkxModulePageBase::AddViewRow()
{
    TkxDataSheetNode* view = OptionSheet->Add(kxModulPageBase::ViewRow, kxModulPageBase::ViewRow, ntString);
    view->SetValue(d->activeView);
    view->EditStyle = 1;
    view->SetPopupMenu(ViewsMenu);
    view->LookupListClass = [this](QObject* owner) -> TkxLookUpList* {
        auto* list = new TluVistasPageReport(owner);
        list->SetWindowClass(ClassName());
        list->SetConnection(MainConnection());
        return list;
    };
    view->OnButtonClick = [this](TkxDataSheetNode*) { ViewsMenu->popup(QCursor::pos() - QPoint(25, 0)); };
    view->OnChange = [this](TkxDataSheetNode* node) {
        const QString name = node->GetValue().ToString();
        if (name == d->activeView) return;
        // The sheet is rebuilt by the switch: not from inside its own event.
        QTimer::singleShot(0, this, [this, name] {
            Guarded([this, name] {
                SaveUserState();
                SwitchView(name);
            });
        });
    };
}

bool TkxModulePageBase::AskName(const QString& caption, QString& name)
{
    const bool ok = AskViewName ? AskViewName(caption, name) : ::AskName(caption, name);
    name = name.trimmed();
    return ok && !name.isEmpty();
}

void TkxModulePageBase::Design()
{
    CheckDesignRight();
    {
        TkxHourglass wait;
        const QString caption = windowTitle() + kxModulPageBase::DesignSuffix;
        if (RunDesignDialog) {
            RunDesignDialog(d->report, caption);
        } else {
            TkxModulePageReportDesign design(this);
            design.setWindowTitle(caption);
            design.SetReport(d->report);
            QApplication::restoreOverrideCursor();
            design.Run();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    SaveActiveView();
    RebuildSheet();
}

void TkxModulePageBase::DeleteView()
{
    CheckDesignRight();
    if (!ConfirmYesNo(kxQueryViews::DeleteQuestion + d->activeView + u'?')) return;
    if (d->formStore->SelectByPK(VarArrayOf({ClassName(), d->activeView, kPageReportViewType}))) {
        d->formStore->Delete();
        SwitchView(GetFirstViewName());
        OptionSheet->setFocus();
    }
}

// ------------------------------------------------------------ running

bool TkxModulePageBase::ChoosePrinter()
{
    QPrinter printer;
    printer.setCopyCount(d->report->GetCopies());
    if (!AskPrinter) return true;
    const bool ok = RunPrintDialog ? RunPrintDialog(printer) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!ok) return false;
    // The index in the list of printers the report reads it from.
    d->report->SetPrinterIndex(int(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName())));
    d->report->SetCopies(printer.copyCount());
    return true;
}

void TkxModulePageBase::ExecuteReport()
{
    d->running = true;
    try {
        d->report->Execute();
    } catch (...) {
        d->running = false;
        throw;
    }
    d->running = false;
}

// ------------------------------------------------------------ closing and keys

bool TkxModulePageBase::CloseQuery()
{
    if (!TkxModuleStoreForm::CloseQuery()) return false;
    if (d->running) {
        raise();
        ShowMessageKind(kxModulPageBase::WaitPrefix + windowTitle() + kxModulPageBase::WaitSuffix, QString(),
                        TMsgDlgType::mtInformation);
        return false;
    }
    return true;
}

void TkxModulePageBase::closeEvent(QCloseEvent* event)
{
    if (!d->running && d->report) {
        TkxHourglass wait;
        try {
            SaveUserState();
        } catch (const EkxBase&) {
        }
    }
    TkxModuleStoreForm::closeEvent(event);
}

bool TkxModulePageBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OptionSheet && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            SheetEnter();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

// ------------------------------------------------------------ the label windows

TkxModuleLabelBase::TkxModuleLabelBase(QObject* caller, bool embedded) : TkxModulePageBase(caller, embedded)
{
    AskPrinter = false;
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(TagOf(btnPrint)); }); });
}

TkxModuleLabelBase::~TkxModuleLabelBase() = default;

void TkxModuleLabelBase::SelectView(const QString& name) { SetActiveView(name); }

void TkxModuleLabelBase::LoadActiveView()
{
    if (!Report()) return;
    // The rows stand for the report's filters, which the view replaces.
    OptionSheet->Clear();
    ReadViewDesign();
    RestoreUserState();
    AfterLoadView();
    RebuildSheet();
    SelectSheetRow(3);
}

void TkxModuleLabelBase::RestoreUserState()
{
    TkxQueryPageReport* report = Report();
    TkxQueryFilters& filters = report->Filters;
    for (int i = 0; i < filters.Count(); ++i) filters.Items(i)->Expression.clear();
    TkxModulePageReportUserStore store;
    try {
        ReadUserObject(kxQueryViews::UserDataPrefix + ActiveView(), &store);
    } catch (const EkxBase&) {
    }
    store.ApplyOptionsTo(report->Options);
    report->Output = TkxPageReportOutput(store.Output());
}

void TkxModuleLabelBase::SaveUserState()
{
    TkxQueryPageReport* report = Report();
    if (!report) return;
    ReadOptionsSheet();
    TkxModulePageReportUserStore store;
    store.TakeOptions(report->Options);
    store.SetOutput(int(report->Output));
    WriteUserObject(kxQueryViews::UserDataPrefix + ActiveView(), &store);
}

void TkxModuleLabelBase::NewView()
{
    CheckDesignRight();
    QString name;
    if (!AskName(kxModulPageBase::NewViewCaption, name)) return;
    SaveUserState();
    SelectView(name);
    SaveActiveView();
    SwitchView(ActiveView());
    Design();
}

void TkxModuleLabelBase::SaveViewAs()
{
    CheckDesignRight();
    QString name = ActiveView();
    if (!AskName(kxModulPageBase::SaveAsCaption, name)) return;
    SelectView(name);
    SaveActiveView();
    SaveUserState();
    SwitchView(ActiveView());
}

void TkxModuleLabelBase::ApplyPresetFilters()
{
    TkxQueryPageReport* report = Report();
    ShowSourceFiltersInSheet(OptionSheet, &report->GetSources(), &report->Filters,
                             HasFieldFilters() ? &GetFieldFilters() : nullptr);
    OptionSheet->Clear();
}

void TkxModuleLabelBase::CollectRecords()
{
    Report()->CollectRecords();
    Report()->UseRecordsToPrint = true;
}

int TkxModuleLabelBase::TotalCopies() const
{
    return Report() ? int(Report()->RecordsToPrint.TotalCopies()) : 0;
}

void TkxModuleLabelBase::StartRun(int tag)
{
    if (Running() || !Report()) return;
    OptionSheet->setFocus();
    RunMode = tag == 1 ? int(TkxPageReportOutput::proScreen) : int(TkxPageReportOutput::proPrinter);
    ReadOptionsSheet();
    BeforeRun();
    Run();
    if (Report()->Output == TkxPageReportOutput::proPrinter) close();
}

void TkxModuleLabelBase::SheetEnter() { Guarded([this] { StartRun(TagOf(btnPrint)); }); }

void TkxModuleLabelBase::RunLabels(bool confirmLarge)
{
    TkxQueryPageReport* report = Report();
    const int total = TotalCopies();
    if (total == 0) RaiseStop(QStringLiteral("No hay nada para imprimir"));
    if (confirmLarge && total > 100 &&
        !ConfirmYesNo(QStringLiteral("¿Confirma la Impresión de %1 Etiquetas?").arg(total)))
        throw EAbort(QString());
    report->Output = TkxPageReportOutput(RunMode);
    if (RunMode == int(TkxPageReportOutput::proPrinter) && !ChoosePrinter()) return;
    ExecuteReport();
}
