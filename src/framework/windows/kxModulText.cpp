/*
 * Shows one field of a data set in a multi-line edit and writes the text back when the window
 * closes. Closing by key, menu or window frame passes through closeEvent, which calls WriteText;
 * that only changes the field, and the record itself is posted by command 1. The edit's modified
 * flag links the steps: it decides whether Escape asks a question and whether the text is tidied.
 * Keys are caught by an event filter on the inner editor, before the edit handles them.
 */
#include "framework/windows/kxModulText.h"

#include "framework/data/kxDataSource.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxModuls.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// No data set counts as not editing, so callers need no null check of their own.
bool IsEditing(const TDataSet* ds)
{
    return ds && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

// Trailing blanks (and anything below a blank) go.
QString TrimRight(const QString& text)
{
    // Spaces, tabs and line breaks all have codes up to 32: for "ab", a space, CR and LF, end goes
    // from 5 to 2 and "ab" is left.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= 32) --end;
    return text.left(end);
}

} // namespace

void ShowLongTextWindow(QWidget* control, TField* field)
{
    auto* window = new TkxModuleFormText(control);
    // The window is made with new and not by the factory, so its class name and AfterConstruction
    // are seen to here.
    window->SetClassName(QStringLiteral("TkxModuleFormText"));
    try {
        window->AfterConstruction();
        // The data set must come before the field, because SetDataField looks the field up in it
        // for the title.
        window->SetDataSet(field->DataSet());
        window->SetDataField(field->FieldName());
        window->SetWantReturns(true);
        window->ShowModuleModal();
    } catch (...) {
        // The same cleanup as on the normal way out: the window is freed first, then the control
        // gets the focus back, and the caller still receives the exception.
        FreeModule(window);
        RestoreFocusAfterModal(control);
        throw;
    }
    FreeModule(window);
    RestoreFocusAfterModal(control);
}

const QString& TkxModuleFormText::SaveQuestion()
{
    static const QString question = QStringLiteral("¿Desea guardar los cambios pendientes?");
    return question;
}

TkxModuleFormText::TkxModuleFormText(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), m_source(new TDataSource(this))
{
    m_source->setObjectName(QStringLiteral("dsDetail"));
    resize(450, 244);
    QFont windowFont(QStringLiteral("Verdana"));
    windowFont.setPointSize(8);
    setFont(windowFont);

    m_panel = new QWidget(ClientArea());
    m_panel->setObjectName(QStringLiteral("Panel1"));
    QFont panelFont(QStringLiteral("Arial"));
    panelFont.setPointSize(10);
    m_panel->setFont(panelFont);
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
    m_shape->hide();
    layout->addWidget(m_shape);

    m_edit = new TkxDBEdit(m_panel);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->SetBorderKind(1);
    m_edit->ArrowKeysMoveFocus = false;
    m_edit->SetMultiLine(true);
    m_edit->SetWordWrap(true);
    m_edit->AutoSelect = false;
    m_edit->setFont(panelFont);
    m_edit->SetDataSource(m_source);
    layout->addWidget(m_edit, 1);

    m_bevel = new QFrame(m_panel);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    m_bevel->setFixedHeight(2);
    layout->addWidget(m_bevel);
    if (embedded) {
        m_shape->hide();
        m_bevel->hide();
    }
    // The window's keys in the edit come here before the edit's own.
    m_edit->Editor()->installEventFilter(this);

    QMenu* menu = AddMenu(QStringLiteral("&Módulo"));
    AddAction(QStringLiteral("Cerrar"), menu, 0, QStringLiteral("actCerrar"), QStringLiteral("F4"), [this] { close(); });
}

TkxModuleFormText::~TkxModuleFormText() = default;

void TkxModuleFormText::SetDataSet(TDataSet* dataSet)
{
    m_source->SetDataSet(dataSet);
}

TDataSet* TkxModuleFormText::GetDataSet() const
{
    return m_source->DataSet();
}

void TkxModuleFormText::SetDataField(const QString& fieldName)
{
    m_edit->SetDataField(fieldName);
    SetTitle(QString());
    if (TDataSet* ds = GetDataSet())
        if (TField* f = ds->FindField(fieldName)) SetTitle(f->DisplayLabel());
}

void TkxModuleFormText::SetWantReturns(bool wantReturns)
{
    m_edit->WantReturns = wantReturns;
}

void TkxModuleFormText::PrepareShow()
{
    TkxModuleStoreForm::PrepareShow();
    // Binding the field is not a change by the user; with the flag off, Escape closes without a
    // question until something is typed.
    m_edit->SetModified(false);
    if (Docked()) {
        bool anyVisible = false;
        for (QAction* a : Toolbar()->actions()) anyVisible |= a->isVisible();
        if (!anyVisible) Toolbar()->hide();
    }
    m_edit->setFocus();
}

void TkxModuleFormText::PostClose()
{
    // The close waits in the event queue until the key event that asked for it has been handled.
    // With the window as context, the call is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// An unchanged text closes at once. Otherwise Yes closes and lets closeEvent write the text, No
// brings back the field's value before closing, and Cancel leaves the window open with the text as
// typed.
void TkxModuleFormText::EscapePressed()
{
    if (!m_edit->IsModified()) {
        PostClose();
        return;
    }
    const int answer =
        ShowMessageDlgEx(SaveQuestion(), DisplayTitle(), TMsgDlgType::mtConfirmation, mbYesNoCancel, 1, false, 0);
    if (answer == mrYes) {
        close();
    } else if (answer == mrNo) {
        // The changes are given up: the edit shows the field again.
        m_edit->DataLink()->Reset();
        // The close still runs WriteText; with the flag off, its tidy-up is skipped.
        m_edit->SetModified(false);
        PostClose();
    }
}

void TkxModuleFormText::WriteText()
{
    TField* f = m_edit->Field();
    TDataSet* ds = GetDataSet();
    if (!f || !IsEditing(ds)) return;
    // Flag and text are read before the field is written, because the edit is bound to that field
    // and may change with it.
    const bool modified = m_edit->IsModified();
    const QString text = m_edit->Text();
    // Equal text is not written, so merely viewing a record does not touch the field.
    if (f->Text() != text) f->SetText(text);
    // Only a changed text with line breaks is tidied: a single line keeps its trailing blanks,
    // while "a", CR LF, "b" and two blanks loses the blanks.
    if (!modified || !text.contains(QStringLiteral("\r\n"))) return;
    try {
        const QString tidy = TrimRight(StripOuterLineBreaks(f->AsString()));
        if (tidy != f->AsString()) f->SetAsString(tidy);
    } catch (const std::exception&) {
        // The tidy-up is not worth an error.
    }
}

void TkxModuleFormText::closeEvent(QCloseEvent* event)
{
    WriteText();
    TkxModuleStoreForm::closeEvent(event);
}

void TkxModuleFormText::ExecuteCommand(uint8_t kind)
{
    TkxModuleStoreForm::ExecuteCommand(kind);
    if (kind != 1) return;
    TDataSet* ds = GetDataSet();
    // The state is read after the base has handled the command, so a record that is no longer
    // being edited is not posted again.
    if (!IsEditing(ds)) return;
    ds->Post();
    // Reached only when Post succeeds; after a failed post the flag stays as it was and Escape can
    // still ask.
    m_edit->SetModified(false);
}

bool TkxModuleFormText::eventFilter(QObject* watched, QEvent* event)
{
    if (m_edit && watched == m_edit->Editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is left out of the test, so Enter on the numeric keypad counts as
        // plain too.
        const bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (plain && key->key() == Qt::Key_Escape) {
            EscapePressed();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With WantReturns on, Enter and Tab go on to the editor, and Escape is the only key this
        // filter closes the window on.
        if (plain && (enter || key->key() == Qt::Key_Tab) && !m_edit->WantReturns) {
            PostClose();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
