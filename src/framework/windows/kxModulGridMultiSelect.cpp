/*
 * Turns the grid window into a read-only list with a drawn check column. mfOnCreate takes over
 * cell drawing and clicks, and OpenData then rebuilds the columns and puts the check column first;
 * until that has run, clicks tick nothing and DrawCell treats each column as ordinary. A click or
 * Space goes through ToggleCurrentRow, which changes the grid's bookmark list, and DrawCell reads
 * the same list to choose the picture, so ticks have no second copy to keep in step.
 */
#include "framework/windows/kxModulGridMultiSelect.h"

#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

QPixmap CheckPicture(bool on)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.setBrush(Qt::white);
    // With a one-pixel pen drawRect reaches one pixel past the given size, so 11 makes the frame
    // end exactly on the last pixel of the 12 x 12 picture.
    p.drawRect(0, 0, 11, 11);
    if (on) {
        QPen pen(QColor(0x20, 0x20, 0x20));
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(3, 6, 5, 8);
        p.drawLine(5, 8, 9, 3);
    }
    return pixmap;
}

} // namespace

const QPixmap& TkxModuleFormGridMultiSelect::CheckOnPicture()
{
    // Built at the first call because a QPixmap needs the running GUI application; as a global it
    // would be created too early. All windows then share it.
    static const QPixmap picture = CheckPicture(true);
    return picture;
}

const QPixmap& TkxModuleFormGridMultiSelect::CheckOffPicture()
{
    static const QPixmap picture = CheckPicture(false);
    return picture;
}

TkxModuleFormGridMultiSelect::TkxModuleFormGridMultiSelect(QObject* caller, bool embedded)
    : TkxModuleFormGrid(caller, embedded)
{
}

TkxModuleFormGridMultiSelect::~TkxModuleFormGridMultiSelect() = default;

TBookmarkList& TkxModuleFormGridMultiSelect::Selection() const
{
    return Grid()->SelectedRows();
}

void TkxModuleFormGridMultiSelect::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    TkxDBGrid* grid = Grid();
    grid->SetReadOnly(true);
    grid->setCursor(Qt::PointingHandCursor);
    grid->SetOptions(grid->Options() & ~(dgEditing | dgAlwaysShowEditor));
    // Hands the cell text over to OnDrawColumnText, so DrawCell has to draw the ordinary columns
    // as well.
    grid->DefaultCellText = false;
    grid->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { DrawCell(p, r, col, c); };
    grid->OnCellClick = [this](TColumn* column) {
        if (column && column == m_checkColumn) ToggleCurrentRow();
    };
    SetGridMode(1);
    // Read-only mode makes AppendGridRecord do nothing and, together with browse mode, lets
    // CloseQuery return true at once.
    SetReadOnly(1);
}

void TkxModuleFormGridMultiSelect::OpenData()
{
    TkxModuleFormGrid::OpenData();
    TkxDBGrid* grid = Grid();
    TDBGridColumns& columns = grid->Columns();
    // Columns that follow the dataset become columns of their own first.
    if (columns.FollowsDataSet()) {
        QStringList names;
        // The names are collected first, because the first Add() discards the columns they are
        // read from.
        for (int i = 0; i < columns.Count(); ++i) names << columns.Item(i)->FieldName();
        // The first Add() on following columns starts the list again.
        for (const QString& name : names) columns.Add()->SetFieldName(name);
    }
    // Runs backwards so that a deletion does not shift columns still to be visited. It has to come
    // before the check column is added, which has no field and would be deleted too; one left from
    // an earlier OpenData goes this way.
    for (int i = columns.Count() - 1; i >= 0; --i)
        if (!columns.Item(i)->Field()) columns.Delete(i);
    m_checkColumn = columns.Add();
    m_checkColumn->Title().SetCaption(QStringLiteral(" "));
    m_checkColumn->SetWidth(32);
    m_checkColumn->SetReadOnly(true);
    columns.Move(columns.Count() - 1, 0);
    Selection().Clear();
    m_preselected.clear();
    const QString input = Link().InputValue.IsNull() ? QString() : Link().InputValue.ToString();
    // "A1|B2" gives two keys. The test for empty matters because splitting an empty string would
    // give a list with one empty key. The keys are only stored here; no row is ticked.
    if (!input.isEmpty()) m_preselected = input.split(QLatin1Char('|'));
}

void TkxModuleFormGridMultiSelect::DrawCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column)
{
    TkxDBGrid* grid = Grid();
    // The second test covers the time before OpenData, when m_checkColumn is null and a null
    // column would otherwise match it.
    if (column != m_checkColumn || !m_checkColumn) {
        grid->DrawColumnText(painter, rect, dataCol, column);
        return;
    }
    painter->fillRect(rect, painter->brush().style() != Qt::NoBrush ? painter->brush().color() : column->Color());
    // The row drawn is read through the dataset for the moment of the test.
    bool ticked = false;
    TDataSet* ds = grid->DataSet();
    // The callback gets no row number, so the row is found from the centre of the cell.
    const int row = grid->indexAt(rect.center()).row();
    if (ds && ds->Active() && row >= 0 && row < ds->RecordCount()) {
        const int active = ds->ActiveRecordIndex();
        // CurrentRowSelected tests the current record, so the data set is pointed at the drawn row
        // and put back afterwards. With record 2 active and row 5 drawn, PeekRecord(5) returns the
        // value that restores the place. -2 means that the drawn row was already active and
        // nothing needs restoring.
        const int old = row != active ? ds->PeekRecord(row) : -2;
        ticked = Selection().CurrentRowSelected();
        if (old != -2) ds->PeekRecord(old);
    }
    const QPixmap& picture = ticked ? CheckOnPicture() : CheckOffPicture();
    painter->drawPixmap(rect.left() + (rect.width() - 12) / 2, rect.top() + (rect.height() - 12) / 2, picture);
}

void TkxModuleFormGridMultiSelect::ToggleCurrentRow()
{
    TDataSet* ds = Grid()->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    Selection().SetCurrentRowSelected(!Selection().CurrentRowSelected());
    Grid()->viewport()->update();
    SelectionChanged();
}

bool TkxModuleFormGridMultiSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The mask drops the keypad modifier, so Enter on the numeric keypad counts as a plain
        // key.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Space && mods == Qt::NoModifier) {
            ToggleCurrentRow();
            // Holding Space ticks rows in sequence.
            if (TDataSet* ds = Grid()->DataSet(); ds && ds->Active()) ds->Next();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            OpenRecord();
            // Return stops here even if the window stays open, whereas the base filter would pass
            // it on to the grid.
            return true;
        }
        if (key->key() == Qt::Key_B && mods == Qt::ControlModifier) {
            Find();
            return true;
        }
    }
    return TkxModuleFormGrid::eventFilter(watched, event);
}
