// A panel with a size grip in its lower right corner: dragging the grip
// resizes the panel within its parent; a panel that is not in a layout can
// also be moved by dragging it anywhere else.
#pragma once

#include <QFrame>

#include <functional>

class TSizeGripPanel : public QFrame {
    Q_OBJECT
public:
    explicit TSizeGripPanel(QWidget* owner = nullptr);
    ~TSizeGripPanel() override;

    static constexpr int GripSize = 15;

    bool ShowGrip() const { return m_showGrip; }
    void SetShowGrip(bool show);
    bool ColoredGrip() const { return m_coloredGrip; }
    void SetColoredGrip(bool colored);
    // After a move or a resize the top is set back to FreezeTopAt.
    bool FreezeTop = false;
    int FreezeTopAt = 0;
    std::function<void()> OnMove;
    std::function<void()> OnSize;

    // The grip square in widget coordinates.
    QRect GripRect() const;
    // True when the panel is placed by its parent's layout (it cannot move).
    bool Aligned() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Finish();

    bool m_showGrip = true;
    bool m_coloredGrip = true;
    bool m_moving = false;
    bool m_resizing = false;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};
