// Unit kxPickDate2: the small date dialog "Fecha": an edit in which the
// user types a date in the program's date syntax, over a drop-down date
// picker of which only the button shows.
#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

class TkxPickDate2Form : public QDialog {
    Q_OBJECT
public:
    explicit TkxPickDate2Form(QWidget* owner = nullptr);
    ~TkxPickDate2Form() override;

    // Modal; true when closed with "Aceptar".
    bool Execute();
    // The date typed (user date syntax, date part only); null when the edit
    // is empty. A text that cannot be read raises EConvertError.
    QDate GetDate() const;
    // Shows the date in the short date format (a null date empties the
    // edit) and puts the picker on it.
    void SetDate(QDate date);

    QLineEdit* EdtFecha() const { return m_edit; }
    QDateEdit* DateTimePicker() const { return m_picker; }
    QPushButton* Button1() const { return m_ok; }
    QPushButton* Button2() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The picker's calendar closed: the edit shows its date, focused and selected.
    void PickerCloseUp();
    // The edit was left: its text becomes the date read from it, in full.
    void EditExit();

    QLineEdit* m_edit;
    QDateEdit* m_picker;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
