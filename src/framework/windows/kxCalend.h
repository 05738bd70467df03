// Unit kxCalend: a month calendar drawn as a grid of seven columns, one
// header row of day names and five or six week rows. A window paints the
// day cells with its own content (OnDrawDay) and hears the date change
// (OnChange) and a second click on the selected day (OnCellDown).
//
// The layout rules are free functions so that they can be checked without
// widgets; the control paints and routes keys and mouse.
#pragma once

#include <QColor>
#include <QDate>
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

// Days of a month; February has 29 in leap years.
bool CalendarIsLeapYear(int year);
int CalendarDaysPerMonth(int year, int month);
// The offset of the month's first day in the grid: w = (weekday of the 1st
// - startOfWeek + 7) mod 7 with weekdays 1 Sunday .. 7 Saturday; 2 - w, or
// -5 when w is 0. startOfWeek: 0 Sunday .. 6 Saturday.
int CalendarOffset(int year, int month, int startOfWeek);
// The date shown in column col (0..6) and week row row (1..6).
QDate CalendarCellDate(int year, int month, int offset, int col, int row);
// The cell of a day of the month: column and week row.
QPoint CalendarDayCell(int day, int offset);
// 5 or 6: six when the date of column 0, week row 6 still lies in the month.
int CalendarWeekRows(int year, int month, int offset);
// The program's short or long name of a weekday (0 Sunday .. 6 Saturday).
QString CalendarDayName(int weekday, bool longName);
// Column widths and row heights for a client size (lineWidth between cells;
// the header row gets headerHeight plus the remainder of the row heights).
QList<int> CalendarColumnWidths(int clientWidth, int lineWidth);
QList<int> CalendarRowHeights(int clientHeight, int weekRows, int lineWidth, int headerHeight);

// The state of a drawn day cell.
enum TkxCalendarCellState : uint8_t { csSelected = 1, csFocused = 2 };

class TkxCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TkxCalendar(QWidget* owner = nullptr);
    ~TkxCalendar() override;

    QDate Date() const { return m_date; }
    // A null date means today; the same date does nothing.
    void SetDate(const QDate& date);
    int Month() const { return m_date.month(); }
    int Year() const { return m_date.year(); }
    void SetMonth(int month) { SetDateElement(2, month); }
    void SetYear(int year) { SetDateElement(1, year); }
    // 1 year, 2 month, 3 day.
    int GetDateElement(int kind) const;
    // Invalid values (below 1, a month above 12, a day past the month's end)
    // and unchanged values are ignored.
    void SetDateElement(int kind, int value);
    void PrevMonth();
    void NextMonth();

    bool ReadOnly = false;
    bool UseCurrentDate = true;
    int StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(int day);
    QDate MarkDate() const { return m_markDate; }
    void SetMarkDate(const QDate& date);
    bool DayButtons() const { return m_dayButtons; }
    void SetDayButtons(bool on);
    bool LongDayNames() const { return m_longDayNames; }
    void SetLongDayNames(bool on);
    bool Border3D = true;

    QColor Color = Qt::white;
    QColor DayNumberColor = QColor(0, 0, 0x80);
    QColor HeaderColor;
    QColor OtherMonthColor;
    QColor MarkColor = QColor(0xFF, 0xFF, 0x80);
    static constexpr int HeaderHeight = 15;

    std::function<void(TkxCalendar*)> OnChange;
    // A day cell after its background was filled: the owner may paint it
    // and choose the colour of the day number.
    std::function<void(TkxCalendar*, QPainter*, int col, int row, const QRect& rect, int state, const QDate& date,
                       QColor& dayNumberColor)>
        OnDrawDay;
    // A second left click on the selected day while the calendar has the focus.
    std::function<void(TkxCalendar*, int col, int row, const QRect& rect)> OnCellDown;
    std::function<void(TkxCalendar*, QMouseEvent*)> OnMouseDown;
    std::function<void(TkxCalendar*)> OnDblClick;

    // Layout.
    int Offset() const { return m_offset; }
    int RowCount() const { return m_weekRows + 1; }
    int WeekRows() const { return m_weekRows; }
    QDate CellDate(int col, int row) const;
    QPoint CurrentCell() const;
    QRect CellRect(int col, int row) const;
    // The cell under a point (row 0 the header); (-1, -1) outside.
    QPoint CellAt(const QPoint& pos) const;
    void UpdateCalendar();

    QSize sizeHint() const override { return QSize(420, 300); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ChangeDate(const QDate& date);
    void Relayout();
    void DrawCell(QPainter& p, int col, int row);

    QDate m_date;
    QDate m_markDate;
    int m_startOfWeek = 0;
    bool m_dayButtons = false;
    bool m_longDayNames = false;
    int m_offset = 0;
    int m_weekRows = 6;
    QList<int> m_colWidths;
    QList<int> m_rowHeights;
};
