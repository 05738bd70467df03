// Texts drawn from their kept layouts: the same pixels as QPainter::drawText
// draws for every alignment, clip and font, laid out once per text and font.
#include "framework/windows/kxTextLayouts.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One text with its flags, rectangle and font. Guardada gives the number of layouts the case must
// leave behind: 1 when true, 0 when the text goes to drawText.
struct TCaso {
    const char* Texto;
    int Banderas;
    QRect Rect;
    bool Negrita;
    int Puntos;
    bool Guardada = true; // laid out and kept, or handed to drawText
};

// Paints on a new white image with the font, pen and direction set by hand, so two calls for the
// same case can differ only through the callback and their images can be compared pixel by pixel.
QImage Dibujar(const TCaso& c, const std::function<void(QPainter&)>& dibujar, Qt::LayoutDirection direccion = Qt::LeftToRight)
{
    QImage img(160, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setLayoutDirection(direccion);
    QFont f = QApplication::font();
    f.setBold(c.Negrita);
    // Zero keeps the application font's own size, as QFont accepts only point sizes above zero.
    if (c.Puntos) f.setPointSize(c.Puntos);
    p.setFont(f);
    p.setPen(Qt::black);
    dibujar(p);
    // Painting ends before the image is returned, so no painter is still active on it.
    p.end();
    return img;
}

// Every rectangle lies within the 160 by 40 image. Odd and even widths (70 and 71 for the same
// long text) bring out rounding when centring, and rectangles 6 high under fonts of 12 and 16
// points bring out clipping.
const TCaso kCasos[] = {
    {"P0001", Qt::AlignLeft | Qt::AlignVCenter, QRect(2, 0, 100, 18), false, 0},
    {"1.234,56", Qt::AlignRight | Qt::AlignVCenter, QRect(3, 2, 97, 18), false, 0},
    {"20,00", Qt::AlignHCenter | Qt::AlignVCenter, QRect(1, 1, 61, 17), true, 0},
    {"Descripción larga que no cabe en la celda", Qt::AlignLeft | Qt::AlignVCenter, QRect(5, 3, 70, 16), false, 0},
    {"Descripción larga que no cabe", Qt::AlignRight | Qt::AlignVCenter, QRect(5, 3, 70, 16), false, 0},
    {"Descripción larga que no cabe", Qt::AlignHCenter | Qt::AlignVCenter, QRect(5, 3, 71, 16), false, 0},
    {"  con espacios  ", Qt::AlignRight | Qt::AlignVCenter, QRect(0, 0, 150, 20), false, 0},
    {"Alto", Qt::AlignLeft | Qt::AlignTop, QRect(4, 4, 80, 30), false, 14},
    {"Bajo", Qt::AlignRight | Qt::AlignBottom, QRect(4, 4, 81, 31), true, 14},
    {"Más alto que la celda", Qt::AlignLeft | Qt::AlignVCenter, QRect(0, 10, 150, 6), false, 16},
    {"Sin recorte", Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, QRect(0, 10, 40, 6), false, 12},
    {"▶", Qt::AlignHCenter | Qt::AlignVCenter, QRect(0, 0, 11, 18), false, 0},
    {"Sal & Pimienta", Qt::AlignLeft | Qt::AlignVCenter, QRect(0, 0, 150, 18), false, 0},
    {"שלום abc", Qt::AlignLeft | Qt::AlignVCenter, QRect(0, 0, 150, 18), false, 0},
    // Drawn by drawText itself: tabs, line breaks, mnemonics, wrapping.
    {"a\tb", Qt::AlignLeft | Qt::AlignVCenter, QRect(0, 0, 150, 18), false, 0, false},
    {"uno\ndos", Qt::AlignLeft | Qt::AlignVCenter, QRect(0, 0, 150, 38), false, 0, false},
    {"&Archivo", Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, QRect(0, 0, 150, 18), false, 0, false},
    {"palabras que se parten en líneas", Qt::AlignLeft | Qt::TextWordWrap, QRect(0, 0, 80, 40), false, 0, false},
};

TEST(TextLayoutsTest, DrawsWhatDrawTextDrawsAndLaysEachTextOutOnce)
{
    for (const TCaso& c : kCasos) {
        SCOPED_TRACE(c.Texto);
        const QString texto = QString::fromUtf8(c.Texto);
        const QImage esperada = Dibujar(c, [&](QPainter& p) { p.drawText(c.Rect, c.Banderas, texto); });
        // New for each case, so LaidOut counts this text alone.
        TkxTextLayouts capas;
        // The first pass has to lay the text out and the second can draw it from the kept layout.
        // Both must match drawText, and the count must still be 1 afterwards.
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            const QImage dibujada = Dibujar(c, [&](QPainter& p) { capas.DrawText(&p, c.Rect, c.Banderas, texto); });
            EXPECT_TRUE(dibujada == esperada);
        }
        EXPECT_EQ(capas.LaidOut(), c.Guardada ? 1 : 0);
    }
}

TEST(TextLayoutsTest, KeepsALayoutPerFontAndRightToLeftPaintingGoesToDrawText)
{
    TkxTextLayouts capas;
    const TCaso normal{"Importe", Qt::AlignRight | Qt::AlignVCenter, QRect(0, 0, 100, 18), false, 0};
    const TCaso negrita{"Importe", Qt::AlignRight | Qt::AlignVCenter, QRect(0, 0, 100, 18), true, 0};
    // Same text, flags and rectangle, so only the bold font tells the two apart. Four alternating
    // draws must give two layouts, not one shared nor four.
    for (const TCaso* c : {&normal, &negrita, &normal, &negrita}) {
        const QImage esperada = Dibujar(*c, [&](QPainter& p) { p.drawText(c->Rect, c->Banderas, QString::fromUtf8(c->Texto)); });
        EXPECT_TRUE(Dibujar(*c, [&](QPainter& p) { capas.DrawText(&p, c->Rect, c->Banderas, QString::fromUtf8(c->Texto)); }) == esperada);
    }
    EXPECT_EQ(capas.LaidOut(), 2);
    EXPECT_EQ(capas.Kept(), 2);
    // This text is already kept from the loop above. Painted right to left it must match drawText
    // under that direction and leave the count at 2.
    const auto rtl = [&](QPainter& p) { capas.DrawText(&p, normal.Rect, normal.Banderas, QStringLiteral("Importe")); };
    const QImage esperada =
        Dibujar(normal, [&](QPainter& p) { p.drawText(normal.Rect, normal.Banderas, QStringLiteral("Importe")); }, Qt::RightToLeft);
    EXPECT_TRUE(Dibujar(normal, rtl, Qt::RightToLeft) == esperada);
    EXPECT_EQ(capas.LaidOut(), 2);
}

TEST(TextLayoutsTest, KeepsNoMoreThanItsCapacityAndDropsTheLeastUsed)
{
    TkxTextLayouts capas(8);
    // Only the counts matter here; the pixels are never compared, so the image is not filled.
    QImage img(100, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // Set by hand because right-to-left painting adds no layout, as the test above checks, and the
    // counts below would then mean nothing.
    p.setLayoutDirection(Qt::LeftToRight);
    const QRect r(0, 0, 100, 20);
    for (int i = 0; i < 40; ++i) {
        // "fijo" is drawn between every other text: it is never the least used.
        capas.DrawText(&p, r, Qt::AlignLeft, QStringLiteral("fijo"));
        capas.DrawText(&p, r, Qt::AlignLeft, QString::number(i));
        EXPECT_LE(capas.Kept(), 8);
    }
    const int antes = capas.LaidOut();
    capas.DrawText(&p, r, Qt::AlignLeft, QStringLiteral("fijo"));
    EXPECT_EQ(capas.LaidOut(), antes);
    // 40 numbers plus "fijo" once make 41. Had "fijo" been dropped along the way, it would have
    // been laid out again and the count would be higher.
    EXPECT_EQ(antes, 41);
}

} // namespace
