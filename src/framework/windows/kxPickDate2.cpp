/*
 * Lets the user type a date or take it from a drop-down calendar. The text of the edit is the
 * value: SetDate fills it, the picker copies its day into it when the calendar closes, and GetDate
 * parses it. The event filter links these steps by turning focus and hide events into EditExit and
 * PickerCloseUp.
 */
#include "framework/windows/kxPickDate2.h"

#include "framework/data/kxDBErr.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

TkxPickDate2Form::TkxPickDate2Form(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_edit(new QLineEdit(this)), m_picker(new QDateEdit(this)),
      m_ok(new QPushButton(QStringLiteral("Aceptar"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("kxPickDate2Form"));
    setWindowTitle(QStringLiteral("Fecha"));
    setFixedSize(226, 92);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xFF)); // $FFEAEA
    setPalette(pal);
    setAutoFillBackground(true);

    // The picker lies under the edit; only its drop-down button shows.
    m_picker->setObjectName(QStringLiteral("DateTimePicker"));
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // Keeps the keyboard on the edit, which holds the value.
    m_picker->setFocusPolicy(Qt::NoFocus);
    m_picker->setDate(CurrentDate());
    m_picker->setGeometry(40, 14, 145, 22);
    m_edit->setObjectName(QStringLiteral("edtFecha"));
    // The edit is 20 pixels narrower than the picker, covering 40 to 165 of 40 to 185, which
    // leaves the drop-down button free.
    m_edit->setGeometry(40, 14, 145 - 20, 22);
    m_edit->raise();
    m_edit->installEventFilter(this);
    // The calendar's popup window: its hiding is the picker's close-up.
    if (QWidget* popup = m_picker->calendarWidget()->window(); popup != this) popup->installEventFilter(this);

    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setGeometry(34, 54, 75, 25);
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_cancel->setGeometry(117, 54, 75, 25);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_edit->setText(DateToShortText(m_picker->date()));
    setTabOrder(m_edit, m_ok);
    setTabOrder(m_ok, m_cancel);
}

TkxPickDate2Form::~TkxPickDate2Form() = default;


bool TkxPickDate2Form::Execute()
{
    m_edit->setFocus();
    return exec() == QDialog::Accepted;
}

QDate TkxPickDate2Form::GetDate() const
{
    // Parses the text afresh and does not rely on EditExit having run; an exception from the
    // parsing reaches the caller.
    return UserTextToDateOnly(m_edit->text());
}

void TkxPickDate2Form::SetDate(QDate date)
{
    // A null date leaves the picker on its earlier day, while the edit is still set from the date
    // passed in.
    if (date.isValid()) m_picker->setDate(date);
    m_edit->setText(DateToShortText(date));
}

void TkxPickDate2Form::PickerCloseUp()
{
    // This runs inside an event filter, and Qt does not support exceptions passing through its
    // event handling, so none may leave.
    try {
        m_edit->setText(DateToShortText(m_picker->date()));
        m_edit->setFocus();
        m_edit->selectAll();
    } catch (...) {
    }
}

void TkxPickDate2Form::EditExit()
{
    try {
        // Rewrites what was typed in the short date form. If the parsing throws, setText is not
        // reached and the text stays for the user to correct.
        m_edit->setText(DateToShortText(UserTextToDateOnly(m_edit->text())));
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

bool TkxPickDate2Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // The filter sits on the edit and the calendar's popup alone, so a Hide from anything but
        // the edit is the popup closing.
        EditExit();
    } else if (watched != m_edit && event->type() == QEvent::Hide) {
        PickerCloseUp();
    }
    // The base result is returned, so the edit still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}
