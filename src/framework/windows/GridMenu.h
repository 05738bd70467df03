// Unit GridMenu: the tile board, a control that shows a list of choices as
// rounded tiles in a grid of equal cells, highlights the tile under the
// mouse and reports a click on a tile. The report preview uses it as a side
// panel in which every entry of a popup menu becomes a tile.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPainter;
class TTileBoard;

// One tile. The colour setter sets both the colour and HotColor; only
// HotColor is used when drawing a hot tile.
class TTile {
public:
    QString Caption;
    QString Footer;
    QColor HotColor;
    uint8_t Flags = 0;          // bit 0: Hot
    QString Marker;             // for the owner
    QPointer<QLabel> Picture;   // not owned
    QColor FontColor;           // invalid (-1): the board's font colour
    QColor HotFontColor;        // invalid (-1): the board's font colour
    int64_t Data = 0;           // for the owner; the board never reads it
    std::function<void()> OnClick;   // copied by the owner from a menu entry
    QPointer<QAction> MenuItem;      // the menu entry the tile stands for

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color)
    {
        m_color = color;
        HotColor = color;
    }
    bool Hot() const { return (Flags & 1) != 0; }
    void SetHot(bool hot) { Flags = hot ? uint8_t(Flags | 1) : uint8_t(Flags & ~1); }

private:
    QColor m_color;
};

// The tiles of a board; it keeps a reference to its board, cleared when the
// board is destroyed.
class TTilesCollection {
public:
    explicit TTilesCollection(TTileBoard* board) : m_board(board) {}
    // A new tile coloured with the board's TileColor.
    TTile* Add();
    int Count() const { return int(m_items.size()); }
    TTile* Items(int index) const;
    TTile* operator[](int index) const { return Items(index); }
    void Clear();
    TTileBoard* Board() const { return m_board; }
    void ClearBoard() { m_board = nullptr; }

private:
    TTileBoard* m_board;
    std::vector<std::unique_ptr<TTile>> m_items;
};

// The inner draw grid of the board: equal cells, draws nothing by itself
// (OnDrawCell does), reports the mouse leaving it.
class TDrawGridBoard : public QWidget {
    Q_OBJECT
public:
    explicit TDrawGridBoard(QWidget* parent = nullptr);

    int DefaultColWidth = 64;
    int DefaultRowHeight = 24;
    int ColCount = 0;
    int RowCount = 0;
    int Row = 0;
    int Col = 0;
    QColor Color = QColor(Qt::white);

    // The cell under a point (-1, -1 outside every cell).
    void MouseToCell(const QPoint& pos, int& col, int& row) const;
    QRect CellRect(int col, int row) const;

    std::function<void(QPainter& painter, int col, int row, const QRect& rect)> OnDrawCell;
    std::function<void(Qt::MouseButton button, const QPoint& pos)> OnMouseUp;
    std::function<void(const QPoint& pos)> OnMouseMove;
    std::function<void()> OnMouseLeave;
    // Set by the first move after the mouse entered (the leave is then
    // reported).
    bool Tracking = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class TTileBoard : public QWidget {
    Q_OBJECT
public:
    explicit TTileBoard(QWidget* parent = nullptr);
    ~TTileBoard() override;

    TTilesCollection& Tiles() const { return *m_tiles; }
    TDrawGridBoard* Grid() const { return m_grid; }

    int TileWidth() const { return m_tileWidth; }
    int TileHeight() const { return m_tileHeight; }
    // Stored only: they take effect at the next resize.
    void SetTileWidth(int value) { m_tileWidth = value; }
    void SetTileHeight(int value) { m_tileHeight = value; }
    QColor TileColor() const { return m_tileColor; }
    // Stores and repaints.
    void SetTileColor(const QColor& color);
    // The background, kept as the inner grid's Color.
    QColor Color() const;
    void SetColor(const QColor& color);

    QFont CaptionFont;   // "Verdana", 8
    QFont FooterFont;    // "Verdana", 8
    QColor FooterFontColor = QColor(0x80, 0x80, 0x80);  // clGray

    // The tile of cell (col, row): nullptr when both are negative or the
    // index col + row x columns is not below the tile count.
    TTile* TileAt(int col, int row) const;

    std::function<void(TTileBoard* sender, TTile* tile)> OnTileClick;

    // Drawing one cell and its shadow line (public for the preview's tests).
    void DrawTile(QPainter& painter, QRect rect, int col, int row);
    static void DrawShadowLine(QPainter& painter, int x, int y, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // TileAt less the two cells left empty when the tiles do not fit: the
    // mouse acts only on tiles that are drawn.
    TTile* ShownTileAt(int col, int row) const;
    void ClearHot();
    void GridMouseMove(const QPoint& pos);
    void GridMouseUp(Qt::MouseButton button, const QPoint& pos);
    void GridMouseLeave();

    std::unique_ptr<TTilesCollection> m_tiles;
    TDrawGridBoard* m_grid = nullptr;
    int m_tileWidth = 90;
    int m_tileHeight = 90;
    QColor m_tileColor = QColor(0xF9, 0xF9, 0xF9);
};
