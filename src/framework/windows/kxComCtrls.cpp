/*
 * Keeps the pages of a tab control on a rectangle worked out here instead of the one Qt's layout
 * gives them. DisplayRect measures what the tab strip leaves free, PageControlPagesRect derives
 * the wanted rectangle, and PlacePages moves the page container there. This is repeated whenever
 * Qt may have laid the container out again, hence the hooks on events, tab changes and the
 * container's own moves. TTabSheet finds its control by walking up its parents and stores no
 * pointer to it.
 */
#include "framework/windows/kxComCtrls.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>

QRect PageControlPagesRect(const QRect& client, const QRect& display, QTabWidget::TabPosition position)
{
    // Edges as the class library counts them: right and bottom exclusive.
    int left = client.left(), top = client.top();
    // QRect's right() and bottom() are inclusive, so the exclusive edges are computed from the
    // size. With a client of 200 by 100 and a strip of 20 on top, the display starts at 20 and the
    // result has top 19 and height 81.
    int right = client.left() + client.width(), bottom = client.top() + client.height();
    const int displayLeft = display.left(), displayTop = display.top();
    const int displayRight = display.left() + display.width(), displayBottom = display.top() + display.height();
    switch (position) {
    case QTabWidget::North: top = displayTop - 1; break;
    case QTabWidget::South:
        top = client.top() - 1;
        bottom = displayBottom - 1;
        break;
    case QTabWidget::West: left = displayLeft - 1; break;
    case QTabWidget::East: right = displayRight - 1; break;
    default: return display;
    }
    return QRect(left, top, right - left, bottom - top);
}

// ---------------------------------------------------------------------------

TkxPageControl::TkxPageControl(QWidget* parent) : QTabWidget(parent)
{
    // This is QTabWidget's own page container; without it PlacePages does nothing.
    m_stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_stack) m_stack->installEventFilter(this);
}

TkxPageControl::~TkxPageControl() = default;

QWidget* TkxPageControl::ActivePage() const
{
    return currentWidget();
}

void TkxPageControl::SetActivePage(QWidget* page)
{
    const int index = page ? indexOf(page) : -1;
    if (index >= 0) setCurrentIndex(index);
}

TkxPageControl::TTabPosition TkxPageControl::TabPositionValue() const
{
    switch (tabPosition()) {
    case QTabWidget::South: return tpBottom;
    case QTabWidget::West: return tpLeft;
    case QTabWidget::East: return tpRight;
    default: return tpTop;
    }
}

void TkxPageControl::SetTabPositionValue(TTabPosition position)
{
    // Indexed by TTabPosition, so the order must be that of the enum.
    static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                        QTabWidget::East};
    setTabPosition(positions[position]);
    PlacePages();
}

bool TkxPageControl::HotTrack() const
{
    return tabBar()->testAttribute(Qt::WA_Hover);
}

void TkxPageControl::SetHotTrack(bool on)
{
    tabBar()->setAttribute(Qt::WA_Hover, on);
}

TTabSheet* TkxPageControl::Page(int index) const
{
    return qobject_cast<TTabSheet*>(widget(index));
}

QRect TkxPageControl::DisplayRect() const
{
    const QRect client = rect();
    const QTabBar* bar = tabBar();
    // isVisibleTo asks whether the strip would show with its control, so this works before the
    // control itself is visible.
    if (!bar->isVisibleTo(this)) return client;
    const QRect strip = bar->geometry();
    switch (tabPosition()) {
    case QTabWidget::North: return QRect(client.left(), strip.bottom() + 1, client.width(), client.bottom() - strip.bottom());
    case QTabWidget::South: return QRect(client.left(), client.top(), client.width(), strip.top() - client.top());
    case QTabWidget::West: return QRect(strip.right() + 1, client.top(), client.right() - strip.right(), client.height());
    case QTabWidget::East: return QRect(client.left(), client.top(), strip.left() - client.left(), client.height());
    }
    return client;
}

// setGeometry causes Move and Resize events that eventFilter sends back here; m_placing stops that
// recursion.
void TkxPageControl::PlacePages()
{
    if (!m_stack || m_placing) return;
    m_placing = true;
    const QRect wanted = PageControlPagesRect(rect(), DisplayRect(), tabPosition());
    if (m_stack->geometry() != wanted) m_stack->setGeometry(wanted);
    // The pages lie over the strip's edge, as child windows over their
    // control's own painting.
    m_stack->raise();
    m_placing = false;
}

bool TkxPageControl::event(QEvent* event)
{
    // QTabWidget handles the event first, since its layout would otherwise undo the placing.
    const bool result = QTabWidget::event(event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::Polish: PlacePages(); break;
    default: break;
    }
    return result;
}

bool TkxPageControl::eventFilter(QObject* watched, QEvent* event)
{
    // The class library lays its container out again on many occasions.
    if (watched == m_stack && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) PlacePages();
    return QTabWidget::eventFilter(watched, event);
}

void TkxPageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    PlacePages();
}

void TkxPageControl::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    PlacePages();
}

// ---------------------------------------------------------------------------

TTabSheet::TTabSheet(QWidget* parent) : QWidget(nullptr)
{
    // The base is built without a parent because addTab puts the page into the control's
    // container; as a plain child it would have no tab.
    if (auto* control = qobject_cast<TkxPageControl*>(parent))
        SetPageControl(control);
    else if (parent)
        setParent(parent);
}

TTabSheet::~TTabSheet() = default;

void TTabSheet::SetCaption(const QString& caption)
{
    // Kept here too, so that a page without a control brings its caption along when SetPageControl
    // adds it.
    m_caption = caption;
    if (TkxPageControl* control = PageControl()) control->setTabText(control->indexOf(this), caption);
}

// The nearest page control above decides; the indexOf test rules out a sheet that merely sits
// somewhere inside a page.
TkxPageControl* TTabSheet::PageControl() const
{
    // A page lives in the control's page container.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* control = qobject_cast<TkxPageControl*>(w)) return control->indexOf(const_cast<TTabSheet*>(this)) >= 0 ? control : nullptr;
    return nullptr;
}

void TTabSheet::SetPageControl(TkxPageControl* control)
{
    if (TkxPageControl* current = PageControl()) {
        if (current == control) return;
        // removeTab does not delete the page, and setParent(nullptr) takes it out of the old
        // container; with no new control it stays parentless.
        current->removeTab(current->indexOf(this));
        setParent(nullptr);
    }
    if (control) control->addTab(this, m_caption);
}
