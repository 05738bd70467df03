/*
 * Draws a text through a QTextLayout that is kept between paints. DrawText first asks Plain
 * whether one left-to-right line is enough and otherwise passes the call to QPainter. Layout then
 * finds the text in m_layouts, or lays it out and stores it, under a key of text, font and dpi.
 * Alignment and clipping stay out of the key and are worked out at each paint, so one layout
 * serves any rectangle.
 */
#include "framework/windows/kxTextLayouts.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

struct TkxTextLayouts::TLayout {
    QTextLayout Text;
    qreal Width = 0;
    qreal Height = 0;
    qreal Advance = 0;
    // The value of m_turn at the last lookup, so a larger number means more recently drawn.
    quint64 Used = 0;
    TLayout(const QString& text, const QFont& font) : Text(text, font) {}
};

// With a floor of two, eviction always has stamps to choose from, and `*middle` in Layout points
// at a real element.
TkxTextLayouts::TkxTextLayouts(int capacity) : m_capacity(std::max(2, capacity)) {}

TkxTextLayouts::~TkxTextLayouts() = default;

bool TkxTextLayouts::Plain(QPainter* painter, int flags, const QString& text) const
{
    constexpr int kOther = Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced | Qt::TextExpandTabs |
                           Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextForceRightToLeft | Qt::TextDontPrint |
                           Qt::TextLongestVariant | Qt::AlignJustify;
    if (flags & kOther) return false;
    // Without a forced direction the painter's own decides, and a right-to-left painter is left to
    // drawText.
    if (!(flags & Qt::TextForceLeftToRight) && painter->layoutDirection() != Qt::LeftToRight) return false;
    const QFont& font = painter->font();
    if (font.underline() || font.overline() || font.strikeOut()) return false;
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(ushort(0x9c)) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// The reference points into m_layouts and holds until a later call evicts it, so use it before
// asking for another text.
const TkxTextLayouts::TLayout& TkxTextLayouts::Layout(QPainter* painter, const QString& text)
{
    const QFont& font = painter->font();
    const QPaintDevice* device = painter->device();
    const int dpi = device ? device->logicalDpiY() : 0;
    if (dpi != m_dpi || m_fontKey.isEmpty() || !(font == m_font)) {
        m_font = font;
        m_dpi = dpi;
        m_fontKey = QChar(0) + font.toString() + QChar(0) + QString::number(dpi);
    }
    const QString key = text + m_fontKey;
    auto it = m_layouts.find(key);
    if (it == m_layouts.end()) {
        if (m_layouts.size() >= m_capacity) {
            // The layouts used longest ago make room.
            std::vector<quint64> used;
            used.reserve(size_t(m_layouts.size()));
            for (const auto& l : m_layouts) used.push_back(l->Used);
            auto middle = used.begin() + std::ptrdiff_t(used.size() / 2);
            // Stamps are distinct because each lookup raises m_turn. With stamps 1, 2, 3 and 4 the
            // middle is index 2, the limit is 3, and only the entry stamped 4 stays. This runs
            // before the insertion, so the new layout can't be evicted by its own arrival.
            std::nth_element(used.begin(), middle, used.end());
            const quint64 limit = *middle;
            for (auto i = m_layouts.begin(); i != m_layouts.end();)
                i = (*i)->Used <= limit ? m_layouts.erase(i) : std::next(i);
        }
        ++m_laidOut;
        auto layout = std::make_shared<TLayout>(text, font);
        // One line as wide as drawText lets it run, left to right, its
        // trailing spaces counted, aligned by the position it is drawn at.
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
        layout->Text.setTextOption(option);
        // Keeps the shaped glyphs after endLayout; without it each draw would shape them again.
        layout->Text.setCacheEnabled(true);
        layout->Text.beginLayout();
        QTextLine line = layout->Text.createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
            layout->Height = line.ascent() + line.descent();
            layout->Width = line.naturalTextWidth();
        }
        layout->Text.endLayout();
        if (layout->Text.lineCount() > 0) layout->Advance = layout->Text.lineAt(0).horizontalAdvance();
        it = m_layouts.insert(key, std::move(layout));
    }
    (*it)->Used = ++m_turn;
    return **it;
}

void TkxTextLayouts::DrawText(QPainter* painter, const QRect& rect, int flags, const QString& text)
{
    if (!painter || text.isEmpty() || painter->pen().style() == Qt::NoPen) return;
    if (!Plain(painter, flags, text)) {
        painter->drawText(rect, flags, text);
        return;
    }
    const TLayout& l = Layout(painter, text);
    if (l.Text.lineCount() == 0) return;
    const QRectF r(rect);
    // Placed as drawText places its lines.
    qreal yoff = 0;
    if (flags & Qt::AlignBottom) yoff = r.height() - l.Height;
    else if (flags & Qt::AlignVCenter) yoff = (r.height() - l.Height) / 2;
    qreal xoff = 0;
    qreal boundsX = 0;
    if (flags & Qt::AlignRight) {
        // Advance places the text, while Width serves the clip test. In a rectangle 100 wide, an
        // advance of 60 starts at 40; one of 130 starts at -30 and sticks out on the left.
        xoff = r.width() - l.Advance;
        boundsX = r.width() - l.Width;
    } else if (flags & Qt::AlignHCenter) {
        xoff = (r.width() - l.Advance) / 2;
        boundsX = (r.width() - l.Width) / 2;
    }
    const QRectF bounds(r.x() + boundsX, r.y() + yoff, l.Width, l.Height);
    // Saving the painter and setting a clip is done only for a text that leaves its rectangle.
    const bool clip = !(flags & Qt::TextDontClip) && !r.contains(bounds);
    if (clip) {
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
    }
    l.Text.lineAt(0).draw(painter, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip) painter->restore();
}
