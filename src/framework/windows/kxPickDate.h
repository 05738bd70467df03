// Unit kxPickDate: the dialog that picks one date from a month calendar,
// opened by the data edits and the cell editor for date
// fields.
#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;
class QWidget;

class TkxPickDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TkxPickDateForm(QWidget* owner = nullptr);
    ~TkxPickDateForm() override;

    // Shows the dialog modally; true when it closed with OK.
    bool Execute();
    // The chosen day (no time part).
    QDate Date() const;
    // A date selects that day; no date (null) selects today.
    void SetDate(QDate date);

    QCalendarWidget* MonthCalendar() const { return m_calendar; }
    QPushButton* Button1() const { return m_ok; }
    QPushButton* Button2() const { return m_cancel; }

private:
    QCalendarWidget* m_calendar;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The calendar colours of both date dialogs: background red 215, green 215,
// blue 255; title red 196, green 196, blue 255; black text.
void StyleDateCalendar(QCalendarWidget* calendar);
