#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulQry.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/windows/kxDlgAskName.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulQryDsg.h"
#include "framework/windows/kxProcessGui.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgCustomGrid.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxViewActions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

const QString kxModulQry::MoreFilters = QStringLiteral("[Más Filtros...]");

namespace {
QString HelpLine(const QString& pattern, const QString& text)
{
    return u' ' + pattern + QStringLiteral("  :\t") + text;
}
} // namespace

const QString kxModulQry::HelpText = QStringList{
    QStringLiteral("Rellene las casillas de filtro con los datos que desea buscar. También puede usar algunos símbolos "
                   "especiales o expresiones. A continuación se detallan los distintos formatos que se suelen utilizar:"),
    QString(),
    HelpLine(QStringLiteral("*casa"), QStringLiteral("Textos que contengan en cualquier parte de la frase la palabra \"casa\". ")),
    HelpLine(QStringLiteral("100"), QStringLiteral("Número 100.")),
    HelpLine(QStringLiteral("1..100"), QStringLiteral("Número del número 1 al 100 ambos inclusive.")),
    HelpLine(QStringLiteral("..100"), QStringLiteral("Número hasta el 100.")),
    HelpLine(QStringLiteral("100.."), QStringLiteral("Número desde el 100.")),
    HelpLine(QStringLiteral("<>Facturado"), QStringLiteral("Albaranes no Facturados")),
    HelpLine(QStringLiteral("<1000"), QStringLiteral("Numeros menores de 1000")),
    HelpLine(QStringLiteral(">1000"), QStringLiteral("Numeros mayores de 1000")),
    QString(),
    QString(),
    QStringLiteral("También puede combinar los distintos formatos:"),
    QString(),
    HelpLine(QStringLiteral("*hotel*|*posada*"),
             QStringLiteral("Textos que contengan en cualquier parte la palabra \"hotel\" o \"posada\"")),
    HelpLine(QStringLiteral("..100|..200"),
             QStringLiteral("Incluye los registros que cuyo número sea menor o igual a 100 o  menor o igual a 200")),
    HelpLine(QStringLiteral("<1000&&>5000"), QStringLiteral("Números mayores que 1000 y Superiores a 5000.")),
    HelpLine(QStringLiteral("Editado|Facturado"), QStringLiteral("Albaranes Editados o Facturados.")),
    QStringLiteral(" ..."),
}.join(QStringLiteral("\r\n"));

namespace {
// The main status bar's text while alive.
} // namespace

struct TkxModuleQuery::Private {
    TkxQueryMaker* query = nullptr;
    TkxQueryMaker* design = nullptr;
    TkxDCFormStore* store = nullptr;
    std::unique_ptr<TkxQueryViews> views;
    TDataSource* source = nullptr;
    TkxInputFields options;
    std::unique_ptr<TkxFieldFilters> fieldFilters;
    TkxDBSearch* search = nullptr;
    // The grid's columns before a change of the view's columns.
    QList<TkxGridColumnSettings> savedColumns;
    QString activeView;
    int selectedNode = -1;
    int loadedSheetWidth = -1;
};

TkxModuleQuery::TkxModuleQuery(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    EscapeCloses = false;
    d->query = new TkxQueryMaker(this);
    d->query->SetApplyFieldAttributes(true);
    d->design = new TkxQueryMaker(this);
    d->store = new TkxDCFormStore(MainConnection(), this);
    d->views = std::make_unique<TkxQueryViews>(d->store, ClassName(), d->design);
    d->views->ImportDefaultViews = [this] {
        try {
            return TkxModulesXML().ImportModule(TkxModulesXML::DefaultFileName(), kQueryViewType, MainConnection(),
                                                QString(), ClassName());
        } catch (const EkxBase&) {
            return false;
        }
    };
    if (BottomBar()) BottomBar()->hide();
    resize(646, 435);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Notebook = new QStackedWidget(ClientArea());
    Notebook->setObjectName(QStringLiteral("Notebook"));
    auto* page1 = new QWidget(Notebook);
    page1->setObjectName(QStringLiteral("Default"));
    auto* l1 = new QVBoxLayout(page1);
    l1->setContentsMargins(0, 0, 0, 0);
    Sheet = new TkxDataSheet(page1);
    Sheet->setObjectName(QStringLiteral("panDataSheet"));
    Sheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    Sheet->SetCaptionWidth(200);
    l1->addWidget(Sheet);
    Notebook->addWidget(page1);
    auto* page2 = new QWidget(Notebook);
    page2->setObjectName(QStringLiteral("Result"));
    auto* l2 = new QVBoxLayout(page2);
    l2->setContentsMargins(0, 0, 0, 0);
    d->source = new TDataSource(this);
    gridQuery = new TkxDBGrid(page2);
    gridQuery->setObjectName(QStringLiteral("gridQuery"));
    gridQuery->SetReadOnly(true);
    gridQuery->SetOptions(gridQuery->Options() & ~TDBGridOptions(dgEditing));
    gridQuery->SetDataSource(d->source);
    gridQuery->hide();
    gridQuery->OnLayoutChanged = [this](TkxCustomDBGrid*) {
        TkxGridStorage storage(gridQuery);
        WriteUserObject(QStringLiteral("Grid"), &storage);
    };
    l2->addWidget(gridQuery);
    auto* showColumns = new QAction(QStringLiteral("Mostrar Columna..."), gridQuery);
    showColumns->setObjectName(QStringLiteral("actShowColumns"));
    connect(showColumns, &QAction::triggered, this, [this] {
        try {
            ChooseColumns();
        } catch (const EkxBase& e) {
            ShowError(e.Message());
        }
    });
    gridQuery->addAction(showColumns);
    gridQuery->setContextMenuPolicy(Qt::ActionsContextMenu);
    Notebook->addWidget(page2);
    layout->addWidget(Notebook, 1);

    auto* panel2 = new QWidget(ClientArea());
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(panel2);
    btnView = new QPushButton(QStringLiteral("Vista"), panel2);
    btnView->setObjectName(QStringLiteral("btnView"));
    btnHelp = new QPushButton(QStringLiteral("?"), panel2);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnUser = new QPushButton(QString(), panel2);
    btnUser->setObjectName(QStringLiteral("btnUser"));
    btnUser->hide();
    btnFiltros = new QPushButton(QStringLiteral("< &Atras"), panel2);
    btnFiltros->setObjectName(QStringLiteral("btnFiltros"));
    btnFiltros->setToolTip(QStringLiteral("Para volver atrás pulsar la tecla ESC"));
    btnExecute = new QPushButton(QStringLiteral("&Buscar >"), panel2);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    btnSelect = new QPushButton(QStringLiteral("Selecciona"), panel2);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setEnabled(false);
    btnFiltros->setEnabled(false);
    buttons->addWidget(btnView);
    buttons->addWidget(btnUser);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnFiltros);
    buttons->addWidget(btnExecute);
    buttons->addWidget(btnSelect);
    layout->addWidget(panel2);

    ViewsMenu = new QMenu(this);
    ViewsMenu->setObjectName(QStringLiteral("ViewsMenu"));
    QAction* design = ViewsMenu->addAction(QStringLiteral("Diseñar..."), this, [this] { DesignView(); });
    design->setObjectName(QStringLiteral("actDesignView"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("&Nueva..."), this, [this] { NewView(); })->setObjectName(QStringLiteral("actNewView"));
    ViewsMenu->addAction(QStringLiteral("&Guardar Como..."), this, [this] { SaveViewAs(); })
        ->setObjectName(QStringLiteral("actSaveViewAs"));
    ViewsMenu->addAction(QStringLiteral("&Eliminar..."), this, [this] { DeleteView(); })
        ->setObjectName(QStringLiteral("actDeleteView"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Importar..."), this, [this] { ImportDesign(d->activeView, kQueryViewType); });
    ViewsMenu->addAction(QStringLiteral("Exportar..."), this, [this] { ExportDesign(d->activeView, kQueryViewType); });
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Propiedades"), this, [this] { ShowModuleInfo(); });
    connect(ViewsMenu, &QMenu::aboutToShow, this, [design] { design->setEnabled(CanDesign()); });

    connect(btnExecute, &QPushButton::clicked, this, [this] { ExecuteQuery(); });
    connect(btnUser, &QPushButton::clicked, this, [this] { ClearFilters(); });
    connect(btnFiltros, &QPushButton::clicked, this, [this] { ShowFilterPage(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { OpenRecord(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewsMenu->popup(btnView->mapToGlobal(QPoint(0, btnView->height()))); });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowMessageKind(kxModulQry::HelpText, QString(), TMsgDlgType::mtInformation); });
    connect(gridQuery, &QAbstractItemView::doubleClicked, this, [this] { OpenRecord(); });
    gridQuery->installEventFilter(this);
    Sheet->installEventFilter(this);
}

TkxModuleQuery::~TkxModuleQuery() = default;

TkxQueryMaker* TkxModuleQuery::QueryMaker() const { return d->query; }
TkxQueryMaker* TkxModuleQuery::DesignQueryMaker() const { return d->design; }
TkxQueryViews& TkxModuleQuery::Views() const { return *d->views; }
const QString& TkxModuleQuery::ActiveView() const { return d->activeView; }
TkxInputFields& TkxModuleQuery::Options() const { return d->options; }

TkxFieldFilters& TkxModuleQuery::GetFieldFilters()
{
    if (!d->fieldFilters) d->fieldFilters = std::make_unique<TkxFieldFilters>();
    return *d->fieldFilters;
}

bool TkxModuleQuery::ResultOpen() const
{
    TDataSet* ds = d->source->DataSet();
    return ds && ds->Active();
}

void TkxModuleQuery::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    d->views->SetClassId(ClassName());
    d->activeView = ReadUserString(kxQueryViews::ActiveModelVar, kxQueryViews::DefaultView);
    Sheet->SetCaptionWidth(ReadUserInteger(QStringLiteral("DataSheetWidth"), Sheet->CaptionWidth()));
    d->loadedSheetWidth = Sheet->CaptionWidth();
}

void TkxModuleQuery::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    // Written only when the user changed it.
    if (Sheet->CaptionWidth() != d->loadedSheetWidth)
        WriteUserInteger(QStringLiteral("DataSheetWidth"), Sheet->CaptionWidth());
}

void TkxModuleQuery::UpdateCaption() { setWindowTitle(Title()); }

void TkxModuleQuery::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    {
        TkxStatusText status(kxQueryViews::ReadingData);
        OpenData();
    }
    ShowFilterPage();
}

// ------------------------------------------------------------ pages

void TkxModuleQuery::ExecuteQuery()
{
    ReadSheet();
    {
        kxModuls::THourglass wait;
        d->query->Close();
        d->query->Clear();
        BuildQuery();
    }
    TkxQuery* q = d->query->GetQuery();
    SetResultDataSet(q && q->Active() ? q : nullptr);
    ShowResultPage();
}

void TkxModuleQuery::CopyDesign()
{
    const TkxQueryMaker* from = DesignQueryMaker();
    TkxQueryMaker* to = QueryMaker();
    to->Clear();
    to->Top = from->Top;
    for (int i = 0; i < from->Sources.Count(); ++i) {
        const TkxQuerySource* s = from->Sources.Items(i);
        to->Sources.Add(s->DataComponent(), s->Caption);
    }
    for (int i = 0; i < from->Filters.Count(); ++i) {
        const TkxQueryFilter* f = from->Filters.Items(i);
        to->Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
    for (int i = 0; i < from->Columns.Count(); ++i) {
        const TkxQueryCol* c = from->Columns.Items(i);
        TkxQueryCol* copy = c->ColType() == TkxQueryColType::qcExpression
                                ? to->Columns.AddExpression(c->FieldName, c->Expression())
                                : to->Columns.Add(c->TableName, c->FieldName);
        copy->Assign(*c);
    }
    for (int i = 0; i < from->Order.Count(); ++i) {
        const TkxQueryOrderItem* o = from->Order.Items(i);
        to->Order.Add(o->TableName, o->FieldName, o->Descendent)->Assign(*o);
    }
}

void TkxModuleQuery::SetResultDataSet(TDataSet* query)
{
    gridQuery->SetDataSource(nullptr);
    d->source->SetDataSet(query);
    gridQuery->SetDataSource(d->source);
    gridQuery->setVisible(query != nullptr);
    btnSelect->setEnabled(query != nullptr);
}

void TkxModuleQuery::ShowFilterPage()
{
    // First: a window that must keep its result stops here.
    SetResultDataSet(nullptr);
    Notebook->setCurrentIndex(0);
    btnExecute->setEnabled(true);
    btnExecute->setDefault(true);
    btnFiltros->setEnabled(false);
    btnView->show();
    btnHelp->show();
    Sheet->setFocus();
}

void TkxModuleQuery::ShowResultPage()
{
    Notebook->setCurrentIndex(1);
    gridQuery->setFocus();
    btnExecute->setEnabled(false);
    btnFiltros->setEnabled(true);
    btnView->hide();
    btnSelect->setDefault(true);
    btnHelp->hide();
}

void TkxModuleQuery::RefreshResult()
{
    TkxQuery* q = d->query->GetQuery();
    if (!q || !q->Active()) return;
    kxModuls::THourglass wait;
    // The grid does not follow the query while it is read again; its
    // controls come back also when reading fails.
    q->DisableControls();
    struct Enable {
        TkxQuery* q;
        ~Enable() { q->EnableControls(); }
    } enable{q};
    d->query->Close();
    d->query->Open();
    SetResultDataSet(q);
}

void TkxModuleQuery::ClearFilters()
{
    SetResultDataSet(nullptr);
    ClearFilterRows(Sheet);
    ShowFilterPage();
}

void TkxModuleQuery::ExecuteCommand(uint8_t kind)
{
    TDataSet* ds = ResultOpen() ? d->source->DataSet() : nullptr;
    switch (kind) {
    case 4: RefreshResult(); return;
    case 7: if (ds) ds->First(); return;
    case 8: if (ds) ds->Prior(); return;
    case 9: if (ds) ds->Next(); return;
    case 10: if (ds) ds->Last(); return;
    default: TkxModuleStoreForm::ExecuteCommand(kind);
    }
}

void TkxModuleQuery::Find()
{
    if (QApplication::focusWidget() != gridQuery) return;
    gridQuery->SetEditorMode(false);
    if (!ResultOpen()) return;
    if (!d->search) {
        d->search = new TkxDBSearch(this);
        d->search->IgnoreCase = true;
        d->search->SetOwnerForm(this);
    }
    d->search->DataSet = d->source->DataSet();
    d->search->Grid = gridQuery;
    d->search->Execute();
}

bool TkxModuleQuery::RunColumnsSelector()
{
    TkxColumnsSelectorEx selector;
    selector.Sources = &d->design->Sources;
    selector.CalculatedColumns = &d->design->CalculatedColumns;
    return selector.Execute(d->design->Columns);
}

void TkxModuleQuery::ChooseColumns()
{
    CheckDesignRight();
    bool changed = false;
    {
        kxModuls::THourglass wait;
        changed = RunColumnsSelector();
    }
    if (!changed) return;
    d->savedColumns = std::as_const(*gridQuery).Columns();
    SaveView();
    ExecuteQuery();
    RebuildColumns();
    TkxGridStorage storage(gridQuery);
    WriteUserObject(QStringLiteral("Grid"), &storage);
}

void TkxModuleQuery::RebuildColumns()
{
    if (!ResultOpen()) return;
    TDataSet* ds = d->source->DataSet();
    auto& columns = gridQuery->Columns();
    columns.Clear();
    for (TField* field : ds->Fields()) {
        TColumn* column = columns.Add();
        // Counted after the add: a cleared list follows the dataset until then.
        const int index = columns.Count() - 1;
        column->SetFieldName(field->FieldName());
        const auto saved = std::find_if(d->savedColumns.cbegin(), d->savedColumns.cend(), [&](const TkxGridColumnSettings& c) {
            return c.FieldName.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
        });
        if (saved != d->savedColumns.cend()) {
            TkxGridColumnSettings settings = *saved;
            settings.Field = field;
            gridQuery->SetColumn(index, settings);
        } else {
            column->SetWidth(GetFieldColumnWidth(field, gridQuery->DefaultColumnWidth(field)));
        }
    }
}

// ------------------------------------------------------------ views

void TkxModuleQuery::OpenData()
{
    if (d->activeView.isEmpty()) return;
    try {
        if (!d->views->LoadView(d->activeView)) {
            const QString name = d->views->GetDefaultViewName();
            if (!name.isEmpty()) {
                SetActiveView(name);
                d->views->LoadView(name);
            }
        }
        LoadViewUserData();
        RebuildSheet();
        if (d->selectedNode >= 0) Sheet->SetSelectedIndex(d->selectedNode);
    } catch (const EkxBase& e) {
        ShowError(e.Message());
    }
}

void TkxModuleQuery::SetActiveView(const QString& name)
{
    d->activeView = name;
    WriteUserString(kxQueryViews::ActiveModelVar, name);
    SetResultDataSet(nullptr);
    UpdateCaption();
}

void TkxModuleQuery::SelectView(const QString& name)
{
    SetActiveView(name.trimmed().isEmpty() ? d->activeView : name);
    TkxStatusText status(kxQueryViews::ReadingData);
    OpenData();
}

void TkxModuleQuery::SaveView() { d->views->SaveView(d->activeView); }

void TkxModuleQuery::LoadViewUserData()
{
    kxViewActions::ReadViewUserData(*this, kxQueryViews::UserDataPrefix + d->activeView, gridQuery, d->design, d->options, d->selectedNode);
}

void TkxModuleQuery::SaveViewUserData()
{
    kxModuls::THourglass wait;
    ReadSheet();
    kxViewActions::WriteViewUserData(*this, kxQueryViews::UserDataPrefix + d->activeView, Sheet, d->design, d->options);
}

void TkxModuleQuery::RebuildSheet()
{
    Sheet->BeginUpdate();
    Sheet->Clear();
    BeforeSheetRows();
    TkxDataSheetNode* view = kxViewActions::FillViewSheet(Sheet, d->activeView, ViewsMenu, ClassName(), d->design,
                                                          d->fieldFilters.get(), &d->options, [this] { MoreFilters(); });
    Sheet->Root()->FullExpand();
    Sheet->EndUpdate();
    // A view typed or picked in the "Vista" row is chosen when the row changes.
    view->OnChange = [this](TkxDataSheetNode* node) {
        const QString name = node->GetValue().ToString();
        if (name == d->activeView) return;
        QTimer::singleShot(0, this, [this, name] {
            SaveViewUserData();
            SelectView(name);
        });
    };
}

void TkxModuleQuery::ReadSheet()
{
    ReadFiltersFromSheet(Sheet);
    ReadInputFieldsFromSheet(Sheet);
}

void TkxModuleQuery::MoreFilters()
{
    kxModuls::THourglass wait;
    ReadSheet();
    if (!kxViewActions::ChooseMoreFilters(d->design)) return;
    const int selected = Sheet->SelectedIndex();
    RebuildSheet();
    SaveView();
    try {
        Sheet->SetSelectedIndex(selected);
    } catch (const EkxBase&) {
    }
}

void TkxModuleQuery::RunQueryDesign(bool& columnsChanged, bool& filtersChanged)
{
    kxViewActions::RunQueryDesignDialog(this, d->design, columnsChanged, filtersChanged);
}

bool TkxModuleQuery::AskViewName(const QString& caption, QString& name)
{
    return AskName(caption, name);
}

void TkxModuleQuery::NewView() { kxViewActions::NewView(*this); }

void TkxModuleQuery::SaveViewAs() { kxViewActions::SaveViewAs(*this); }

void TkxModuleQuery::DeleteView() { kxViewActions::DeleteView(*this); }

void TkxModuleQuery::DesignView()
{
    CheckDesignRight();
    {
        kxModuls::THourglass wait;
        ReadSheet();
        bool columnsChanged = false, filtersChanged = false;
        RunQueryDesign(columnsChanged, filtersChanged);
        if (columnsChanged) {
            SetResultDataSet(nullptr);
            gridQuery->Columns().Clear();
        }
        if (filtersChanged) RebuildSheet();
    }
    SaveView();
}

// ------------------------------------------------------------ keys

bool TkxModuleQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (watched == gridQuery) {
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                OpenRecord();
                return true;
            }
            if (e->key() == Qt::Key_Escape) {
                ShowFilterPage();
                return true;
            }
            const QString text = e->text();
            if (text.size() == 1 && (text[0].unicode() == 2 || (text[0].unicode() >= 32 && text[0].unicode() <= 124))) {
                Find();
                return true;
            }
        } else if (watched == Sheet && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            ExecuteQuery();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

void TkxModuleQuery::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && QApplication::focusWidget() != gridQuery) {
        close();
        return;
    }
    TkxModuleStoreForm::keyPressEvent(event);
}

void TkxModuleQuery::closeEvent(QCloseEvent* event)
{
    try {
        SaveViewUserData();
    } catch (const EkxBase&) {
    }
    TkxModuleStoreForm::closeEvent(event);
}
