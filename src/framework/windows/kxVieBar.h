// The view bar: a light control that shows a caption with a small drop-down
// arrow. A click on it, or the accelerator of its caption, fires OnDropDown
// and opens its popup menu just below it. The framed grid panel uses one as
// its title bar, the calendar window as its month title.
//
// The geometry and colour rules are free functions so that they can be
// checked without widgets; the widget only paints and routes events.
#pragma once

#include <QColor>
#include <QLine>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>


class QPainter;
class QShortcut;

// Cut of a bevel.
enum class TkxBevelCut : uint8_t { None, Lowered, Raised, Space };

// Effect of the caption.
enum TTextBevel : uint8_t { tbNone, tbLowered, tbRaised, tbShadowed };

// Where the arrow sits.
enum TkxArrowAlignment : uint8_t { vbLeftCenter, vbLeftTop, vbLeftBottom, vbRightCenter, vbRightTop, vbRightBottom };

// --- Rules without widgets -------------------------------------------------

constexpr int ViewBarArrowWidth = 8;
constexpr int ViewBarArrowHeight = 5;
constexpr int ViewBarArrowMargin = 5;    // from the left edge when on the left
constexpr int ViewBarArrowEdgeGap = 2;   // from the top or bottom edge
constexpr int ViewBarCaptionStart = 9;   // caption start from the left

// The rectangle left inside the outer bevel, the border band and the inner
// bevel (each bevel that is not None takes bevelWidth on every side).
QRect ViewBarInnerRect(const QRect& client, TkxBevelCut outer, TkxBevelCut inner, int bevelWidth, int borderWidth);

bool ViewBarArrowOnLeft(TkxArrowAlignment alignment);

// Top-left corner of the arrow within `rect` (the rectangle left inside the
// bevels).
QPoint ViewBarArrowOrigin(const QRect& rect, TkxArrowAlignment alignment);

// The rectangle the arrow covers, for repainting it alone.
QRect ViewBarArrowRect(const QRect& rect, TkxArrowAlignment alignment);

// Left of the caption within `rect`: 9 pixels, plus the arrow's width when a
// visible arrow sits on the left.
int ViewBarCaptionLeft(const QRect& rect, bool arrowVisible, TkxArrowAlignment alignment);

// Colour of the arrow: `in` while hot and auto-change is on, else `out`.
QColor ViewBarArrowColor(bool hot, bool autoChange, const QColor& in, const QColor& out);

// One horizontal run of pixels [x1, x2) on row y, in a colour.
struct TkxArrowRun {
    int X1 = 0;
    int X2 = 0;   // excluded
    int Y = 0;
    QColor Color;
    bool operator==(const TkxArrowRun&) const = default;
};
// One pixel.
struct TkxArrowPixel {
    QPoint At;
    QColor Color;
};

// The pixels of the arrow at (x, y), in drawing order (later ones cover
// earlier ones). Flat: four rows in the arrow colour. 3-D: the top row in the
// window-frame colour when the arrow colour is the button shadow colour,
// else in the button shadow colour; the three inner rows in the arrow
// colour; a shadow edge from (x, y) to (x+4, y+4) and a highlight edge from
// (x+7, y+1) to (x+3, y+5), ends excluded.
std::vector<TkxArrowPixel> ViewBarArrowPixels(QPoint at, const QColor& color, bool threeD, const QColor& buttonShadow,
                                              const QColor& buttonHighlight, const QColor& windowFrame);

// One copy of a bevelled text: offset from the text's place and its colour.
struct TkxTextCopy {
    QPoint Offset;
    QColor Color;
    bool operator==(const TkxTextCopy&) const = default;
};
// The copies DrawBevelText draws, in order; the last is the text itself.
std::vector<TkxTextCopy> BevelTextCopies(TTextBevel bevel, const QColor& shadow, const QColor& highlight,
                                         const QColor& fontColor);

// Draws `text` in `rect` with the bevel effect; the pen colour of `painter`
// is the font colour. The background is not painted. `flags` are Qt
// alignment and text flags.
void DrawBevelText(const QString& text, QPainter& painter, const QRect& rect, TTextBevel bevel, const QColor& shadow,
                   const QColor& highlight, int flags);

// The accelerator key of a caption ("&Lista" -> 'L'; "&&" is a plain '&'),
// or a null character when it has none.
QChar CaptionAccelerator(const QString& caption);

// --- The control ----------------------------------------------------------

class TkxViewBar : public QWidget {
    Q_OBJECT
public:
    explicit TkxViewBar(QWidget* owner = nullptr);
    ~TkxViewBar() override;

    // The caption, drawn in the widget's font and in the palette colour of
    // its foreground role (the font colour).
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

    TkxBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TkxBevelCut cut);
    TkxBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TkxBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    QColor BevelColorHighLight() const { return m_bevelHighlight; }
    void SetBevelColorHighLight(const QColor& color);
    QColor BevelColorShadow() const { return m_bevelShadow; }
    void SetBevelColorShadow(const QColor& color);

    TTextBevel TextBevel() const { return m_textBevel; }
    void SetTextBevel(TTextBevel bevel);
    QColor TextHighlight() const { return m_textHighlight; }
    void SetTextHighlight(const QColor& color);
    QColor TextShadow() const { return m_textShadow; }
    void SetTextShadow(const QColor& color);

    bool ArrowVisible() const { return m_arrowVisible; }
    void SetArrowVisible(bool visible);
    TkxArrowAlignment ArrowAlignment() const { return m_arrowAlignment; }
    void SetArrowAlignment(TkxArrowAlignment alignment);
    bool Arrow3D() const { return m_arrow3D; }
    void SetArrow3D(bool threeD);
    QColor ColorArrowIn() const { return m_colorArrowIn; }
    void SetColorArrowIn(const QColor& color);
    QColor ColorArrowOut() const { return m_colorArrowOut; }
    void SetColorArrowOut(const QColor& color);
    bool AutoChangeColorArrow() const { return m_autoChangeColorArrow; }
    void SetAutoChangeColorArrow(bool on);

    // The background colour (default button face).
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    // When on, the background is not filled and the parent shows through.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);

    // The menu opened by the drop-down (not owned).
    QMenu* ViewBarPopUpMenu() const { return m_popup; }
    void SetViewBarPopUpMenu(QMenu* menu);
    // Fired before the menu opens.
    std::function<void()> OnDropDown;

    bool Hot() const { return m_hot; }

    // The rectangle left inside the bevels and the border band.
    QRect InnerRect() const;
    // Where the arrow is drawn.
    QRect ArrowRect() const;

    // Draws the arrow at (x, y) in `color`.
    void DrawArrow(QPainter& painter, int x, int y, const QColor& color) const;
    // When hot: clears hot, fires OnDropDown and pops the menu up below the
    // bar; when not hot: sets hot.
    void Toggle();
    // Sets hot, then toggles: fires the drop-down.
    void DropDown();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RepaintArrow();
    void UpdateAccelerator();
    void AcceleratorPressed();
    void Frame3D(QPainter& painter, QRect& rect, const QColor& topLeft, const QColor& bottomRight, int width) const;
    void DrawBevel(QPainter& painter, QRect& rect, TkxBevelCut cut) const;

    QString m_caption;
    TkxBevelCut m_bevelInner = TkxBevelCut::None;
    TkxBevelCut m_bevelOuter = TkxBevelCut::Raised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    QColor m_bevelHighlight;
    QColor m_bevelShadow;
    TTextBevel m_textBevel = tbNone;
    QColor m_textHighlight;
    QColor m_textShadow;
    bool m_arrowVisible = true;
    TkxArrowAlignment m_arrowAlignment = vbLeftCenter;
    bool m_arrow3D = true;
    QColor m_colorArrowIn;
    QColor m_colorArrowOut;
    bool m_autoChangeColorArrow = true;
    QColor m_color;
    bool m_transparent = false;
    QPointer<QMenu> m_popup;
    bool m_hot = false;
    QShortcut* m_shortcut = nullptr;
};
