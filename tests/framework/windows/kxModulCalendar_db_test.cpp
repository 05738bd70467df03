// The calendar window, once per backend: it opens on today's month with the
// week from Monday; the caption follows the month ("Febrero 2025" after Right
// from 31 January); the menu lists today, the twelve months and five years
// from next year down; a descendant paints the days and hears a day chosen;
// the options' height is kept per user and never below 34. A picture is saved.
#include "framework/windows/kxModulCalendar.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxCalend.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxVieBar.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TqzTSTCAL : public TkxModuleCalendar {
public:
    using TkxModuleCalendar::TkxModuleCalendar;
    QList<QDate> activated;
    int monthChanges = 0;
    QSet<QDate> painted;
    void DrawDay(QPainter* canvas, const QRect& rect, QColor& dayNumberColor, const QDate& date, int) override
    {
        painted.insert(date);
        if (date.day() == 15) {
            canvas->fillRect(rect.adjusted(4, 18, -4, -4), QColor(0xFF, 0xE0, 0xA0));
            canvas->setPen(Qt::black);
            canvas->drawText(rect.adjusted(4, 18, -4, -4), Qt::AlignCenter, QStringLiteral("3 planes"));
            dayNumberColor = Qt::red;
        }
    }
    void DayActivate(const QDate& date) override { activated << date; }
    void MonthChanged() override { ++monthChanges; }
};

class CalendarWindowDbTest : public TkxMainWindowTest {
protected:
    CalendarWindowDbTest() { MainWindowSize = QSize(900, 620); }
    void RegisterWindows() override { RegisterModuleClass<TqzTSTCAL>(QStringLiteral("TqzTSTCAL")); }
    TqzTSTCAL* Open()
    {
        auto* w = dynamic_cast<TqzTSTCAL*>(OpenModule(QStringLiteral("TqzTSTCAL")));
        QApplication::processEvents();
        return w;
    }
};

const char* const kMonths[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                               "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

TEST_F(CalendarWindowDbTest, OpensOnTodayAndTheCaptionFollowsTheMonth)
{
    TqzTSTCAL* w = Open();
    ASSERT_NE(w, nullptr);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w->Calendar->Date(), today);
    EXPECT_EQ(w->Calendar->StartOfWeek(), 1);
    EXPECT_TRUE(w->Calendar->DayButtons());
    EXPECT_FALSE(w->OptionsVisible());
    EXPECT_EQ(w->ViewBar->Caption(), QString::fromUtf8(kMonths[today.month() - 1]) + u' ' + QString::number(today.year()));
    // Read-only: no new, save or delete.
    EXPECT_FALSE(w->actNew->isEnabled());
    EXPECT_FALSE(w->actSave->isEnabled());
    EXPECT_FALSE(w->actDelete->isEnabled());
    EXPECT_TRUE(w->actRefresh->isEnabled());

    w->Calendar->SetDate(QDate(2025, 1, 31));
    EXPECT_EQ(w->ViewBar->Caption(), QStringLiteral("Enero 2025"));
    const int before = w->monthChanges;
    w->Calendar->setFocus();
    QTest::keyClick(w->Calendar, Qt::Key_Right);
    EXPECT_EQ(w->Calendar->Date(), QDate(2025, 2, 1));
    EXPECT_EQ(w->ViewBar->Caption(), QStringLiteral("Febrero 2025"));
    EXPECT_EQ(w->monthChanges, before + 1);
    // Space and a double click choose the day.
    QTest::keyClick(w->Calendar, Qt::Key_Space);
    EXPECT_EQ(w->activated, QList<QDate>{QDate(2025, 2, 1)});

    // The days are painted by the window: those shown, with other months' days.
    w->Calendar->SetDate(QDate(2025, 6, 10));
    w->painted.clear();
    QApplication::processEvents();
    w->Calendar->repaint();
    EXPECT_TRUE(w->painted.contains(QDate(2025, 6, 15)));
    EXPECT_TRUE(w->painted.contains(QDate(2025, 5, 26))); // the Monday before 1 June
    EXPECT_TRUE(w->painted.contains(QDate(2025, 7, 6)));  // the last cell: Sunday 6 July
    EXPECT_EQ(w->painted.size(), 42);
    const QImage shot = KxCheckedShot(main.get());
    ASSERT_TRUE(shot.save(KxScreenshotPath(QStringLiteral("kxModulCalendar_") + Backend() + ".png"), "PNG"));
    // Each day of the six weeks shows its number in navy whole inside the
    // calendar; the 15th, as the window paints it, an orange box with
    // "3 planes" in black and its number in red above the box.
    const QRect calendar = KxRectIn(w->Calendar, main.get());
    const QPoint fifteenth = CalendarDayCell(15, w->Calendar->Offset());
    const auto navy = [](QRgb p) { return qBlue(p) > qRed(p) + 50 && qBlue(p) > qGreen(p) + 50; };
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col) {
            const QRect cell = w->Calendar->CellRect(col, row).translated(calendar.topLeft());
            EXPECT_TRUE(calendar.contains(cell)) << col << ',' << row;
            if (QPoint(col, row) != fifteenth) {
                EXPECT_GT(KxCountPixels(shot, cell, navy, 1), 5) << col << ',' << row;
            }
        }
    const QRect cell = w->Calendar->CellRect(fifteenth.x(), fifteenth.y()).translated(calendar.topLeft());
    const QRect box = cell.adjusted(4, 18, -4, -4);
    const auto orange = [](QRgb p) { return qRed(p) == 0xFF && qGreen(p) == 0xE0 && qBlue(p) == 0xA0; };
    const auto red = [](QRgb p) { return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80; };
    EXPECT_GT(KxCountPixels(shot, box, orange, 0), box.width() * box.height() / 2);
    EXPECT_GT(KxDarkPixels(shot, box), 10);
    EXPECT_GT(KxCountPixels(shot, QRect(cell.left(), cell.top(), cell.width(), 18), red, 0), 5);
}

TEST_F(CalendarWindowDbTest, TheMenuListsTodayTheMonthsAndFiveYears)
{
    TqzTSTCAL* w = Open();
    ASSERT_NE(w, nullptr);
    QStringList texts;
    for (QAction* a : w->CalendarMenu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    const int year = QDate::currentDate().year();
    QStringList expected{QStringLiteral("Hoy"), QStringLiteral("-")};
    for (const char* m : kMonths) expected << QString::fromUtf8(m).toLower();
    expected << QStringLiteral("-");
    for (int y = year + 1; y >= year - 3; --y) expected << QString::number(y);
    EXPECT_EQ(texts, expected);

    w->Calendar->SetDate(QDate(2024, 3, 20));
    w->CalendarMenu->actions().at(2 + 10)->trigger(); // "noviembre"
    EXPECT_EQ(w->Calendar->Date(), QDate(2024, 11, 1));
    w->CalendarMenu->actions().at(15)->trigger(); // next year
    EXPECT_EQ(w->Calendar->Date(), QDate(year + 1, 11, 1));
    w->CalendarMenu->actions().at(0)->trigger();
    EXPECT_EQ(w->Calendar->Date(), QDate::currentDate());
}

TEST_F(CalendarWindowDbTest, TheOptionsHeightIsKeptPerUserAndNeverBelow34)
{
    TqzTSTCAL* w = Open();
    ASSERT_NE(w, nullptr);
    w->ShowOptions(true);
    QApplication::processEvents();
    EXPECT_TRUE(w->OptionsVisible());
    w->SetOptionsHeight(120);
    QApplication::processEvents();
    EXPECT_EQ(w->OptionsHeight(), 120);
    w->close();
    FlushDeletes();
    w = Open();
    ASSERT_NE(w, nullptr);
    w->ShowOptions(true);
    QApplication::processEvents();
    EXPECT_EQ(w->OptionsHeight(), 120);
    w->SetOptionsHeight(10);
    QApplication::processEvents();
    EXPECT_EQ(w->OptionsHeight(), 34);
}

} // namespace
