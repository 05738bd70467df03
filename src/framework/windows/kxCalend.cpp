/*
 * Works out which date falls in which cell of a month grid, paints the grid and turns keys, wheel
 * and mouse into date changes. ChangeDate stores the selected date, has UpdateCalendar derive the
 * offset and the number of week rows when the month changes, and then calls OnChange. Relayout
 * turns the row count and the widget's size into the widths and heights that CellRect reads for
 * painting and hit testing. So the offset must be fresh before the row count, and the row count
 * before the heights.
 */
#include "framework/windows/kxCalend.h"

#include "framework/data/kxUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kCalendarLineWidth = 1;

// Weekday numbered 1 Sunday .. 7 Saturday.
int CalendarSundayFirstWeekday(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

// A one-pixel frame lit from the top left; sunken swaps the two colours. The second pair of lines
// is drawn last and so owns the shared corners.
void CalendarFrame3D(QPainter& p, const QRect& r, bool raised)
{
    const QPalette pal = QApplication::palette();
    const QColor light = raised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    const QColor dark = raised ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

bool CalendarIsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int CalendarDaysPerMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && CalendarIsLeapYear(year) ? 29 : days[month - 1];
}

// The result is the day number that falls in column 0 of week row 1, from -5 to 1. January 2026
// began on a Thursday (5): with weeks from Sunday w is 5 and the offset -3, which puts day 1 in
// column 4. A Saturday gives w 0, and -5 puts day 1 in column 6.
int CalendarOffset(int year, int month, int startOfWeek)
{
    const int w = (CalendarSundayFirstWeekday(QDate(year, month, 1)) - startOfWeek + 7) % 7;
    return w == 0 ? -5 : 2 - w;
}

// Counting from the 1st with addDays lets day numbers outside the month run into its neighbours.
// With offset -3 for January 2026, column 0 of row 1 is day -3, which becomes 28 December 2025.
QDate CalendarCellDate(int year, int month, int offset, int col, int row)
{
    const int day = offset + col + 7 * row - 7;
    return QDate(year, month, 1).addDays(day - 1);
}

// Reverse of CalendarCellDate for the shown month: day 31 with offset -3 lies 34 cells in, so
// column 6, week row 5.
QPoint CalendarDayCell(int day, int offset) { return QPoint((day - offset) % 7, (day - offset) / 7 + 1); }

int CalendarWeekRows(int year, int month, int offset)
{
    // This cell is day offset + 35, so at least 30. Past the month's end it becomes day 1 to 8 of
    // the next month, hence the test against 29. August 2026 from Sunday has offset -5: the cell
    // is the 30th and six rows are needed.
    return CalendarCellDate(year, month, offset, 0, 6).day() < 29 ? 5 : 6;
}

QString CalendarDayName(int weekday, bool longName)
{
    // 4 January 2026 was a Sunday.
    const QDate day = QDate(2026, 1, 4).addDays(weekday);
    return FormatDateTime(longName ? QStringLiteral("dddd") : QStringLiteral("ddd"), QDateTime(day, QTime()));
}

// Pixels left over by the division go one each to the leftmost columns. 420 pixels with lines of 1
// leave 414: 59 each and one over, so the first column gets 60.
QList<int> CalendarColumnWidths(int clientWidth, int lineWidth)
{
    const int room = clientWidth - 6 * lineWidth;
    QList<int> widths;
    for (int c = 0; c < 7; ++c) widths << room / 7 + (c < room % 7 ? 1 : 0);
    return widths;
}

// 300 pixels, six rows, lines of 1 and a header of 15 leave 279: 46 a row, and the 3 left over
// make the header 18.
QList<int> CalendarRowHeights(int clientHeight, int weekRows, int lineWidth, int headerHeight)
{
    const int room = clientHeight - weekRows * lineWidth - headerHeight;
    const int height = room / weekRows;
    QList<int> heights{headerHeight + room % weekRows};
    for (int r = 0; r < weekRows; ++r) heights << height;
    return heights;
}

TkxCalendar::TkxCalendar(QWidget* owner) : QWidget(owner), m_date(CurrentDate()), m_markDate(CurrentDate())
{
    setFocusPolicy(Qt::StrongFocus);
    HeaderColor = palette().color(QPalette::Button);
    OtherMonthColor = palette().color(QPalette::Button);
    UpdateCalendar();
}

TkxCalendar::~TkxCalendar() = default;

void TkxCalendar::SetDate(const QDate& date)
{
    const QDate value = date.isValid() ? date : CurrentDate();
    if (value == m_date) return;
    ChangeDate(value);
}

// m_date is set before UpdateCalendar, which reads it, and OnChange runs last, so its handler
// finds the new layout in place.
void TkxCalendar::ChangeDate(const QDate& date)
{
    const bool relayout = date.month() != m_date.month() || date.year() != m_date.year();
    m_date = date;
    if (relayout) UpdateCalendar();
    update();
    if (OnChange) OnChange(this);
}

int TkxCalendar::GetDateElement(int kind) const
{
    switch (kind) {
    case 1: return m_date.year();
    case 2: return m_date.month();
    case 3: return m_date.day();
    default: return 0;
    }
}

// From 31 January 2026, month 2 gives 28 February. Ignored values return before UseCurrentDate is
// cleared and OnChange is called.
void TkxCalendar::SetDateElement(int kind, int value)
{
    if (value < 1) return;
    int y = m_date.year(), m = m_date.month(), day = m_date.day();
    switch (kind) {
    case 1:
        if (value == y) return;
        y = value;
        break;
    case 2:
        if (value > 12 || value == m) return;
        m = value;
        break;
    case 3:
        if (value > CalendarDaysPerMonth(y, m) || value == day) return;
        day = value;
        break;
    default: return;
    }
    // A day past the end of the new month is the month's last day.
    day = std::min(day, CalendarDaysPerMonth(y, m));
    UseCurrentDate = false;
    ChangeDate(QDate(y, m, day));
}

// Goes to the first day of the month before, whatever day was selected.
void TkxCalendar::PrevMonth()
{
    const QDate first(m_date.year(), m_date.month(), 1);
    SetDate(first.addMonths(-1));
}

void TkxCalendar::NextMonth()
{
    const QDate first(m_date.year(), m_date.month(), 1);
    SetDate(first.addMonths(1));
}

void TkxCalendar::SetStartOfWeek(int day)
{
    if (day < 0 || day > 6 || day == m_startOfWeek) return;
    m_startOfWeek = day;
    UpdateCalendar();
    update();
}

void TkxCalendar::SetMarkDate(const QDate& date)
{
    m_markDate = date;
    update();
}

void TkxCalendar::SetDayButtons(bool on)
{
    m_dayButtons = on;
    update();
}

void TkxCalendar::SetLongDayNames(bool on)
{
    m_longDayNames = on;
    update();
}

void TkxCalendar::UpdateCalendar()
{
    m_offset = CalendarOffset(m_date.year(), m_date.month(), m_startOfWeek);
    m_weekRows = CalendarWeekRows(m_date.year(), m_date.month(), m_offset);
    Relayout();
}

void TkxCalendar::Relayout()
{
    m_colWidths = CalendarColumnWidths(width(), kCalendarLineWidth);
    m_rowHeights = CalendarRowHeights(height(), m_weekRows, kCalendarLineWidth, HeaderHeight);
}

QDate TkxCalendar::CellDate(int col, int row) const
{
    return CalendarCellDate(m_date.year(), m_date.month(), m_offset, col, row);
}

QPoint TkxCalendar::CurrentCell() const { return CalendarDayCell(m_date.day(), m_offset); }

QRect TkxCalendar::CellRect(int col, int row) const
{
    // Keeps the lists below from being indexed out of range; row 0 is the header, so m_weekRows
    // itself is a valid row.
    if (col < 0 || col > 6 || row < 0 || row > m_weekRows) return {};
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c) x += m_colWidths[c] + kCalendarLineWidth;
    for (int r = 0; r < row; ++r) y += m_rowHeights[r] + kCalendarLineWidth;
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

// The grid lines to the right of a cell and below it count as part of the cell, so a click on a
// line still finds one.
QPoint TkxCalendar::CellAt(const QPoint& pos) const
{
    for (int r = 0; r <= m_weekRows; ++r)
        for (int c = 0; c < 7; ++c)
            if (CellRect(c, r).adjusted(0, 0, kCalendarLineWidth, kCalendarLineWidth).contains(pos)) return QPoint(c, r);
    return QPoint(-1, -1);
}

void TkxCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TkxCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    for (int r = 0; r <= m_weekRows; ++r)
        for (int c = 0; c < 7; ++c) DrawCell(p, c, r);
}

void TkxCalendar::DrawCell(QPainter& p, int col, int row)
{
    const QRect r = CellRect(col, row);
    p.save();
    p.setFont(font());
    if (row == 0) {
        p.fillRect(r, HeaderColor);
        // The names turn with the first weekday: with weeks from Monday (1), column 6 asks for (1
        // + 6) % 7 = 0, Sunday.
        const QString name = CalendarDayName((m_startOfWeek + col) % 7, m_longDayNames);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, name);
        p.restore();
        return;
    }
    const QDate date = CellDate(col, row);
    const bool thisMonth = date.month() == m_date.month() && date.year() == m_date.year();
    QColor back = thisMonth ? Color : OtherMonthColor;
    if (date == m_markDate) back = MarkColor;
    p.fillRect(r, back);
    QColor numberColor = DayNumberColor;
    int state = 0;
    if (CurrentCell() == QPoint(col, row)) state |= csSelected | (hasFocus() ? csFocused : 0);
    if (OnDrawDay) {
        p.setBrush(Color);
        p.setPen(palette().color(QPalette::WindowText));
        OnDrawDay(this, &p, col, row, r, state, date, numberColor);
    }
    const QRect box(r.left(), r.top(), 21, 16);
    if (m_dayButtons) {
        if (thisMonth) CalendarFrame3D(p, box, true);
        else CalendarFrame3D(p, box, false);
    } else if (date == m_markDate) {
        p.setBackgroundMode(Qt::TransparentMode);
    }
    p.setPen(numberColor);
    p.drawText(box, Qt::AlignCenter, QString::number(date.day()));
    if (!thisMonth) CalendarFrame3D(p, r, false);
    // Drawn last, so that it lies over what the owner painted; the inset keeps the two-pixel pen
    // within the cell.
    if (state & csSelected) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
    p.restore();
}

void TkxCalendar::keyPressEvent(QKeyEvent* event)
{
    if (ReadOnly) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: SetDate(m_date.addDays(-1)); break;
    case Qt::Key_Right: SetDate(m_date.addDays(1)); break;
    case Qt::Key_Up: SetDate(m_date.addDays(-7)); break;
    case Qt::Key_Down: SetDate(m_date.addDays(7)); break;
    case Qt::Key_PageUp: PrevMonth(); break;
    case Qt::Key_PageDown: NextMonth(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TkxCalendar::wheelEvent(QWheelEvent* event)
{
    if (ReadOnly) return;
    if (event->angleDelta().y() < 0) NextMonth();
    else if (event->angleDelta().y() > 0) PrevMonth();
    event->accept();
}

// Focus and selected cell are read before setFocus and SetDate change them, because OnCellDown is
// for a cell that was selected before this press. The window's focus widget is asked again, since
// OnMouseDown may have moved the focus.
void TkxCalendar::mousePressEvent(QMouseEvent* event)
{
    const bool hadFocus = hasFocus();
    const QPoint current = CurrentCell();
    const QPoint cell = CellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) setFocus(Qt::MouseFocusReason);
    if (!ReadOnly && cell.y() >= 1 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        SetDate(CellDate(cell.x(), cell.y()));
    if (OnMouseDown) OnMouseDown(this, event);
    if (event->button() == Qt::LeftButton && cell.y() >= 1 && cell == current && hadFocus && window()->focusWidget() == this &&
        OnCellDown)
        OnCellDown(this, cell.x(), cell.y(), CellRect(cell.x(), cell.y()));
}

void TkxCalendar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's own handler calls mousePressEvent, so a double click runs the press logic a second
    // time and OnCellDown can come before OnDblClick.
    QWidget::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick(this);
}
