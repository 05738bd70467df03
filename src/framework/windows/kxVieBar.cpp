/*
 * Paints a bar with bevels, a caption and a small down arrow, and opens a menu when it is pressed.
 * Free functions work out rectangles, arrow pixels and text copies without a widget, and
 * paintEvent feeds them the bar's properties. Enter, leave and press events share the flag m_hot,
 * which picks the arrow's colour and decides whether Toggle drops the menu down. Changing the
 * caption also renews the Alt shortcut, which ends in the same drop-down path as the mouse.
 */
#include "framework/windows/kxVieBar.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

// --- Rules without widgets -------------------------------------------------

QRect ViewBarInnerRect(const QRect& client, TkxBevelCut outer, TkxBevelCut inner, int bevelWidth, int borderWidth)
{
    // Follows the order of paintEvent: outer bevel, border, inner bevel. The two must agree, since
    // ArrowRect uses this result to choose what to repaint. A client of 185 by 21 with an outer
    // bevel of 1, a border of 2 and no inner bevel gives 179 by 15 at (3, 3). Only None takes no
    // room; Space counts like a drawn bevel.
    QRect r = client;
    if (outer != TkxBevelCut::None) r.adjust(bevelWidth, bevelWidth, -bevelWidth, -bevelWidth);
    r.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);
    if (inner != TkxBevelCut::None) r.adjust(bevelWidth, bevelWidth, -bevelWidth, -bevelWidth);
    return r;
}

bool ViewBarArrowOnLeft(TkxArrowAlignment alignment)
{
    return alignment == vbLeftCenter || alignment == vbLeftTop || alignment == vbLeftBottom;
}

QPoint ViewBarArrowOrigin(const QRect& rect, TkxArrowAlignment alignment)
{
    // Right and bottom are exclusive edges here, as the arithmetic of the
    // rule counts them: right = left + width, bottom = top + height.
    const int left = rect.left();
    // QRect::right() is left + width - 1: with left 0 and width 185 it gives 184, which would put
    // a right-hand arrow one pixel too far left.
    const int right = rect.left() + rect.width();
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    const int x = ViewBarArrowOnLeft(alignment) ? left + ViewBarArrowMargin
                                                : right - ViewBarArrowWidth - ViewBarArrowMargin;
    int y = 0;
    switch (alignment) {
    case vbLeftTop:
    case vbRightTop:
        y = top + ViewBarArrowEdgeGap;
        break;
    case vbLeftBottom:
    case vbRightBottom:
        y = bottom - ViewBarArrowHeight - ViewBarArrowEdgeGap;
        break;
    default:
        // The centred alignments end here. When the free height is odd, the division rounds down
        // and the spare pixel goes below the arrow.
        y = (top + bottom - ViewBarArrowHeight) / 2;
        break;
    }
    return {x, y};
}

QRect ViewBarArrowRect(const QRect& rect, TkxArrowAlignment alignment)
{
    return QRect(ViewBarArrowOrigin(rect, alignment), QSize(ViewBarArrowWidth, ViewBarArrowHeight));
}

// Just an arrow on the left pushes the caption along; one on the right leaves its start unchanged.
int ViewBarCaptionLeft(const QRect& rect, bool arrowVisible, TkxArrowAlignment alignment)
{
    int left = rect.left() + ViewBarCaptionStart;
    if (arrowVisible && ViewBarArrowOnLeft(alignment)) left += ViewBarArrowWidth;
    return left;
}

QColor ViewBarArrowColor(bool hot, bool autoChange, const QColor& in, const QColor& out)
{
    return hot && autoChange ? in : out;
}

namespace {

// The end x2 is left out: x to x + 8 gives eight pixels, and x1 equal to x2 gives none.
void AddRun(std::vector<TkxArrowPixel>& pixels, int x1, int x2, int y, const QColor& color)
{
    for (int x = x1; x < x2; ++x) pixels.push_back({QPoint(x, y), color});
}

// A line from `from` towards `to`, the end point excluded (diagonals only).
void AddDiagonal(std::vector<TkxArrowPixel>& pixels, QPoint from, QPoint to, const QColor& color)
{
    // The loop stops only when it lands exactly on the end point, so both distances must be equal.
    // From (0, 0) to (4, 2) it would step past the end and go on.
    const int dx = to.x() > from.x() ? 1 : (to.x() < from.x() ? -1 : 0);
    const int dy = to.y() > from.y() ? 1 : (to.y() < from.y() ? -1 : 0);
    for (QPoint p = from; p != to; p += QPoint(dx, dy)) pixels.push_back({p, color});
}

} // namespace

std::vector<TkxArrowPixel> ViewBarArrowPixels(QPoint at, const QColor& color, bool threeD, const QColor& buttonShadow,
                                              const QColor& buttonHighlight, const QColor& windowFrame)
{
    const int x = at.x();
    const int y = at.y();
    std::vector<TkxArrowPixel> pixels;
    if (!threeD) {
        // Each row loses one pixel at both ends, so the rows are 8, 6, 4 and 2 pixels wide and
        // form a triangle pointing down.
        for (int row = 0; row < 4; ++row) AddRun(pixels, x + row, x + 8 - row, y + row, color);
        return pixels;
    }
    // The top edge must differ from the fill to be seen, so an arrow in the shadow colour gets the
    // window-frame colour there. That is the case with the constructor's colours while the arrow
    // is not hot.
    const QColor top = color == buttonShadow ? windowFrame : buttonShadow;
    AddRun(pixels, x, x + 8, y, top);
    for (int row = 1; row < 4; ++row) AddRun(pixels, x + row, x + 8 - row, y + row, color);
    // The edges come after the rows because DrawArrow paints in list order and later pixels cover
    // earlier ones. The shadow lies on the first pixel of each row. The highlight runs just
    // outside the fill, from (x + 7, y + 1) to (x + 4, y + 4), so this arrow is five rows high
    // instead of four.
    AddDiagonal(pixels, QPoint(x, y), QPoint(x + 4, y + 4), buttonShadow);
    AddDiagonal(pixels, QPoint(x + 7, y + 1), QPoint(x + 3, y + 5), buttonHighlight);
    return pixels;
}

// The copies are in drawing order, with the plain text last so that it lies on top. tbRaised gives
// the shadow at (1, 1), the highlight at (-1, -1) and then the font colour at (0, 0); tbNone gives
// the last one alone.
std::vector<TkxTextCopy> BevelTextCopies(TTextBevel bevel, const QColor& shadow, const QColor& highlight,
                                         const QColor& fontColor)
{
    std::vector<TkxTextCopy> copies;
    switch (bevel) {
    case tbLowered:
        copies.push_back({QPoint(1, 1), highlight});
        copies.push_back({QPoint(-1, -1), shadow});
        break;
    case tbRaised:
        copies.push_back({QPoint(1, 1), shadow});
        copies.push_back({QPoint(-1, -1), highlight});
        break;
    case tbShadowed:
        copies.push_back({QPoint(1, 1), shadow});
        break;
    case tbNone:
        break;
    }
    copies.push_back({QPoint(0, 0), fontColor});
    return copies;
}

void DrawBevelText(const QString& text, QPainter& painter, const QRect& rect, TTextBevel bevel, const QColor& shadow,
                   const QColor& highlight, int flags)
{
    // The text colour is taken from the painter's pen, so the caller must set the pen first. Each
    // copy changes it, hence the restore at the end.
    const QPen saved = painter.pen();
    for (const TkxTextCopy& copy : BevelTextCopies(bevel, shadow, highlight, saved.color())) {
        painter.setPen(copy.Color);
        painter.drawText(rect.translated(copy.Offset), flags, text);
    }
    painter.setPen(saved);
}

// "&Ver" gives V, "A && B" gives a null character because a doubled ampersand stands for a literal
// one, and "A && &b" gives B. An ampersand at the very end is ignored, as the loop stops one
// character short.
QChar CaptionAccelerator(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

// --- The control ----------------------------------------------------------

TkxViewBar::TkxViewBar(QWidget* owner) : QWidget(owner)
{
    const QPalette pal = QApplication::palette();
    m_color = pal.color(QPalette::Button);
    m_bevelHighlight = pal.color(QPalette::Light);
    m_bevelShadow = pal.color(QPalette::Dark);
    // The text colours are copied once here; changing a bevel colour later does not change them.
    m_textHighlight = m_bevelHighlight;
    m_textShadow = m_bevelShadow;
    m_colorArrowIn = QColor(Qt::yellow);
    m_colorArrowOut = m_bevelShadow;
    // Promises Qt that paintEvent covers the whole bar, so the background is not erased first.
    // SetTransparent withdraws the promise.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setCursor(Qt::PointingHandCursor);
    resize(185, 21);
}

TkxViewBar::~TkxViewBar() = default;

QSize TkxViewBar::sizeHint() const
{
    return {185, 21};
}

void TkxViewBar::SetCaption(const QString& caption)
{
    if (m_caption == caption) return;
    m_caption = caption;
    UpdateAccelerator();
    update();
}

void TkxViewBar::SetBevelInner(TkxBevelCut cut)
{
    m_bevelInner = cut;
    update();
}

void TkxViewBar::SetBevelOuter(TkxBevelCut cut)
{
    m_bevelOuter = cut;
    update();
}

void TkxViewBar::SetBevelWidth(int width)
{
    m_bevelWidth = width;
    update();
}

void TkxViewBar::SetBorderWidth(int width)
{
    m_borderWidth = width;
    update();
}

namespace {

// Returns true just when the value changed, so that the setters skip needless repaints.
template <typename T>
bool Store(T& field, const T& value)
{
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

void TkxViewBar::SetBevelColorHighLight(const QColor& color)
{
    if (Store(m_bevelHighlight, color)) update();
}

void TkxViewBar::SetBevelColorShadow(const QColor& color)
{
    if (Store(m_bevelShadow, color)) update();
}

void TkxViewBar::SetTextBevel(TTextBevel bevel)
{
    if (Store(m_textBevel, bevel)) update();
}

void TkxViewBar::SetTextHighlight(const QColor& color)
{
    if (Store(m_textHighlight, color)) update();
}

void TkxViewBar::SetTextShadow(const QColor& color)
{
    if (Store(m_textShadow, color)) update();
}

void TkxViewBar::SetArrowVisible(bool visible)
{
    if (Store(m_arrowVisible, visible)) update();
}

void TkxViewBar::SetArrowAlignment(TkxArrowAlignment alignment)
{
    if (Store(m_arrowAlignment, alignment)) update();
}

void TkxViewBar::SetArrow3D(bool threeD)
{
    if (Store(m_arrow3D, threeD)) update();
}

void TkxViewBar::SetColorArrowIn(const QColor& color)
{
    if (Store(m_colorArrowIn, color)) update();
}

void TkxViewBar::SetColorArrowOut(const QColor& color)
{
    if (Store(m_colorArrowOut, color)) update();
}

void TkxViewBar::SetAutoChangeColorArrow(bool on)
{
    if (Store(m_autoChangeColorArrow, on)) update();
}

void TkxViewBar::SetColor(const QColor& color)
{
    if (Store(m_color, color)) update();
}

void TkxViewBar::SetTransparent(bool transparent)
{
    if (!Store(m_transparent, transparent)) return;
    // A transparent bar leaves parts of itself unpainted, so Qt has to draw what lies behind it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    update();
}

void TkxViewBar::SetViewBarPopUpMenu(QMenu* menu)
{
    m_popup = menu;
}

QRect TkxViewBar::InnerRect() const
{
    return ViewBarInnerRect(rect(), m_bevelOuter, m_bevelInner, m_bevelWidth, m_borderWidth);
}

QRect TkxViewBar::ArrowRect() const
{
    return ViewBarArrowRect(InnerRect(), m_arrowAlignment);
}

// Draws nested frames one pixel thick and shrinks r past each, so the caller goes on inside the
// frame. Right and bottom are painted last and win the corners they share with the other sides. It
// stops once r is used up: a wide rectangle 3 pixels high takes two rounds, however large the
// width.
void TkxViewBar::Frame3D(QPainter& painter, QRect& r, const QColor& topLeft, const QColor& bottomRight,
                         int width) const
{
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
}

// Raised and Lowered differ only in which colour goes to the top left. Except for None, r comes
// back reduced by the bevel's width.
void TkxViewBar::DrawBevel(QPainter& painter, QRect& r, TkxBevelCut cut) const
{
    switch (cut) {
    case TkxBevelCut::None:
        return;
    case TkxBevelCut::Raised:
        Frame3D(painter, r, m_bevelHighlight, m_bevelShadow, m_bevelWidth);
        return;
    case TkxBevelCut::Lowered:
        Frame3D(painter, r, m_bevelShadow, m_bevelHighlight, m_bevelWidth);
        return;
    case TkxBevelCut::Space:
        // A blank band of the bevel's width.
        if (m_transparent)
            r.adjust(m_bevelWidth, m_bevelWidth, -m_bevelWidth, -m_bevelWidth);
        else
            Frame3D(painter, r, m_color, m_color, m_bevelWidth);
        return;
    }
}

void TkxViewBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect();
    DrawBevel(painter, r, m_bevelOuter);
    // The border of an opaque bar must be filled because nothing else paints it; a transparent bar
    // just steps inwards.
    if (m_transparent)
        r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    else
        Frame3D(painter, r, m_color, m_color, m_borderWidth);
    DrawBevel(painter, r, m_bevelInner);

    if (!m_transparent) painter.fillRect(r, m_color);

    QRect textRect = r;
    textRect.setLeft(ViewBarCaptionLeft(r, m_arrowVisible, m_arrowAlignment));
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // Cutting at 255 characters affects the drawing alone; m_caption keeps the full text for the
    // accelerator.
    DrawBevelText(m_caption.left(255), painter, textRect, m_textBevel, m_textShadow, m_textHighlight,
                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic);

    if (m_arrowVisible) {
        const QPoint at = ViewBarArrowOrigin(r, m_arrowAlignment);
        DrawArrow(painter, at.x(), at.y(),
                  ViewBarArrowColor(m_hot, m_autoChangeColorArrow, m_colorArrowIn, m_colorArrowOut));
    }
}

void TkxViewBar::DrawArrow(QPainter& painter, int x, int y, const QColor& color) const
{
    const QPalette pal = QApplication::palette();
    // The window-frame colour of the system is black.
    const auto pixels = ViewBarArrowPixels(QPoint(x, y), color, m_arrow3D, m_bevelShadow,
                                           pal.color(QPalette::Light), QColor(Qt::black));
    for (const TkxArrowPixel& p : pixels) painter.fillRect(QRect(p.At, QSize(1, 1)), p.Color);
}

// With the automatic change off, the arrow has the same colour hot or not, so there is nothing to
// repaint.
void TkxViewBar::RepaintArrow()
{
    // Only the arrow changes: repaint its rectangle alone.
    if (m_autoChangeColorArrow) update(ArrowRect());
}

void TkxViewBar::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!isEnabled()) return;
    m_hot = true;
    RepaintArrow();
}

void TkxViewBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Cleared even when the bar is disabled, unlike on entering, so a bar disabled under the mouse
    // does not stay hot.
    m_hot = false;
    RepaintArrow();
}

void TkxViewBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    Toggle();
}

// A press drops down only if the bar is hot. The mouse entering normally makes it so, and the
// first press opens the menu and clears the flag. A second press with no enter or leave between
// just makes the bar hot again, and a third opens the menu.
void TkxViewBar::Toggle()
{
    if (!m_hot) {
        m_hot = true;
        RepaintArrow();
        return;
    }
    m_hot = false;
    RepaintArrow();
    // Runs before m_popup is read, so the handler can still fill or replace the menu. popup()
    // returns at once while the menu stays open; its corner is placed right under the bar's left
    // edge.
    if (OnDropDown) OnDropDown();
    if (m_popup) m_popup->popup(mapToGlobal(QPoint(0, height())));
}

void TkxViewBar::DropDown()
{
    // Without this, a bar that is not hot would only change its arrow and open nothing.
    m_hot = true;
    Toggle();
}

void TkxViewBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt also sends this event when a parent is enabled or disabled, so the cursor follows the
    // effective state. A disabled bar shows its parent's cursor.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}

// One shortcut object serves successive captions and is connected once; later captions change just
// its key. Without an accelerator it is deleted, and the pointer is cleared so that a later
// caption creates a new one.
void TkxViewBar::UpdateAccelerator()
{
    const QChar key = CaptionAccelerator(m_caption);
    if (key.isNull()) {
        delete m_shortcut;
        m_shortcut = nullptr;
        return;
    }
    if (!m_shortcut) {
        m_shortcut = new QShortcut(this);
        // Makes the key work wherever the focus is within the bar's window.
        m_shortcut->setContext(Qt::WindowShortcut);
        connect(m_shortcut, &QShortcut::activated, this, &TkxViewBar::AcceleratorPressed);
    }
    // The letter is parsed as a key sequence to obtain its key code, which is then combined with
    // Alt: "&Ver" gives Alt+V.
    m_shortcut->setKey(QKeySequence(Qt::ALT | QKeySequence(QString(key))[0].key()));
}

void TkxViewBar::AcceleratorPressed()
{
    // The shortcut only fires while the bar is enabled and shown in the
    // active window, that is, while its parent can take the focus.
    DropDown();
}
