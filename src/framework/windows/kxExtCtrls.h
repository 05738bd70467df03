// Small visual building blocks of the module windows: a container with a
// coloured frame band and thin edge lines, panels that paint their own
// background, the dock panel into which a designed window docks another
// module window, and the shape and splitter under the framework's names so
// that designed windows can use them.
#pragma once

#include <QColor>
#include <QFlags>
#include <QFrame>
#include <QSplitter>

#include <functional>

// The four edges of a frame.
enum class TkxEdge : uint8_t { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(TkxEdges, TkxEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkxEdges)

// Widths of the frame band on each side (default 0). A change notifies the
// owning frame.
class TkxFrameSizes {
public:
    enum Side { Top = 0, Left = 1, Right = 2, Bottom = 3 };
    int GetSize(Side side) const { return m_size[side]; }
    // Stores a changed value and notifies.
    void SetSize(Side side, int value);
    // Copies the four values into another object and notifies it.
    void AssignTo(TkxFrameSizes& target) const;
    std::function<void()> OnChange;

private:
    int m_size[4] = {0, 0, 0, 0};
};

// Colours of the four edge lines (default button face). A change notifies.
class TkxEdgeColors {
public:
    enum Side { Top = 0, Left = 1, Right = 2, Bottom = 3 };
    TkxEdgeColors();
    QColor GetColor(Side side) const { return m_color[side]; }
    void SetColor(Side side, const QColor& color);
    void AssignTo(TkxEdgeColors& target) const;
    std::function<void()> OnChange;

private:
    QColor m_color[4];
};

// A container with a frame band and edge lines. Child widgets are laid out
// inside the band: the contents margins are the frame sizes plus one pixel
// for every outer and every inner edge.
class TkxCustomFrame : public QWidget {
    Q_OBJECT
public:
    explicit TkxCustomFrame(QWidget* owner = nullptr);
    ~TkxCustomFrame() override;

    TkxFrameSizes& FrameSizes() { return m_frameSizes; }
    TkxEdgeColors& InnerEdgesColors() { return m_innerColors; }
    TkxEdgeColors& OuterEdgesColors() { return m_outerColors; }

    TkxEdges InnerEdges() const { return m_innerEdges; }
    void SetInnerEdges(TkxEdges edges);
    TkxEdges OuterEdges() const { return m_outerEdges; }
    void SetOuterEdges(TkxEdges edges);
    QColor FrameColor() const { return m_frameColor; }
    void SetFrameColor(const QColor& color);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    // Kept for descendants (the framed grid panel); the frame's own painting
    // does not use them. BorderStyle: 0 none, 1 single (default).
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style) { m_borderStyle = style; }
    QColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(const QColor& color);

    QSize sizeHint() const override { return {200, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Realign();

    TkxFrameSizes m_frameSizes;
    TkxEdgeColors m_innerColors;
    TkxEdgeColors m_outerColors;
    TkxEdges m_innerEdges;
    TkxEdges m_outerEdges;
    QColor m_frameColor;
    QColor m_color;
    int m_borderStyle = 1;
    QColor m_borderColor;
};

class TkxFrame : public TkxCustomFrame {
    Q_OBJECT
public:
    using TkxCustomFrame::TkxCustomFrame;
};

// A panel that always paints its own colour (never the parent's background).
class TkxPanel : public QFrame {
    Q_OBJECT
public:
    explicit TkxPanel(QWidget* owner = nullptr);
    QColor Color() const;
    void SetColor(const QColor& color);
};

// The place in a designed window where another module window is docked:
// Module names its class (opened through the class-name factory, embedded).
class TkxDockPanel : public TkxPanel {
    Q_OBJECT
public:
    using TkxPanel::TkxPanel;
    QString Module() const { return m_module; }
    void SetModule(const QString& className) { m_module = className; }

private:
    QString m_module;
};

// A rectangle or ellipse in a pen and brush colour.
class TkxShape : public QWidget {
    Q_OBJECT
public:
    enum class Kind : uint8_t { Rectangle, Ellipse };
    explicit TkxShape(QWidget* owner = nullptr);
    void SetKind(Kind kind);
    void SetPenColor(const QColor& color);
    void SetBrushColor(const QColor& color);
    QColor PenColor() const { return m_pen; }
    QColor BrushColor() const { return m_brush; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind = Kind::Rectangle;
    QColor m_pen = Qt::black;
    QColor m_brush = Qt::white;
};

class TkxSplitter : public QSplitter {
    Q_OBJECT
public:
    using QSplitter::QSplitter;
};
