/*
 * Runs a search form: a text box over a result grid, where typing filters the result and a chosen
 * row is handed on through AcceptRecord. A changed text sets a pending flag; releasing the key
 * starts a timer, and its tick searches once no key is held. Enter searches at once while a change
 * is pending and otherwise accepts the current row. The event filter routes the keys of both
 * controls, so navigation keys in the box move the result and characters typed in the grid go to
 * the box. The row limit and the grid layout are kept in the settings.
 */
#include "framework/windows/kxLocateForm.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxVieBar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const QString kxLocateForm::MaxRowsCaption = QStringLiteral("Nº Máx.de Filas en Resultado");
const QString kxLocateForm::MinRowsMessage = QStringLiteral("El número minímo permitido son 100");
const QString kxLocateForm::MaxRowsMessage = QStringLiteral("El número máximo permitido son 5000");
const QString kxLocateForm::FoldedGlyph = QStringLiteral("6");
const QString kxLocateForm::OpenGlyph = QStringLiteral("5");

namespace {
const QColor kLocatePanelColour(0xDD, 0xDD, 0xDD);
// Serves both as the name of the option in the data sheet and as the key of the common setting.
// Renaming it would lose the value already stored.
const QString kMaxRows = QStringLiteral("MaxRows");
const QString kGrid = QStringLiteral("Grid");
constexpr int kFoldedTop = 40; // the options panel's top inside Panel

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
} // namespace

// The state that links the typing, the timer and the search. The source is a child of the form and
// the option node was made by the options sheet, so neither pointer is freed here.
struct TkxLocateForm::Private {
    TDataSource* source = nullptr;
    TkxInputFields fields;
    TkxDataSheetNode* maxRows = nullptr;
    // The text has changed since the last search started from typing. The timer and Enter both act
    // on it.
    bool pending = false;
    // False from a key press until its real release, so no search starts while a key is held down.
    bool keyUp = true;
    // True while the form itself sets the text, so that the change does not count as typing.
    bool quiet = false;
};

TkxLocateForm::TkxLocateForm(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    if (BottomBar()) BottomBar()->show();
    // Enter must reach the text box.
    EnterAsTab = false;
    resize(593, 399);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);

    auto* design = new QVBoxLayout(ClientArea());
    design->setContentsMargins(0, 0, 0, 0);
    design->setSpacing(0);
    Panel = new QWidget(ClientArea());
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setAutoFillBackground(true);
    QPalette pp = Panel->palette();
    pp.setColor(QPalette::Window, kLocatePanelColour);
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
    edtTexto->setMinimumWidth(200);
    SpeedButton = new QToolButton(Panel);
    SpeedButton->setObjectName(QStringLiteral("SpeedButton"));
    SpeedButton->setAutoRaise(true);
    SpeedButton->setFixedSize(23, 22);
    SpeedButton->setFont(QFont(QStringLiteral("Webdings")));
    SpeedButton->setArrowType(Qt::DownArrow);
    SpeedButton->setText(kxLocateForm::FoldedGlyph);
    // A click on the button must not take the focus from the text box.
    SpeedButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(Label1);
    row->addWidget(edtTexto, 1);
    row->addWidget(SpeedButton);
    panelLayout->addLayout(row);
    PanelOptions = new QWidget(Panel);
    PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
    PanelOptions->setFixedHeight(89);
    auto* optionsLayout = new QVBoxLayout(PanelOptions);
    optionsLayout->setContentsMargins(1, 1, 1, 1);
    OptionsSheet = new TkxDataSheet(PanelOptions);
    OptionsSheet->setObjectName(QStringLiteral("DataSheet"));
    OptionsSheet->SetColor(Qt::white);
    OptionsSheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    OptionsSheet->SetCaptionWidth(200);
    QPalette sp = OptionsSheet->palette();
    sp.setColor(QPalette::ButtonText, QColor(0, 0, 0x80));
    OptionsSheet->setPalette(sp);
    optionsLayout->addWidget(OptionsSheet);
    panelLayout->addWidget(PanelOptions);
    PanelOptions->hide();
    Panel->setFixedHeight(kFoldedTop - 1);
    design->addWidget(Panel);

    auto* panGrid = new QWidget(ClientArea());
    panGrid->setObjectName(QStringLiteral("panGrid"));
    auto* gridLayout = new QVBoxLayout(panGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    d->source = new TDataSource(this);
    d->source->setObjectName(QStringLiteral("FdsGrid"));
    DBGrid = new TkxGridPanel(panGrid);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetColor(kLocatePanelColour);
    // Must come before Grid() is taken below: until the panel has created its grid, that pointer
    // is null.
    DBGrid->CreateGrid();
    DBGrid->ViewBar()->hide();
    DBGrid->SetDataSource(d->source);
    gridLayout->addWidget(DBGrid, 1);
    mfTabSet = new QTabBar(panGrid);
    mfTabSet->setObjectName(QStringLiteral("mfTabSet"));
    mfTabSet->setFixedHeight(25);
    mfTabSet->hide();
    gridLayout->addWidget(mfTabSet);
    design->addWidget(panGrid, 1);

    gridQuery = DBGrid->Grid();
    gridQuery->setObjectName(QStringLiteral("gridQuery"));
    // Leaves the grid without columns of its own; BeforeShowModule fills in the default ones when
    // no layout has been loaded.
    gridQuery->Columns().Clear();
    gridQuery->SetFixedColor(kLocatePanelColour);
    gridQuery->SetOptions((gridQuery->Options() | dgColLines | dgRowLines) & ~TDBGridOptions(dgAlwaysShowEditor) &
                          ~TDBGridOptions(dgEditing));
    gridQuery->SetReadOnly(true);
    gridQuery->CurrentRowColor = QColor(0xFF, 0xFF, 0xC4); // $C4FFFF: light yellow
    gridQuery->setCursor(Qt::PointingHandCursor);
    gridQuery->OnDblClick = [this](TkxCustomDBGrid*) {
        if (ResultOpen()) AcceptIfAny();
    };
    // The layout is stored at the moment the user changes it and does not wait for the form to
    // close.
    gridQuery->OnLayoutChanged = [this](TkxCustomDBGrid*) { StoreGridLayout(); };
    gridQuery->installEventFilter(this);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // A repeating timer. It keeps ticking until TimerTimer starts a search or the next key press
    // stops it.
    Timer->setInterval(250);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(edtTexto, &QLineEdit::textChanged, this, [this] {
        if (!d->quiet) d->pending = true;
    });
    edtTexto->installEventFilter(this);
    connect(SpeedButton, &QToolButton::clicked, this, [this] { ToggleOptions(); });

    // "&Lista": the grid panel's popup menu, then "Refrescar" (F5).
    ListMenu = AddMenu(QStringLiteral("&Lista"), QStringLiteral("ListMenuItem"));
    // Copies the panel's menu two levels deep. Each copy triggers the original action, so the work
    // stays in the panel. The texts are taken once, here; later changes to the original items do
    // not show in this menu.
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
    AddMenuSeparator(ListMenu);
    AddAction(QStringLiteral("Refrescar"), ListMenu, 0, QStringLiteral("actRefrescar"), QStringLiteral("F5"),
              [this] { RefreshResult(Variant()); });
}

TkxLocateForm::~TkxLocateForm()
{
    // The grid is a child widget and is destroyed after this part of the form and its private data
    // are gone. Without the reset, a layout change in between would call StoreGridLayout on a form
    // half taken down.
    if (gridQuery) gridQuery->OnLayoutChanged = nullptr;
    Timer->stop();
}

// ------------------------------------------------------------ result

void TkxLocateForm::SetDataSet(TDataSet* dataSet) { d->source->SetDataSet(dataSet); }
TDataSet* TkxLocateForm::GetDataSet() const { return d->source->DataSet(); }
void TkxLocateForm::SetDefaultColumns(const QString& text) { DBGrid->DefaultColumns = text; }
QString TkxLocateForm::GetDefaultColumns() const { return DBGrid->DefaultColumns; }
TkxInputFields& TkxLocateForm::InputFields() const { return d->fields; }
bool TkxLocateForm::SearchPending() const { return d->pending; }

// False without a dataset and with a closed one. An open result may still have no rows, which
// AcceptIfAny checks as well.
bool TkxLocateForm::ResultOpen() const
{
    TDataSet* ds = GetDataSet();
    return ds && ds->Active();
}

void TkxLocateForm::Search(const QString& text)
{
    // Lives until the function is left, so the cursor also comes back when the search throws.
    kxModuls::THourglass wait;
    RunSearch(text);
}

// textChanged is emitted inside setText, so the flag needs to be up just for that call. The text
// ends up selected, and the next character typed replaces it.
void TkxLocateForm::SetTextQuietly(const QString& text)
{
    d->quiet = true;
    edtTexto->setText(text);
    d->quiet = false;
    edtTexto->selectAll();
}

void TkxLocateForm::SetSearchText(const QString& text)
{
    // Searches first: if that throws, the text box still shows the old text.
    Search(text);
    SetTextQuietly(text);
}

void TkxLocateForm::AcceptIfAny()
{
    TDataSet* ds = GetDataSet();
    if (ds && ds->Active() && !ds->IsEmpty()) AcceptRecord();
}

void TkxLocateForm::NavigateResult(int kind)
{
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active()) return;
    switch (kind) {
    case 0: ds->First(); break;
    case 1: ds->Prior(); break;
    case 2: ds->Next(); break;
    case 3: ds->Last(); break;
    default: break;
    }
}

// ------------------------------------------------------------ options

TkxDataSheetNode* TkxLocateForm::AddMaxRowsOption()
{
    // A second call returns the node that exists, so the option appears once.
    if (d->maxRows) return d->maxRows;
    TkxDataSheetNode* node = OptionsSheet->Add(kxLocateForm::MaxRowsCaption, kMaxRows, ntInteger);
    node->SetValue(kxLocateForm::DefaultMaxRows);
    // Replaces how the option takes typed text. Both limits are themselves allowed; a number
    // beyond them stops with a message and the old value stays.
    node->OnSetText = [](TkxDataSheetNode* n, const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok) return; // not a number: the value stays
        if (value < kxLocateForm::MinMaxRows) RaiseStop(kxLocateForm::MinRowsMessage);
        if (value > kxLocateForm::MaxMaxRows) RaiseStop(kxLocateForm::MaxRowsMessage);
        n->SetValue(value);
    };
    d->maxRows = node;
    return node;
}

TkxDataSheetNode* TkxLocateForm::MaxRowsOption() const { return d->maxRows; }

int TkxLocateForm::GetMaxRows() const
{
    // Forms that never added the option work with the default limit.
    if (!d->maxRows) return kxLocateForm::DefaultMaxRows;
    return d->maxRows->GetAsInteger();
}

QAction* TkxLocateForm::AddOkMenu()
{
    QMenu* menu = AddMenu(QStringLiteral("   OK   "), QStringLiteral("OkMenuItem"));
    return AddAction(QStringLiteral("   OK   "), menu, 0, QStringLiteral("actOK"), QStringLiteral("F4"), [this] {
        if (ResultOpen()) AcceptRecord();
    });
}

// isHidden tells whether the panel itself was hidden, so the answer is right even before the form
// is on the screen, when isVisible would still be false.
bool TkxLocateForm::OptionsOpen() const { return !PanelOptions->isHidden(); }

// Opening just makes room: 40 + 89 + 5 = 134 pixels, against 39 when folded. Folding is what
// applies the options: it saves them and searches again with the current text, so a new row limit
// takes effect.
void TkxLocateForm::ToggleOptions()
{
    if (!OptionsOpen()) {
        Panel->setFixedHeight(kFoldedTop + PanelOptions->height() + 5);
        PanelOptions->show();
        SpeedButton->setText(kxLocateForm::OpenGlyph);
        SpeedButton->setArrowType(Qt::UpArrow);
        return;
    }
    Panel->setFixedHeight(kFoldedTop - 1);
    PanelOptions->hide();
    SpeedButton->setText(kxLocateForm::FoldedGlyph);
    SpeedButton->setArrowType(Qt::DownArrow);
    SaveOptions();
    Search(edtTexto->text());
}

void TkxLocateForm::SaveOptions()
{
    if (d->maxRows) WriteCommonInteger(kMaxRows, GetMaxRows());
}

// ------------------------------------------------------------ settings

void TkxLocateForm::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    if (d->maxRows) d->maxRows->SetValue(ReadCommonInteger(kMaxRows, kxLocateForm::DefaultMaxRows));
    // The storage works on the grid itself, so reading it changes the columns and fonts at once.
    ReadUserObject(kGrid, DBGrid->Storage());
}

void TkxLocateForm::SaveUserSettings() { TkxModuleStoreForm::SaveUserSettings(); }

void TkxLocateForm::StoreGridLayout() { WriteUserObject(kGrid, DBGrid->Storage()); }

void TkxLocateForm::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    PanelOptions->hide();
    Panel->setFixedHeight(kFoldedTop - 1);
    SpeedButton->setText(kxLocateForm::FoldedGlyph);
    // Fills in the default columns when the grid has none of its own or a single one. A stored
    // layout with more columns stays as the user left it, provided it was loaded before.
    if (gridQuery->Columns().FollowsDataSet() || gridQuery->Columns().Count() == 1) {
        // Default columns that cannot be set must not keep the form from opening; the grid then
        // goes on with the columns it has.
        try {
            SetGridColumns(DBGrid->DefaultColumns, gridQuery);
        } catch (const std::exception&) {
        }
    }
    // A value passed in by the caller wins over InitialText and is searched for. InitialText is
    // just placed in the box, selected, while the search runs with an empty text.
    const Variant& input = Link().InputValue;
    if (!input.IsNull() && !input.ToString().isEmpty()) {
        const QString text = input.ToString();
        Search(text);
        SetTextQuietly(text);
    } else if (!InitialText.isEmpty()) {
        Search(QString());
        SetTextQuietly(InitialText);
    }
    edtTexto->setFocus();
}

// ------------------------------------------------------------ commands

void TkxLocateForm::ExecuteCommand(uint8_t kind)
{
    TkxModuleStoreForm::ExecuteCommand(kind);
    switch (kind) {
    case 0: NewRecord(); break;
    case 2: DeleteRecord(); break;
    case 4: RefreshResult(Variant()); break;
    // Maps 7 to 10 onto 0 to 3 of NavigateResult: 9 becomes 2 and moves to the next row.
    case 7: case 8: case 9: case 10: NavigateResult(kind - 7); break;
    default: break;
    }
}

void TkxLocateForm::Find()
{
    TkxModuleStoreForm::Find();
    if (ResultOpen()) DBGrid->Find();
}

// ------------------------------------------------------------ keys

void TkxLocateForm::TimerTimer()
{
    // While a key is down nothing happens and the timer goes on ticking. The flag and the timer
    // are reset before the search, so a tick during it cannot start a second one and a failed
    // search is not repeated.
    if (d->pending && d->keyUp) {
        d->pending = false;
        Timer->stop();
        Search(edtTexto->text());
    }
}

// Returns true when the key has been used up. Any key pressed, also one not handled here, holds
// off the waiting search until it is released.
bool TkxLocateForm::TextKeyDown(QKeyEvent* e)
{
    d->keyUp = false;
    Timer->stop();
    if (IsEnter(e)) return false; // handled as a typed character
    if (!ResultOpen()) return false;
    TDataSet* ds = GetDataSet();
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The grid knows how many rows make a page, so the key is sent on to it. It gets the focus
        // for that time, and the events are processed before the focus returns to the box.
        gridQuery->setFocus();
        QKeyEvent copy(QEvent::KeyPress, e->key(), e->modifiers());
        QApplication::sendEvent(gridQuery, &copy);
        QApplication::processEvents();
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

bool TkxLocateForm::TextKeyPress(QKeyEvent* e)
{
    if (IsEnter(e)) {
        TDataSet* ds = GetDataSet();
        // With a change pending the rows shown belong to the old text, so Enter searches instead
        // of accepting one of them. It also searches again when there is no row to accept.
        if (d->pending) {
            Search(edtTexto->text());
        } else if (ds && ds->Active() && !ds->IsEmpty()) {
            AcceptRecord();
            return true; // the pending flag stays as it was
        } else {
            Search(edtTexto->text());
        }
        d->pending = false;
        return true;
    }
    return false;
}

bool TkxLocateForm::GridKeyPress(QKeyEvent* e)
{
    if (IsEnter(e)) {
        if (ResultOpen()) AcceptIfAny();
        return true;
    }
    if (e->key() == Qt::Key_Backspace) {
        // Starts a new search text: clearing a filled box counts as typing and sets the pending
        // flag.
        edtTexto->clear();
        edtTexto->setFocus();
        return true;
    }
    const QString text = e->text();
    if (text.size() != 1) return false;
    const char16_t c = text[0].unicode();
    // Character 2 is what Ctrl+B produces as text. The second test catches the key when the letter
    // arrives instead.
    if (c == 2 || (e->key() == Qt::Key_B && (e->modifiers() & Qt::ControlModifier))) {
        Find();
        return true;
    }
    // Takes the characters from space (32) to z (122); others stay with the grid.
    if (c >= 32 && c <= 122 && !(e->modifiers() & Qt::ControlModifier)) {
        edtTexto->setFocus();
        edtTexto->setText(text); // counts as typing
        // Puts the cursor behind the character, so that typing a and then b gives ab. The key is
        // still down here, hence the same state as after TextKeyDown.
        edtTexto->setCursorPosition(1);
        d->keyUp = false;
        Timer->stop();
        return true;
    }
    return false;
}

bool TkxLocateForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtTexto) {
        if (event->type() == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(event);
            // The order matters: TextKeyDown marks the key as held and stops the timer before
            // TextKeyPress may search on Enter.
            if (TextKeyDown(e)) return true;
            if (TextKeyPress(e)) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* e = static_cast<QKeyEvent*>(event);
            // A held key can send releases marked as repeats. Ignoring them keeps the search
            // waiting for the real release.
            if (!e->isAutoRepeat()) {
                d->keyUp = true;
                // Enter has already searched or accepted when it went down, so its release starts
                // no timer.
                if (!IsEnter(e)) Timer->start();
            }
        }
    } else if (watched == gridQuery) {
        if (event->type() == QEvent::KeyPress && GridKeyPress(static_cast<QKeyEvent*>(event))) return true;
        // The key that moved the focus to the text box is released there.
        if (event->type() == QEvent::KeyRelease && edtTexto->hasFocus()) {
            d->keyUp = true;
            Timer->start();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
