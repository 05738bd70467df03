/*
 * Shows a memo in a modal window and reports whether its text was accepted and changed. Accept is
 * the one route to mrOk, reached from both menus and from command 1, while Escape closes without
 * it. EditTextDialog creates the window, fills the memo, runs it and reads the text back before
 * freeing it; ShowTextForm follows the same create, run and free pattern for a window bound to a
 * data set field.
 */
#include "framework/windows/kxModulEditText.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulText.h"
#include "framework/windows/kxModuls.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TkxModuleFormEditText::TkxModuleFormEditText(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded)
{
    resize(450, 244);
    // Both keys are left to the memo's event filter, which decides between closing, inserting a
    // line and ignoring the key.
    EscapeCloses = false;
    EnterAsTab = false;

    m_panel = new QWidget(ClientArea());
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto* clientLayout = new QVBoxLayout(ClientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(m_panel);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_shape = new QFrame(m_panel);
    m_shape->setObjectName(QStringLiteral("Shape1"));
    m_shape->setFrameStyle(QFrame::HLine | QFrame::Plain);
    m_shape->setFixedHeight(1);
    m_shape->setStyleSheet(QStringLiteral("color: grey"));
    layout->addWidget(m_shape);

    m_memo = new QPlainTextEdit(m_panel);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setFrameShape(QFrame::NoFrame);
    // Tab moves to the next control, so it cannot be typed into the text.
    m_memo->setTabChangesFocus(true);
    QPalette pal = m_memo->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC4));  // $C4FFFF
    m_memo->setPalette(pal);
    m_memo->installEventFilter(this);
    layout->addWidget(m_memo, 1);

    m_bevel = new QFrame(m_panel);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    m_bevel->setFixedHeight(2);
    layout->addWidget(m_bevel);
    if (embedded) {
        m_shape->hide();
        m_bevel->hide();
    }

    QMenu* menu = AddMenu(QStringLiteral("&Módulo"));
    AddAction(QStringLiteral("Cerrar"), menu, 0, QStringLiteral("actCerrar"), QStringLiteral("F4"), [this] { Accept(); });
    QMenu* accept = AddMenu(QStringLiteral("Conforme"), QStringLiteral("mnuConforme"));
    // This menu gets no entries here; the action of its title is itself the command.
    QObject::connect(accept->menuAction(), &QAction::triggered, this, [this] { Accept(); });
}

TkxModuleFormEditText::~TkxModuleFormEditText() = default;

void TkxModuleFormEditText::SetWantReturns(bool wantReturns)
{
    m_wantReturns = wantReturns;
}

// The result is set before closing, because EditTextDialog discards the text unless the modal
// result is mrOk.
void TkxModuleFormEditText::Accept()
{
    SetModalResult(mrOk);
    close();
}

void TkxModuleFormEditText::PrepareShow()
{
    TkxModuleStoreForm::PrepareShow();
    if (Docked()) {
        bool anyVisible = false;
        for (QAction* a : Toolbar()->actions()) anyVisible |= a->isVisible();
        // When docked, a toolbar without a single visible action would be an empty strip, so it is
        // hidden and the bottom bar is flattened to height 0.
        if (!anyVisible) {
            Toolbar()->hide();
            BottomBar()->setFixedHeight(0);
        }
    }
    m_memo->setFocus();
}

void TkxModuleFormEditText::ExecuteCommand(uint8_t kind)
{
    if (kind == 1) {
        Accept();
        return;
    }
    TkxModuleStoreForm::ExecuteCommand(kind);
}

bool TkxModuleFormEditText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (plain && key->key() == Qt::Key_Escape) {
            // Closes without accepting.
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Without returns, both Enter keys are swallowed, with modifiers too. Only key presses are
        // filtered, so pasted text can still bring line breaks.
        if (enter && !m_wantReturns) return true;
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

// On cancel the result is false and newText stays empty. Accepting unchanged text also gives
// false, but then newText holds that text: "abc" accepted as "abc" returns false, as "Abc" true.
bool EditTextDialog(const QString& caption, const QString& text, QString& newText, bool wantReturns)
{
    newText.clear();
    auto* window = new TkxModuleFormEditText();
    window->SetClassName(QStringLiteral("TkxModuleFormEditText"));
    int result = mrNone;
    QString accepted;
    try {
        window->AfterConstruction();
        window->SetTitle(caption);
        window->SetWantReturns(wantReturns);
        window->Memo()->setPlainText(text);
        result = window->ShowModuleModal();
        // The memo belongs to the window, so its text must be copied before FreeModule.
        accepted = window->Memo()->toPlainText();
    } catch (...) {
        FreeModule(window);
        throw;
    }
    FreeModule(window);
    if (result != mrOk) return false;
    newText = accepted;
    // Compared exactly: a change of letter case alone is a change too.
    return newText != text;
}

// Returns nothing about the outcome. The window is freed on both paths, and an exception is passed
// on to the caller.
void ShowTextForm(TDataSet* dataSet, const QString& fieldName, bool wantReturns)
{
    auto* window = new TkxModuleFormText();
    window->SetClassName(QStringLiteral("TkxModuleFormText"));
    try {
        window->AfterConstruction();
        window->SetDataSet(dataSet);
        window->SetDataField(fieldName);
        window->SetWantReturns(wantReturns);
        window->ShowModuleModal();
    } catch (...) {
        FreeModule(window);
        throw;
    }
    FreeModule(window);
}
