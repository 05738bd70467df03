/*
 * Draws the program's shared pictures in code, so no image files are loaded. The constructor of
 * TFrmEVavazImagenes calls the small drawing functions once and keeps the results; other windows
 * reach them through FrmEVavazImagenes, which returns the form registered by Instance. The pixmaps
 * are made in the constructor and not as globals because QPixmap needs a running QGuiApplication.
 */
#include "app/ui/qzImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace app {

namespace {

// QPointer turns null by itself when the form is destroyed, so callers get nullptr afterwards and
// not a dangling pointer.
QPointer<TFrmEVavazImagenes>& Instance()
{
    static QPointer<TFrmEVavazImagenes> form;
    return form;
}

const QColor kMark(0x3a, 0x3a, 0x8c);   // the colour of the program's name on the splash
const QColor kTick(0x1e, 0x8c, 0x3c);
const QColor kBoxLine(0x70, 0x70, 0x70);

QPixmap Blank(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A tick inside the square of this size, `inset` pixels from its edges.
void DrawTick(QPainter& p, int size, qreal inset, qreal width)
{
    // The stroke is placed in fractions of the inner square. For size 13 and inset 2 that square
    // is 9 wide: the tick starts at (3.08, 6.68), turns at (5.6, 9.2) and ends at (10.1, 3.62).
    const qreal s = size - 2 * inset;
    QPainterPath path;
    path.moveTo(inset + s * 0.12, inset + s * 0.52);
    path.lineTo(inset + s * 0.40, inset + s * 0.80);
    path.lineTo(inset + s * 0.90, inset + s * 0.18);
    p.setPen(QPen(kTick, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// An empty check box: a white square with a grey border.
QPixmap CheckBox(bool ticked)
{
    const int size = 13;
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setPen(kBoxLine);
    p.setBrush(Qt::white);
    // A one-pixel outline covers one pixel more than the given width, so 12 fills the 13 pixels
    // exactly; 13 would lose the right and bottom edges.
    p.drawRect(0, 0, size - 1, size - 1);
    if (ticked) {
        p.setRenderHint(QPainter::Antialiasing);
        DrawTick(p, size, 2, 2);
    }
    return pixmap;
}

QPixmap Tick()
{
    const int size = 13;
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawTick(p, size, 1, 2.2);
    return pixmap;
}

// The program's mark: a rounded square with a white "Z".
QPixmap Mark()
{
    const int size = 48;
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kMark);
    // One pixel stays free on each side, which leaves room for the smoothed edge. The letter runs
    // from 13 to 35 both ways and so is centred on 24.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 8, 8);
    QPainterPath z;
    z.moveTo(13, 13);
    z.lineTo(35, 13);
    z.lineTo(13, 35);
    z.lineTo(35, 35);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(z);
    return pixmap;
}

// The dashboard: a blue panel with four white tiles.
QPixmap Dash(int size)
{
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kMark);
    const qreal r = size / 8.0;
    p.drawRoundedRect(QRectF(0, 0, size, size), r, r);
    const qreal gap = size / 8.0;
    // Three gaps and two tiles fill the side. For size 16 the gap is 2 and the tile 5, with tiles
    // at 2 and 9; for size 32 the gap is 4 and the tile 10, with tiles at 4 and 18.
    const qreal tile = (size - 3 * gap) / 2;
    p.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRect(QRectF(gap + col * (tile + gap), gap + row * (tile + gap), tile, tile));
    return pixmap;
}

} // namespace

TFrmEVavazImagenes::TFrmEVavazImagenes(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FrmEVavazImagenes"));
    m_image1 = Mark();
    m_checkOn = CheckBox(true);
    m_checkOff = CheckBox(false);
    m_chek = Tick();
    m_icoDash.addPixmap(Dash(16));
    m_icoDash.addPixmap(Dash(32));
    // The first form alive is the shared one; a second form made meanwhile does not replace it.
    if (!Instance()) Instance() = this;
}

TFrmEVavazImagenes::~TFrmEVavazImagenes() = default;

TFrmEVavazImagenes* FrmEVavazImagenes()
{
    return Instance().data();
}

} // namespace app
