// Unit kxComCtrls: the framework's page control and its pages, under the
// names that stored window designs and screens use.
#pragma once

#include <QRect>
#include <QTabWidget>

class QStackedWidget;

// The rectangle the pages of a page control fill, in the control's
// coordinates: the whole client rectangle instead of the inset display
// rectangle, one pixel over the tab strip's edge. With the tabs on top the
// client rectangle's top becomes display.top − 1; at the bottom its top
// becomes client.top − 1 and its bottom display.bottom − 1; on the left its
// left becomes display.left − 1; on the right its right becomes
// display.right − 1 (right and bottom counted exclusive, as the edges of
// the rectangle). The display rectangle is the part of the client
// rectangle that the tab strip leaves free.
QRect PageControlPagesRect(const QRect& client, const QRect& display, QTabWidget::TabPosition position);

class TTabSheet;

// A page control whose pages fill the whole control below (beside) the tab
// strip. Its pages are TTabSheet widgets; stored designs hold them as its
// children.
class TkxPageControl : public QTabWidget {
    Q_OBJECT
    Q_PROPERTY(QWidget* ActivePage READ ActivePage WRITE SetActivePage)
    Q_PROPERTY(TTabPosition TabPosition READ TabPositionValue WRITE SetTabPositionValue)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE SetHotTrack)
public:
    enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
    Q_ENUM(TTabPosition)

    explicit TkxPageControl(QWidget* parent = nullptr);
    ~TkxPageControl() override;

    // The shown page; nullptr when there is none. A widget that is not one
    // of its pages is ignored.
    QWidget* ActivePage() const;
    void SetActivePage(QWidget* page);
    TTabPosition TabPositionValue() const;
    void SetTabPositionValue(TTabPosition position);
    // Tabs light up under the mouse.
    bool HotTrack() const;
    void SetHotTrack(bool on);

    int PageCount() const { return count(); }
    TTabSheet* Page(int index) const;
    // The rectangle the class library would give the pages (the part the
    // tab strip leaves free).
    QRect DisplayRect() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    // Puts the pages' container on PageControlPagesRect.
    void PlacePages();

    QStackedWidget* m_stack = nullptr;
    bool m_placing = false;
};

// A page of a TkxPageControl. Made with a page control as its parent, it
// becomes the control's last page; its Caption is the tab's text.
class TTabSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TTabSheet(QWidget* parent = nullptr);
    ~TTabSheet() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // The page control it is a page of; nullptr when none.
    TkxPageControl* PageControl() const;
    // Makes it the last page of the control (nullptr: of none).
    void SetPageControl(TkxPageControl* control);

private:
    QString m_caption;
};
