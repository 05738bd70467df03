/*
 * Lays a list of tiles over a grid of equal cells, paints them and turns mouse events into
 * highlights and clicks. The board owns the tile collection and a child grid that covers it; the
 * grid knows only cells and hands painting and mouse events back through callbacks set in the
 * board's constructor. Cell and tile are tied by one index, so tiles run from left to right and
 * then down. The column and row counts stay zero until a resize computes them, and adding or
 * clearing tiles does not repaint by itself.
 */
#include "framework/windows/GridMenu.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>

// ------------------------------------------------------------ collection

TTile* TTilesCollection::Add()
{
    auto tile = std::make_unique<TTile>();
    const QColor color = m_board ? m_board->TileColor() : QColor(0xF9, 0xF9, 0xF9);
    // Also fills HotColor, so a new tile has no distinct highlight until its owner sets one.
    tile->SetColor(color);
    m_items.push_back(std::move(tile));
    // Each tile is a separate heap object, so this pointer stays valid while the vector grows,
    // until Clear or the end of the collection.
    return m_items.back().get();
}

TTile* TTilesCollection::Items(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[size_t(index)].get();
}

void TTilesCollection::Clear()
{
    m_items.clear();
}

// ------------------------------------------------------------ inner grid

TDrawGridBoard::TDrawGridBoard(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends moves only while a button is held, and hovering would highlight
    // nothing.
    setMouseTracking(true);
}

void TDrawGridBoard::MouseToCell(const QPoint& pos, int& col, int& row) const
{
    col = -1;
    row = -1;
    // Negative points are refused before dividing because integer division rounds towards zero: -5
    // / 90 is 0 and would count as the first column.
    if (DefaultColWidth <= 0 || DefaultRowHeight <= 0 || pos.x() < 0 || pos.y() < 0) return;
    const int c = pos.x() / DefaultColWidth;
    const int r = pos.y() / DefaultRowHeight;
    if (c >= ColCount || r >= RowCount) return;
    col = c;
    row = r;
}

QRect TDrawGridBoard::CellRect(int col, int row) const
{
    return QRect(col * DefaultColWidth, row * DefaultRowHeight, DefaultColWidth, DefaultRowHeight);
}

void TDrawGridBoard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color);
    if (!OnDrawCell) return;
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColCount; ++c) {
            // Gives each cell a fresh painter state, so the font, pen and brush set for one tile
            // do not leak into the next.
            painter.save();
            OnDrawCell(painter, c, r, CellRect(c, r));
            painter.restore();
        }
}

void TDrawGridBoard::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) OnMouseUp(event->button(), event->position().toPoint());
}

void TDrawGridBoard::mouseMoveEvent(QMouseEvent* event)
{
    // The first move after the mouse entered asks for the leave report.
    if (!Tracking) Tracking = true;
    if (OnMouseMove) OnMouseMove(event->position().toPoint());
}

void TDrawGridBoard::leaveEvent(QEvent*)
{
    // Reports one leave per visit, and only if the mouse moved inside the grid first.
    if (!Tracking) return;
    Tracking = false;
    if (OnMouseLeave) OnMouseLeave();
}

// ------------------------------------------------------------ board

TTileBoard::TTileBoard(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    CaptionFont = QFont(QStringLiteral("Verdana"));
    CaptionFont.setPointSize(8);
    FooterFont = QFont(QStringLiteral("Verdana"));
    FooterFont.setPointSize(8);
    m_tiles = std::make_unique<TTilesCollection>(this);
    m_grid = new TDrawGridBoard(this);
    m_grid->DefaultColWidth = m_tileWidth;
    m_grid->DefaultRowHeight = m_tileHeight;
    m_grid->setGeometry(rect());
    m_grid->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rc) { DrawTile(p, rc, c, r); };
    m_grid->OnMouseUp = [this](Qt::MouseButton b, const QPoint& pos) { GridMouseUp(b, pos); };
    m_grid->OnMouseMove = [this](const QPoint& pos) { GridMouseMove(pos); };
    m_grid->OnMouseLeave = [this] { GridMouseLeave(); };
}

TTileBoard::~TTileBoard()
{
    m_tiles->ClearBoard();
}

void TTileBoard::SetTileColor(const QColor& color)
{
    // Tiles that are not hot are filled from this value and change at the repaint; tiles already
    // added keep their own HotColor.
    m_tileColor = color;
    m_grid->update();
}

QColor TTileBoard::Color() const
{
    return m_grid->Color;
}

void TTileBoard::SetColor(const QColor& color)
{
    m_grid->Color = color;
    m_grid->update();
}

TTile* TTileBoard::TileAt(int col, int row) const
{
    if (col < 0 && row < 0) return nullptr;
    // With 3 columns, column 1 of row 2 is tile 1 + 2 * 3 = 7.
    const int index = col + row * m_grid->ColCount;
    if (index < 0 || index >= m_tiles->Count()) return nullptr;
    return m_tiles->Items(index);
}

void TTileBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid->setGeometry(rect());
    const int w = m_grid->width();
    const int h = m_grid->height();
    m_grid->DefaultColWidth = m_tileWidth;
    m_grid->DefaultRowHeight = m_tileHeight;
    // Only whole cells count: a width of 200 with tiles of 90 gives 2 columns, and the 20 pixels
    // left over show just the background.
    m_grid->ColCount = m_tileWidth > 0 ? w / m_tileWidth : 0;
    m_grid->RowCount = m_tileHeight > 0 ? h / m_tileHeight : 0;
    m_grid->Row = 0;
    m_grid->Col = 0;
    m_grid->update();
}

void TTileBoard::DrawShadowLine(QPainter& painter, int x, int y, int width)
{
    if (width <= 0) return;
    // The middle pixel is $D7D7D7; the colour moves by equal steps to white
    // at both ends.
    const int middle = (width - 1) / 2;
    for (int i = 0; i < width; ++i) {
        const int distance = std::abs(i - middle);
        // For an even width the halves differ by one pixel, so each side has its own span. Width
        // 10: the middle is 4, the left span 4 and the right span 5, and both ends reach 255. The
        // zero test covers widths 1 and 2, where the left span is 0.
        const int span = i <= middle ? middle : (width - 1 - middle);
        const int level = span == 0 ? 0xD7 : 0xD7 + (0xFF - 0xD7) * distance / span;
        painter.setPen(QColor(level, level, level));
        painter.drawPoint(x + i, y);
    }
}

void TTileBoard::DrawTile(QPainter& painter, QRect rect, int col, int row)
{
    painter.setFont(m_grid->font());
    QColor fontColor = palette().color(QPalette::WindowText);
    painter.setBrush(m_tileColor);
    painter.setPen(m_tileColor);
    // The inset leaves a gap between neighbouring tiles and room for the shadow: in a cell with
    // rows 0 to 89 the tile ends at row 87 and the shadow line falls on row 89.
    rect.adjust(2, 2, -2, -2);
    painter.setFont(CaptionFont);

    const int cells = m_grid->ColCount * m_grid->RowCount;
    TTile* tile = nullptr;
    if (m_tiles->Count() > cells) {
        // The last two cells stay empty when the tiles do not fit.
        if (col + row * m_grid->ColCount >= cells - 2) return;
    }
    tile = TileAt(col, row);
    if (!tile) return;

    QLabel* picture = tile->Picture.data();
    const QString caption = tile->Caption;
    const QString footer = tile->Footer;
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (tile->Hot()) {
        painter.setBrush(tile->HotColor);
        painter.setPen(m_tileColor);
        if (tile->HotFontColor.isValid()) fontColor = tile->HotFontColor;
    } else {
        painter.setBrush(m_tileColor);
        painter.setPen(m_tileColor);
        if (tile->FontColor.isValid()) fontColor = tile->FontColor;
    }
    // Corner size 6 by 6: radius 3.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // Antialiasing served the rounded corners only; the shadow is drawn point by point and needs
    // exact pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);

    if (!caption.isEmpty()) DrawShadowLine(painter, rect.left() + 4, rect.bottom() + 2, rect.width() - 8);

    if (picture) {
        QPixmap pixmap = picture->pixmap();
        if (!pixmap.isNull()) {
            const QRect area = rect.adjusted(4, 4, -4, -4);
            // Limits each side to the area, so a small picture is never enlarged; a larger one
            // then shrinks in proportion. In a 90 by 90 cell the area is 78 by 78: a picture of
            // 156 by 100 becomes 78 by 50 and starts 14 pixels below the area's top.
            const QSize size = pixmap.size().boundedTo(area.size());
            const QPixmap scaled = size == pixmap.size() ? pixmap : pixmap.scaled(size, Qt::KeepAspectRatio);
            const QPoint at(area.left() + (area.width() - scaled.width()) / 2,
                            area.top() + (area.height() - scaled.height()) / 2);
            painter.drawPixmap(at, scaled);
        }
    }

    rect.adjust(6, 0, -6, 0);
    painter.setPen(fontColor);
    painter.setBrush(Qt::NoBrush);
    if (!caption.isEmpty()) {
        // Prefix characters ("&") are never interpreted: Qt draws them as
        // they stand without Qt::TextShowMnemonic.
        const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
        if (footer.isEmpty()) {
            // The flags hold no vertical alignment, so the wrapped text is measured first and its
            // rectangle placed in the middle by hand.
            const QRect measured = painter.fontMetrics().boundingRect(rect, flags, caption);
            QRect centred = rect;
            centred.setTop(rect.top() + (rect.height() - measured.height()) / 2);
            centred.setHeight(measured.height());
            painter.drawText(centred, flags, caption);
        } else {
            QRect top = rect;
            // Keeps the lowest 15 rows for the footer: with the tile's bottom at 87 the caption
            // may use rows up to 72 and the footer gets 73 to 87.
            top.setBottom(rect.bottom() - 15);
            painter.drawText(top, flags | Qt::AlignTop, caption);
        }
    }
    if (!footer.isEmpty()) {
        painter.setFont(FooterFont);
        painter.setPen(FooterFontColor);
        QRect bottom = rect;
        bottom.setTop(rect.bottom() - 15 + 1);
        // The footer has a single line, so text that is too wide ends in an ellipsis instead of
        // wrapping.
        const QString text = painter.fontMetrics().elidedText(footer, Qt::ElideRight, bottom.width());
        painter.drawText(bottom, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

TTile* TTileBoard::ShownTileAt(int col, int row) const
{
    const int cells = m_grid->ColCount * m_grid->RowCount;
    // Must stay the same test as in DrawTile. With 6 cells and 8 tiles, only indexes 0 to 3 answer
    // the mouse.
    if (m_tiles->Count() > cells && col + row * m_grid->ColCount >= cells - 2) return nullptr;
    return TileAt(col, row);
}

void TTileBoard::ClearHot()
{
    for (int i = 0; i < m_tiles->Count(); ++i) m_tiles->Items(i)->SetHot(false);
}

void TTileBoard::GridMouseMove(const QPoint& pos)
{
    int c = -1;
    int r = -1;
    m_grid->MouseToCell(pos, c, r);
    TTile* tile = ShownTileAt(c, r);
    // Repaints only when the highlight passes to another tile. Over a cell without a shown tile
    // nothing changes, so the last highlight stays until another tile is reached or the mouse
    // leaves.
    if (tile && !tile->Hot()) {
        ClearHot();
        tile->SetHot(true);
        m_grid->update();
    }
}

void TTileBoard::GridMouseLeave()
{
    ClearHot();
    m_grid->update();
}

// The release alone decides the click, with any button: the tile under the pointer at that moment
// is reported, whichever tile was pressed. A release outside the cells gives -1, -1 and finds no
// tile.
void TTileBoard::GridMouseUp(Qt::MouseButton, const QPoint& pos)
{
    int c = -1;
    int r = -1;
    m_grid->MouseToCell(pos, c, r);
    TTile* tile = ShownTileAt(c, r);
    if (!tile) return;
    ClearHot();
    if (OnTileClick) OnTileClick(this, tile);
    tile->SetHot(true);
    m_grid->update();
}
