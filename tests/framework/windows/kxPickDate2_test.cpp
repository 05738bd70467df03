/*
 * Checks a small date dialog that joins a free-text edit with a date picker. The edit's text is
 * what counts: typing, SetDate and closing the picker's calendar all end up there, and GetDate
 * parses it. Leaving the edit writes a short entry out in full; a bad date is reported through the
 * message presenter at that point, whereas GetDate throws.
 */
#include "framework/windows/kxPickDate2.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxControlsTestKit.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kxtest;

namespace {

QString Day(QDate d)
{
    return d.toString(u"dd-MM-yyyy"_s);
}

TEST(PickDate2, OpensOnTodayAndReadsTheTypedDate)
{
    TkxPickDate2Form form;
    EXPECT_EQ(form.windowTitle(), u"Fecha"_s);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(234, 234, 255));
    EXPECT_EQ(form.EdtFecha()->text(), Day(QDate::currentDate()));
    EXPECT_EQ(form.DateTimePicker()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(form.Button1()->isDefault());

    struct Case {
        const char* typed;
        QDate date;
    };
    const int year = QDate::currentDate().year();
    // Day comes before month. A two-digit year 24 is read as 2024, a left-out year is the current
    // one, H stands for today, and an empty text gives a null date instead of an error.
    const Case cases[] = {
        {"05-03-2024", QDate(2024, 3, 5)},
        {"5/3/24", QDate(2024, 3, 5)},
        {"0503", QDate(year, 3, 5)},
        {"05-03-2024 10:30", QDate(2024, 3, 5)}, // the date part only
        {"H", QDate::currentDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        form.EdtFecha()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(form.GetDate(), c.date) << c.typed;
    }
    // Well formed, but there is no such day, so it is an error and not moved on to March.
    form.EdtFecha()->setText(u"31-02-2024"_s);
    EXPECT_THROW(form.GetDate(), EConvertError);
}

TEST(PickDate2, SetDateShowsTheShortDate)
{
    TkxPickDate2Form form;
    form.SetDate(QDate(2023, 12, 24));
    EXPECT_EQ(form.EdtFecha()->text(), u"24-12-2023"_s);
    EXPECT_EQ(form.DateTimePicker()->date(), QDate(2023, 12, 24));
    EXPECT_EQ(form.GetDate(), QDate(2023, 12, 24));
}

TEST(PickDate2, LeavingTheEditShowsTheShortEntryInFull)
{
    QStringList shown;
    // Holds a reference to the local list, so it is withdrawn at the end of the test.
    SetMessagePresenter([&](const TkxMessageRequest& r) {
        shown << r.message;
        return mrOk;
    });
    TkxPickDate2Form form;
    ASSERT_TRUE(ShowActive(&form));
    form.EdtFecha()->setFocus();
    // Setting the text alone changes nothing; the entry is completed when the focus leaves, which
    // needs the form to be active.
    form.EdtFecha()->setText(u"0503"_s);
    form.Button1()->setFocus(); // leaves the edit
    EXPECT_EQ(form.EdtFecha()->text(), Day(QDate(QDate::currentDate().year(), 3, 5)));
    const QString path = KxScreenshotPath(u"kxPickDate2_screenshot.png"_s);
    const QImage shot = KxCheckedShot(&form);
    EXPECT_TRUE(shot.save(path, "PNG"));
    // The date and both buttons show whole inside the form, with their
    // texts drawn.
    EXPECT_EQ(KxControlsShownProblems(shot, &form, {form.EdtFecha(), form.Button1(), form.Button2()}).toStdString(), "");
    EXPECT_TRUE(shown.isEmpty());

    // An unreadable date gives the parser's error and stays as typed.
    form.EdtFecha()->setFocus();
    form.EdtFecha()->setText(u"99-99"_s);
    form.Button2()->setFocus();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(form.EdtFecha()->text(), u"99-99"_s);
    SetMessagePresenter({});
}

TEST(PickDate2, ClosingThePickersCalendarPutsItsDateInTheEdit)
{
    TkxPickDate2Form form;
    ASSERT_TRUE(ShowActive(&form));
    form.DateTimePicker()->setDate(QDate(2022, 7, 14));
    QCalendarWidget* calendar = form.DateTimePicker()->calendarWidget();
    QWidget* popup = calendar->window();
    // The calendar must sit in a popup of its own, or hiding its window below would hide the form.
    ASSERT_NE(popup, &form);
    popup->show();
    popup->hide();
    EXPECT_EQ(form.EdtFecha()->text(), u"14-07-2022"_s);
    // The new date is left selected, so typing replaces it.
    EXPECT_EQ(form.EdtFecha()->selectedText(), u"14-07-2022"_s);
}

TEST(PickDate2, ExecuteAnswersTrueOnlyForAceptar)
{
    struct Case {
        bool accept;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        TkxPickDate2Form form;
        // Set up before Execute, which blocks until a button closes the form.
        AnswerNextModal([&](QWidget*) { (c.accept ? form.Button1() : form.Button2())->click(); });
        EXPECT_EQ(form.Execute(), c.accept);
    }
}

} // namespace
