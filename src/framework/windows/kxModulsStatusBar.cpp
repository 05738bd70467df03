/*
 * Keeps four status bar texts and one progress dialog for long work, both reached through a single
 * shared object. Texts are stored apart from the labels that show them, so they can be set before
 * a status bar is attached and survive a change of bar. BeginProcess must come before the other
 * process calls: without a dialog the setters and steps do nothing, and the getters return an
 * empty text or 0. EndProcess clears the first panel and frees the dialog.
 */
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxHourglass.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxProDlgText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

struct TkxModuleStatusBar::Private {
    QPointer<QStatusBar> statusBar;
    QPointer<QLabel> panels[4];
    QString texts[4];
    QPointer<TkxProcessDialog> dialog;

    void Show(int panel, const QString& text)
    {
        // The same text again (a grid's editor clears it at every change of
        // its record) repaints nothing.
        if (texts[panel] == text && (!panels[panel] || panels[panel]->text() == text)) return;
        // Stored even when there is no label yet; SetStatusBar creates the labels from these
        // texts.
        texts[panel] = text;
        if (QLabel* label = panels[panel]) {
            label->setText(text);
            if (label->isVisible()) label->repaint();
        }
    }
};

TkxModuleStatusBar::TkxModuleStatusBar() : d(new Private) {}

TkxModuleStatusBar::~TkxModuleStatusBar()
{
    // The shared object is a function static, destroyed after main returns. A widget must not be
    // deleted once the application object is gone, hence the test.
    if (d->dialog && QCoreApplication::instance()) delete d->dialog.data();
}

void TkxModuleStatusBar::SetStatusBar(QStatusBar* statusBar)
{
    if (d->statusBar == statusBar) return;
    // If the old bar was destroyed with its labels, these pointers are already null and the delete
    // does nothing.
    for (QPointer<QLabel>& panel : d->panels) {
        delete panel.data();
        panel = nullptr;
    }
    d->statusBar = statusBar;
    if (!statusBar) return;
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(d->texts[i], statusBar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::NoFrame);
        label->setMinimumWidth(i == 2 ? 0 : 60);
        if (i == 0) statusBar->addWidget(label, 1);
        else statusBar->addPermanentWidget(label);
        d->panels[i] = label;
    }
}

QStatusBar* TkxModuleStatusBar::StatusBar() const
{
    return d->statusBar;
}

QString TkxModuleStatusBar::PanelText(int panel) const
{
    return panel >= 0 && panel < 4 ? d->texts[panel] : QString();
}

// The panel repaints itself; no other event runs meanwhile, so that a text
// shown in the middle of the caller's work (a window shown, its data not
// read yet) lets no timer or queued call act on it half done.
void TkxModuleStatusBar::SetText(const QString& text) { d->Show(0, text); }

QString TkxModuleStatusBar::GetText() const
{
    return d->texts[0];
}

void TkxModuleStatusBar::ShowServerName()
{
    d->Show(1, DBServerName());
}

void TkxModuleStatusBar::ShowUserName()
{
    d->Show(3, CurrentUserLogin());
}

void TkxModuleStatusBar::BeginProcess()
{
    // Calls are not counted: a second BeginProcess reuses the open dialog, and the first
    // EndProcess closes it.
    if (!d->dialog) d->dialog = new TkxProcessDialog;
    d->dialog->ShowModal();
    d->dialog->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TkxModuleStatusBar::EndProcess()
{
    SetText(QString());
    if (TkxProcessDialog* dialog = d->dialog) {
        // Cleared before CloseTask, so a process call made while the dialog closes finds none. An
        // exception from CloseTask is dropped so that the delete still runs.
        d->dialog = nullptr;
        try {
            dialog->CloseTask();
        } catch (...) {
        }
        delete dialog;
    }
}

TkxProcessDialog* TkxModuleStatusBar::ProcessDialog() const
{
    return d->dialog;
}

void TkxModuleStatusBar::SetProcessTask(const QString& text)
{
    if (d->dialog) d->dialog->SetTask(text);
}

void TkxModuleStatusBar::SetProcessPhase(const QString& text)
{
    if (!d->dialog) return;
    d->dialog->SetPhase(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TkxModuleStatusBar::GetProcessPhase() const
{
    return d->dialog ? d->dialog->GetPhase() : QString();
}

void TkxModuleStatusBar::SetProcessCount(int steps)
{
    if (!d->dialog) return;
    d->dialog->SetMax(steps);
    // A count of 0 or less hides the bar, leaving the dialog's texts.
    d->dialog->Bar()->setVisible(steps > 0);
}

int TkxModuleStatusBar::GetProcessCount() const
{
    return d->dialog ? d->dialog->GetMax() : 0;
}

void TkxModuleStatusBar::SetSubProcessCount(int steps)
{
    if (!d->dialog) return;
    d->dialog->SetMax2(steps);
    QCoreApplication::processEvents();
}

void TkxModuleStatusBar::StepProcess()
{
    if (d->dialog) d->dialog->StepIt();
}

void TkxModuleStatusBar::StepSubProcess()
{
    if (d->dialog) d->dialog->StepIt2();
}

TkxModuleStatusBar& ModuleStatusBar()
{
    static TkxModuleStatusBar bar;
    return bar;
}

TkxStatusText::TkxStatusText(const QString& text)
{
    ModuleStatusBar().SetText(text);
}

// Empties the panel instead of restoring the earlier text, so with nested objects the inner one's
// end also removes the outer one's text.
TkxStatusText::~TkxStatusText()
{
    ModuleStatusBar().SetText(QString());
}
