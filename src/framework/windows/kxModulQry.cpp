/*
 * Runs a search in two steps: filter rows on the first notebook page, matching rows in a grid on
 * the second. ExecuteQuery reads the sheet, has BuildQuery fill and open the working query, binds
 * it through SetResultDataSet and turns the page; ShowFilterPage drops the result and turns back.
 * SetResultDataSet is the one place where the grid gets or loses its data, and descendants can
 * override it to refuse. Buttons and keys lead to the same virtual methods, so an override takes
 * effect for both.
 */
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
    // The tab after the colon lines up the explanations: "100" gives " 100  :", a tab, then the
    // text.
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

// Filled by ChooseColumns and read by RebuildColumns, which runs after the query has been replaced
// and the old columns can no longer be asked.
struct TkxModuleQuery::Private {
    // The grid's columns before a change of the view's columns.
    QList<TkxGridColumnSettings> savedColumns;
};

TkxModuleQuery::TkxModuleQuery(QObject* caller, bool embedded)
    : TkxModuleViewsForm({kxQueryViews::UserDataPrefix, false, true, kxModulQry::MoreFilters}, caller, embedded),
      d(std::make_unique<Private>())
{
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
    // The order of the pages matters: ShowFilterPage and ShowResultPage select them by index, 0
    // for the filters and 1 for the result.
    Notebook->addWidget(page1);
    auto* page2 = new QWidget(Notebook);
    page2->setObjectName(QStringLiteral("Result"));
    auto* l2 = new QVBoxLayout(page2);
    l2->setContentsMargins(0, 0, 0, 0);
    CreateResultGrid(page2);
    l2->addWidget(gridQuery);
    auto* showColumns = new QAction(QStringLiteral("Mostrar Columna..."), gridQuery);
    showColumns->setObjectName(QStringLiteral("actShowColumns"));
    // An EkxBase raised while choosing columns becomes a message here; Qt does not support
    // exceptions leaving a slot.
    connect(showColumns, &QAction::triggered, this, [this] {
        try {
            ChooseColumns();
        } catch (const EkxBase& e) {
            ShowError(e.Message());
        }
    });
    gridQuery->addAction(showColumns);
    // With this policy Qt builds the grid's context menu from the actions added to the grid, so
    // adding the action above is enough to offer it.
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
    // Stays disabled until SetResultDataSet binds a set; btnFiltros until ShowResultPage.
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

    CreateViewsMenu();

    // The slots are lambdas calling virtual methods, so a click reaches the override of a
    // descendant although the connection is made in this constructor.
    connect(btnExecute, &QPushButton::clicked, this, [this] { ExecuteQuery(); });
    connect(btnUser, &QPushButton::clicked, this, [this] { ClearFilters(); });
    connect(btnFiltros, &QPushButton::clicked, this, [this] { ShowFilterPage(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { OpenRecord(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewsMenu->popup(btnView->mapToGlobal(QPoint(0, btnView->height()))); });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowMessageKind(kxModulQry::HelpText, QString(), TMsgDlgType::mtInformation); });
    connect(gridQuery, &QAbstractItemView::doubleClicked, this, [this] { OpenRecord(); });
    // Sends the key presses of both widgets through eventFilter below: Enter, Escape and typed
    // characters on the grid, Enter on the sheet.
    gridQuery->installEventFilter(this);
    Sheet->installEventFilter(this);
}

// Defined here and not in the header because unique_ptr needs the complete Private type to delete
// it.
TkxModuleQuery::~TkxModuleQuery() = default;

void TkxModuleQuery::UpdateCaption() { setWindowTitle(Title()); }

void TkxModuleQuery::BeforeShowModule()
{
    TkxModuleViewsForm::BeforeShowModule();
    {
        // The inner block limits the status text to the reading; it is gone before the filter page
        // appears.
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
        // The block ends the wait cursor before the result is bound and shown. Clear follows Close
        // so that BuildQuery starts from an empty query maker; otherwise the parts of an earlier
        // search would still be in it.
        kxModuls::THourglass wait;
        QueryMaker()->Close();
        QueryMaker()->Clear();
        BuildQuery();
    }
    TkxQuery* q = QueryMaker()->GetQuery();
    // If BuildQuery leaves no active query, nullptr is bound: the result page still appears, with
    // the grid hidden and "Selecciona" disabled, and "< &Atras" leads back.
    SetResultDataSet(q && q->Active() ? q : nullptr);
    ShowResultPage();
}

void TkxModuleQuery::SetResultDataSet(TDataSet* query)
{
    // The grid is detached while the source changes its set and attached again afterwards, so it
    // takes up the new set as a whole and does not react to the change halfway.
    gridQuery->SetDataSource(nullptr);
    ResultSource()->SetDataSet(query);
    gridQuery->SetDataSource(ResultSource());
    gridQuery->setVisible(query != nullptr);
    btnSelect->setEnabled(query != nullptr);
}

void TkxModuleQuery::ShowFilterPage()
{
    // First: a window that must keep its result stops here.
    SetResultDataSet(nullptr);
    // Reached only if SetResultDataSet returned. An override that throws leaves page, buttons and
    // focus as they were, which is how TkxModuleQueryBrowse stays on the result.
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
    // The grid asks for the focus before btnExecute is disabled. Disabling a button that has the
    // focus makes Qt move it elsewhere.
    gridQuery->setFocus();
    btnExecute->setEnabled(false);
    btnFiltros->setEnabled(true);
    btnView->hide();
    btnSelect->setDefault(true);
    btnHelp->hide();
}

void TkxModuleQuery::RefreshResult()
{
    // Reads the same query again: neither ReadSheet nor BuildQuery runs, so filters edited since
    // the search have no effect. Without an open result there is nothing to do.
    TkxQuery* q = QueryMaker()->GetQuery();
    if (!q || !q->Active()) return;
    kxModuls::THourglass wait;
    // The grid does not follow the query while it is read again; its
    // controls come back also when reading fails.
    q->DisableControls();
    struct Enable {
        TkxQuery* q;
        ~Enable() { q->EnableControls(); }
    } enable{q};
    QueryMaker()->Close();
    QueryMaker()->Open();
    // Uses the pointer fetched before Close and Open, so this relies on the query maker keeping
    // the same query object across both. The controls are enabled again only after this binding,
    // when the local guard is destroyed.
    SetResultDataSet(q);
}

void TkxModuleQuery::ClearFilters()
{
    // Drops the result before touching the rows, so an override that refuses by throwing also
    // leaves the filter values intact.
    SetResultDataSet(nullptr);
    ClearFilterRows(Sheet);
    ShowFilterPage();
}

void TkxModuleQuery::Find() { SearchResultGrid(); }

bool TkxModuleQuery::RunColumnsSelector()
{
    // The selector gets pointers to the design maker's own lists and works on its Columns
    // directly, so an accepted change is in the design as soon as this returns true.
    TkxColumnsSelectorEx selector;
    selector.Sources = &DesignQueryMaker()->Sources;
    selector.CalculatedColumns = &DesignQueryMaker()->CalculatedColumns;
    return selector.Execute(DesignQueryMaker()->Columns);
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
    // The order of these steps matters. The settings are copied while the old columns still exist,
    // the view is saved with its new column set, the query then runs with it, and only then can
    // the columns be rebuilt from the new fields. The layout is stored last so that it describes
    // the rebuilt grid. The const access picks the overload that returns plain settings.
    d->savedColumns = std::as_const(*gridQuery).Columns();
    SaveView();
    ExecuteQuery();
    RebuildColumns();
    StoreGridLayout();
}

void TkxModuleQuery::RebuildColumns()
{
    // Without an open result there are no fields to build from, and the existing columns stay
    // untouched.
    if (!ResultOpen()) return;
    TDataSet* ds = ResultSource()->DataSet();
    auto& columns = gridQuery->Columns();
    columns.Clear();
    for (TField* field : ds->Fields()) {
        TColumn* column = columns.Add();
        // Counted after the add: a cleared list follows the dataset until then.
        const int index = columns.Count() - 1;
        column->SetFieldName(field->FieldName());
        // Matched without regard to case, so settings saved for "Total" also serve a field named
        // "TOTAL".
        const auto saved = std::find_if(d->savedColumns.cbegin(), d->savedColumns.cend(), [&](const TkxGridColumnSettings& c) {
            return c.FieldName.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
        });
        if (saved != d->savedColumns.cend()) {
            TkxGridColumnSettings settings = *saved;
            // The copied settings still carry the field of the earlier result, which may have been
            // closed since. It is replaced by the current one before the settings are applied.
            settings.Field = field;
            gridQuery->SetColumn(index, settings);
        } else {
            // A field without saved settings is new in the grid and gets a width worked out from
            // the field, with the grid's default for it as the starting value.
            column->SetWidth(GetFieldColumnWidth(field, gridQuery->DefaultColumnWidth(field)));
        }
    }
}

// ------------------------------------------------------------ keys

bool TkxModuleQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (watched == gridQuery) {
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                OpenRecord();
                // True consumes the key, so neither the grid nor the window's default button
                // handles it as well.
                return true;
            }
            if (e->key() == Qt::Key_Escape) {
                ShowFilterPage();
                return true;
            }
            const QString text = e->text();
            // Typing on the read-only grid starts a search. The range runs from space to "|": "a"
            // (97) opens it, while "ñ" (241) goes on to the base class. Arrow and function keys
            // carry no text and pass through too. The typed character is not handed to Find.
            if (text.size() == 1 && (text[0].unicode() == 2 || (text[0].unicode() >= 32 && text[0].unicode() <= 124))) {
                Find();
                return true;
            }
        } else if (watched == Sheet && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            ExecuteQuery();
            return true;
        }
    }
    return TkxModuleViewsForm::eventFilter(watched, event);
}
