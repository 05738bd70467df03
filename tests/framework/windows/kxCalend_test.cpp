// The month calendar: where the 1st falls and how many week rows a month
// takes (expected values from Python's calendar module, with the grid's rule
// that it never shows fewer than five week rows), the cell sizes, the date
// elements and the keys and clicks that move the date.
#include "framework/windows/kxCalend.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    int year, month, startOfWeek;
    int firstColumn;
    int weekRows;
};
// calendar.Calendar(6 for Sunday, 0 for Monday).monthdayscalendar(y, m).
const LayoutCase kLayoutCases[] = {
    {2026, 2, 0, 0, 5}, // Sunday 1st, week from Sunday: column 0; four weeks, five rows
    {2026, 2, 1, 6, 5}, // the same with the week from Monday: last column
    {2026, 8, 0, 6, 6}, // Saturday 1st: last column, 31 days: six rows
    {2026, 8, 1, 5, 6},
    {2026, 3, 1, 6, 6}, // 31-day month on the last column
    {2026, 3, 0, 0, 5},
    {2027, 2, 1, 0, 5}, // non-leap February from the week's first day
    {2027, 2, 0, 1, 5},
    {2024, 2, 1, 3, 5}, // leap year
    {2025, 6, 1, 6, 6},
};

TEST(CalendarLayout, TheFirstFallsInTheFirstRowInTheColumnOfItsWeekday)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(QStringLiteral("%1-%2 sow %3").arg(c.year).arg(c.month).arg(c.startOfWeek).toStdString());
        const int offset = CalendarOffset(c.year, c.month, c.startOfWeek);
        EXPECT_EQ(CalendarCellDate(c.year, c.month, offset, c.firstColumn, 1), QDate(c.year, c.month, 1));
        EXPECT_EQ(CalendarWeekRows(c.year, c.month, offset), c.weekRows);
        // Cells run day after day, and each day's cell shows that day.
        for (int row = 1; row <= 6; ++row)
            for (int col = 0; col < 7; ++col) {
                const QDate first = CalendarCellDate(c.year, c.month, offset, 0, 1);
                EXPECT_EQ(CalendarCellDate(c.year, c.month, offset, col, row), first.addDays((row - 1) * 7 + col));
            }
        for (int day = 1; day <= QDate(c.year, c.month, 1).daysInMonth(); ++day) {
            const QPoint cell = CalendarDayCell(day, offset);
            EXPECT_EQ(CalendarCellDate(c.year, c.month, offset, cell.x(), cell.y()), QDate(c.year, c.month, day));
        }
    }
}

TEST(CalendarLayout, DaysPerMonthFollowTheLeapYearRule)
{
    for (int year : {1900, 2000, 2023, 2024, 2100, 2400})
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(CalendarDaysPerMonth(year, month), QDate(year, month, 1).daysInMonth()) << year << "-" << month;
}

TEST(CalendarLayout, SizesShareTheRemainderPixels)
{
    EXPECT_EQ(CalendarColumnWidths(100, 1), (QList<int>{14, 14, 14, 13, 13, 13, 13})); // 94 = 7 x 13 + 3
    EXPECT_EQ(CalendarColumnWidths(97, 1), (QList<int>{13, 13, 13, 13, 13, 13, 13}));
    EXPECT_EQ(CalendarRowHeights(200, 5, 1, 15), (QList<int>{15, 36, 36, 36, 36, 36})); // 180 / 5
    EXPECT_EQ(CalendarRowHeights(203, 5, 1, 15), (QList<int>{18, 36, 36, 36, 36, 36}));
    EXPECT_EQ(CalendarRowHeights(200, 6, 1, 15), (QList<int>{20, 29, 29, 29, 29, 29, 29})); // 179 = 6 x 29 + 5
}

TEST(CalendarControl, DateElementsRefuseInvalidValuesAndAnEqualDateIsNoChange)
{
    TkxCalendar calendar;
    int changes = 0;
    calendar.OnChange = [&](TkxCalendar*) { ++changes; };
    calendar.SetDate(QDate(2025, 4, 15));
    EXPECT_EQ(changes, 1);
    calendar.SetDate(QDate(2025, 4, 15));
    EXPECT_EQ(changes, 1);
    calendar.SetDateElement(2, 13);
    calendar.SetDateElement(3, 31); // April has 30 days
    calendar.SetDateElement(3, 0);
    calendar.SetDateElement(1, 0);
    calendar.SetDateElement(2, 4); // unchanged
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(calendar.Date(), QDate(2025, 4, 15));
    EXPECT_TRUE(calendar.UseCurrentDate);
    calendar.SetDateElement(3, 30);
    EXPECT_EQ(calendar.Date(), QDate(2025, 4, 30));
    EXPECT_FALSE(calendar.UseCurrentDate);
    calendar.SetDateElement(2, 2); // 30 February does not exist: the month's last day
    EXPECT_EQ(calendar.Date(), QDate(2025, 2, 28));
    EXPECT_EQ(calendar.GetDateElement(1), 2025);
    EXPECT_EQ(changes, 3);
}

TEST(CalendarControl, KeysAndWheelMoveTheDate)
{
    TkxCalendar calendar;
    calendar.resize(420, 300);
    calendar.SetStartOfWeek(1);
    struct Case {
        QDate from;
        int key;
        QDate to;
    } cases[] = {
        {QDate(2025, 1, 31), Qt::Key_PageDown, QDate(2025, 2, 1)},
        {QDate(2025, 1, 31), Qt::Key_Right, QDate(2025, 2, 1)},
        {QDate(2025, 3, 1), Qt::Key_Left, QDate(2025, 2, 28)},
        {QDate(2025, 3, 10), Qt::Key_Up, QDate(2025, 3, 3)},
        {QDate(2025, 3, 10), Qt::Key_Down, QDate(2025, 3, 17)},
        {QDate(2025, 3, 10), Qt::Key_PageUp, QDate(2025, 2, 1)},
    };
    for (const Case& c : cases) {
        calendar.SetDate(c.from);
        QTest::keyClick(&calendar, Qt::Key(c.key));
        EXPECT_EQ(calendar.Date(), c.to) << c.from.toString().toStdString();
    }
    calendar.SetDate(QDate(2025, 1, 31));
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&calendar, &down);
    EXPECT_EQ(calendar.Date(), QDate(2025, 2, 1));
    calendar.ReadOnly = true;
    QTest::keyClick(&calendar, Qt::Key_Right);
    EXPECT_EQ(calendar.Date(), QDate(2025, 2, 1));
}

TEST(CalendarControl, AClickSelectsTheDayAndASecondClickOnItIsACellDown)
{
    TkxCalendar calendar;
    calendar.resize(421, 301);
    calendar.SetStartOfWeek(1);
    calendar.SetDate(QDate(2025, 6, 1)); // Sunday: last column of the first week row
    calendar.show();
    QApplication::setActiveWindow(&calendar);
    int cellDowns = 0;
    QPoint downCell;
    calendar.OnCellDown = [&](TkxCalendar*, int col, int row, const QRect&) {
        ++cellDowns;
        downCell = QPoint(col, row);
    };
    // Column 2, week row 2 of June 2025 with the week from Monday: Wednesday 4 June.
    const QPoint at = calendar.CellRect(2, 2).center();
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(calendar.Date(), QDate(2025, 6, 4));
    EXPECT_EQ(cellDowns, 0);
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(cellDowns, 1);
    EXPECT_EQ(downCell, QPoint(2, 2));
    QTest::mouseClick(&calendar, Qt::RightButton, Qt::NoModifier, calendar.CellRect(0, 1).center());
    EXPECT_EQ(calendar.Date(), QDate(2025, 5, 26)); // a day of May shown before the 1st
}

} // namespace
