/*
 * Lets the user pick a record of a lookup list from a popup table, by mouse, arrow keys or typed
 * search. DropDown has the list prepare its data, copies the dataset into the table and shows it;
 * from then on table and list drive each other, a new current row setting the list's key and a new
 * key moving the current row. The m_syncing flag breaks that circle while the code itself changes
 * the table. CloseUp ends the cycle and passes the key on when the choice was accepted.
 */
#include "framework/windows/kxDBLookUpGui.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDataSet.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// The colour of the focused edits and drop-down lists.
const QColor DropDownColor(0xFF, 0xFF, 0xC4);

} // namespace

TkxLookUpListPopup::TkxLookUpListPopup(TkxLookUpList* list, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_list(list), m_view(new QTableWidget(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setShowGrid(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, DropDownColor);
    m_view->setPalette(pal);
    // Keys arrive at the table while the mouse's context menu events arrive at its viewport, so
    // both are filtered.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // Moving in the table (mouse or arrow keys) selects that row's key.
    connect(m_view, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (m_syncing || row < 0) return;
        TDataSet* ds = m_list->GetListDataSet();
        if (!ds || !ds->Active() || row >= ds->RecordCount()) return;
        // Table rows count from 0 and record numbers from 1: row 4 is record 5. The dataset has to
        // move first, because the key is read from its current record.
        ds->SetRecNo(row + 1);
        if (TField* key = m_list->KeyField()) m_list->SelectKeyValue(key->Value());
    });
    connect(m_view, &QTableWidget::cellDoubleClicked, this, [this](int, int) { CloseUp(true); });
    m_list->OnKeyValueChanged = [this](TkxLookUpList*) { SelectCurrentRow(); };
}

TkxLookUpListPopup::~TkxLookUpListPopup()
{
    // The handler captured this popup, so a list that outlives it must not keep it. The pointer is
    // null when the list went first.
    if (m_list) m_list->OnKeyValueChanged = nullptr;
}

TkxLookUpList* TkxLookUpListPopup::List() const
{
    return m_list.data();
}

void TkxLookUpListPopup::DropDown(QWidget* control, const Variant& value)
{
    m_list->PrepareDropDown();
    m_list->ClearSearchText();
    Fill();
    // Fill leaves the dataset on its first record, so the value is located only after it. An empty
    // value leaves the list's key untouched.
    if (!value.IsEmpty()) {
        m_list->SetKeyValue(value);
        m_list->LocateKey();
    }
    SelectCurrentRow();

    // The popup menu of the list's items, made once.
    if (!m_menu && m_list->HasPopupMenu()) {
        m_menu = new QMenu(this);
        for (const QString& caption : m_list->PopupMenuItems()) {
            QAction* a = m_menu->addAction(caption);
            connect(a, &QAction::triggered, this, [this] {
                // Closing without accepting keeps OnAccept from running before the edit action
                // starts.
                CloseUp(false);
                m_list->EditClick();
            });
        }
    }

    const int digit = m_view->fontMetrics().horizontalAdvance(u'0');
    const int width = m_list->DropDownWidth(digit, control ? control->width() : -1);
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    // The last 2 pixels are the layout's top and bottom margins: 7 rows of 20 pixels in a frame of
    // 1 give 140 + 2 + 2 = 144.
    resize(width, m_list->RowCount() * rowHeight + 2 * frameWidth() + 2);
    if (control) move(control->mapToGlobal(QPoint(0, control->height())));
    show();
    m_view->setFocus();
}

void TkxLookUpListPopup::CloseUp(bool accept)
{
    hide();
    if (!m_list) return;
    // The key is copied before the list is told to close its data, and OnAccept runs last, with
    // the popup already hidden.
    const Variant key = m_list->KeyValue();
    DoneListOf(m_list);
    if (accept && OnAccept) OnAccept(key);
}

void TkxLookUpListPopup::Fill()
{
    // Clearing and filling can change the current cell; without the guard the handler would move
    // the dataset in the middle of the loop below.
    const QScopedValueRollback guard(m_syncing, true);
    m_view->clear();
    TDataSet* ds = m_list->GetListDataSet();
    const QList<TField*> fields = m_list->ListFields();
    m_view->setColumnCount(static_cast<int>(fields.size()));
    if (!ds || !ds->Active()) {
        m_view->setRowCount(0);
        return;
    }
    m_view->setRowCount(ds->RecordCount());
    const int digit = m_view->fontMetrics().horizontalAdvance(u'0');
    for (int c = 0; c < fields.size(); ++c) m_view->setColumnWidth(c, digit * fields[c]->DisplayWidth() + 7);
    // Attached controls must not follow the walk through the records.
    ds->DisableControls();
    int row = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++row)
        for (int c = 0; c < fields.size(); ++c) {
            auto* item = new QTableWidgetItem(fields[c]->DisplayText());
            item->setTextAlignment(fields[c]->Alignment() | Qt::AlignVCenter);
            m_view->setItem(row, c, item);
        }
    ds->EnableControls();
    ds->First();
}

void TkxLookUpListPopup::SelectCurrentRow()
{
    // Without the guard, setting the current cell would write the key back to the list that has
    // just announced it.
    const QScopedValueRollback guard(m_syncing, true);
    TDataSet* ds = m_list->GetListDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || m_list->KeyValue().IsEmpty()) {
        m_view->clearSelection();
        return;
    }
    const int row = ds->RecNo() - 1;
    m_view->setCurrentCell(row, 0);
    if (QTableWidgetItem* item = m_view->item(row, 0)) m_view->scrollToItem(item);
}

void TkxLookUpListPopup::ShowMenu(const QPoint& globalPos)
{
    if (m_menu) m_menu->popup(globalPos);
}

void TkxLookUpListPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseUp(true);
        return;
    case Qt::Key_Escape:
        m_list->ProcessSearchKey(QChar(27));
        CloseUp(false);
        return;
    case Qt::Key_Backspace:
        m_list->ProcessSearchKey(QChar(8));
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Control characters (below 32) and Ctrl combinations are no search text and go to the base
    // class.
    if (text.size() == 1 && text[0].unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier)) {
        m_list->ProcessSearchKey(text[0]);
        return;
    }
    QFrame::keyPressEvent(event);
}

bool TkxLookUpListPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Typed characters and the closing keys belong to the list, not to the table.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace) {
            // Up, Right, Down, PageUp and PageDown stay with the table whatever text they carry,
            // so that they move its current row.
            if (!(key->key() >= Qt::Key_Up && key->key() <= Qt::Key_PageDown)) {
                keyPressEvent(key);
                return true;
            }
        }
    } else if (event->type() == QEvent::ContextMenu) {
        ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool IsOutsideList(const TkxLookUpListPopup* list, const QObject* control)
{
    // A null list makes any control that is set count as outside.
    return control && (!list || control != list->PopupMenu());
}
