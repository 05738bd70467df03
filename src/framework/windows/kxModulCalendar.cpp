/*
 * Builds a window with an options sheet over a month calendar in a vertical splitter, and turns
 * the calendar's callbacks into hooks for descendants. Date changes, whether from the calendar or
 * from the drop-down menu, arrive through OnChange, which renews the caption and then calls
 * MonthChanged. Painting goes to DrawDay, while a double click and the Space key both end in
 * DayActivate. The height of the options panel is kept among the user settings and applied again
 * on loading.
 */
#include "framework/windows/kxModulCalendar.h"

#include "framework/data/kxUtils.h"
#include "framework/windows/kxCalend.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxVieBar.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

const QString kxModulCalendar::PanOptionsHeightVar = QStringLiteral("PanOptionsHeight");

// Only the first letter is raised, and years are padded to four digits: "mayo" of 2024 gives "Mayo
// 2024", and year 987 ends in "0987". The invalid QTime is harmless, since QDateTime takes
// midnight when the date is valid.
QString kxModulCalendar::MonthCaption(const QDate& date)
{
    const QString name = FormatDateTime(QStringLiteral("mmmm"), QDateTime(date, QTime()));
    return name.left(1).toUpper() + name.mid(1).toLower() + u' ' + QString::number(date.year()).rightJustified(4, u'0');
}

namespace {
QFrame* CalendarBevel(QWidget* parent, int height)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(height);
    return bevel;
}

void CalendarFill(QWidget* w, const QColor& color)
{
    // A plain child widget does not paint its palette's Window colour unless auto fill is on.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}
} // namespace

TkxModuleCalendar::TkxModuleCalendar(QObject* caller, bool embedded) : TkxModuleDBForm(caller, embedded)
{
    resize(574, 426);
    if (BottomBar()) BottomBar()->show();
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter = new QSplitter(Qt::Vertical, ClientArea());
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(5);
    // Together with the panel's minimum height, this keeps the user from dragging the options down
    // to nothing.
    Splitter->setChildrenCollapsible(false);
    panOptions = new QWidget(Splitter);
    panOptions->setObjectName(QStringLiteral("panOptions"));
    CalendarFill(panOptions, QColor(0xDD, 0xDD, 0xDD));
    panOptions->setMinimumHeight(kxModulCalendar::MinOptionsHeight);
    auto* optionsLayout = new QVBoxLayout(panOptions);
    optionsLayout->setContentsMargins(8, 8, 8, 8);
    panelSheet = new QFrame(panOptions);
    panelSheet->setObjectName(QStringLiteral("panelSheet"));
    static_cast<QFrame*>(panelSheet)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(panelSheet)->setFrameShadow(QFrame::Sunken);
    auto* sheetLayout = new QVBoxLayout(panelSheet);
    sheetLayout->setContentsMargins(1, 1, 1, 1);
    Sheet = new TkxDataSheet(panelSheet);
    Sheet->setObjectName(QStringLiteral("Sheet"));
    Sheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    Sheet->SetCaptionWidth(200);
    Sheet->setFrameShape(QFrame::NoFrame);
    sheetLayout->addWidget(Sheet);
    optionsLayout->addWidget(panelSheet);
    // The options start hidden; ShowOptions(true) brings them up.
    panOptions->hide();

    panCalendar = new QWidget(Splitter);
    panCalendar->setObjectName(QStringLiteral("panCalendar"));
    auto* calendarLayout = new QVBoxLayout(panCalendar);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    calendarLayout->setSpacing(0);
    calendarLayout->addWidget(CalendarBevel(panCalendar, 2));
    ViewBar = new TkxViewBar(panCalendar);
    ViewBar->setObjectName(QStringLiteral("ViewBar"));
    ViewBar->SetColor(QColor(0xDD, 0xDD, 0xDD));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(14);
    arial.setBold(true);
    ViewBar->setFont(arial);
    ViewBar->setFixedHeight(24);
    ViewBar->SetBevelOuter(TkxBevelCut::None);
    ViewBar->SetBevelInner(TkxBevelCut::None);
    calendarLayout->addWidget(ViewBar);
    Calendar = new TkxCalendar(panCalendar);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    calendarLayout->addWidget(Calendar, 1);
    Splitter->addWidget(panOptions);
    Splitter->addWidget(panCalendar);
    // Extra height goes to the calendar pane when the window grows, as the options pane keeps
    // stretch factor 0.
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);
    layout->addWidget(CalendarBevel(ClientArea(), 2));

    for (QAction* a : {actNew, actSave, actDelete})
        if (a) a->setEnabled(false);
    for (QAction* a : {actSaveAndClose, actZoom, actRefresh})
        if (a) a->setEnabled(true);
    SetReadOnly(1);

    Calendar->SetStartOfWeek(1);
    Calendar->SetDayButtons(true);
    Calendar->Border3D = false;
    Calendar->HeaderColor = QColor(0xDD, 0xDD, 0xDD);
    Calendar->setCursor(Qt::PointingHandCursor);
    Calendar->MarkColor = Calendar->Color;
    Calendar->SetMarkDate(CurrentDate());
    Calendar->SetDate(CurrentDate());
    // The callbacks are set after the first SetDate, so the constructor does not run MonthChanged,
    // which at this point could not reach a descendant's override. For the same reason the first
    // caption is set by hand at the end.
    Calendar->OnChange = [this](TkxCalendar*) { CalendarChanged(); };
    Calendar->OnDrawDay = [this](TkxCalendar*, QPainter* p, int, int, const QRect& r, int state, const QDate& date,
                                 QColor& numberColor) { DrawDay(p, r, numberColor, date, state); };
    Calendar->OnDblClick = [this](TkxCalendar* c) { DayActivate(c->Date()); };
    Calendar->installEventFilter(this);

    BuildCalendarMenu();
    ViewBar->SetViewBarPopUpMenu(CalendarMenu);
    ViewBar->SetCaption(kxModulCalendar::MonthCaption(Calendar->Date()));
}

TkxModuleCalendar::~TkxModuleCalendar() = default;

void TkxModuleCalendar::BuildCalendarMenu()
{
    CalendarMenu = new QMenu(this);
    CalendarMenu->setObjectName(QStringLiteral("CalendarMenu"));
    CalendarMenu->addAction(QStringLiteral("Hoy"), this, [this] { Calendar->SetDate(CurrentDate()); });
    CalendarMenu->addSeparator();
    // Year 2000 serves only to obtain the month names. The target year is read when the entry is
    // clicked, and day 1 is used because it exists in every month, whereas keeping day 31 would
    // fail for February.
    for (int m = 1; m <= 12; ++m) {
        const QString name = FormatDateTime(QStringLiteral("mmmm"), QDateTime(QDate(2000, m, 1), QTime()));
        QAction* a = CalendarMenu->addAction(name, this, [this, m] { Calendar->SetDate(QDate(Calendar->Year(), m, 1)); });
        a->setData(m);
    }
    CalendarMenu->addSeparator();
    const int year = CurrentDate().year();
    // Runs from next year down to three years back, so in 2024 it lists 2025 to 2021. The list is
    // fixed when the window is built.
    for (int y = year + 1; y >= year - 3; --y) {
        QAction* a = CalendarMenu->addAction(QString::number(y), this,
                                             [this, y] { Calendar->SetDate(QDate(y, Calendar->Month(), 1)); });
        a->setData(y);
    }
}

// The caption is renewed before the hook runs. No comparison with the previous month is made here,
// so MonthChanged follows every OnChange.
void TkxModuleCalendar::CalendarChanged()
{
    ViewBar->SetCaption(kxModulCalendar::MonthCaption(Calendar->Date()));
    MonthChanged();
}

void TkxModuleCalendar::ShowOptions(bool flag)
{
    panOptions->setVisible(flag);
}

// Tests the panel's own hidden flag, not isVisible(), which would also be false while the window
// itself is not yet shown.
bool TkxModuleCalendar::OptionsVisible() const { return !panOptions->isHidden(); }

// A hidden pane has size 0 in the splitter, so the widget's own height is the fallback; that lets
// a hidden panel still report the height last given to it.
int TkxModuleCalendar::OptionsHeight() const
{
    const QList<int> sizes = Splitter->sizes();
    return OptionsVisible() && sizes.value(0) > 0 ? sizes.value(0) : panOptions->height();
}

// Heights below 34 are raised to 34. The panel is resized as well as the splitter, so that
// OptionsHeight has a value while the panel is hidden. At least 100 is left for the calendar: with
// a splitter 400 high, a request for 20 gives {34, 366}; with one not yet laid out, 0 high, it
// gives {34, 100}.
void TkxModuleCalendar::SetOptionsHeight(int height)
{
    height = std::max(height, kxModulCalendar::MinOptionsHeight);
    panOptions->resize(panOptions->width(), height);
    const int total = std::max(Splitter->height(), height + 100);
    Splitter->setSizes({height, total - height});
}

void TkxModuleCalendar::InvalidateCalendar() { Calendar->update(); }

void TkxModuleCalendar::LoadUserSettings()
{
    TkxModuleDBForm::LoadUserSettings();
    SetOptionsHeight(ReadUserInteger(kxModulCalendar::PanOptionsHeightVar, kxModulCalendar::MinOptionsHeight));
}

void TkxModuleCalendar::SaveUserSettings()
{
    TkxModuleDBForm::SaveUserSettings();
    WriteUserInteger(kxModulCalendar::PanOptionsHeightVar, OptionsHeight());
}

// The repaint comes after the inherited reload, so that DrawDay works from the new data.
void TkxModuleCalendar::ReloadData()
{
    TkxModuleDBForm::ReloadData();
    InvalidateCalendar();
}

bool TkxModuleCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Calendar && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Returning true keeps the Space key from also reaching the calendar.
        DayActivate(Calendar->Date());
        return true;
    }
    return TkxModuleDBForm::eventFilter(watched, event);
}

void TkxModuleCalendar::showEvent(QShowEvent* event)
{
    TkxModuleDBForm::showEvent(event);
    if (OptionsVisible()) Sheet->setFocus();
    // The calendar takes the focus last, with or without visible options, so its keys work as soon
    // as the window appears.
    Calendar->setFocus();
}
