// Unit kxPickDateRange: the dialog that picks a range of dates with two
// calendars and two typed edits. It reads and writes the date
// syntax of the filters ("01-03-2024..31-03-2024", "01-03-2024..",
// "..31-03-2024", a named period such as "Enero"), so that a filter row can
// be filled from it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The rules of the dialog, without widgets.
// A date as the default date-time format writes it: the short date, and the
// time after a blank when it is not midnight. Empty for no date.
QString DefaultDateTimeText(const QDateTime& value);
// The range text of the two typed edits (each read with UserTextToDate; an
// empty or unreadable text counts as no date): from.., ..to, from..to,
// from alone when both are equal, empty when neither is set. The dates are
// not put in order.
QString DateRangeTextOf(const QString& fromText, const QString& toText);
// Reads a range text into from and to, which start as today; an empty text
// changes nothing. A named period becomes its dates; an unreadable text
// leaves today in both. The open end of a range without upper bound
// (31-12-9999) gives no date for to, as does an open lower bound for from.
void ReadDateRangeText(const QString& text, QDate& from, QDate& to);

class TkxPickDateRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TkxPickDateRangeForm(QWidget* owner = nullptr);
    ~TkxPickDateRangeForm() override;

    // Modal; true on OK.
    bool Execute();
    QString RangeText() const;
    // An empty text changes nothing; otherwise the edits and calendars show
    // the range (see ReadDateRangeText).
    void SetRangeText(const QString& text);

    QLineEdit* EdtFrom() const { return m_from; }
    QLineEdit* EdtTo() const { return m_to; }
    QCalendarWidget* MonthCalendar1() const { return m_cal1; }
    QCalendarWidget* MonthCalendar2() const { return m_cal2; }
    QToolButton* SpeedButton1() const { return m_equal; }
    QPushButton* Button1() const { return m_ok; }
    QPushButton* Button2() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Leaving an edit with text moves its calendar, or empties an unreadable edit.
    void EditLeft(QLineEdit* edit, QCalendarWidget* calendar);

    QLineEdit* m_from;
    QLineEdit* m_to;
    QCalendarWidget* m_cal1;
    QCalendarWidget* m_cal2;
    QToolButton* m_equal;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
