/*
 * Builds a fixed-size modal dialog around a month calendar, whose selection is the only place the
 * date is kept. A caller sets the day with SetDate, runs Execute and reads Date when that returned
 * true.
 */
#include "framework/windows/kxPickDate.h"

#include "framework/data/kxUtils.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>


void StyleDateCalendar(QCalendarWidget* calendar)
{
    QPalette pal = calendar->palette();
    pal.setColor(QPalette::Base, QColor(215, 215, 255));
    pal.setColor(QPalette::Window, QColor(196, 196, 255));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    calendar->setPalette(pal);
    // The row of day names has its own text format, so the title colours are set here besides the
    // palette.
    QTextCharFormat header;
    header.setBackground(QColor(196, 196, 255));
    header.setForeground(Qt::black);
    calendar->setHeaderTextFormat(header);
}

TkxPickDateForm::TkxPickDateForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_calendar(new QCalendarWidget(this)), m_ok(new QPushButton(QStringLiteral("Aceptar"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setWindowTitle(QStringLiteral("Calendario"));
    // Children are placed by hand in this size: the calendar takes the upper 284 - 45 = 239 pixels
    // and the button panel the 45 below.
    setFixedSize(279, 284);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    m_calendar->setObjectName(QStringLiteral("MonthCalendar"));
    QFont cf(QStringLiteral("Verdana"));
    cf.setPixelSize(16);
    m_calendar->setFont(cf);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    StyleDateCalendar(m_calendar);
    m_calendar->setGeometry(0, 0, 279, 284 - 45);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 284 - 45, 279, 45);
    // Under the new parent the position counts from the panel, so a top of 8 lies at 239 + 8 = 247
    // in the dialog.
    m_ok->setParent(panel);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setGeometry(62, 8, 75, 25);
    m_ok->setDefault(true);
    m_cancel->setParent(panel);
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_cancel->setGeometry(142, 8, 75, 25);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click in the calendar does nothing (QCalendarWidget's
    // activated signal is left unconnected).
    SetDate(QDate());
}

TkxPickDateForm::~TkxPickDateForm() = default;

bool TkxPickDateForm::Execute()
{
    // Cancelling or closing the window gives false, but Date still returns the day last selected,
    // so the caller must go by this result.
    return exec() == QDialog::Accepted;
}

QDate TkxPickDateForm::Date() const
{
    return m_calendar->selectedDate();
}

void TkxPickDateForm::SetDate(QDate date)
{
    m_calendar->setSelectedDate(date.isValid() ? date : CurrentDate());
}
