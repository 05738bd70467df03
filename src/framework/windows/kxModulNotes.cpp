/*
 * Edits one text field of a record in a memo that fills the window. The memo is bound to the
 * form's own data source, and SetNotesDataSet puts the set behind it and registers it with the
 * form's DataSets. Typed text reaches the record through WriteMemo, which has to run before any
 * question about pending changes; both CloseQuery and the Escape key follow that order.
 */
#include "framework/windows/kxModulNotes.h"

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxDataSource.h"
#include "framework/windows/kxDBEdit.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A null set counts as not being edited, so callers need no test of their own.
bool NotesEditing(const TDataSet* ds)
{
    return ds && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

} // namespace

TkxModuleFormNotes::TkxModuleFormNotes(QObject* caller, bool embedded)
    : TkxModuleDBForm(caller, embedded), m_source(new TDataSource(this))
{
    m_source->setObjectName(QStringLiteral("dsDetail"));
    BottomBar()->show();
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
    m_shape->hide();
    layout->addWidget(m_shape);
    m_memo = new TkxDBEdit(m_panel);
    m_memo->setObjectName(QStringLiteral("DBMemo"));
    m_memo->SetBorderKind(0);
    m_memo->SetMultiLine(true);
    m_memo->SetWordWrap(true);
    m_memo->ArrowKeysMoveFocus = false;
    m_memo->AutoSelect = false;
    m_memo->WantReturns = true;
    m_memo->SetColor(QColor(0xFF, 0xFF, 0xC4));  // $C4FFFF
    m_memo->SetDataSource(m_source);
    m_memo->SetDataField(QStringLiteral("Notas"));
    // Keys arrive at the inner editor and not at the memo around it, so the filter has to sit
    // there.
    m_memo->Editor()->installEventFilter(this);
    layout->addWidget(m_memo, 1);
    m_bevel = new QFrame(m_panel);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    m_bevel->setFixedHeight(2);
    layout->addWidget(m_bevel);
}

TkxModuleFormNotes::~TkxModuleFormNotes() = default;

void TkxModuleFormNotes::SetNotesField(const QString& fieldName)
{
    m_memo->SetDataField(fieldName);
}

void TkxModuleFormNotes::SetNotesDataSet(TDataSet* dataSet)
{
    m_source->SetDataSet(dataSet);
    if (!dataSet) return;
    // A set is registered only once, however often it is passed. Null merely unbinds the memo:
    // sets added earlier stay in the list.
    for (int i = 0; i < DataSets().Count(); ++i)
        if (DataSets().GetItem(i)->Component() == dataSet) return;
    DataSets().Add(dataSet);
}

TDataSet* TkxModuleFormNotes::GetNotesDataSet() const
{
    return m_source->DataSet();
}

void TkxModuleFormNotes::PrepareShow()
{
    TkxModuleDBForm::PrepareShow();
    // Of the standard actions "Nuevo" is off; the others stay on.
    if (actNew) actNew->setEnabled(false);
    for (QAction* a : {actSave, actSaveAndClose, actZoom, actRefresh, actDelete})
        if (a) a->setEnabled(true);
    TDataSet* ds = GetNotesDataSet();
    // Delete goes off only for an open set that refuses changes; with no set or a closed one it
    // stays on.
    if (ds && ds->Active() && !ds->CanModify() && actDelete) actDelete->setEnabled(false);
    if (Docked()) {
        bool anyVisible = false;
        // Looks at each action's own visible flag, so a docked form whose toolbar has nothing to
        // show gives up the space of both bars.
        for (QAction* a : Toolbar()->actions()) anyVisible |= a->isVisible();
        if (!anyVisible) {
            Toolbar()->hide();
            BottomBar()->setFixedHeight(0);
        }
    }
}

void TkxModuleFormNotes::WriteMemo()
{
    // Outside edit or insert state there is no record buffer to write to, so the call does
    // nothing.
    if (NotesEditing(GetNotesDataSet()) && m_memo->Field()) m_memo->DataLink()->UpdateRecord();
}

bool TkxModuleFormNotes::CloseQuery()
{
    // The memo's text goes into the record before the pending-changes
    // question.
    WriteMemo();
    return TkxModuleDBForm::CloseQuery();
}

bool TkxModuleFormNotes::eventFilter(QObject* watched, QEvent* event)
{
    if (m_memo && watched == m_memo->Editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            WriteMemo();
            // The close is queued so that the editor finishes handling this key before the window
            // goes. Escape is consumed even when QueryEscape refuses.
            if (QueryEscape()) QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return true;
        }
    }
    return TkxModuleDBForm::eventFilter(watched, event);
}
