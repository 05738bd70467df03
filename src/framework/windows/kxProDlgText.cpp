/*
 * Shows the progress of a long operation that runs in the window's own thread, so the operation's
 * calls have to keep the window alive. SetMax and SetMax2 start a bar through Reset, and StepIt
 * and StepIt2 advance it through Step; both helpers process pending events, which lets a click on
 * "Cancelar" reach the handler given to SetOnCancel. That handler can therefore run inside one of
 * these calls, in the middle of the caller's work. Task and phase texts are repainted at once for
 * the same reason.
 */
#include "framework/windows/kxProDlgText.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

// The count of steps since the last Reset is kept apart from the bar's value, because one step may
// be too small to move the bar.
struct TBarState {
    QProgressBar* bar = nullptr;
    int steps = 0;
    int count = 0;
};

QFrame* Line(QWidget* parent, const QString& name, const QRect& geometry, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setGeometry(geometry);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, colour);
    line->setPalette(pal);
    return line;
}

QProgressBar* MakeBar(QWidget* parent, const QString& name, int top)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setGeometry(40, top, 289, 16);
    bar->setTextVisible(false);
    bar->setRange(0, 1000);
    bar->setValue(0);
    return bar;
}

} // namespace

struct TkxProcessDialog::Private {
    QLabel* lblTask = nullptr;
    QLabel* lblPhase = nullptr;
    TBarState main;
    TBarState second;
    QPushButton* cancel = nullptr;
    std::function<void()> onCancel;
};

TkxProcessDialog::TkxProcessDialog(QWidget* parent) : TkxTaskForm(parent), d(new Private)
{
    setObjectName(QStringLiteral("kxProcessDialog"));
    setFixedSize(377, 163);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(214, 214, 214));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto* shape1 = Line(this, QStringLiteral("Shape1"), rect(), QColor(214, 214, 214));
    shape1->setFrameShape(QFrame::Box);
    shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid gray; background: rgb(214,214,214); }"));
    Line(this, QStringLiteral("Shape2"), QRect(0, 162, 377, 1), Qt::gray);
    Line(this, QStringLiteral("Shape4"), QRect(376, 0, 1, 163), Qt::gray);

    auto* panel1 = Line(this, QStringLiteral("Panel1"), QRect(1, 1, 374, 37), QColor(207, 207, 231));
    d->lblPhase = new QLabel(panel1);
    d->lblPhase->setObjectName(QStringLiteral("lblPhase"));
    d->lblPhase->setGeometry(8, 0, 358, 36);
    d->lblPhase->setWordWrap(true);
    // Plain text keeps a phase that contains tags from being read as rich text.
    d->lblPhase->setTextFormat(Qt::PlainText);
    d->lblPhase->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = font;
    bold.setBold(true);
    d->lblPhase->setFont(bold);
    Line(panel1, QStringLiteral("Shape6"), QRect(0, 36, 374, 1), Qt::gray);

    d->lblTask = new QLabel(this);
    d->lblTask->setObjectName(QStringLiteral("lblTask"));
    d->lblTask->setGeometry(15, 55, 343, 32);
    d->lblTask->setWordWrap(true);
    d->lblTask->setTextFormat(Qt::PlainText);
    d->lblTask->setAlignment(Qt::AlignCenter);

    d->main.bar = MakeBar(this, QStringLiteral("ProgressBar"), 88);
    d->second.bar = MakeBar(this, QStringLiteral("ProgressBar2"), 112);
    d->second.bar->hide();

    d->cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    d->cancel->setObjectName(QStringLiteral("btnCancelar"));
    d->cancel->setGeometry(150, 134, 77, 24);
    d->cancel->hide();
    // Connected once; the handler is looked up at each click, so SetOnCancel can change or remove
    // it later.
    connect(d->cancel, &QPushButton::clicked, this, [this] {
        if (d->onCancel) d->onCancel();
    });

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Defined here, where Private is complete, as the unique_ptr must be able to delete it.
TkxProcessDialog::~TkxProcessDialog() = default;

namespace {

void Reset(TBarState& bar, int steps)
{
    bar.steps = steps;
    bar.count = 0;
    bar.bar->setRange(0, 1000);
    bar.bar->setValue(0);
    QCoreApplication::processEvents();
}

// One step: the position is count / steps on the 0..1000 scale, rounded
// (half to even); above 1000 the bar stays full.
void Step(QWidget* dialog, TBarState& bar)
{
    ++bar.count;
    // Lets waiting clicks and paints through for about a millisecond, even when the bar will not
    // move.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // With 3 steps the positions are 333, 667 and 1000; with 16 steps the first is 62.5, which
    // becomes 62. A total of 0 or less gives 0, so the bar stays still.
    const int position = bar.steps <= 0
                             ? 0
                             : static_cast<int>(std::nearbyint(double(bar.count) / bar.steps * 1000.0));
    // With 5000 steps the first two round to 0 and return here, and the third gives 1; this saves
    // repainting for steps that change nothing on the bar.
    if (position == bar.bar->value()) return;
    if (position > 1000) {
        bar.bar->setValue(1000);
        return;
    }
    dialog->raise();
    bar.bar->setValue(position);
    // Draws at once instead of waiting for the event loop, which the running operation has not
    // returned to.
    bar.bar->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace

void TkxProcessDialog::SetMax(int steps)
{
    Reset(d->main, steps);
}

int TkxProcessDialog::GetMax() const
{
    return d->main.steps;
}

void TkxProcessDialog::SetMax2(int steps)
{
    Reset(d->second, steps);
    d->second.bar->setVisible(steps > 0);
}

int TkxProcessDialog::GetMax2() const
{
    return d->second.steps;
}

void TkxProcessDialog::StepIt()
{
    Step(this, d->main);
}

void TkxProcessDialog::StepIt2()
{
    Step(this, d->second);
}

void TkxProcessDialog::SetTask(const QString& text)
{
    d->lblTask->setText(text);
    d->lblTask->repaint();
}

QString TkxProcessDialog::GetTask() const
{
    return d->lblTask->text();
}

void TkxProcessDialog::SetPhase(const QString& text)
{
    d->lblPhase->setText(text);
    d->lblPhase->repaint();
}

QString TkxProcessDialog::GetPhase() const
{
    return d->lblPhase->text();
}

QProgressBar* TkxProcessDialog::Bar() const
{
    return d->main.bar;
}

QProgressBar* TkxProcessDialog::Bar2() const
{
    return d->second.bar;
}

void TkxProcessDialog::SetOnCancel(std::function<void()> handler)
{
    d->onCancel = std::move(handler);
    // Tests the stored handler, because the parameter has been moved from.
    d->cancel->setVisible(static_cast<bool>(d->onCancel));
}

QPushButton* TkxProcessDialog::CancelButton() const
{
    return d->cancel;
}
