/*
 * Implements the frame, panel and shape widgets that designed windows are built from. A
 * TkxCustomFrame owns one size object and two colour objects whose OnChange callbacks lead back to
 * it: a size change goes through Realign, which moves the children, while a colour change just
 * repaints. Realign turns band sizes and edges into contents margins, and paintEvent walks the
 * same layers from the outside in, so the two must agree on what each side takes up.
 */
#include "framework/windows/kxExtCtrls.h"

#include <QPainter>

namespace {
const QColor kButtonFace(240, 240, 240);
const QColor kWindowColour(Qt::white);
} // namespace

// ---------------------------------------------------------------------------

void TkxFrameSizes::SetSize(Side side, int value)
{
    // An equal value returns early, which spares the owning frame a new layout of its children.
    if (m_size[side] == value) return;
    m_size[side] = value;
    if (OnChange) OnChange();
}

void TkxFrameSizes::AssignTo(TkxFrameSizes& target) const
{
    // The values are written directly and the target is told once, after all four are in place, so
    // its frame lays out a single time and never with a half-copied set. The target keeps its own
    // OnChange.
    for (int i = 0; i < 4; ++i) target.m_size[i] = m_size[i];
    if (target.OnChange) target.OnChange();
}

TkxEdgeColors::TkxEdgeColors()
{
    for (QColor& c : m_color) c = kButtonFace;
}

void TkxEdgeColors::SetColor(Side side, const QColor& color)
{
    if (m_color[side] == color) return;
    m_color[side] = color;
    if (OnChange) OnChange();
}

void TkxEdgeColors::AssignTo(TkxEdgeColors& target) const
{
    for (int i = 0; i < 4; ++i) target.m_color[i] = m_color[i];
    if (target.OnChange) target.OnChange();
}

// ---------------------------------------------------------------------------

TkxCustomFrame::TkxCustomFrame(QWidget* owner)
    : QWidget(owner), m_frameColor(kWindowColour), m_color(kWindowColour), m_borderColor(kButtonFace)
{
    // Qt does not erase the background of an opaque widget, so paintEvent has to cover every pixel
    // of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frameSizes.OnChange = [this] { Realign(); };
    m_innerColors.OnChange = [this] { update(); };
    m_outerColors.OnChange = [this] { update(); };
    resize(200, 150);
}

TkxCustomFrame::~TkxCustomFrame() = default;

void TkxCustomFrame::SetInnerEdges(TkxEdges edges)
{
    m_innerEdges = edges;
    Realign();
}

void TkxCustomFrame::SetOuterEdges(TkxEdges edges)
{
    m_outerEdges = edges;
    Realign();
}

void TkxCustomFrame::SetFrameColor(const QColor& color)
{
    m_frameColor = color;
    update();
}

void TkxCustomFrame::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void TkxCustomFrame::SetBorderColor(const QColor& color)
{
    if (m_borderColor == color) return;
    m_borderColor = color;
    update();
}

// The children's area: the band, then one pixel per outer and inner edge.
void TkxCustomFrame::Realign()
{
    // A side with both an outer and an inner edge gets two extra pixels: a left band of 4 with
    // both edges gives a left margin of 6.
    auto edge = [this](TkxEdge e) { return (m_outerEdges.testFlag(e) ? 1 : 0) + (m_innerEdges.testFlag(e) ? 1 : 0); };
    setContentsMargins(m_frameSizes.GetSize(TkxFrameSizes::Left) + edge(TkxEdge::Left),
                       m_frameSizes.GetSize(TkxFrameSizes::Top) + edge(TkxEdge::Top),
                       m_frameSizes.GetSize(TkxFrameSizes::Right) + edge(TkxEdge::Right),
                       m_frameSizes.GetSize(TkxFrameSizes::Bottom) + edge(TkxEdge::Bottom));
    // Moving an edge from outer to inner leaves the margins as they were but changes the picture,
    // so the repaint is asked for here in any case.
    update();
}

void TkxCustomFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    const QMargins band = contentsMargins();
    // 1. the four bands
    p.fillRect(QRect(r.left(), r.top(), band.left(), r.height()), m_frameColor);
    p.fillRect(QRect(r.left(), r.top(), r.width(), band.top()), m_frameColor);
    // QRect::right() is the last column inside the rectangle, hence the + 1: with a width of 200
    // and a margin of 6 the fill starts at column 194 and ends at 199.
    p.fillRect(QRect(r.right() - band.right() + 1, r.top(), band.right(), r.height()), m_frameColor);
    p.fillRect(QRect(r.left(), r.bottom() - band.bottom() + 1, r.width(), band.bottom()), m_frameColor);

    // Draws one set of edge lines on the border of r, then shrinks r by a pixel on each side that
    // had a line. It changes the shared r, so the calls must run from the outside in. A later line
    // owns a shared corner: left wins both left corners, right the upper right, bottom the lower
    // right.
    auto lines = [&p, &r](TkxEdges edges, const TkxEdgeColors& colors) {
        if (edges.testFlag(TkxEdge::Top)) {
            p.setPen(colors.GetColor(TkxEdgeColors::Top));
            p.drawLine(r.left(), r.top(), r.right(), r.top());
        }
        if (edges.testFlag(TkxEdge::Right)) {
            p.setPen(colors.GetColor(TkxEdgeColors::Right));
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        if (edges.testFlag(TkxEdge::Bottom)) {
            p.setPen(colors.GetColor(TkxEdgeColors::Bottom));
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        if (edges.testFlag(TkxEdge::Left)) {
            p.setPen(colors.GetColor(TkxEdgeColors::Left));
            p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        }
        r.adjust(edges.testFlag(TkxEdge::Left) ? 1 : 0, edges.testFlag(TkxEdge::Top) ? 1 : 0,
                 edges.testFlag(TkxEdge::Right) ? -1 : 0, edges.testFlag(TkxEdge::Bottom) ? -1 : 0);
    };
    // 2. outer lines, 3. the band, 4. inner lines, 5. the inside
    lines(m_outerEdges, m_outerColors);
    r.adjust(m_frameSizes.GetSize(TkxFrameSizes::Left), m_frameSizes.GetSize(TkxFrameSizes::Top),
             -m_frameSizes.GetSize(TkxFrameSizes::Right), -m_frameSizes.GetSize(TkxFrameSizes::Bottom));
    lines(m_innerEdges, m_innerColors);
    // By now r has lost the outer edges, the band and the inner edges, which together equal the
    // contents margins, so this fill meets the bands without a gap.
    p.fillRect(r, m_color);
}

// ---------------------------------------------------------------------------

TkxPanel::TkxPanel(QWidget* owner) : QFrame(owner)
{
    // Qt fills the widget with the Window colour of its palette, which is why Color and SetColor
    // work on that role.
    setAutoFillBackground(true);
}

QColor TkxPanel::Color() const
{
    return palette().color(QPalette::Window);
}

void TkxPanel::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

TkxShape::TkxShape(QWidget* owner) : QWidget(owner) {}

void TkxShape::SetKind(Kind kind)
{
    m_kind = kind;
    update();
}

void TkxShape::SetPenColor(const QColor& color)
{
    m_pen = color;
    update();
}

void TkxShape::SetBrushColor(const QColor& color)
{
    m_brush = color;
    update();
}

void TkxShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_pen);
    p.setBrush(m_brush);
    // A one-pixel outline reaches one pixel beyond the width and height it is given. In a 100 by
    // 50 widget r is 99 by 49, and the outline ends on column 99 and row 49, still inside.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (m_kind == Kind::Ellipse)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}
