/*
 * Builds a window with a search row, a tree and a grid, and turns keys, clicks and timer ticks
 * into calls on virtual hooks. The constructor makes and connects the widgets, and an event filter
 * sees the keys of the box and the grid before they do. Flags in Private, for changed text and for
 * a released key, decide when the timer hands the box's text to Buscar. LoadUserSettings has to
 * run before the first BeforeShowModule, which applies the tree width it read, checks the columns
 * and repeats the last search.
 */
#include "accounting/ui/qzZEV500pc.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxVieBar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace accounting {

namespace {

const QString k500Grid = QStringLiteral("Grid");
const QString k500TreeView = QStringLiteral("TreeView");
const QString k500Texto = QStringLiteral("Texto");
// The fold button's caption in the symbol font: "6" (down) folded, "5" (up) open.
const QString k500Plegado = QStringLiteral("6");
const QString k500Desplegado = QStringLiteral("5");
// Width of the tree in pixels until the user has a stored one; the next constant is the panel's
// height with only the search row showing.
constexpr int k500AnchoArbol = 190;
constexpr int k500AltoPlegado = 39;
const QColor k500ColorPanel(0xDD, 0xDD, 0xDD);

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace

// The timer searches only when cambiado and teclaSoltada are both true. programa keeps text
// written by PonerTexto from counting as typed, and mostrada makes the set-up in BeforeShowModule
// run once.
struct TqzZEV500pc::Private {
    bool cambiado = false;     // typed since the last search
    bool teclaSoltada = true;  // a key was released since the last key down
    bool programa = false;     // the program is writing the box
    bool mostrada = false;     // the first show has run
    // Stored width, used for the first layout and as the answer of AnchoArbol while the splitter
    // has no sizes yet.
    int anchoArbol = k500AnchoArbol;
};

TqzZEV500pc::TqzZEV500pc(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    SetTitle(QStringLiteral("Plan Contable"));
    // Enter belongs to the search box and the list.
    EnterAsTab = false;
    resize(760, 480);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel = new QWidget(ClientArea());
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setAutoFillBackground(true);
    QPalette pp = Panel->palette();
    pp.setColor(QPalette::Window, k500ColorPanel);
    Panel->setPalette(pp);
    auto* panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(8, 8, 8, 4);
    auto* row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Buscar:"), Panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtTexto = new QLineEdit(Panel);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    QFont textFont(QStringLiteral("Verdana"));
    textFont.setPointSize(10);
    edtTexto->setFont(textFont);
    SpeedButton = new QToolButton(Panel);
    SpeedButton->setObjectName(QStringLiteral("SpeedButton"));
    SpeedButton->setAutoRaise(true);
    SpeedButton->setFixedSize(23, 22);
    SpeedButton->setArrowType(Qt::DownArrow);
    SpeedButton->setText(k500Plegado);
    // A click on the button leaves the focus where it was, so the user can go on typing in the
    // box.
    SpeedButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(Label1);
    row->addWidget(edtTexto, 1);
    row->addWidget(SpeedButton);
    panelLayout->addLayout(row);
    PanelOptions = new QWidget(Panel);
    PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
    PanelOptions->setFixedHeight(95);
    auto* optionsLayout = new QVBoxLayout(PanelOptions);
    optionsLayout->setContentsMargins(1, 1, 1, 1);
    OptionsSheet = new TkxDataSheet(PanelOptions);
    OptionsSheet->setObjectName(QStringLiteral("DataSheet"));
    OptionsSheet->SetColor(Qt::white);
    OptionsSheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    OptionsSheet->SetCaptionWidth(200);
    optionsLayout->addWidget(OptionsSheet);
    panelLayout->addWidget(PanelOptions);
    PanelOptions->hide();
    Panel->setFixedHeight(k500AltoPlegado);
    layout->addWidget(Panel);

    PanelBase = new QWidget(ClientArea());
    PanelBase->setObjectName(QStringLiteral("PanelBase"));
    auto* baseLayout = new QHBoxLayout(PanelBase);
    baseLayout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, PanelBase);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    TreePlanContable = new QWidget(Splitter);
    TreePlanContable->setObjectName(QStringLiteral("TreePlanContable"));
    TreePlanContable->setMinimumWidth(35);
    auto* treeLayout = new QVBoxLayout(TreePlanContable);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView = new QTreeWidget(TreePlanContable);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(19);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setAutoExpandDelay(0);
    TreeView->setMouseTracking(true);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    treeLayout->addWidget(TreeView);
    DesignPanel = new QWidget(Splitter);
    DesignPanel->setObjectName(QStringLiteral("DesignPanel"));
    Splitter->addWidget(TreePlanContable);
    Splitter->addWidget(DesignPanel);
    // Index 1 is the list: it takes the extra width when the window grows, and the tree keeps its
    // own.
    Splitter->setStretchFactor(1, 1);
    baseLayout->addWidget(Splitter);
    layout->addWidget(PanelBase, 1);

    auto* designLayout = new QVBoxLayout(DesignPanel);
    designLayout->setContentsMargins(0, 0, 0, 0);
    FdsGrid = new TDataSource(this);
    FdsGrid->setObjectName(QStringLiteral("FdsGrid"));
    DBGrid = new TkxGridPanel(DesignPanel);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->CreateGrid();
    DBGrid->ViewBar()->hide();
    DBGrid->SetDataSource(FdsGrid);
    designLayout->addWidget(DBGrid);
    gridQuery = DBGrid->Grid();
    gridQuery->setObjectName(QStringLiteral("gridQuery"));
    // Adds the line flags to the options the grid already has and clears both editor flags.
    // Without a cell editor, typed characters stay with the grid, where the event filter can pass
    // them to the box.
    gridQuery->SetOptions((gridQuery->Options() | dgColLines | dgRowLines) & ~TDBGridOptions(dgAlwaysShowEditor) &
                          ~TDBGridOptions(dgEditing));
    gridQuery->SetReadOnly(true);
    gridQuery->CurrentRowColor = QColor(0xFF, 0xFF, 0xC4);
    gridQuery->setCursor(Qt::PointingHandCursor);
    gridQuery->OnDblClick = [this](TkxCustomDBGrid*) {
        TDataSet* ds = ListDataSet();
        if (ds && ds->Active() && !ds->IsEmpty()) AbrirSeleccion();
    };
    // The columns are written at once on each change; SaveUserSettings here does not write them.
    gridQuery->OnLayoutChanged = [this](TkxCustomDBGrid*) { WriteUserObject(k500Grid, DBGrid->Storage()); };
    gridQuery->installEventFilter(this);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // The timer is not single-shot: it ticks every 250 ms until TimerTimer runs a search or the
    // next key press stops it.
    Timer->setInterval(250);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    // textChanged also fires for setText and clear, which ListaKeyPress relies on to mark its text
    // as typed. Only writes made while programa is set are left out.
    connect(edtTexto, &QLineEdit::textChanged, this, [this] {
        if (!d->programa) d->cambiado = true;
    });
    edtTexto->installEventFilter(this);
    connect(SpeedButton, &QToolButton::clicked, this, [this] { AlternarOpciones(); });
    connect(TreeView, &QTreeWidget::itemClicked, this, [this] { ArbolClick(); });

    // "&Lista": the list's popup menu, item by item.
    ListMenu = AddMenu(QStringLiteral("&Lista"), QStringLiteral("ListMenuItem"));
    // The entries are copied once, with submenus one level deep. Each copy triggers the grid's own
    // action, so those actions have to live as long as this menu.
    for (QAction* item : DBGrid->GridMenu()->actions()) {
        if (item->isSeparator()) {
            AddMenuSeparator(ListMenu);
        } else if (QMenu* sub = item->menu()) {
            auto* copy = new QMenu(item->text(), ListMenu);
            ListMenu->addMenu(copy);
            for (QAction* subItem : sub->actions()) {
                if (subItem->isSeparator()) copy->addSeparator();
                else AddAction(subItem->text(), copy, 0, QString(), QString(), [subItem] { subItem->trigger(); });
            }
        } else {
            AddAction(item->text(), ListMenu, 0, QString(), QString(), [item] { item->trigger(); });
        }
    }
}

TqzZEV500pc::~TqzZEV500pc()
{
    // Child widgets are deleted after this body, by the base classes. Dropping the callback keeps
    // a late layout change from writing settings through a half-destroyed window.
    if (gridQuery) gridQuery->OnLayoutChanged = nullptr;
    Timer->stop();
}

// ------------------------------------------------------------ list

TDataSet* TqzZEV500pc::ListDataSet() const { return FdsGrid->DataSet(); }

bool TqzZEV500pc::ListaAbierta() const
{
    TDataSet* ds = ListDataSet();
    return ds && ds->Active();
}

bool TqzZEV500pc::TextoCambiado() const { return d->cambiado; }

// setText emits textChanged before it returns, so raising programa around this single call is
// enough to keep the text from being marked.
void TqzZEV500pc::PonerTexto(const QString& text)
{
    d->programa = true;
    edtTexto->setText(text);
    d->programa = false;
    edtTexto->selectAll();
}

// The hook gets the text as its argument; while it runs, the box still shows the previous text.
void TqzZEV500pc::SetBusqueda(const QString& text)
{
    Buscar(text);
    PonerTexto(text);
}

// ------------------------------------------------------------ options and tree

bool TqzZEV500pc::OpcionesAbiertas() const { return !PanelOptions->isHidden(); }

void TqzZEV500pc::AlternarOpciones()
{
    if (!OpcionesAbiertas()) {
        // The panel's height is fixed, so it must be enlarged by hand to make room: 39 + 1 + 95 +
        // 5 gives 140 pixels with the options open.
        Panel->setFixedHeight(k500AltoPlegado + 1 + PanelOptions->height() + 5);
        PanelOptions->show();
        SpeedButton->setText(k500Desplegado);
        SpeedButton->setArrowType(Qt::UpArrow);
        return;
    }
    PanelOptions->hide();
    Panel->setFixedHeight(k500AltoPlegado);
    SpeedButton->setText(k500Plegado);
    SpeedButton->setArrowType(Qt::DownArrow);
    // Runs before the search, so that a subclass can take over the edited options and the search
    // already uses them.
    OpcionesCerradas();
    Buscar(edtTexto->text());
}

int TqzZEV500pc::AnchoArbol() const
{
    // Before the splitter is laid out its sizes may be missing or zero; the stored width is
    // returned then, so a caller does not get 0.
    const QList<int> sizes = Splitter->sizes();
    return sizes.isEmpty() || sizes.first() <= 0 ? d->anchoArbol : sizes.first();
}

// ------------------------------------------------------------ settings

void TqzZEV500pc::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    d->anchoArbol = ReadUserInteger(k500TreeView, k500AnchoArbol);
    ReadUserObject(k500Grid, DBGrid->Storage());
}

void TqzZEV500pc::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    // Until the first show the splitter has not received the stored width, and saving its size
    // would overwrite the user's value with an accidental one.
    if (d->mostrada) WriteUserInteger(k500TreeView, AnchoArbol());
    WriteUserString(k500Texto, edtTexto->text());
}

void TqzZEV500pc::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    // Later shows keep the folding, the width and the search as the user left them.
    if (d->mostrada) return;
    d->mostrada = true;
    PanelOptions->hide();
    Panel->setFixedHeight(k500AltoPlegado);
    SpeedButton->setText(k500Plegado);
    // A window 760 wide with a stored width of 190 gives 190 and 570. The list gets at least 100
    // even when the stored width nearly fills the window.
    Splitter->setSizes({d->anchoArbol, qMax(width() - d->anchoArbol, 100)});
    // Columns that still follow the data set, or a single column, are taken to mean that no layout
    // was stored, and the defaults are applied. An exception from this is dropped so that the
    // window still opens.
    if (gridQuery->Columns().FollowsDataSet() || gridQuery->Columns().Count() == 1) {
        try {
            SetGridColumns(DBGrid->DefaultColumns, gridQuery);
        } catch (const std::exception&) {
        }
    }
    const QString texto = ReadUserString(k500Texto, QString());
    // With no stored text nothing is searched here, and the list stays as the subclass set it up.
    if (!texto.isEmpty()) SetBusqueda(texto);
    edtTexto->setFocus();
}

// ------------------------------------------------------------ commands

void TqzZEV500pc::ExecuteCommand(uint8_t kind)
{
    switch (kind) {
    case 0: NuevaCuenta(); break;
    case 2: BorrarCuenta(); break;
    case 4: Refrescar(); break;
    // Kinds 7 to 10 become directions 0 to 3; 9, for instance, asks for the next row.
    case 7: case 8: case 9: case 10: Navegar(kind - 7); break;
    case 1: case 5: break;
    default: TkxModuleStoreForm::ExecuteCommand(kind); break;
    }
}

void TqzZEV500pc::Find()
{
    if (ListaAbierta()) DBGrid->Find();
}

// ------------------------------------------------------------ keys

void TqzZEV500pc::TimerTimer()
{
    // While a key is held down the tick does nothing and the timer goes on. The mark is cleared
    // before Buscar, so a change arriving during the search would be marked anew.
    if (d->cambiado && d->teclaSoltada) {
        d->cambiado = false;
        Timer->stop();
        Buscar(edtTexto->text());
    }
}

// Returns true when the key is used up here and must not reach the box. Stopping the timer on each
// press makes the 250 ms count from the last release, so fast typing ends in one search.
bool TqzZEV500pc::TextoKeyDown(QKeyEvent* e)
{
    d->teclaSoltada = false;
    Timer->stop();
    if (IsEnter(e)) return TextoEnter();
    if (e->key() == Qt::Key_Escape) return true;
    if (!ListaAbierta()) return false;
    TDataSet* ds = ListDataSet();
    switch (e->key()) {
    // Only the grid knows how many rows make a page, so the key is replayed there and the focus
    // comes back. The copy passes through this window's event filter too, but ListaKeyPress lets
    // it through because a page key carries no text.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        gridQuery->setFocus();
        QKeyEvent copy(QEvent::KeyPress, e->key(), e->modifiers());
        QApplication::sendEvent(gridQuery, &copy);
        edtTexto->setFocus();
        return true;
    }
    case Qt::Key_End: ds->Last(); return true;
    case Qt::Key_Home: ds->First(); return true;
    case Qt::Key_Up: ds->Prior(); return true;
    case Qt::Key_Down: ds->Next(); return true;
    default: return false;
    }
}

// Unmarked text over a non-empty list means the rows already answer it, so Enter opens the current
// one. After a search the mark is cleared, which keeps the timer from repeating it.
bool TqzZEV500pc::TextoEnter()
{
    if (d->cambiado) {
        Buscar(edtTexto->text());
    } else {
        TDataSet* ds = ListDataSet();
        if (ds && ds->Active() && !ds->IsEmpty()) {
            AbrirSeleccion();
            return true;
        }
        Buscar(edtTexto->text());
    }
    d->cambiado = false;
    return true;
}

// Returns true when the key was handled here; false leaves it to the grid, as with the arrows,
// which carry no text.
bool TqzZEV500pc::ListaKeyPress(QKeyEvent* e)
{
    if (IsEnter(e)) {
        TDataSet* ds = ListDataSet();
        if (ds && ds->Active() && !ds->IsEmpty()) AbrirSeleccion();
        return true;
    }
    if (e->key() == Qt::Key_Backspace) {
        // Clearing a non-empty box marks it as changed, so the release of Backspace starts the
        // timer and the empty text is searched.
        edtTexto->clear();
        edtTexto->setFocus();
        return true;
    }
    const QString text = e->text();
    // Ctrl and Alt combinations are left alone so that shortcuts keep working from the list.
    if (text.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const char16_t c = text[0].unicode();
    // The range is by character code: "4" and "k" go to the box, while "{" and accented letters
    // lie above "z" and stay with the grid.
    if (c < u' ' || c > u'z') return false;
    edtTexto->setFocus();
    edtTexto->setText(text); // typed: marked as changed
    // The cursor goes behind the character, so the next one typed is appended: "4" and then "3"
    // give "43".
    edtTexto->setCursorPosition(1);
    // The key is still down at this point. Its release, seen by the filter on either widget, sets
    // the flag again and starts the timer.
    d->teclaSoltada = false;
    Timer->stop();
    return true;
}

bool TqzZEV500pc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtTexto) {
        if (event->type() == QEvent::KeyPress) {
            if (TextoKeyDown(static_cast<QKeyEvent*>(event))) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* e = static_cast<QKeyEvent*>(event);
            // A held key produces repeated release events; ignoring them delays the search until
            // the key is really let go.
            if (!e->isAutoRepeat()) {
                d->teclaSoltada = true;
                // Enter has already searched or opened a row on its press, so its release must not
                // start another wait.
                if (!IsEnter(e)) Timer->start();
            }
        }
    } else if (watched == gridQuery) {
        if (event->type() == QEvent::KeyPress && ListaKeyPress(static_cast<QKeyEvent*>(event))) return true;
        // The key that moved the focus to the box is released there.
        if (event->type() == QEvent::KeyRelease && edtTexto->hasFocus()) {
            d->teclaSoltada = true;
            Timer->start();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

} // namespace accounting
