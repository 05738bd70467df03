/*
 * Lets the user pick and order items in one of two modal dialogs. In TDlgDualList a move reads the
 * rows of the list widgets into plain TkxDualItem lists, changes those, and refills the widgets
 * from the result. In TkxFormDualList the tree of available items stays whole, and each chosen row
 * only points to its tree node, which also holds the item's option. The list widgets pass keys and
 * drops on to their dialog, which does the work. Callers fill the lists first, run Execute, then
 * read the chosen items; user edits set Changed.
 */
#include "framework/windows/kxDualList.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

// A tool button of the dialogs' fixed layout: 24 pixels high.
QToolButton* PlacedToolButton(QWidget* parent, const QString& text, int x, int y, int w)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setGeometry(x, y, w, 24);
    return b;
}

} // namespace

// Rows are sorted and made unique, then taken from the highest down, so that removing one does not
// shift the rows still to be taken. Example: source A B C D with rows {3, 1, 3} becomes rows {1,
// 3}; D is taken, then B, so target gains D, B and source is A C. The result is min(1, 1) = 1,
// which makes C current. Rows outside the list are skipped.
int kxDualMoveItems(QList<TkxDualItem>& source, QList<TkxDualItem>& target, QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int first = -1;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const int row = rows[i];
        if (row < 0 || row >= source.size()) continue;
        target.append(source.takeAt(row));
        first = row;
    }
    if (source.isEmpty()) return -1;
    if (first < 0) return 0;
    return std::min(first, static_cast<int>(source.size()) - 1);
}

// A row outside the list, or a step past either end, changes nothing and returns the row given.
// Callers compare the result with that row to learn whether the item moved.
int kxDualMoveUpDown(QList<TkxDualItem>& list, int row, int delta)
{
    if (row < 0 || row >= list.size()) return row;
    const int to = row + delta;
    if (to < 0 || to >= list.size()) return row;
    list.move(row, to);
    return to;
}

// The place `to` is the item's final row, counted after it has left its old one. Example: in A B C
// D, moving 0 to 2 gives B C A D. A `from` outside the list leaves the list alone and is returned
// as it is.
int kxDualReorder(QList<TkxDualItem>& list, int from, int to)
{
    if (from < 0 || from >= list.size()) return from;
    if (to < 0 || to >= list.size()) to = static_cast<int>(list.size()) - 1;
    list.move(from, to);
    return to;
}

// Compares the name of the attached field, not the text shown, and passes over items without a
// field.
int kxDualFindField(const QList<TkxDualItem>& list, const QString& fieldName)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Field && list[i].Field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Items without a field are left out. Two fields A and B give "A;B;"; the trailing separator does
// no harm to ExecuteWithFields, which splits on ";" and skips empty parts.
QString kxDualFieldNamesText(const QList<TkxDualItem>& list)
{
    QString text;
    for (const TkxDualItem& item : list)
        if (item.Field) text += item.Field->FieldName() + QLatin1Char(';');
    return text;
}

// --- TkxDualListWidget

TkxDualListWidget::TkxDualListWidget(TDlgDualList* dialog, QWidget* parent) : QListWidget(parent), m_dialog(dialog)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { m_dialog->MoveOne(this); });
}

void TkxDualListWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // Handled here and not passed to the base class, so that Space moves items instead of
        // changing the selection.
        m_dialog->MoveOne(this);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TkxDualListWidget::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // Leaving a list clears its current item.
    setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    setCurrentItem(nullptr);
}

void TkxDualListWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // The cast gives null for a drag from another program or another kind of widget, which is
    // refused. Which of the two lists it comes from is checked later, in dragMoveEvent.
    if (qobject_cast<TkxDualListWidget*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TkxDualListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    auto* from = qobject_cast<TkxDualListWidget*>(event->source());
    // Onto the chosen list: from the chosen list only over an item, from
    // the available list anywhere; onto the available list: from the chosen one.
    bool accept = false;
    if (this == m_dialog->DstList)
        accept = from == m_dialog->SrcList || (from == this && itemAt(event->position().toPoint()));
    else
        accept = from == m_dialog->DstList;
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Does the move through the dialog and never calls the base class, which would insert rows of its
// own. Only the current row of the source list travels, even when several are selected.
void TkxDualListWidget::dropEvent(QDropEvent* event)
{
    auto* from = qobject_cast<TkxDualListWidget*>(event->source());
    if (!from || !from->currentItem()) {
        event->ignore();
        return;
    }
    // The row is -1 when the drop lands below the last item; Dropped decides what that means for
    // each pair of lists.
    const int at = indexAt(event->position().toPoint()).row();
    m_dialog->Dropped(from, from->currentRow(), this, at);
    // With a move action the list where the drag began would remove its dragged rows once the drag
    // ends, and so delete rows that Dropped has just rebuilt.
    event->setDropAction(Qt::IgnoreAction);  // the lists were refilled here
    event->accept();
}

// --- TDlgDualList

TDlgDualList::TDlgDualList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" "));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    setFixedSize(537, 308);
    SrcLabel = new QLabel(QStringLiteral("Disponibles:"), this);
    SrcLabel->setGeometry(14, 6, 200, 16);
    SrcList = new TkxDualListWidget(this, this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    SrcList->setGeometry(14, 24, 200, 233);
    SrcList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The available list keeps itself sorted by text, so an item's row there depends on the other
    // items and must be looked up again after each change. The chosen list is not sorted, because
    // its order is part of the user's answer.
    SrcList->setSortingEnabled(true);
    SrcLabel->setBuddy(SrcList);
    DstLabel = new QLabel(QStringLiteral("Visibles:"), this);
    DstLabel->setGeometry(268, 6, 200, 16);
    // A QLabel has no click signal; eventFilter catches the mouse release on this label instead.
    DstLabel->installEventFilter(this);
    DstList = new TkxDualListWidget(this, this);
    DstList->setObjectName(QStringLiteral("DstList"));
    DstList->setGeometry(268, 24, 200, 233);
    DstList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DstLabel->setBuddy(DstList);
    auto button = [this](const QString& text, int x, int y, int w) { return PlacedToolButton(this, text, x, y, w); };
    IncludeBtn = button(QStringLiteral(">"), 229, 32, 24);
    IncAllBtn = button(QStringLiteral(">>"), 229, 64, 24);
    ExcludeBtn = button(QStringLiteral("<"), 229, 96, 24);
    ExAllBtn = button(QStringLiteral("<<"), 229, 128, 24);
    sbtUp = button(QStringLiteral("Subir"), 474, 32, 56);
    sbtDown = button(QStringLiteral("Bajar"), 474, 64, 56);
    OKBtn = new QPushButton(QStringLiteral("Aceptar"), this);
    OKBtn->setGeometry(290, 272, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBtn->setGeometry(373, 272, 75, 25);
    btnRestore = new QPushButton(QStringLiteral("Restaurar Columnas por Defecto"), this);
    btnRestore->setGeometry(14, 272, 200, 25);
    btnRestore->hide();

    connect(IncludeBtn, &QToolButton::clicked, this, &TDlgDualList::IncludeBtnClick);
    connect(IncAllBtn, &QToolButton::clicked, this, &TDlgDualList::IncAllBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &TDlgDualList::ExcludeBtnClick);
    connect(ExAllBtn, &QToolButton::clicked, this, &TDlgDualList::ExAllBtnClick);
    connect(sbtUp, &QToolButton::clicked, this, &TDlgDualList::sbtUpClick);
    connect(sbtDown, &QToolButton::clicked, this, &TDlgDualList::sbtDownClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRestore, &QPushButton::clicked, this, &TDlgDualList::btnRestoreClick);
}

// Copies the rows in their present order. The cast back to TField is valid because Fill, AddSource
// and AddChosen store nothing but a TField, or null, under this role. The rows do not own the
// fields, which must stay alive while the dialog uses them.
QList<TkxDualItem> TDlgDualList::ItemsOf(const QListWidget* list)
{
    QList<TkxDualItem> items;
    for (int i = 0; i < list->count(); ++i)
        items.append({list->item(i)->text(),
                      static_cast<TField*>(list->item(i)->data(Qt::UserRole).value<QObject*>())});
    return items;
}

// Rebuilds the list from nothing, so the current row and the selection are lost and the caller has
// to set them again. Only the text and the field survive; anything else put on a row would have to
// be carried in TkxDualItem as well. In the sorted list the rows may end in another order than
// `items`.
void TDlgDualList::Fill(QListWidget* list, const QList<TkxDualItem>& items)
{
    list->clear();
    for (const TkxDualItem& item : items) {
        auto* row = new QListWidgetItem(item.Text);
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(item.Field)));
        list->addItem(row);
    }
}

// Used to fill the dialog before it is shown: leaves Changed alone and does not update the
// buttons, which Execute does.
void TDlgDualList::AddSource(const QString& text, TField* field)
{
    auto* row = new QListWidgetItem(text);
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(field)));
    SrcList->addItem(row);
}

void TDlgDualList::AddChosen(const QString& text, TField* field)
{
    auto* row = new QListWidgetItem(text);
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(field)));
    DstList->addItem(row);
}

// Depends only on whether the lists are empty, so it must run after whatever changes the number of
// rows; reordering the chosen list does not need it.
void TDlgDualList::SetButtons()
{
    const bool srcAny = SrcList->count() > 0;
    const bool dstAny = DstList->count() > 0;
    IncludeBtn->setEnabled(srcAny);
    IncAllBtn->setEnabled(srcAny);
    ExcludeBtn->setEnabled(dstAny);
    ExAllBtn->setEnabled(dstAny);
    sbtUp->setEnabled(dstAny);
    sbtDown->setEnabled(dstAny);
}

void TDlgDualList::MoveRows(QListWidget* source, QListWidget* target, const QList<int>& rows)
{
    QList<TkxDualItem> from = ItemsOf(source);
    QList<TkxDualItem> to = ItemsOf(target);
    const int current = kxDualMoveItems(from, to, rows);
    Fill(source, from);
    Fill(target, to);
    // Focus returns to the list the items came from, so that the user can go on moving items from
    // the keyboard.
    source->setFocus();
    Changed = true;
    if (current >= 0) {
        source->setCurrentRow(current);
        // The include and exclude buttons work on the selection, not on the current row, so the
        // new current row is selected too. Pressing the button again then moves the next item.
        if (source->selectionMode() != QAbstractItemView::SingleSelection)
            source->item(current)->setSelected(true);
    }
    SetButtons();
}

namespace {
QList<int> SelectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.append(i);
    return rows;
}
QList<int> AllRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) rows.append(i);
    return rows;
}
}  // namespace

void TDlgDualList::IncludeBtnClick()
{
    MoveRows(SrcList, DstList, SelectedRows(SrcList));
}

// The rows are appended from last to first, so A B C arrives in the chosen list as C B A.
void TDlgDualList::IncAllBtnClick()
{
    MoveRows(SrcList, DstList, AllRows(SrcList));
}

void TDlgDualList::ExcludeBtnClick()
{
    MoveRows(DstList, SrcList, SelectedRows(DstList));
}

void TDlgDualList::ExAllBtnClick()
{
    MoveRows(DstList, SrcList, AllRows(DstList));
}

// Moves the whole selection of the list, since it goes through the same handlers as the buttons.
void TDlgDualList::MoveOne(QListWidget* source)
{
    if (source->count() == 0) return;
    if (source == SrcList)
        IncludeBtnClick();
    else
        ExcludeBtnClick();
}

void TDlgDualList::UpDown(int delta)
{
    QList<TkxDualItem> items = ItemsOf(DstList);
    const int row = DstList->currentRow();
    if (row < 0) return;
    const int to = kxDualMoveUpDown(items, row, delta);
    // The item was already at the end it was moved towards: the list is not refilled and Changed
    // stays as it was.
    if (to == row) return;
    Fill(DstList, items);
    DstList->setCurrentRow(to);
    Changed = true;
}

void TDlgDualList::sbtUpClick()
{
    UpDown(-1);
}

void TDlgDualList::sbtDownClick()
{
    UpDown(+1);
}

// Each pair of lists has its own rule. Within the chosen list a drop past the end does nothing.
// From the available list the item goes before the row under the pointer, or to the end when there
// is none: with 3 chosen items, `at` = -1 gives place 3. Back to the available list `at` is
// ignored, because that list sorts itself. Other pairs leave everything unchanged.
void TDlgDualList::Dropped(QListWidget* from, int row, QListWidget* onto, int at)
{
    if (from == DstList && onto == DstList) {
        if (at < 0) return;
        QList<TkxDualItem> items = ItemsOf(DstList);
        const int to = kxDualReorder(items, row, at);
        Fill(DstList, items);
        DstList->setCurrentRow(to);
    } else if (from == SrcList && onto == DstList) {
        QList<TkxDualItem> source = ItemsOf(SrcList);
        QList<TkxDualItem> chosen = ItemsOf(DstList);
        if (row < 0 || row >= source.size()) return;
        const TkxDualItem item = source.takeAt(row);
        const int place = at < 0 || at > chosen.size() ? static_cast<int>(chosen.size()) : at;
        chosen.insert(place, item);
        Fill(SrcList, source);
        Fill(DstList, chosen);
        DstList->setCurrentRow(place);
    } else if (from == DstList && onto == SrcList) {
        MoveRows(DstList, SrcList, {row});
    } else {
        return;
    }
    Changed = true;
    SetButtons();
}

void TDlgDualList::btnRestoreClick()
{
    if (DefaultFields.isEmpty()) return;
    // Everything goes back to the available list first, so each default name can be found there,
    // whatever had been chosen.
    ExAllBtnClick();
    // Names are moved one at a time so that the chosen list follows the order of DefaultFields;
    // moving them together would append them in reverse row order. The row is looked up anew for
    // each name because every move shifts the rows. Names without a matching item are skipped.
    for (const QString& name : DefaultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int row = kxDualFindField(ItemsOf(SrcList), name.trimmed());
        if (row < 0) continue;
        // MoveRows leaves a row selected after each move; without this that row would be moved
        // along with the wanted one.
        SrcList->clearSelection();
        SrcList->item(row)->setSelected(true);
        IncludeBtnClick();
    }
}

void TDlgDualList::DstLabelClick()
{
    if (!WarningYesNo(QStringLiteral("¿Copiar al Portapapeles?"))) return;
    QApplication::clipboard()->setText(kxDualFieldNamesText(ItemsOf(DstList)));
}

bool TDlgDualList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DstLabel && event->type() == QEvent::MouseButtonRelease) {
        DstLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Cancel undoes nothing: the lists and Changed stay as the user left them, so callers should take
// the chosen items only when the result is true.
bool TDlgDualList::Execute()
{
    SetButtons();
    return exec() == QDialog::Accepted;
}

// Works on the lists directly rather than through MoveRows, so this preset does not set Changed.
// Both lists are read again for each name, as the one before may have shifted the rows. Unknown
// names are skipped.
bool TDlgDualList::ExecuteWithFields(const QString& fieldNames)
{
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QList<TkxDualItem> source = ItemsOf(SrcList);
        const int row = kxDualFindField(source, name.trimmed());
        if (row < 0) continue;
        QList<TkxDualItem> chosen = ItemsOf(DstList);
        chosen.append(source.takeAt(row));
        Fill(SrcList, source);
        Fill(DstList, chosen);
    }
    return Execute();
}

// --- TkxFormDualList

namespace {

// Where a tree node keeps its option, in column 0. Rows of the chosen list use Qt::UserRole for
// the pointer to their node.
constexpr int kOptionRole = Qt::UserRole + 1;

// A QTreeWidgetItem is not a QObject, so its pointer is stored as an integer. Nothing clears it
// when the node is deleted: a node must outlive its rows in the chosen list.
QTreeWidgetItem* NodeOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<QTreeWidgetItem*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

}  // namespace

TkxFormDualChosenList::TkxFormDualChosenList(TkxFormDualList* form, QWidget* parent)
    : QListWidget(parent), m_form(form)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TkxFormDualChosenList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        m_form->ExcludeBtnClick();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TkxFormDualChosenList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this || event->source() == m_form->SourceList)
        event->acceptProposedAction();
    else
        event->ignore();
}

// A node with children is a group and cannot be chosen, so only a leaf of the tree may be dropped.
void TkxFormDualChosenList::dragMoveEvent(QDragMoveEvent* event)
{
    const bool leaf = event->source() == m_form->SourceList && m_form->SourceList->currentItem() &&
                      m_form->SourceList->currentItem()->childCount() == 0;
    if (event->source() == this || leaf)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TkxFormDualChosenList::dropEvent(QDropEvent* event)
{
    const int at = indexAt(event->position().toPoint()).row();
    if (event->source() == this)
        m_form->ReorderChosen(currentRow(), at);
    else if (event->source() == m_form->SourceList)
        m_form->DropNode(m_form->SourceList->currentItem(), at);
    // Keeps the view where the drag began from removing the dragged row after a move, which
    // ReorderChosen has already put in its new place.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

TkxFormDualList::TkxFormDualList(QWidget* parent) : QDialog(parent)
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(745, 360);
    SrcLabel = new QLabel(QStringLiteral("&Disponibles:"), this);
    SrcLabel->setGeometry(8, 6, 321, 16);
    SourceList = new QTreeWidget(this);
    SourceList->setObjectName(QStringLiteral("SourceList"));
    SourceList->setHeaderHidden(true);
    SourceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SourceList->setDragEnabled(true);
    SourceList->setDragDropMode(QAbstractItemView::DragOnly);
    SourceList->setGeometry(8, 24, 321, 281);
    SrcLabel->setBuddy(SourceList);
    DstLabel = new QLabel(QStringLiteral("&Seleccionados:"), this);
    DstLabel->setGeometry(376, 6, 280, 16);
    DstList = new TkxFormDualChosenList(this, this);
    DstList->setObjectName(QStringLiteral("DstList"));
    DstList->setGeometry(376, 24, 280, 217);
    DstLabel->setBuddy(DstList);
    auto button = [this](const QString& text, int x, int y, int w) { return PlacedToolButton(this, text, x, y, w); };
    IncludeBtn = button(QStringLiteral(">"), 340, 40, 24);
    ExcludeBtn = button(QStringLiteral("<"), 340, 72, 24);
    ExAllBtn = button(QStringLiteral("<<"), 340, 104, 24);
    sbtUp = button(QStringLiteral("Subir"), 664, 24, 72);
    sbtDown = button(QStringLiteral("Bajar"), 664, 56, 72);
    sbtBorrar = button(QStringLiteral("Borrar"), 664, 88, 72);
    RadioGroup = new QGroupBox(this);
    // Under the chosen list once ShowOptions shortens it.
    RadioGroup->setGeometry(376, 171, 280, 70);
    auto* optionsLayout = new QVBoxLayout;
    optionsLayout->setContentsMargins(8, 4, 8, 4);
    optionsLayout->setSpacing(2);
    RadioGroup->setLayout(optionsLayout);
    RadioGroup->hide();
    m_options = new QButtonGroup(this);
    OKBtn = new QPushButton(QStringLiteral("Aceptar"), this);
    OKBtn->setGeometry(580, 326, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBtn->setGeometry(662, 326, 75, 25);

    connect(IncludeBtn, &QToolButton::clicked, this, &TkxFormDualList::IncludeBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &TkxFormDualList::ExcludeBtnClick);
    connect(sbtBorrar, &QToolButton::clicked, this, &TkxFormDualList::ExcludeBtnClick);
    connect(ExAllBtn, &QToolButton::clicked, this, &TkxFormDualList::ExAllBtnClick);
    connect(sbtUp, &QToolButton::clicked, this, [this] { UpDown(-1); });
    connect(sbtDown, &QToolButton::clicked, this, [this] { UpDown(+1); });
    connect(SourceList, &QTreeWidget::itemDoubleClicked, this, [this] { IncludeBtnClick(); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { ExcludeBtnClick(); });
    connect(DstList, &QListWidget::itemClicked, this, [this] { DstListClick(); });
    connect(m_options, &QButtonGroup::idClicked, this, &TkxFormDualList::OptionClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    SourceList->installEventFilter(this);
}

// Gives -1 for a null node as well as for one without an option, which keeps "not set" apart from
// option 0.
int TkxFormDualList::OptionOf(const QTreeWidgetItem* node)
{
    const QVariant value = node ? node->data(0, kOptionRole) : QVariant();
    return value.isValid() ? value.toInt() : -1;
}

void TkxFormDualList::SetOptionOf(QTreeWidgetItem* node, int option)
{
    if (node) node->setData(0, kOptionRole, option);
}

QList<QTreeWidgetItem*> TkxFormDualList::ChosenNodes() const
{
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < DstList->count(); ++i) nodes.append(NodeOf(DstList->item(i)));
    return nodes;
}

// A place outside the list means the end. The option belongs to the node and not to the row, so
// adding a node resets it to 0; a caller that wants another one calls SetOptionOf after AddChosen.
// Changed is left to the callers, so that filling the dialog does not count as an edit.
void TkxFormDualList::AddNodeAt(QTreeWidgetItem* node, int at)
{
    auto* item = new QListWidgetItem(node->text(0));
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    if (at < 0 || at > DstList->count()) at = DstList->count();
    DstList->insertItem(at, item);
    SetOptionOf(node, 0);
}

void TkxFormDualList::AddChosen(QTreeWidgetItem* node)
{
    if (node) AddNodeAt(node, -1);
}

void TkxFormDualList::Clear()
{
    // The chosen rows go first, since they point to nodes that clearing the tree deletes.
    DstList->clear();
    SourceList->clear();
}

void TkxFormDualList::SetOptions(const QString& caption, const QStringList& items)
{
    RadioGroup->setTitle(caption);
    // buttons() returns a copy of the list, so buttons can be removed from the group during the
    // loop.
    for (QAbstractButton* old : m_options->buttons()) {
        m_options->removeButton(old);
        delete old;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], RadioGroup);
        RadioGroup->layout()->addWidget(radio);
        // The button's id is its index in `items`; that number is what OptionClick receives and
        // stores in the node.
        m_options->addButton(radio, i);
    }
}

void TkxFormDualList::ShowOptions(bool show)
{
    // The height is changed by a difference, so a repeated call with the same value must not
    // shorten or lengthen the list twice.
    if (show == m_optionsShown) return;
    m_optionsShown = show;
    // The group is 70 high, which gives 80 with the gap: the list shrinks from 217 to 137 and ends
    // at 24 + 137 = 161, 10 above the group at 171.
    const int shorten = RadioGroup->height() + 10;
    DstList->resize(DstList->width(), DstList->height() + (show ? -shorten : shorten));
    RadioGroup->setVisible(show);
    RadioGroup->setFocusPolicy(show ? Qt::TabFocus : Qt::NoFocus);
}

bool TkxFormDualList::Execute(QTreeWidgetItem* node)
{
    int withChildren = 0;
    for (QTreeWidgetItemIterator it(SourceList); *it; ++it)
        if ((*it)->childCount() > 0) ++withChildren;
    // Nodes at every depth count. One group with its leaves is opened at once; two groups, or a
    // group inside another, stay as they are.
    if (withChildren == 1) SourceList->expandAll();
    if (!node) node = SourceList->topLevelItem(0);
    if (node) SourceList->setCurrentItem(node);
    return exec() == QDialog::Accepted;
}

// The node stays in the tree; the chosen list only gains a row that points to it. Groups cannot be
// included.
void TkxFormDualList::IncludeBtnClick()
{
    QTreeWidgetItem* node = SourceList->currentItem();
    if (!node || node->childCount() > 0) return;
    AddNodeAt(node, -1);
    Changed = true;
}

void TkxFormDualList::DropNode(QTreeWidgetItem* node, int at)
{
    if (!node || node->childCount() > 0) return;
    AddNodeAt(node, at);
    Changed = true;
}

void TkxFormDualList::ReorderChosen(int from, int at)
{
    if (from < 0 || from >= DstList->count()) return;
    // No row under the pointer means the last place. `at` is the final row, so it needs no
    // correction after the item is taken out: A B C with 0 to 2 becomes B C, then B C A.
    if (at < 0 || at >= DstList->count()) at = DstList->count() - 1;
    if (at == from) return;
    QListWidgetItem* item = DstList->takeItem(from);
    DstList->insertItem(at, item);
    DstList->setCurrentRow(at);
    Changed = true;
}

void TkxFormDualList::ExcludeBtnClick()
{
    const int row = DstList->currentRow();
    if (row < 0) return;
    // takeItem hands over ownership of the row, so it must be deleted here. The tree node is not
    // touched.
    delete DstList->takeItem(row);
    // Keeps the same position current so that the next press removes the next item; after removing
    // the last of three rows, row 1 becomes current.
    if (DstList->count() > 0) DstList->setCurrentRow(std::min(row, DstList->count() - 1));
    Changed = true;
}

void TkxFormDualList::ExAllBtnClick()
{
    DstList->clear();
    Changed = true;
}

void TkxFormDualList::UpDown(int delta)
{
    const int row = DstList->currentRow();
    const int to = row + delta;
    // The test on `row` is needed by itself: with no current row (-1), a step down would give 0,
    // which looks like a valid place.
    if (row < 0 || to < 0 || to >= DstList->count()) return;
    QListWidgetItem* item = DstList->takeItem(row);
    DstList->insertItem(to, item);
    DstList->setCurrentRow(to);
    Changed = true;
}

// A node without an option shows the first choice. Checking the button from code does not emit
// idClicked, so merely looking at an item neither stores an option nor sets Changed. When no
// button has that id, the buttons stay as they are.
void TkxFormDualList::DstListClick()
{
    QTreeWidgetItem* node = NodeOf(DstList->currentItem());
    if (!node) return;
    RadioGroup->setEnabled(true);
    const int option = std::max(0, OptionOf(node));
    if (QAbstractButton* radio = m_options->button(option)) radio->setChecked(true);
}

void TkxFormDualList::OptionClick(int option)
{
    // The chosen list keeps its current row when focus moves to the options, and that row says
    // which node receives the option.
    QTreeWidgetItem* node = NodeOf(DstList->currentItem());
    if (!node) return;
    SetOptionOf(node, option);
    Changed = true;
}

bool TkxFormDualList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SourceList) {
        if (event->type() == QEvent::FocusIn) {
            // Entering the tree leaves no chosen item current, so the options have nothing to act
            // on and are disabled until DstListClick enables them again. The event still goes on
            // to the tree.
            DstList->setCurrentRow(-1);
            RadioGroup->setEnabled(false);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            IncludeBtnClick();
            // Consumes the key so that the tree does not handle Space as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
