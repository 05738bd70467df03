/*
 * Searches one table and shows the matches in a grid from which the user picks a row. Typing, the
 * button, a view change or F5 can lead to Search, which resets the query, lets the descendant's
 * BuildQuery fill and open it, and hands an active query to SetResultDataSet. In simple mode
 * AddSimpleSearchFilter leaves the values in the private state and OpenQuery binds them, so
 * BuildQuery has to call them in that order. The key handlers and the timer share two flags,
 * textChanged and keyReleased, which decide when typing starts a search.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulFind.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQueryViews.h"
#include "framework/windows/kxFrmHelpFilters.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulViewDesign.h"
#include "framework/windows/kxProcessGui.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModuls_p.h"

#include <QActionGroup>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const QString kxModulFind::AddFilters = QStringLiteral("[Añadir Filtros...]");
const QString kxModulFind::MoreFiltersNode = QStringLiteral("AGREGARMASFILTROS");
const QString kxModulFind::FiltersGroup = QStringLiteral("Filtros");
const QString kxModulFind::MaxRowsPrompt = QStringLiteral("Nº Máximo de Registros a  Mostrar");

QString kxModulFind::RowLimitText(int shown)
{
    return QStringLiteral("Solo se muestran ") + QString::number(shown) +
           QStringLiteral(" Registros. (Haga clic aquí para ver más)");
}

// The backslash is escaped too, since it is the escape character itself. For example 50%*a gives
// 50\%%a%: the typed percent sign stays literal, the star becomes a wildcard, and the final
// percent sign makes it a prefix match.
QString kxModulFind::LikePrefixPattern(const QString& text)
{
    QString pattern;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': pattern += QStringLiteral("\\\\"); break;
        case u'%': pattern += QStringLiteral("\\%"); break;
        case u'_': pattern += QStringLiteral("\\_"); break;
        case u'*': pattern += u'%'; break;
        default: pattern += c;
        }
    }
    return pattern + u'%';
}

namespace {
// One more than the number the user is told: when all 1001 rows arrive, SetResultDataSet knows
// that the limit was reached and announces 1000.
constexpr int kFindDefaultTop = 1001;
// AddSimpleSearchFilter writes these parameter names into the SQL and OpenQuery binds by them, so
// both must use the same constants.
const QString kFindPatternParam = QStringLiteral("kxfindtext");
const QString kFindKeyParam = QStringLiteral("kxfindkey");
} // namespace

struct TkxModuleFind::Private {
    QSplitter* splitter = nullptr;
    // Filled only around a search for a given key, during which BuildQuery can read it through
    // LocateValue.
    Variant locateValue;
    bool simple = true;
    // The stored preference, 1 for simple. It can differ from the mode in use when field filters
    // force the advanced one.
    int searchMode = 1;
    // Height of the upper pane in advanced mode, remembered while the simple mode pins that pane
    // to the text box.
    int panViewHeight = 150;
    // Set by a change of the text and reset once a search has taken that text; Enter also reads it
    // to choose between searching and picking.
    bool textChanged = false;
    // False while a key is held down in the text box, which holds back the timed search.
    bool keyReleased = true;
    bool multiSelect = false;
    bool bottomBarVisible = true;
    // Bound values of the simple search of the current BuildQuery.
    Variant pattern, key;
};

// Builds two panes, the search controls above and the result below, and wires their events. It
// runs no search: BeforeShowModule opens the data, chooses the mode and starts the first search if
// one is due.
TkxModuleFind::TkxModuleFind(QObject* caller, bool embedded)
    : TkxModuleViewsForm({kxQueryViews::UserDataPrefix, true, false, kxModulFind::AddFilters}, caller, embedded),
      d(std::make_unique<Private>())
{
    EnterAsTab = false;
    QueryMaker()->SetReadOnly(true);
    QueryMaker()->SetForwardOnly(true);
    QueryMaker()->Top = kFindDefaultTop;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE9, 0xE9, 0xE9));
    setPalette(pal);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* splitter = d->splitter = new QSplitter(Qt::Vertical, ClientArea());
    splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(splitter);

    panView = new QWidget(splitter);
    panView->setObjectName(QStringLiteral("panView"));
    panView->setAutoFillBackground(true);
    QPalette pv = panView->palette();
    pv.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xDD));
    panView->setPalette(pv);
    auto* viewLayout = new QHBoxLayout(panView);
    viewLayout->setContentsMargins(5, 5, 5, 5);
    Notebook = new QStackedWidget(panView);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    auto* simplePage = new QWidget(Notebook);
    simplePage->setObjectName(QStringLiteral("Simple"));
    auto* simpleLayout = new QHBoxLayout(simplePage);
    simpleLayout->setContentsMargins(0, 0, 0, 0);
    edtTexto = new QLineEdit(simplePage);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    edtTexto->setMinimumWidth(300);
    simpleLayout->addWidget(edtTexto);
    simpleLayout->setAlignment(edtTexto, Qt::AlignTop);
    Notebook->addWidget(simplePage);
    auto* advancedPage = new QWidget(Notebook);
    advancedPage->setObjectName(QStringLiteral("Avanced"));
    auto* advancedLayout = new QVBoxLayout(advancedPage);
    advancedLayout->setContentsMargins(0, 0, 0, 0);
    Sheet = new TkxDataSheet(advancedPage);
    Sheet->setObjectName(QStringLiteral("panFilters"));
    Sheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    advancedLayout->addWidget(Sheet);
    Notebook->addWidget(advancedPage);
    viewLayout->addWidget(Notebook, 1);

    auto* panel1 = new QWidget(panView);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedWidth(197);
    auto* buttons = new QHBoxLayout(panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnExecute = new QPushButton(QStringLiteral("Buscar"), panel1);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    btnViewSimple = new QToolButton(panel1);
    btnViewSimple->setObjectName(QStringLiteral("btnViewSimple"));
    btnViewSimple->setText(QStringLiteral("+"));
    btnViewSimple->setToolTip(QStringLiteral("Búsqueda avanzada"));
    btnViewSimple->hide();
    btnViewAvanced = new QToolButton(panel1);
    btnViewAvanced->setObjectName(QStringLiteral("btnViewAvanced"));
    btnViewAvanced->setText(QStringLiteral("-"));
    btnViewAvanced->setToolTip(QStringLiteral("Búsqueda simple"));
    btnViewAvanced->hide();
    btnView = new QPushButton(QStringLiteral("Vista"), panel1);
    btnView->setObjectName(QStringLiteral("btnView"));
    btnView->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(btnExecute);
    buttons->addWidget(btnViewSimple);
    buttons->addWidget(btnViewAvanced);
    sbtHelp = new QToolButton(panel1);
    sbtHelp->setObjectName(QStringLiteral("sbtHelp"));
    sbtHelp->setText(QStringLiteral("?"));
    sbtHelp->setAutoRaise(true);
    sbtHelp->hide();
    buttons->addWidget(btnView);
    buttons->addWidget(sbtHelp);
    viewLayout->addWidget(panel1, 0, Qt::AlignTop);

    auto* panelResult = new QWidget(splitter);
    panelResult->setObjectName(QStringLiteral("panelResult"));
    auto* resultLayout = new QVBoxLayout(panelResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    CreateResultGrid(panelResult);
    resultLayout->addWidget(gridQuery);
    BevelBottom = new QFrame(panelResult);
    BevelBottom->setObjectName(QStringLiteral("BevelBottom"));
    BevelBottom->setFrameShape(QFrame::HLine);
    BevelBottom->setFrameShadow(QFrame::Sunken);
    BevelBottom->setFixedHeight(2);
    BevelBottom->hide();
    resultLayout->addWidget(BevelBottom);
    // The result pane takes the extra height when the window grows.
    splitter->setStretchFactor(1, 1);
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        // The fixed height of the simple mode must not overwrite the height stored for the
        // advanced mode.
        if (d->simple) return;
        if (panView->height() != d->panViewHeight) {
            d->panViewHeight = panView->height();
            WriteUserInteger(QStringLiteral("PanViewHeight"), d->panViewHeight);
        }
    });

    Timer = new QTimer(this);
    // The timer repeats; TimerTimer stops it when it acts, and a key press in the text box stops
    // it as well.
    Timer->setInterval(250);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(edtTexto, &QLineEdit::textChanged, this, [this] { d->textChanged = true; });
    connect(btnExecute, &QPushButton::clicked, this, [this] { Search(); });
    connect(btnView, &QPushButton::clicked, this, [this] {
        QMenu* menu = BuildViewsMenu();
        menu->popup(btnView->mapToGlobal(QPoint(0, btnView->height())));
    });
    connect(sbtHelp, &QToolButton::clicked, this, [this] {
        TfrmHelpFilters help(this);
        help.exec();
    });
    auto toggle = [this] { SetSearchMode(!d->simple); };
    connect(btnViewSimple, &QToolButton::clicked, this, toggle);
    connect(btnViewAvanced, &QToolButton::clicked, this, toggle);
    // Through these filters eventFilter sees the events before the widgets do, so it can take over
    // Enter, the arrows and typing in the grid.
    edtTexto->installEventFilter(this);
    gridQuery->installEventFilter(this);
    if (InfoBar()) InfoBar()->installEventFilter(this);
    gridQuery->OnCellClick = nullptr;
    gridQuery->OnDblClick = [this](TkxCustomDBGrid*) { GridDoubleClick(); };
    AddAction(QStringLiteral("Diseñar ..."), AddMenu(QStringLiteral("&Módulo")), 0, QStringLiteral("actDesign"),
              QStringLiteral("Ctrl+F2"), [this] { DesignViews(); });
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
TkxModuleFind::~TkxModuleFind() = default;

bool TkxModuleFind::SimpleMode() const { return d->simple; }
const Variant& TkxModuleFind::LocateValue() const { return d->locateValue; }

// Turns only the star into a wildcard, so ab*c gives ab%c. Unlike LikePrefixPattern it neither
// trims nor escapes and adds no final wildcard; the simple search binds the other pattern.
QString TkxModuleFind::GetSearchPattern() const
{
    QString text = edtTexto->text();
    return text.replace(u'*', u'%');
}

// ------------------------------------------------------------ settings

void TkxModuleFind::LoadUserSettings()
{
    TkxModuleViewsForm::LoadUserSettings();
    d->searchMode = ReadUserInteger(QStringLiteral("SearchMode"), 1);
    d->panViewHeight = ReadUserInteger(QStringLiteral("PanViewHeight"), 150);
}

void TkxModuleFind::SaveUserSettings()
{
    TkxModuleViewsForm::SaveUserSettings();
    // With field filters the window was put into advanced mode without the user's choice, so the
    // preference loaded earlier is written back unchanged.
    if (!HasFieldFilters()) d->searchMode = d->simple ? 1 : 0;
    WriteUserInteger(QStringLiteral("SearchMode"), d->searchMode);
}

void TkxModuleFind::UpdateCaption()
{
    setWindowTitle(Title() + QStringLiteral(" - ") + ActiveView());
}

// ------------------------------------------------------------ show

void TkxModuleFind::BeforeShowModule()
{
    TkxModuleViewsForm::BeforeShowModule();
    // The menu bar built after mfOnCreate shows the bar; the window's choice stands.
    if (BottomBar()) BottomBar()->setVisible(d->bottomBarVisible);
    {
        TkxStatusText status(kxQueryViews::ReadingData);
        OpenData();
    }
    // The window starts with the grid hidden; it appears once a search has an active query.
    SetResultDataSet(nullptr);
    // Field filters take precedence over the stored mode, the link's input value and SearchOnShow:
    // the window opens in advanced mode and searches at once.
    if (HasFieldFilters()) {
        SetSearchMode(false);
        Search();
        return;
    }
    SetSearchMode(SimpleSearchAllowed && d->searchMode == 1);
    if (d->simple && !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty()) {
        // The value is in place only for this one search, so later searches are not tied to the
        // key. A framework error is swallowed here and the window still opens, without that
        // result.
        d->locateValue = Link().InputValue;
        try {
            Search();
        } catch (const EkxBase&) {
        }
        d->locateValue = Variant();
    } else if (SearchOnShow) {
        Search();
    }
}

// ------------------------------------------------------------ views

QString TkxModuleFind::GetDefaultViewName() { return Views().GetDefaultViewName(); }

// The design query maker is emptied before DefineDefaultView so that nothing of an earlier view
// gets into the default one, and the view is saved last, when it is complete.
void TkxModuleFind::NoStoredView()
{
    SetActiveView(kxQueryViews::DefaultView);
    DesignQueryMaker()->Filters.Clear();
    DesignQueryMaker()->Order.Clear();
    DesignQueryMaker()->Columns.Clear();
    DefineDefaultView();
    SaveView();
}

QMenu* TkxModuleFind::BuildViewsMenu()
{
    // One menu per window is kept and refilled on each call, so the names and the check mark
    // follow the current views.
    auto* menu = findChild<QMenu*>(QStringLiteral("ViewsMenu"), Qt::FindDirectChildrenOnly);
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("ViewsMenu"));
    }
    menu->clear();
    ViewsMenu = menu;
    auto* group = new QActionGroup(menu);
    for (const QString& name : Views().ViewNames()) {
        QAction* a = menu->addAction(name);
        a->setCheckable(true);
        a->setChecked(name == ActiveView());
        group->addAction(a);
        // The name is captured by value, because the action outlives the loop variable.
        connect(a, &QAction::triggered, this, [this, name] { ChooseView(name); });
    }
    menu->addSeparator();
    QAction* design = menu->addAction(QStringLiteral("Diseñar"));
    design->setEnabled(CanDesign());
    connect(design, &QAction::triggered, this, [this] { DesignViews(); });
    return menu;
}

// The user's values are saved while the old view is still active, since they are kept per view.
// Only the simple mode repeats an open search; in advanced mode the user starts it after looking
// at the new filter rows.
void TkxModuleFind::ChooseView(const QString& name)
{
    const bool wasOpen = ResultOpen();
    SaveViewUserData();
    SelectView(name);
    if (wasOpen && d->simple) Search();
}

// Filters can be designed only in advanced mode, as the simple mode has no filter rows. This
// version always reports true, so DesignViews goes on with the selected view however the dialog
// was closed.
bool TkxModuleFind::RunViewDesigner(QString& selected, bool& columnsChanged)
{
    TkxModuleViewDesign dialog(Views(), this);
    dialog.CurrentView = ActiveView();
    dialog.btnFilters->setEnabled(!d->simple);
    dialog.Execute();
    selected = dialog.GetSelectedView();
    columnsChanged = dialog.ColumnsChanged;
    return true;
}

// The right is checked before anything is saved or opened. When the designer reports that it was
// not run, the active view and the result stay as they are.
void TkxModuleFind::DesignViews()
{
    CheckDesignRight();
    kxModuls::THourglass wait;
    const bool wasOpen = ResultOpen();
    SaveViewUserData();
    QString selected;
    bool columnsChanged = false;
    if (!RunViewDesigner(selected, columnsChanged)) return;
    SelectView(selected);
    // Grid columns built for the old column list are dropped before the search fills the grid
    // again.
    if (columnsChanged) gridQuery->Columns().Clear();
    if (wasOpen) Search();
    if (d->simple) edtTexto->setFocus();
    else Sheet->setFocus();
}

// ------------------------------------------------------------ search

void TkxModuleFind::SetSearchMode(bool simple)
{
    // Rows found in one mode do not answer the other mode's conditions, so the result is closed
    // before the switch.
    SetResultDataSet(nullptr);
    d->simple = simple;
    Timer->stop();
    if (simple) {
        Notebook->setCurrentIndex(0);
        btnViewSimple->setVisible(SimpleSearchAllowed);
        btnViewAvanced->hide();
        // A fixed height, together with the disabled handle, keeps the pane as high as the text
        // box.
        panView->setFixedHeight(edtTexto->sizeHint().height() + 15);
        d->splitter->setSizes({panView->height(), QWIDGETSIZE_MAX});
        // Handle 1 is the one between the two panes; Qt keeps handle 0 hidden.
        d->splitter->handle(1)->setEnabled(false);
        edtTexto->setFocus();
        // Each mode clears the input of the other, so conditions no longer on view cannot affect
        // the next search.
        ClearFilterRows(Sheet);
        sbtHelp->hide();
    } else {
        Notebook->setCurrentIndex(1);
        btnViewAvanced->setVisible(SimpleSearchAllowed);
        btnViewSimple->hide();
        panView->setMinimumHeight(100);
        // Lifts the fixed height set by the simple mode; without this the splitter could not
        // restore the stored height.
        panView->setMaximumHeight(QWIDGETSIZE_MAX);
        d->splitter->handle(1)->setEnabled(true);
        d->splitter->setSizes({d->panViewHeight, QWIDGETSIZE_MAX});
        edtTexto->clear();
        sbtHelp->show();
        Sheet->setFocus();
    }
}

void TkxModuleFind::Search()
{
    // Takes over the values in the sheet before the query is rebuilt from them.
    ReadSheet();
    {
        kxModuls::THourglass wait;
        // Everything left by the previous search goes before BuildQuery runs. An old pattern or
        // key would otherwise be bound to a query that may have no such parameter.
        QueryMaker()->Close();
        QueryMaker()->Filters.Clear();
        d->pattern = Variant();
        d->key = Variant();
        BuildQuery();
    }
    TkxQuery* q = QueryMaker()->GetQuery();
    // A BuildQuery that opened nothing leaves the grid without a new result.
    if (q && q->Active()) {
        SetResultDataSet(q);
        // The simple mode keeps the focus in the text box so that the user can type on. The
        // advanced mode moves to the rows, except during a search for a given key.
        if (d->simple) edtTexto->setFocus();
        else if (d->locateValue.IsEmpty()) gridQuery->setFocus();
    }
}

// Joins the conditions into a single filter, so that their OR stays together as one expression.
// For the text 12 with field T.A and key T.K, it writes a LIKE on T.A and an equality on T.K, and
// stores the pattern 12% and the key 12.
void TkxModuleFind::AddSimpleSearchFilter(const QStringList& tableDotFields, const QString& keyTableDotField)
{
    const QString text = edtTexto->text().trimmed();
    if (text.isEmpty()) return;
    const TkxDialect& dialect = DesignQueryMaker()->Dialect();
    // Names are the program's, checked against the sources and quoted.
    auto column = [this](const QString& tableDotField) {
        // The name is split at the first dot: T.A gives table T and field A.
        const QString table = tableDotField.section(u'.', 0, 0), field = tableDotField.section(u'.', 1);
        const TField* f = DesignQueryMaker()->FindSourceField(table, field);
        // An unknown name stops the search here, before it can get into the SQL.
        if (!f) throw EkxException(QStringLiteral("Campo de búsqueda desconocido: ") + tableDotField);
        return TkxDialect::QuoteIdentifier(table) + u'.' + TkxDialect::QuoteIdentifier(f->FieldName());
    };
    QStringList parts;
    // The ESCAPE character has to be the one LikePrefixPattern puts before literal wildcards.
    for (const QString& name : tableDotFields)
        parts << dialect.LikeCI(column(name), u':' + kFindPatternParam) + QStringLiteral(" ESCAPE '\\'");
    d->pattern = kxModulFind::LikePrefixPattern(text);
    // At most nine digits, so the largest value, 999999999, fits an int and toInt cannot overflow.
    // Longer numbers are searched as text only.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    if (!keyTableDotField.isEmpty() && number.match(text).hasMatch()) {
        parts << column(keyTableDotField) + QStringLiteral(" = :") + kFindKeyParam;
        d->key = text.toInt();
    }
    TkxQueryFilter* f = QueryMaker()->Filters.Add(QString(), QString());
    // The expression is finished SQL with its own placeholders, and is marked as such.
    f->ExpressionIsSQL = true;
    f->Expression = parts.join(QStringLiteral(" OR "));
}

void TkxModuleFind::OpenQuery()
{
    // Prepared first, so that the parameters can be looked up by name below.
    QueryMaker()->Prepare();
    // An empty value means that AddSimpleSearchFilter wrote no such condition, so there is no
    // parameter to bind.
    if (!d->pattern.IsEmpty()) QueryMaker()->ParamByName(kFindPatternParam).SetValue(d->pattern);
    if (!d->key.IsEmpty()) QueryMaker()->ParamByName(kFindKeyParam).SetValue(d->key);
    QueryMaker()->Open();
}

// The single place where a result is attached or, with null, taken away; the notice, the data
// source and the visibility of the grid change together.
void TkxModuleFind::SetResultDataSet(TkxQuery* query)
{
    ShowInfoBar(QString());
    // The grid is detached while the source changes, so it does not follow the half-finished
    // switch.
    gridQuery->SetDataSource(nullptr);
    // Fewer than two columns is not treated as a layout worth keeping; the columns are cleared
    // before the new query is attached.
    if (query && gridQuery->Columns().Count() < 2) gridQuery->Columns().Clear();
    ResultSource()->SetDataSet(query);
    gridQuery->SetDataSource(ResultSource());
    if (query) {
        const int top = QueryMaker()->Top;
        // With Top 1001 the notice appears from 1001 rows on and names 1000; exactly 1000 rows
        // show none. Top 0 turns the notice off.
        if (top != 0 && query->RecordCount() > top - 1) ShowInfoBar(kxModulFind::RowLimitText(top - 1));
        gridQuery->show();
    } else {
        gridQuery->hide();
    }
}

// Searches again and tries to return to the same row. With an open result and no value given, it
// notes the keys of the current row and of the row before it; with no open result, a given value
// starts a search for that key.
void TkxModuleFind::RefreshSearch(const Variant& value)
{
    if (ResultOpen()) {
        TDataSet* ds = ResultSource()->DataSet();
        const QString keys = [this] {
            QStringList names;
            for (int i = 0; i < QueryMaker()->ResultFields.Count(); ++i) names << QueryMaker()->ResultFields.Items(i)->FieldName;
            // Locate takes several field names separated by semicolons, in the same order as the
            // values from GetValues.
            return names.join(u';');
        }();
        Variant first = value, second = value;
        if (value.IsEmpty() && !keys.isEmpty()) {
            // Read before Search, which closes the query. If the rows are 5, 7 and 9 with 7
            // current, first is 7 and second is 5.
            first = QueryMaker()->ResultFields.GetValues();
            try {
                ds->Prior();
                second = QueryMaker()->ResultFields.GetValues();
            } catch (const EkxBase&) {
            }
        }
        Search();
        try {
            // When the first row is no longer found, for example because it was deleted, the row
            // before it is used. A failing Locate is ignored, as the new result is already shown.
            if (!keys.isEmpty() && !first.IsEmpty() && !ResultSource()->DataSet()->Locate(keys, first))
                ResultSource()->DataSet()->Locate(keys, second);
        } catch (const EkxBase&) {
        }
    } else if (!value.IsEmpty()) {
        // As on showing the window, the value is visible through LocateValue during this search
        // only.
        d->locateValue = value;
        try {
            Search();
        } catch (const EkxBase&) {
        }
        d->locateValue = Variant();
    }
}

// Lets the user change the row limit and searches again; a click on the info bar also leads here.
// Cancelling, or text that is not a number, changes nothing.
void TkxModuleFind::ShowProperties()
{
    const int top = QueryMaker()->Top;
    QString text = top == 0 ? QStringLiteral("1000") : QString::number(top - 1);
    if (!InputTextDialog(QString(), kxModulFind::MaxRowsPrompt, text)) return;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) return;
    // The extra row is added back: 500 is stored as 501, so that SetResultDataSet can tell when
    // there are more. Zero and negative numbers are stored as 0.
    QueryMaker()->Top = n < 1 ? 0 : n + 1;
    Search();
}

void TkxModuleFind::RefreshResult() { RefreshSearch(Variant()); }

QAction* TkxModuleFind::AddSelectMenu()
{
    d->bottomBarVisible = true;
    if (BottomBar()) BottomBar()->show();
    QMenu* menu = AddMenu(QStringLiteral(" Selecciona "));
    return AddAction(QStringLiteral(" Selecciona "), menu, 0, QStringLiteral("actSelecciona"), QStringLiteral("F4"), [this] {
        // F4 does nothing until a search has been shown.
        if (ResultOpen()) SelectRecord();
    });
}

void TkxModuleFind::SetBottomBarVisible(bool flag)
{
    // Remembered as well as applied, because BeforeShowModule sets the bar from this value again.
    d->bottomBarVisible = flag;
    if (BottomBar()) BottomBar()->setVisible(flag);
    BevelBottom->setVisible(flag);
}

bool TkxModuleFind::MultiSelect() const { return d->multiSelect; }

void TkxModuleFind::GridDoubleClick()
{
    if (d->multiSelect && !gridQuery->GetSelectedField()) return;
    if (ResultOpen()) SelectRecord();
}

void TkxModuleFind::SetMultiSelect(bool flag)
{
    d->multiSelect = flag;
    gridQuery->ClickTogglesSelection = flag;
    const TDBGridOptions options = gridQuery->Options();
    // Editing in the grid is switched off while clicks toggle rows, and comes back with the single
    // selection.
    gridQuery->SetOptions(flag ? (options & ~TDBGridOptions(dgEditing)) : (options | dgEditing));
}

// Two selected rows with the keys 3, A and 4, B give 3, tab, A, bar, 4, tab, B. Without an open
// result or any row the text is empty, and it still replaces the link's ResultValue.
QString TkxModuleFind::ReturnSelectedKeys()
{
    QStringList rows;
    if (ResultOpen()) {
        TDataSet* ds = ResultSource()->DataSet();
        auto keys = [this] {
            QStringList values;
            // Reads the current record, so the caller has to move the dataset first. A key field
            // missing from the result is left out.
            for (int i = 0; i < QueryMaker()->ResultFields.Count(); ++i)
                if (TField* f = ResultSource()->DataSet()->FindField(QueryMaker()->ResultFields.Items(i)->FieldName))
                    values << f->AsString();
            return values.join(u'\t');
        };
        TBookmarkList& selected = gridQuery->SelectedRows();
        if (selected.Count() == 0) {
            if (!ds->IsEmpty()) rows << keys();
        } else {
            // Going through the bookmarks moves the current record; a bookmark that can no longer
            // be reached is skipped.
            for (int i = 0; i < selected.Count(); ++i)
                if (selected.GotoBookmark(selected.Item(i))) rows << keys();
        }
    }
    const QString text = rows.join(u'|');
    Link().ResultValue = text;
    return text;
}

bool TkxModuleFind::HasLinkValue() const
{
    // A value can be set and still give an empty text, which counts as no value too.
    return !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty();
}

// ------------------------------------------------------------ keys

void TkxModuleFind::TimerTimer()
{
    // Returning here leaves the timer running, so a key still held down only delays the search
    // until a later tick.
    if (!d->simple || !d->textChanged || !d->keyReleased) return;
    // Reset before the search, so that a failing search is not repeated by the timer and a change
    // made meanwhile is noticed.
    d->textChanged = false;
    Timer->stop();
    if (!edtTexto->text().trimmed().isEmpty()) {
        kxModuls::THourglass wait;
        DoSearch();
    } else {
        // Emptying the text box takes the result away instead of listing the whole table.
        SetResultDataSet(nullptr);
    }
}

// Returns true for the keys it uses, which then never reach the text box. Each press stops the
// timer, which cancels a pending search.
bool TkxModuleFind::EditKeyPress(QKeyEvent* e)
{
    d->keyReleased = false;
    Timer->stop();
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter picks the row only if the result belongs to the present text and has rows. After a
        // change it searches at once, without waiting for the timer, and a second Enter then
        // picks.
        if (!d->textChanged && ResultOpen() && !ResultSource()->DataSet()->IsEmpty()) {
            SelectRecord();
        } else {
            kxModuls::THourglass wait;
            DoSearch();
            d->textChanged = false;
        }
        return true;
    }
    if (key == Qt::Key_Escape) return true;
    // The keys below move through the result while the focus stays in the text box; without a
    // result the text box handles them itself.
    if (!ResultOpen()) return false;
    TDataSet* ds = ResultSource()->DataSet();
    if (key == Qt::Key_Up) { ds->Prior(); return true; }
    if (key == Qt::Key_Down) { ds->Next(); return true; }
    if ((e->modifiers() & Qt::ControlModifier) && key == Qt::Key_End) { ds->Last(); return true; }
    if ((e->modifiers() & Qt::ControlModifier) && key == Qt::Key_Home) { ds->First(); return true; }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // The grid does the paging, since it knows its page size. The copy carries no modifiers
        // and passes GridKeyPress, which leaves these keys alone.
        QKeyEvent copy(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(gridQuery, &copy);
        return true;
    }
    return false;
}

// Enter picks, Escape closes the result and goes back to the input. In simple mode, Backspace and
// typing in the grid also lead back to the text box.
bool TkxModuleFind::GridKeyPress(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (ResultOpen()) SelectRecord();
        return true;
    }
    if (key == Qt::Key_Escape) {
        SetResultDataSet(nullptr);
        if (d->simple) {
            edtTexto->clear();
            edtTexto->setFocus();
        } else {
            Sheet->setFocus();
        }
        return true;
    }
    // The remaining keys serve the text box, which the advanced mode does not show.
    if (!d->simple) return false;
    if (key == Qt::Key_Backspace) {
        edtTexto->clear();
        edtTexto->setFocus();
        return true;
    }
    const QString text = e->text();
    // Characters from the space to the small z start a new text in place of the old one;
    // combinations with Ctrl are left to the grid.
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 122 && !(e->modifiers() & Qt::ControlModifier)) {
        edtTexto->setFocus();
        edtTexto->setText(text);
        edtTexto->setCursorPosition(1);
        // This press did not go through EditKeyPress, so the flag and the timer are set by hand; a
        // flag left at false would hold the search back.
        d->keyReleased = true;
        Timer->start();
        return true;
    }
    return false;
}

bool TkxModuleFind::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtTexto) {
        // The answer is final here: keys EditKeyPress does not use go straight to the text box,
        // without the base filter.
        if (event->type() == QEvent::KeyPress) return EditKeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease) {
            auto* e = static_cast<QKeyEvent*>(event);
            // A held key sends releases as it repeats; only the real one may start the waiting
            // time.
            if (e->isAutoRepeat()) return false;
            d->keyReleased = true;
            // Enter has already searched or picked on its press, so its release starts no timer.
            if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) Timer->start();
        }
    } else if (watched == gridQuery && event->type() == QEvent::KeyPress) {
        // Keys the grid handler does not use go on to the base filter below.
        if (GridKeyPress(static_cast<QKeyEvent*>(event))) return true;
    } else if (watched == InfoBar() && event->type() == QEvent::MouseButtonRelease) {
        ShowProperties();
        return true;
    }
    return TkxModuleViewsForm::eventFilter(watched, event);
}

void TkxModuleFind::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        // An empty value asks for the current row to be found again after the search; without an
        // open result F5 does nothing.
        RefreshSearch(Variant());
        return;
    }
    TkxModuleViewsForm::keyPressEvent(event);
}
