/*
 * Turns two typed dates into one range text and back, and puts a dialog with two edits and two
 * calendars over those rules. The edits hold the answer: RangeText reads only their texts, so a
 * calendar that still stands on today counts for nothing until it is clicked. A click on a
 * calendar writes its edit, and leaving an edit moves its calendar through eventFilter and
 * EditLeft. SetRangeText fills both sides from a range text read by ReadDateRangeText.
 */
#include "framework/windows/kxPickDateRange.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxPickDate.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The open end of a range without upper bound.
const QDate kOpenEnd(9999, 12, 31);

// Turns a reading error into an invalid QDateTime, so callers test isValid() instead of catching.
// Only errors derived from EkxBase are swallowed; any other exception goes on to the caller.
QDateTime ReadTyped(const QString& text)
{
    try {
        return UserTextToDate(text);
    } catch (const EkxBase&) {
        return QDateTime();
    }
}

} // namespace

QString DefaultDateTimeText(const QDateTime& value)
{
    if (!value.isValid()) return QString();
    QString text = DateToShortText(value.date());
    // 1 March 2024 at 08:30 gives "01-03-2024 08:30:00", and at 00:00 just "01-03-2024".
    if (value.time() != QTime(0, 0)) text += u' ' + value.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

// Both texts are read and written anew, so the result is in the default format however the user
// typed them. With "01-03-2024" and an unreadable second text it gives "01-03-2024..", the same as
// with an empty one.
QString DateRangeTextOf(const QString& fromText, const QString& toText)
{
    const QDateTime from = ReadTyped(fromText);
    const QDateTime to = ReadTyped(toText);
    if (from.isValid() && !to.isValid()) return DefaultDateTimeText(from) + QStringLiteral("..");
    if (!from.isValid() && to.isValid()) return QStringLiteral("..") + DefaultDateTimeText(to);
    if (from.isValid() && to.isValid()) {
        // Compares date and time, so the same day at two different hours is still written as a
        // range.
        if (from == to) return DefaultDateTimeText(from);
        return DefaultDateTimeText(from) + QStringLiteral("..") + DefaultDateTimeText(to);
    }
    return QString();
}

void ReadDateRangeText(const QString& text, QDate& from, QDate& to)
{
    if (text.isEmpty()) return;
    from = CurrentDate();
    to = CurrentDate();
    try {
        // Read into locals first, so a text that fails halfway cannot leave from or to half
        // changed.
        QDate f, t;
        TextToDateRange(PeriodNameToDateRangeText(text), f, t);
        from = f;
        // The upper bound is kept only below 31-12-9999: 31-03-2024 passes as it is, while
        // 31-12-9999 itself becomes a null date, which the caller sees as an open end.
        to = t.isValid() && t < kOpenEnd ? t : QDate();
    } catch (const EkxBase&) {
        // An unreadable text leaves the defaults.
    }
}

TkxPickDateRangeForm::TkxPickDateRangeForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Calendario"));
    setFixedSize(567, 306);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(234, 234, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    QFont editFont(QStringLiteral("Arial"));
    editFont.setPixelSize(13);
    auto* label1 = new QLabel(QStringLiteral("Desde:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->move(17, 11);
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("edtFrom"));
    m_from->setGeometry(17, 26, 240, 24);
    m_from->setFont(editFont);
    auto* label2 = new QLabel(QStringLiteral("Hasta:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->move(307, 10);
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("edtTo"));
    m_to->setGeometry(301, 26, 238, 24);
    m_to->setFont(editFont);
    m_equal = new QToolButton(this);
    m_equal->setObjectName(QStringLiteral("SpeedButton1"));
    m_equal->setText(QStringLiteral("="));
    m_equal->setGeometry(264, 30, 30, 16);
    m_equal->setFocusPolicy(Qt::NoFocus);

    const auto makeCalendar = [this, &editFont](const char* panelName, const char* name, int left) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(panelName));
        panel->setGeometry(left, 56, 236, 193);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, Qt::white);
        panel->setPalette(p);
        panel->setAutoFillBackground(true);
        auto* cal = new QCalendarWidget(panel);
        cal->setObjectName(QString::fromLatin1(name));
        cal->setGeometry(0, 0, 236, 193);
        cal->setFont(editFont);
        cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        cal->setFirstDayOfWeek(Qt::Monday);
        cal->setFocusPolicy(Qt::NoFocus);
        StyleDateCalendar(cal);
        cal->setSelectedDate(CurrentDate());
        return cal;
    };
    m_cal1 = makeCalendar("Panel1", "MonthCalendar1", 19);
    m_cal2 = makeCalendar("Panel2", "MonthCalendar2", 302);

    m_ok = new QPushButton(QStringLiteral("Aceptar"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setGeometry(368, 265, 75, 25);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_cancel->setGeometry(464, 265, 75, 25);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes from the user's mouse and not from setSelectedDate, so moving a
    // calendar from an edit does not write back into that edit.
    connect(m_cal1, &QCalendarWidget::clicked, this,
            [this](QDate d) { m_from->setText(DefaultDateTimeText(QDateTime(d, QTime(0, 0)))); });
    connect(m_cal2, &QCalendarWidget::clicked, this,
            [this](QDate d) { m_to->setText(DefaultDateTimeText(QDateTime(d, QTime(0, 0)))); });
    connect(m_equal, &QToolButton::clicked, this, [this] {
        m_to->setText(m_from->text());
        // setText gives no FocusOut, so the check made on leaving an edit is called by hand;
        // without it the second calendar would stay behind and an unreadable copy would remain.
        EditLeft(m_to, m_cal2);
    });
    // Installed once both calendars exist, because the filter hands them to EditLeft.
    m_from->installEventFilter(this);
    m_to->installEventFilter(this);
    m_from->setFocus();
}

TkxPickDateRangeForm::~TkxPickDateRangeForm() = default;

bool TkxPickDateRangeForm::Execute()
{
    return exec() == QDialog::Accepted;
}

QString TkxPickDateRangeForm::RangeText() const
{
    return DateRangeTextOf(m_from->text(), m_to->text());
}

void TkxPickDateRangeForm::SetRangeText(const QString& text)
{
    if (text.isEmpty()) return;
    QDate from, to;
    ReadDateRangeText(text, from, to);
    if (from.isValid()) {
        m_from->setText(DefaultDateTimeText(QDateTime(from, QTime(0, 0))));
        m_cal1->setSelectedDate(from);
    }
    if (to.isValid()) {
        m_to->setText(DefaultDateTimeText(QDateTime(to, QTime(0, 0))));
        m_cal2->setSelectedDate(to);
    }
}

void TkxPickDateRangeForm::EditLeft(QLineEdit* edit, QCalendarWidget* calendar)
{
    if (edit->text().isEmpty()) return;
    const QDateTime value = ReadTyped(edit->text());
    if (!value.isValid()) {
        edit->clear();
        return;
    }
    calendar->setSelectedDate(value.date());
}

bool TkxPickDateRangeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_from) EditLeft(m_from, m_cal1);
        else if (watched == m_to) EditLeft(m_to, m_cal2);
    }
    // The event is passed on, since the edit needs its own FocusOut handling as well.
    return QDialog::eventFilter(watched, event);
}
