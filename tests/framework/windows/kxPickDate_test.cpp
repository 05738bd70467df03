// The date pickers: the range text rules without widgets, and
// the two dialogs.
#include "framework/windows/kxPickDate.h"
#include "framework/windows/kxPickDateRange.h"

#include "framework/windows/kxControlsTestKit.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Uses the dd-MM-yyyy layout the pickers write, so checks that depend on today's date can compare
// whole strings. MM has to stay in capitals, because in Qt formats a lower-case mm means minutes.
QString Day(QDate d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

} // namespace

TEST(DateRangeRules, TheTextOfTwoTypedDates)
{
    const QString today = Day(QDate::currentDate());
    // The first two fields are what is typed in the two edits, the third is the expected text. A
    // missing side leaves its end of ".." open, while two missing sides give an empty text without
    // dots. "1/1/24" reads as 1 January 2024, so it meets "01-01-2024" as an equal date and the
    // pair shrinks to one.
    struct Case {
        const char* from;
        const char* to;
        QString range;
    } cases[] = {
        {"01-01-2024", "", "01-01-2024.."},
        {"", "31-01-2024", "..31-01-2024"},
        {"01-01-2024", "31-01-2024", "01-01-2024..31-01-2024"},
        {"01-01-2024", "1/1/24", "01-01-2024"},              // equal dates: one
        {"", "", ""},
        {"no", "tampoco", ""},                                // unreadable counts as none
        {"31-01-2024", "01-01-2024", "31-01-2024..01-01-2024"}, // not put in order
        {"H", "", today + ".."},
        {"05-03-2024 10:30", "", "05-03-2024 10:30:00.."},      // a time other than midnight is written
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateRangeTextOf(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.range) << c.from << "|" << c.to;
}

TEST(DateRangeRules, ReadingARangeText)
{
    const QDate today = QDate::currentDate();
    // Both dates start at a value that no later text produces, so the first check can tell "left
    // alone" from "written". The two variables then pass through all the calls, which means each
    // call starts from the result of the one before.
    QDate from(2000, 1, 1), to(2000, 1, 1);
    ReadDateRangeText(QString(), from, to); // an empty text changes nothing
    EXPECT_EQ(from, QDate(2000, 1, 1));
    // The end still holds 2000-01-01 here, so an open end has to be cleared actively; leaving it
    // as it was would fail.
    ReadDateRangeText(QStringLiteral("01-01-2024.."), from, to);
    EXPECT_EQ(from, QDate(2024, 1, 1));
    EXPECT_FALSE(to.isValid()); // the open end of the range
    ReadDateRangeText(QStringLiteral("..31-01-2024"), from, to);
    EXPECT_FALSE(from.isValid());
    EXPECT_EQ(to, QDate(2024, 1, 31));
    // A month name without a year takes the current year and covers the whole month, here the 1st
    // to the 31st.
    ReadDateRangeText(QStringLiteral("Enero"), from, to);
    EXPECT_EQ(from, QDate(today.year(), 1, 1));
    EXPECT_EQ(to, QDate(today.year(), 1, 31));
    // A text with no date in it falls back to today on both sides, unlike the empty text, which
    // leaves both dates as they were.
    ReadDateRangeText(QStringLiteral("letras sin fecha"), from, to);
    EXPECT_EQ(from, today);
    EXPECT_EQ(to, today);
}

TEST(DatePickers, TheSingleDateDialog)
{
    TkxPickDateForm dialog;
    EXPECT_EQ(dialog.windowTitle(), "Calendario");
    EXPECT_EQ(dialog.size(), QSize(279, 284));
    EXPECT_EQ(dialog.Button1()->text(), "Aceptar");
    EXPECT_TRUE(dialog.Button1()->isDefault());
    EXPECT_EQ(dialog.Button2()->text(), "Cancelar");
    EXPECT_EQ(dialog.Date(), QDate::currentDate()); // date 0 shows today
    dialog.SetDate(QDate(2024, 2, 29));
    EXPECT_EQ(dialog.Date(), QDate(2024, 2, 29));
    // The answer is arranged before Execute, because Execute does not return until the dialog
    // closes. The flag it gives back proves that the key really reached an open dialog, so a plain
    // false from Execute is not enough to pass.
    auto escaped = AnswerNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, &dialog);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(*escaped);
    auto accepted = AnswerNextModal([](QWidget* w) { static_cast<TkxPickDateForm*>(w)->Button1()->click(); }, &dialog);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(*accepted);
}

TEST(DatePickers, TheRangeDialog)
{
    TkxPickDateRangeForm dialog;
    EXPECT_EQ(dialog.size(), QSize(567, 306));
    EXPECT_EQ(dialog.SpeedButton1()->text(), "=");
    // Written as from.., read back the same.
    dialog.SetRangeText(QStringLiteral("01-01-2024.."));
    EXPECT_EQ(dialog.EdtFrom()->text(), "01-01-2024");
    EXPECT_EQ(dialog.EdtTo()->text(), QString());
    EXPECT_EQ(dialog.MonthCalendar1()->selectedDate(), QDate(2024, 1, 1));
    EXPECT_EQ(dialog.RangeText(), "01-01-2024..");
    // A named period fills both edits.
    dialog.SetRangeText(QStringLiteral("Febrero"));
    const int year = QDate::currentDate().year();
    EXPECT_EQ(dialog.EdtFrom()->text(), Day(QDate(year, 2, 1)));
    // The last day is computed, so the check holds for 28 and for 29 days.
    EXPECT_EQ(dialog.EdtTo()->text(), Day(QDate(year, 2, QDate(year, 2, 1).daysInMonth())));
    // "=" copies the start into the end.
    dialog.EdtFrom()->setText(QStringLiteral("10-02-2024"));
    dialog.SpeedButton1()->click();
    EXPECT_EQ(dialog.EdtTo()->text(), "10-02-2024");
    // Copying the start also moves the second calendar, and the two equal dates then come out as a
    // single one without dots.
    EXPECT_EQ(dialog.MonthCalendar2()->selectedDate(), QDate(2024, 2, 10));
    EXPECT_EQ(dialog.RangeText(), "10-02-2024");
    // A click in a calendar writes its date.
    dialog.MonthCalendar2()->setSelectedDate(QDate(2024, 2, 20));
    // QCalendarWidget emits clicked for the mouse and not for setSelectedDate, so the signal is
    // sent by hand.
    emit dialog.MonthCalendar2()->clicked(QDate(2024, 2, 20));
    EXPECT_EQ(dialog.EdtTo()->text(), "20-02-2024");
    // Leaving an edit: "H" moves the calendar to today and stays; an unreadable text goes.
    ASSERT_TRUE(ShowActive(&dialog));
    // Focus has to be in this edit first; moving it to the other one is what produces the focus
    // loss that checks the text.
    dialog.EdtFrom()->setFocus();
    dialog.EdtFrom()->setText(QStringLiteral("H"));
    dialog.EdtTo()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.EdtFrom()->text(), "H");
    EXPECT_EQ(dialog.MonthCalendar1()->selectedDate(), QDate::currentDate());
    dialog.EdtTo()->setText(QString());
    // "H" is still in the first edit and is turned into today's date when the range is composed.
    EXPECT_EQ(dialog.RangeText(), Day(QDate::currentDate()) + "..");
    dialog.EdtTo()->setText(QStringLiteral("nunca"));
    dialog.EdtFrom()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.EdtTo()->text(), QString());
    dialog.hide();
}
