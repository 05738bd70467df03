// The tile board: cell layout, drawing of tiles and their shadow line, the
// hot tile under the mouse and the click report.
#include "framework/windows/GridMenu.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor kBackground(255, 255, 255);
const QColor kTile(0x40, 0x80, 0xC0);   // a tile colour no other pixel has
const QColor kHot(0xC0, 0x40, 0x40);

// A visible board with numbered tiles, a record of the clicks it reported, and helpers that send
// mouse events straight to its grid, so the tests do not depend on the real pointer.
struct Board {
    std::unique_ptr<TTileBoard> board;
    std::vector<TTile*> clicked;

    Board(int width, int height, int tiles)
    {
        board = std::make_unique<TTileBoard>();
        board->SetColor(kBackground);
        // A new tile starts with the board's colour, so this comes before the tiles are added.
        board->SetTileColor(kTile);
        for (int i = 0; i < tiles; ++i) {
            TTile* t = board->Tiles().Add();
            t->Caption = QStringLiteral("Opción %1").arg(i + 1);
            t->HotColor = kHot;
        }
        // The handler captures this, so a Board has to stay where it was constructed and must not
        // be moved.
        board->OnTileClick = [this](TTileBoard* sender, TTile* tile) {
            EXPECT_EQ(sender, board.get());
            clicked.push_back(tile);
        };
        board->resize(width, height);
        board->show();  // a hidden widget gets its resize only when shown
        QApplication::processEvents();
    }
    QImage Shot() const { return KxCheckedShot(board->Grid()); }
    // A point inside cell (c, r), away from the caption.
    QPoint Inside(int c, int r) const { return QPoint(c * 90 + 10, r * 90 + 10); }
    // Points are in grid coordinates, the same that Inside returns. A move goes out without a
    // button, a release with the one given.
    void Send(QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::NoButton)
    {
        QMouseEvent e(type, QPointF(at), board->Grid()->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(board->Grid(), &e);
    }
    void Leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(board->Grid(), &e);
    }
    // Returns the lowest hot index, or -1 when no tile is hot. An answer of 2 therefore also means
    // that tiles 0 and 1 are not hot.
    int HotIndex() const
    {
        for (int i = 0; i < board->Tiles().Count(); ++i)
            if (board->Tiles()[i]->Hot()) return i;
        return -1;
    }
};

TEST(TileBoard, DefaultsOfTheBoardAndItsTiles)
{
    TTileBoard board;
    EXPECT_EQ(board.TileWidth(), 90);
    EXPECT_EQ(board.TileHeight(), 90);
    EXPECT_EQ(board.TileColor(), QColor(0xF9, 0xF9, 0xF9));
    EXPECT_EQ(board.CaptionFont.family(), QStringLiteral("Verdana"));
    EXPECT_EQ(board.CaptionFont.pointSize(), 8);
    EXPECT_EQ(board.FooterFont.pointSize(), 8);
    EXPECT_EQ(board.FooterFontColor, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(board.focusPolicy(), Qt::NoFocus);
    board.SetTileColor(QColor(1, 2, 3));
    TTile* tile = board.Tiles().Add();
    EXPECT_EQ(tile->Color(), QColor(1, 2, 3));
    EXPECT_EQ(tile->HotColor, QColor(1, 2, 3));
    // An invalid QColor marks a font colour that nobody has set.
    EXPECT_FALSE(tile->FontColor.isValid());
    EXPECT_FALSE(tile->HotFontColor.isValid());
    // Setting the colour carries the hot colour along, so a tile that needs a different hot colour
    // gets it afterwards, as Board does.
    tile->SetColor(QColor(9, 9, 9));
    EXPECT_EQ(tile->HotColor, QColor(9, 9, 9));
    board.Tiles().Clear();
    EXPECT_EQ(board.Tiles().Count(), 0);
}

TEST(TileBoard, ColumnsAndRowsComeFromTheTileSizeAtResize)
{
    struct Case {
        int width, height, cols, rows;
    };
    // Whole tiles only, by integer division: 200 / 90 gives 2 columns and 179 / 90 gives 1 row. At
    // 89 pixels not even one tile fits, and the column count is 0.
    for (const Case& c : {Case{200, 90, 2, 1}, Case{180, 360, 2, 4}, Case{89, 400, 0, 4}, Case{270, 179, 3, 1}}) {
        Board b(c.width, c.height, 3);
        EXPECT_EQ(b.board->Grid()->ColCount, c.cols) << c.width;
        EXPECT_EQ(b.board->Grid()->RowCount, c.rows) << c.height;
    }
    // The size setters only store the value; the next resize applies it.
    Board b(200, 90, 3);
    b.board->SetTileWidth(50);
    EXPECT_EQ(b.board->Grid()->ColCount, 2);
    // One pixel more is enough to cause a resize event, which the same size would not: 201 / 50
    // gives 4 columns.
    b.board->resize(201, 90);
    EXPECT_EQ(b.board->Grid()->ColCount, 4);
}

TEST(TileBoard, TileAtCountsAcrossRows)
{
    Board b(180, 180, 3);   // 2 x 2 cells
    EXPECT_EQ(b.board->TileAt(0, 0), b.board->Tiles()[0]);
    EXPECT_EQ(b.board->TileAt(1, 0), b.board->Tiles()[1]);
    // The index is row * columns + column, here 1 * 2 + 0 = 2. Cell (1, 1) would be index 3, past
    // the three tiles, and gives null, as does a negative cell.
    EXPECT_EQ(b.board->TileAt(0, 1), b.board->Tiles()[2]);
    EXPECT_EQ(b.board->TileAt(1, 1), nullptr);
    EXPECT_EQ(b.board->TileAt(-1, -1), nullptr);
}

TEST(TileBoard, TwoHundredPixelsHoldTwoColumnsAndTheRestStaysBlank)
{
    Board b(200, 90, 2);
    const QImage img = b.Shot();
    EXPECT_EQ(img.pixelColor(b.Inside(0, 0)), kTile);
    EXPECT_EQ(img.pixelColor(b.Inside(1, 0)), kTile);
    // Two columns end at x = 180, so x = 190 lies in the strip of 20 pixels left over.
    EXPECT_EQ(img.pixelColor(190, 10), kBackground);
}

TEST(TileBoard, TenTilesOnEightCellsDrawSixAndLeaveTheLastTwoEmpty)
{
    Board b(180, 360, 10);   // 2 x 4 cells
    const QImage img = b.Shot();
    img.save(KxScreenshotPath(QStringLiteral("GridMenu_overflow.png")));
    // Cells are walked row by row, two to a row: cell 5 is column 1, row 2 and still has a tile,
    // while cells 6 and 7 make up the blank last row, although ten tiles exist.
    for (int i = 0; i < 8; ++i) {
        const int c = i % 2;
        const int r = i / 2;
        const QColor expected = i < 6 ? kTile : kBackground;
        EXPECT_EQ(img.pixelColor(b.Inside(c, r)), expected) << "cell " << i;
    }
    // The mouse does nothing over the two empty cells.
    b.Send(QEvent::MouseMove, b.Inside(1, 3));
    EXPECT_EQ(b.HotIndex(), -1);
    b.Send(QEvent::MouseButtonRelease, b.Inside(0, 3), Qt::LeftButton);
    EXPECT_TRUE(b.clicked.empty());
}

TEST(TileBoard, TheTileUnderTheMouseIsHotUntilTheMouseLeaves)
{
    Board b(180, 180, 3);
    b.Send(QEvent::MouseMove, b.Inside(1, 0));
    EXPECT_EQ(b.HotIndex(), 1);
    EXPECT_EQ(b.Shot().pixelColor(b.Inside(1, 0)), kHot);
    EXPECT_EQ(b.Shot().pixelColor(b.Inside(0, 0)), kTile);
    b.Send(QEvent::MouseMove, b.Inside(0, 1));
    EXPECT_EQ(b.HotIndex(), 2);
    EXPECT_FALSE(b.board->Tiles()[1]->Hot());
    // Over an empty cell the hot tile stays as it was.
    b.Send(QEvent::MouseMove, b.Inside(1, 1));
    EXPECT_EQ(b.HotIndex(), 2);
    // Only leaving the grid clears the hot tile; the move over the empty cell just before did not.
    b.Leave();
    EXPECT_EQ(b.HotIndex(), -1);
    EXPECT_EQ(b.Shot().pixelColor(b.Inside(0, 1)), kTile);
}

TEST(TileBoard, AClickReportsTheTileAndLeavesItHot)
{
    Board b(180, 180, 3);
    b.Send(QEvent::MouseMove, b.Inside(0, 0));
    // The release alone makes the click: no press comes before it, and the right button counts
    // too. It also moves the hot state from tile 0 to tile 2 without a mouse move.
    b.Send(QEvent::MouseButtonRelease, b.Inside(0, 1), Qt::RightButton);
    ASSERT_EQ(b.clicked.size(), 1u);
    EXPECT_EQ(b.clicked[0], b.board->Tiles()[2]);
    EXPECT_EQ(b.HotIndex(), 2);
    // An empty cell fires nothing and leaves the hot tile as it was.
    b.Send(QEvent::MouseButtonRelease, b.Inside(1, 1), Qt::LeftButton);
    EXPECT_EQ(b.clicked.size(), 1u);
    EXPECT_EQ(b.HotIndex(), 2);
}

TEST(TileBoard, TheShadowLineFadesFromGreyToWhite)
{
    QImage img(21, 3, QImage::Format_RGB32);
    // Black is not a level of the fade, so pixels the line did not touch can be told apart.
    img.fill(Qt::black);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter p(&img);
        TTileBoard::DrawShadowLine(p, 0, 1, 21);
    }
    // Of 21 pixels number 10 is the middle and the darkest. From 0xD7 to 0xFF there are 40 levels
    // over 10 pixels, 4 a pixel, so 5 pixels out the level is 0xD7 + 20 = 0xEB.
    EXPECT_EQ(img.pixelColor(10, 1), QColor(0xD7, 0xD7, 0xD7));
    EXPECT_EQ(img.pixelColor(0, 1), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(img.pixelColor(20, 1), QColor(0xFF, 0xFF, 0xFF));
    // Equal steps: halfway out the level is halfway between.
    EXPECT_EQ(img.pixelColor(5, 1), QColor(0xEB, 0xEB, 0xEB));
    EXPECT_EQ(img.pixelColor(15, 1), QColor(0xEB, 0xEB, 0xEB));
    EXPECT_EQ(img.pixelColor(10, 0), QColor(Qt::black));
}

TEST(TileBoard, ACaptionCastsAShadowLineAFooterAloneDoesNot)
{
    Board b(180, 90, 2);
    b.board->Tiles()[1]->Caption.clear();
    b.board->Tiles()[1]->Footer = QStringLiteral("Pie");
    // The caption and footer are plain fields, and assigning them asks for no repaint, so the grid
    // is told to redraw.
    b.board->Grid()->update();
    const QImage img = b.Shot();
    // Cell rectangle shrunk by 2: 2..87; the line at y = 89 from x = 6, 78
    // wide: its middle pixel at x = 44.
    EXPECT_EQ(img.pixelColor(44, 89), QColor(0xD7, 0xD7, 0xD7));
    // The same spot one cell to the right, x = 134, where the tile has a footer but no caption.
    EXPECT_EQ(img.pixelColor(90 + 44, 89), kBackground);
    // The footer tile still has its rounded background.
    EXPECT_EQ(img.pixelColor(90 + 45, 20), kTile);
}

TEST(TileBoard, ScreenshotOfAPreviewMenu)
{
    // Starts empty because the tiles below need their own captions. The size gives 370 / 90 = 4
    // columns and 190 / 90 = 2 rows, eight cells for seven tiles.
    Board b(370, 190, 0);
    b.board->SetTileColor(QColor(0xF9, 0xF9, 0xF9));
    // The tile refers to this label by pointer, so the label has to stay alive while the board is
    // drawn.
    QLabel picture;
    QPixmap pixmap(24, 24);
    pixmap.fill(QColor(0x30, 0x70, 0xB0));
    picture.setPixmap(pixmap);
    const QStringList captions = {QStringLiteral("Ver Cliente"), QStringLiteral("Ver Factura"),
                                  QStringLiteral("Abrir &Albarán"), QStringLiteral("Exportar a Excel"),
                                  QStringLiteral("Imprimir"), QStringLiteral("Enviar por e-mail"),
                                  QStringLiteral("Buscar...")};
    for (int i = 0; i < captions.size(); ++i) {
        TTile* t = b.board->Tiles().Add();
        t->Caption = captions[i];
        t->HotColor = QColor(0xDD, 0xEE, 0xFF);
        // Tiles 1 and 4 get a footer, "Ctrl+1" and "Ctrl+4". Tile 4 also has the picture, so one
        // tile shows caption, footer and picture together.
        if (i % 3 == 1) t->Footer = QStringLiteral("Ctrl+%1").arg(i);
        if (i == 4) t->Picture = &picture;
    }
    b.board->resize(370, 190);
    b.Send(QEvent::MouseMove, b.Inside(1, 0));
    const QImage img = KxCheckedShot(b.board.get());
    ASSERT_TRUE(img.save(KxScreenshotPath(QStringLiteral("GridMenu_board.png"))));
    EXPECT_EQ(b.HotIndex(), 1);
}

}  // namespace
