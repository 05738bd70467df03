/*
 * Lets the user choose the fields a query filters, shows, sorts and groups by, and edit the filter
 * expressions in a data sheet. The selectors share one dialog run: a tree is filled from Sources
 * and CalculatedColumns, the current list is preselected, and the list is rebuilt from the chosen
 * nodes only after an accepted change. The sheet functions give a row to each filter they can show
 * and keep the filter's pointer in that row, so the filters must outlive the rows until the texts
 * are read back. A shared popup menu types operators and dates into the editor of the focused
 * sheet.
 */
#include "framework/windows/kxModInputUtils.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxGridEditor.h"
#include "framework/windows/kxPickDateRange.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace kxModInputUtils {
const QString CalculatedRoot = QStringLiteral("Calculados BD");
const QString FiltersCaption = QStringLiteral("Seleccionar Campos a Filtrar");
const QString ColumnsCaption = QStringLiteral("Seleccionar Campos a Mostrar");
const QString OrderCaption = QStringLiteral("Seleccionar Campos a Ordenar");
const QString GroupCaption = QStringLiteral("Seleccionar Campos para Agrupar");
const QString FiltersRow = QStringLiteral("Filtros");
} // namespace kxModInputUtils

namespace {

// What a node of the selector tree stands for: its kind and the object.
enum class SelectorNodeKind { None = 0, DataComponent = 1, Field = 2, Columns = 3, Column = 4 };
// Both roles are stored in column 0 of a node, and SetSelectorNode writes them together, so the
// kind always describes the stored pointer.
constexpr int kSelectorKindRole = Qt::UserRole + 10;
constexpr int kSelectorObjectRole = Qt::UserRole + 11;

// The node keeps a plain address as an integer and owns nothing; the object has to live as long as
// the tree shows it.
void SetSelectorNode(QTreeWidgetItem* node, SelectorNodeKind kind, const void* object)
{
    node->setData(0, kSelectorKindRole, static_cast<int>(kind));
    node->setData(0, kSelectorObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

SelectorNodeKind SelectorKindOf(const QTreeWidgetItem* node)
{
    if (!node) return SelectorNodeKind::None;
    const QVariant v = node->data(0, kSelectorKindRole);
    // A node without the role reads as None, so the typed accessors return nullptr for it.
    return v.isValid() ? static_cast<SelectorNodeKind>(v.toInt()) : SelectorNodeKind::None;
}

// The stored address has lost its type, so the kind is the only guard for the cast. A caller must
// pair T with the kind under which SetSelectorNode stored that type.
template <class T> T* SelectorObjectOf(const QTreeWidgetItem* node, SelectorNodeKind kind)
{
    if (SelectorKindOf(node) != kind) return nullptr;
    return reinterpret_cast<T*>(node->data(0, kSelectorObjectRole).value<quintptr>());
}

bool SameSelectorName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Every row of the sheet below the node, depth first.
void ForEachFilterRow(TkxDataSheetNode* node, const std::function<void(TkxDataSheetNode*)>& action)
{
    for (int i = 0; node && i < node->ChildCount(); ++i) {
        TkxDataSheetNode* child = node->Child(i);
        action(child);
        ForEachFilterRow(child, action);
    }
}

bool IsFilterDateType(TFieldType type)
{
    return type == TFieldType::Date || type == TFieldType::DateTime;
}

// Turns a row into a date row: the period names become its choices and its button opens the range
// picker. A click handler that is already set is kept. The handler captures the sheet, which must
// outlive it.
void OfferFilterDateRange(TkxCustomDataSheet* sheet, TkxDataSheetNode* row)
{
    GetPeriodNames(row->Items());
    if (!row->OnButtonClick) row->OnButtonClick = [sheet](TkxDataSheetNode* n) { sheet->PickDateRange(n); };
}

// How a filter that has no data set field but matches a calculated column is shown.
// MakerCaptionOnly gives the row just the column's caption, Linked also ties the filter to the
// column and takes over its options, date range and lookup, and None gives it no row.
enum class CalculatedRows { MakerCaptionOnly, Linked, None };

// The saved expressions onto the filters: user filters emptied, then each
// saved one set on the filter of its table and field (added when missing).
// Filters of program SQL keep their text: a saved view carries no SQL.
void ApplySavedFilters(TkxQueryFilters* filters, const TkxFieldFilters* saved)
{
    // No saved list leaves the current expressions alone, whereas an empty one clears them in the
    // loop below.
    if (!saved) return;
    // Clearing first keeps old conditions from mixing with the saved view: with A="1" and B="2"
    // and a saved list holding only B="5", the result is A="" and B="5".
    for (int i = 0; i < filters->Count(); ++i)
        if (!filters->Items(i)->ExpressionIsSQL) filters->Items(i)->Expression.clear();
    for (int i = 0; i < saved->Count(); ++i) {
        const TkxFieldFilter* s = saved->GetItem(i);
        TkxQueryFilter* f = filters->Find(s->TableName, s->FieldName);
        if (!f) f = filters->Add(s->TableName, s->FieldName);
        if (f->ExpressionIsSQL) continue;
        f->Expression = s->Expression;
    }
}

// Saved expressions are applied before any row is made, because the rows copy their text from the
// filters. Each row is built from the filter's data set field if one is found, otherwise from its
// calculated column as calculatedRows allows.
void FillFilterRows(TkxCustomDataSheet* sheet, TkxQuerySources* sources, TkxQueryFilters* filters,
                    TkxQueryCols* calculated, CalculatedRows calculatedRows, const TkxFieldFilters* saved)
{
    if (!sheet || !filters) return;
    ApplySavedFilters(filters, saved);
    sheet->BeginUpdate();
    // Ends the update on every way out, including an exception, so that the sheet is not left in
    // its updating state.
    struct EndUpdate {
        TkxCustomDataSheet* s;
        ~EndUpdate() { s->EndUpdate(); }
    } endUpdate{sheet};
    TkxDataSheetNode* top = sheet->Add(kxModInputUtils::FiltersRow, kxModInputUtils::FiltersRow, ntString);
    if (top) top->SetReadOnly(true);
    for (int i = 0; i < filters->Count(); ++i) {
        TkxQueryFilter* filter = filters->Items(i);
        // An expression written as SQL is not offered for editing, so such a filter gets no row.
        if (filter->ExpressionIsSQL) continue;
        // Stays null when the source, its component, its data set or the field is not found; the
        // filter is then tried as a calculated column.
        TField* field = nullptr;
        if (sources) {
            if (TkxQuerySource* source = sources->Find(filter->TableName))
                if (source->DataComponent() && source->DataComponent()->DataSet())
                    field = source->DataComponent()->DataSet()->FindField(filter->FieldName);
        }
        TkxDataSheetNode* row = nullptr;
        if (field) {
            row = sheet->AddChild(top, field->DisplayLabel(), ntString);
            if (!row) continue;
            // An option field offers its options even if it is a date; only other date fields get
            // the period names.
            if (IsOptionField(field)) SplitOptions(field->DisplayFormat(), row->Items());
            else if (IsFilterDateType(field->DataType())) OfferFilterDateRange(sheet, row);
            row->SetPopupMenu(FilterPopupMenu()->Menu());
            if (TkxFieldAnnex* annex = GetFieldAnnex(field)) {
                row->LookupListClass = annex->LookupListClass;
                row->LookupModule = annex->LookupModule;
                row->LookupCallerField = annex->LookupCallerField;
                // Options of the annex replace the list filled above, so this step has to come
                // after it. An empty annex list leaves the earlier choices in place.
                if (annex->HasOptions() && !annex->GetOptions()->isEmpty()) row->Items() = *annex->GetOptions();
            }
        } else if (calculated && calculatedRows != CalculatedRows::None) {
            TkxQueryCol* column = calculated->Find(filter->TableName, filter->FieldName);
            if (!column) continue;
            row = sheet->AddChild(top, column->GetDisplayLabel(), ntString);
            if (!row) continue;
            if (calculatedRows == CalculatedRows::Linked) {
                // Only the Linked mode writes to the filter itself; the maker's rows leave Column
                // as it was.
                filter->Column = column;
                if (!column->OptionList.isEmpty()) SplitOptions(column->OptionList, row->Items());
                if (IsFilterDateType(column->DataType)) OfferFilterDateRange(sheet, row);
                row->LookupListClass = column->LookupListClass;
                row->LookupModule = column->LookupModule;
            }
        }
        if (!row) continue;
        // FilterOfRow finds this pointer by its exact type, so ItemData must hold a
        // TkxQueryFilter* and not a const or derived pointer.
        row->ItemData = filter;
        row->SetValue(Variant(filter->Expression));
    }
}

// "&x" → "x", "&&" → "&".
QString WithoutAccelerator(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // A doubled ampersand is consumed as a pair and yields one, so "a&&b" gives "a&b". A
            // single one, even at the end, is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                text += u'&';
                ++i;
            }
            continue;
        }
        text += caption[i];
    }
    return text;
}

} // namespace

// ===========================================================================
// Selectors

TkxBaseSelectorEx::TkxBaseSelectorEx(QObject* owner) : QObject(owner)
{
    // An owner that is not a widget gives the dialog no parent, since the cast then returns
    // nullptr.
    m_dialog = new TkxFormDualList(qobject_cast<QWidget*>(owner));
}

TkxBaseSelectorEx::~TkxBaseSelectorEx()
{
    delete m_dialog.data();
}

TkxFormDualList* TkxBaseSelectorEx::Dialog() const
{
    return m_dialog.data();
}

TkxDataComponent* TkxBaseSelectorEx::NodeDataComponent(const QTreeWidgetItem* node)
{
    return SelectorObjectOf<TkxDataComponent>(node, SelectorNodeKind::DataComponent);
}

TField* TkxBaseSelectorEx::NodeField(const QTreeWidgetItem* node)
{
    return SelectorObjectOf<TField>(node, SelectorNodeKind::Field);
}

TkxQueryCols* TkxBaseSelectorEx::NodeColumns(const QTreeWidgetItem* node)
{
    return SelectorObjectOf<TkxQueryCols>(node, SelectorNodeKind::Columns);
}

TkxQueryCol* TkxBaseSelectorEx::NodeColumn(const QTreeWidgetItem* node)
{
    return SelectorObjectOf<TkxQueryCol>(node, SelectorNodeKind::Column);
}

// A field does not carry its table here, so the table comes from the parent node's data component.
// A root node or a null node leaves both names empty, because they are cleared first.
void TkxBaseSelectorEx::NodeNames(const QTreeWidgetItem* node, QString& tableName, QString& fieldName)
{
    tableName.clear();
    fieldName.clear();
    if (TField* field = NodeField(node)) {
        if (TkxDataComponent* dc = NodeDataComponent(node->parent())) tableName = dc->TableName();
        fieldName = field->FieldName();
    } else if (TkxQueryCol* column = NodeColumn(node)) {
        tableName = column->TableName;
        fieldName = column->FieldName;
    }
}

// Adds one root for each source that has a data component, its fields below it, and then one root
// for the calculated columns. It only appends, so RunDialog clears the dialog beforehand.
void TkxBaseSelectorEx::FillSourceFields()
{
    QTreeWidget* tree = m_dialog->SourceList;
    tree->setUpdatesEnabled(false);
    struct EndUpdate {
        QTreeWidget* t;
        ~EndUpdate() { t->setUpdatesEnabled(true); }
    } endUpdate{tree};
    for (int i = 0; Sources && i < Sources->Count(); ++i) {
        TkxQuerySource* source = Sources->Items(i);
        TkxDataComponent* dc = source->DataComponent();
        if (!dc) continue;
        const QString caption = source->GetCaption();
        auto* root = new QTreeWidgetItem(tree, QStringList{caption});
        SetSelectorNode(root, SelectorNodeKind::DataComponent, dc);
        // The root remains without children in this case, and FindNode passes over it.
        if (!dc->DataSet()) continue;
        for (TField* field : dc->DataSet()->Fields()) {
            // Hidden fields cannot be chosen, and calculated ones are not offered under their
            // source.
            if (!field->Visible() || field->Calculated()) continue;
            auto* child = new QTreeWidgetItem(root, QStringList{caption + u'.' + field->DisplayName()});
            SetSelectorNode(child, SelectorNodeKind::Field, field);
            // Marks the field as having no direction yet. The order selector treats only values
            // above 0 as descending, so an untouched -1 reads as ascending.
            TkxFormDualList::SetOptionOf(child, -1);
        }
    }
    if (CalculatedColumns && CalculatedColumns->Count() > 0) {
        auto* root = new QTreeWidgetItem(tree, QStringList{kxModInputUtils::CalculatedRoot});
        SetSelectorNode(root, SelectorNodeKind::Columns, CalculatedColumns);
        for (int i = 0; i < CalculatedColumns->Count(); ++i) {
            TkxQueryCol* column = CalculatedColumns->Items(i);
            auto* child = new QTreeWidgetItem(root, QStringList{column->GetDisplayLabel()});
            SetSelectorNode(child, SelectorNodeKind::Column, column);
        }
    }
}

// Finds the tree node for a table and field, or nullptr. It needs the filled tree, which is why
// the selectors call it from their preselect step.
QTreeWidgetItem* TkxBaseSelectorEx::FindNode(const QString& tableName, const QString& fieldName) const
{
    QTreeWidget* tree = m_dialog->SourceList;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        if (root->childCount() == 0) continue;
        const bool calculated = NodeColumns(root) != nullptr;
        TkxDataComponent* dc = NodeDataComponent(root);
        // The calculated root is searched whatever the table name, as its columns carry their own.
        // A source root needs a table name that is not empty and matches in case, while field
        // names are compared without regard to case.
        if (!calculated && !(dc && !tableName.isEmpty() && dc->TableName() == tableName)) continue;
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* child = root->child(c);
            if (TkxQueryCol* column = NodeColumn(child)) {
                if (SameSelectorName(column->TableName, tableName) && SameSelectorName(column->FieldName, fieldName)) return child;
            } else if (TField* field = NodeField(child)) {
                if (SameSelectorName(field->FieldName(), fieldName)) return child;
            }
        }
        return nullptr;
    }
    return nullptr;
}

// Runs the dialog once for a selector and returns true only if it was accepted with a change; on
// false the selectors leave the caller's list untouched. The order matters: the tree must be
// filled before preselect looks up nodes in it.
bool TkxBaseSelectorEx::RunDialog(const QString& caption, const std::function<void()>& preselect)
{
    m_dialog->Clear();
    m_dialog->setWindowTitle(caption);
    FillSourceFields();
    if (preselect) preselect();
    // Reset after the preselection, so that adding the current entries does not count as a change
    // by the user.
    m_dialog->Changed = false;
    const bool accepted = m_dialog->Execute();
    return accepted && m_dialog->Changed;
}

TkxFiltersSelectorEx::TkxFiltersSelectorEx(QObject* owner)
    : TkxBaseSelectorEx(owner), m_work(std::make_unique<TkxQueryFilters>())
{
}

TkxFiltersSelectorEx::~TkxFiltersSelectorEx() = default;

// Rebuilds the filters in the chosen order while keeping the settings of the fields that stay.
// TargetFilters points at the caller's list only during this call; the guard resets it on every
// return.
bool TkxFiltersSelectorEx::Execute(TkxQueryFilters& filters)
{
    TargetFilters = &filters;
    struct Reset {
        TkxFiltersSelectorEx* s;
        ~Reset() { s->TargetFilters = nullptr; }
    } reset{this};
    const bool changed = RunDialog(kxModInputUtils::FiltersCaption, [&] {
        // The list is emptied after the dialog, so copies taken now are the only place from which
        // the old expressions can be restored.
        m_work->Clear();
        for (int i = 0; i < filters.Count(); ++i) {
            const TkxQueryFilter* f = filters.Items(i);
            m_work->Add(f->TableName, f->FieldName)->Assign(*f);
        }
        for (int i = 0; i < filters.Count(); ++i)
            if (QTreeWidgetItem* node = FindNode(filters.Items(i)->TableName, filters.Items(i)->FieldName))
                Dialog()->AddChosen(node);
    });
    if (!changed) return false;
    filters.Clear();
    for (QTreeWidgetItem* node : Dialog()->ChosenNodes()) {
        QString table, field;
        NodeNames(node, table, field);
        TkxQueryFilter* added = filters.Add(table, field);
        if (!NodeField(node)) continue;
        // If the list held a filter on field A with "1..5" and the user adds B, A gets its
        // expression back from the copy and B starts as Add made it.
        for (int i = 0; i < m_work->Count(); ++i) {
            const TkxQueryFilter* w = m_work->Items(i);
            if (w->TableName == table && w->FieldName == field) {
                added->Assign(*w);
                break;
            }
        }
    }
    return true;
}

TkxOrderSelectorEx::TkxOrderSelectorEx(QObject* owner) : TkxBaseSelectorEx(owner)
{
    // The position of a caption is the option's value: 0 is ascending and 1 descending, as Execute
    // writes and reads them.
    Dialog()->SetOptions(QStringLiteral(" Orden "), {QStringLiteral("Ascendente"), QStringLiteral("Descendente")});
    Dialog()->ShowOptions(true);
}

bool TkxOrderSelectorEx::Execute(TkxQueryOrder& order)
{
    const bool changed = RunDialog(kxModInputUtils::OrderCaption, [&] {
        for (int i = 0; i < order.Count(); ++i) {
            const TkxQueryOrderItem* item = order.Items(i);
            if (QTreeWidgetItem* node = FindNode(item->TableName, item->FieldName)) {
                Dialog()->AddChosen(node);
                // Carries the stored direction into the dialog, so that entries the user does not
                // touch come back with the same one.
                TkxFormDualList::SetOptionOf(node, item->Descendent ? 1 : 0);
            }
        }
    });
    if (!changed) return false;
    order.Clear();
    for (QTreeWidgetItem* node : Dialog()->ChosenNodes()) {
        QString table, field;
        NodeNames(node, table, field);
        order.Add(table, field, TkxFormDualList::OptionOf(node) > 0);
    }
    return true;
}

// The columns are rebuilt in the chosen order from table and field names alone; nothing else is
// copied from the old entries.
bool TkxColumnsSelectorEx::Execute(TkxQueryCols& columns)
{
    const bool changed = RunDialog(kxModInputUtils::ColumnsCaption, [&] {
        for (int i = 0; i < columns.Count(); ++i)
            if (QTreeWidgetItem* node = FindNode(columns.Items(i)->TableName, columns.Items(i)->FieldName))
                Dialog()->AddChosen(node);
    });
    if (!changed) return false;
    columns.Clear();
    for (QTreeWidgetItem* node : Dialog()->ChosenNodes()) {
        QString table, field;
        NodeNames(node, table, field);
        columns.Add(table, field);
    }
    return true;
}

// Works like the columns selector: the order of the chosen nodes becomes the grouping order, and a
// cancelled or unchanged dialog leaves the group as it was.
bool TkxGroupBySelector::Execute(TkxQueryGroup& group)
{
    const bool changed = RunDialog(kxModInputUtils::GroupCaption, [&] {
        for (int i = 0; i < group.Count(); ++i)
            if (QTreeWidgetItem* node = FindNode(group.Items(i)->TableName, group.Items(i)->FieldName))
                Dialog()->AddChosen(node);
    });
    if (!changed) return false;
    group.Clear();
    for (QTreeWidgetItem* node : Dialog()->ChosenNodes()) {
        QString table, field;
        NodeNames(node, table, field);
        group.Add(table, field);
    }
    return true;
}

// ===========================================================================
// Filters in an options sheet

void ShowMakerFiltersInSheet(TkxCustomDataSheet* sheet, TkxCustomQueryMaker* maker,
                             const TkxFieldFilters* savedFilters)
{
    if (!maker) return;
    FillFilterRows(sheet, &maker->Sources, &maker->Filters, &maker->CalculatedColumns,
                   CalculatedRows::MakerCaptionOnly, savedFilters);
}

// Uses the Linked mode, so it also sets Column on the filters that match a calculated column.
void ShowFiltersInSheet(TkxCustomDataSheet* sheet, TkxQuerySources* sources, TkxQueryFilters* filters,
                        TkxQueryCols* calculatedColumns, const TkxFieldFilters* savedFilters)
{
    FillFilterRows(sheet, sources, filters, calculatedColumns, CalculatedRows::Linked, savedFilters);
}

// Without calculated columns, a filter whose field is not found in the sources gets no row.
void ShowSourceFiltersInSheet(TkxCustomDataSheet* sheet, TkxQuerySources* sources, TkxQueryFilters* filters,
                              const TkxFieldFilters* savedFilters)
{
    FillFilterRows(sheet, sources, filters, nullptr, CalculatedRows::None, savedFilters);
}

TkxQueryFilter* FilterOfRow(const TkxDataSheetNode* row)
{
    if (!row) return nullptr;
    // The pointer form of any_cast returns nullptr for an empty or differently typed ItemData
    // instead of throwing, so rows that carry no filter are simply recognised as such.
    TkxQueryFilter* const* filter = std::any_cast<TkxQueryFilter*>(&row->ItemData);
    return filter ? *filter : nullptr;
}

// Writes the row texts back into the filters they came from. The heading row holds no filter and
// is skipped.
void ReadFiltersFromSheet(TkxCustomDataSheet* sheet)
{
    if (!sheet) return;
    // Text still in the open editor has to reach its row first, or the last edit would be missing
    // from the filter.
    sheet->PostEditValue();
    ForEachFilterRow(sheet->Root(), [](TkxDataSheetNode* row) {
        TkxQueryFilter* filter = FilterOfRow(row);
        if (filter && !filter->ExpressionIsSQL) filter->Expression = row->GetText();
    });
}

// Empties the rows only. The filters keep their expressions until ReadFiltersFromSheet copies the
// empty texts into them.
void ClearFilterRows(TkxCustomDataSheet* sheet)
{
    if (!sheet) return;
    sheet->BeginUpdate();
    struct EndUpdate {
        TkxCustomDataSheet* s;
        ~EndUpdate() { s->EndUpdate(); }
    } endUpdate{sheet};
    ForEachFilterRow(sheet->Root(), [](TkxDataSheetNode* row) {
        if (FilterOfRow(row)) row->SetValue(Variant(QString()));
    });
}

// ===========================================================================
// The filter popup menu

TkxPopupMenuFilters::TkxPopupMenuFilters(QObject* owner) : QObject(owner), m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("PopupMenuFilters"));
    // Caption and inserted text are separate because the captions carry explanations: choosing
    // "Nulo     Vacio" types just "Nulo".
    const auto inserting = [this](const QString& caption, const QString& text) {
        QAction* action = m_menu->addAction(caption);
        connect(action, &QAction::triggered, this, [this, text] { InsertText(text); });
        return action;
    };
    ItemRange = inserting(QStringLiteral("..     Desde/Hasta "), QStringLiteral(".."));
    ItemOr = inserting(QStringLiteral("|      O "), QStringLiteral("|"));
    ItemGreater = inserting(QStringLiteral(">     Mayor que "), QStringLiteral(">"));
    ItemLess = inserting(QStringLiteral("<     Menor que "), QStringLiteral("<"));
    ItemNotEqual = inserting(QStringLiteral("<>    No Igual "), QStringLiteral("<>"));
    // A menu shows "&&" as a single ampersand, while the inserted text needs only one.
    ItemAnd = inserting(QStringLiteral("&&     Y "), QStringLiteral("&"));
    ItemNull = inserting(QStringLiteral("Nulo     Vacio"), QStringLiteral("Nulo"));
    m_menu->addSeparator();
    ItemLike = inserting(QStringLiteral("*      Texto Como "), QStringLiteral("*"));
    m_menu->addSeparator();
    ItemCalendar = m_menu->addAction(QStringLiteral("Calendario... "));
    connect(ItemCalendar, &QAction::triggered, this, [this] { CalendarClick(); });
    ItemDate = m_menu->addAction(QStringLiteral("Fecha"));
    // This item types its own caption, so whatever date or range MenuPopup last put there is what
    // reaches the editor.
    connect(ItemDate, &QAction::triggered, this, [this] { InsertText(WithoutAccelerator(ItemDate->text())); });
    // aboutToShow comes before the menu appears, when the sheet can still be found through the
    // focus.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { MenuPopup(); });
}

TkxPopupMenuFilters::~TkxPopupMenuFilters() = default;

// Climbs from the focused widget, usually an editor inside the sheet, to the nearest sheet around
// it. The climb stops at the window, so a sheet in an owning window is not picked up; the test
// comes before the stop so that a sheet that is itself a window still counts.
TkxCustomDataSheet* TkxPopupMenuFilters::FocusedDataSheet()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<TkxCustomDataSheet*>(w)) return sheet;
        if (w->isWindow()) break;
    }
    return nullptr;
}

TkxCustomDataSheet* TkxPopupMenuFilters::TargetSheet() const
{
    if (TkxCustomDataSheet* sheet = FocusedDataSheet()) return sheet;
    // While the menu is open it may hold the focus itself.
    if (m_menu->isVisible()) return m_popupSheet.data();
    return nullptr;
}

// Prepares the date item at each opening. It is enabled only on rows whose choices start with
// "Hoy", and shows today's date unless the editor's text names a period.
void TkxPopupMenuFilters::MenuPopup()
{
    // Reset before the early returns, so that a date from an earlier opening does not remain on a
    // row without dates.
    ItemDate->setText(QStringLiteral("Fecha"));
    ItemDate->setEnabled(false);
    try {
        TkxCustomDataSheet* sheet = FocusedDataSheet();
        // Remembered for TargetSheet, which falls back on it while the open menu holds the focus.
        m_popupSheet = sheet;
        if (!sheet) return;
        TkxDataSheetNode* node = sheet->CurrentNode();
        if (!node || node->Items().isEmpty() || node->Items().first() != QStringLiteral("Hoy")) return;
        ItemDate->setEnabled(true);
        ItemDate->setText(DateToShortText(QDate::currentDate()));
        const QString text = sheet->Editor() ? sheet->Editor()->Text() : QString();
        const int period = PeriodIndex(text);
        // Text that is not a period name leaves today's date in the item.
        if (period < 0) return;
        QDate from, to;
        PeriodDates(period, from, to);
        // A period with two different ends gives "from..to", one with only a start gives ">=from",
        // one with only an end "<=to", and a period of a single day just that date.
        if (from.isValid() && to.isValid() && from != to)
            ItemDate->setText(DateToShortText(from) + QStringLiteral("..") + DateToShortText(to));
        else if (from.isValid() && !to.isValid())
            ItemDate->setText(QStringLiteral(">=") + DateToShortText(from));
        else if (!from.isValid() && to.isValid())
            ItemDate->setText(QStringLiteral("<=") + DateToShortText(to));
        else if (from.isValid() && from == to)
            ItemDate->setText(DateToShortText(from));
    } catch (...) {
        // The menu shows without the dates.
    }
}

void TkxPopupMenuFilters::InsertText(const QString& text)
{
    TkxCustomDataSheet* sheet = TargetSheet();
    // Without a visible editor there is no place to type into, so the choice does nothing.
    if (!sheet || !sheet->Editor() || !sheet->EditorVisible()) return;
    TkxDBGridInplaceEdit* editor = sheet->Editor();
    editor->InsertTyped(text);
    // Committed as the sheet commits its editor: the text reaches the row,
    // the editor shows the row again.
    sheet->SetEditText(sheet->CurrentRow(), editor->Text());
    sheet->PostEditValue();
    sheet->InvalidateEditor();
}

// Replaces the selected text of the editor with a range picked in a dialog. Cancelling leaves the
// text as it was.
void TkxPopupMenuFilters::CalendarClick()
{
    TkxCustomDataSheet* sheet = TargetSheet();
    if (!sheet || !sheet->Editor() || !sheet->EditorVisible()) return;
    TkxDBGridInplaceEdit* editor = sheet->Editor();
    // Taken before the dialog opens, since the dialog takes the focus and the editor's selection
    // may change meanwhile.
    const int start = editor->SelectionStart();
    const int length = editor->SelectionLength();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto dialog = std::make_unique<TkxPickDateRangeForm>(sheet);
    // The wait cursor covers only the building of the form and has to go before the modal dialog
    // runs.
    QApplication::restoreOverrideCursor();
    if (!dialog->Execute()) return;
    // Puts the earlier selection back so that the range lands where the user was typing.
    if (QLineEdit* line = editor->LineEditor()) line->setSelection(start, length);
    editor->InsertTyped(dialog->RangeText());
    sheet->SetEditText(sheet->CurrentRow(), editor->Text());
    sheet->PostEditValue();
    sheet->InvalidateEditor();
    editor->SelectAll();
}

// One menu serves all filter rows; it finds its sheet through the focus and not through the row.
// The first call creates it, so a QApplication must exist by then.
TkxPopupMenuFilters* FilterPopupMenu()
{
    // Becomes null when the menu is deleted, so a later call would create a new one instead of
    // returning a dangling pointer.
    static QPointer<TkxPopupMenuFilters> menu;
    if (!menu) {
        menu = new TkxPopupMenuFilters();
        // Freed with the application, before its widgets go.
        qAddPostRoutine([] { delete menu.data(); });
    }
    return menu;
}
