// Unit kxModInputUtils: the query maker's description (kxQuery.h) meets the
// user. The filters of a query are shown as rows of an options sheet where
// the user types filter texts, a shared popup menu inserts filter syntax into
// the row being edited, the texts are read back into the filters; and the
// tree-and-list dialog TkxFormDualList lets the user choose the fields a
// query filters on, shows, orders by or groups by.
//
// What the user types here is only ever a filter's Expression, which the
// query maker hands to the filter parser, whose values travel as bound
// parameters. Filters of program SQL (ExpressionIsSQL) get no row, and no
// typed or saved text reaches them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TField;
class TkxCustomDataSheet;
class TkxCustomQueryMaker;
class TkxDataComponent;
class TkxDataSheetNode;
class TkxFieldFilters;
class TkxFormDualList;
class TkxQueryCol;
class TkxQueryCols;
class TkxQueryFilter;
class TkxQueryFilters;
class TkxQueryGroup;
class TkxQueryOrder;
class TkxQuerySources;

namespace kxModInputUtils {
extern const QString CalculatedRoot;       // "Calculados BD"
extern const QString FiltersCaption;       // "Seleccionar Campos a Filtrar"
extern const QString ColumnsCaption;       // "Seleccionar Campos a Mostrar"
extern const QString OrderCaption;         // "Seleccionar Campos a Ordenar"
extern const QString GroupCaption;         // "Seleccionar Campos para Agrupar"
extern const QString FiltersRow;           // "Filtros"
} // namespace kxModInputUtils

// ---------------------------------------------------------------------------
// Selectors

class TkxBaseSelectorEx : public QObject {
    Q_OBJECT
public:
    explicit TkxBaseSelectorEx(QObject* owner = nullptr);
    ~TkxBaseSelectorEx() override;

    // Created with the selector and freed with it.
    TkxFormDualList* Dialog() const;
    // Set by the caller.
    TkxQuerySources* Sources = nullptr;
    TkxQueryCols* CalculatedColumns = nullptr;

    // The dialog's tree: a root per source with a data component (the source
    // caption; one child per visible, non-calculated field, "caption.label"),
    // then, when there are calculated columns, the root "Calculados BD" with
    // one child per column.
    void FillSourceFields();
    // The child of the first root (with children) that decides: the
    // calculated root, or a data-component root of exactly that table name
    // (only when a name is given). Its child whose column (table and field)
    // or field (field name) matches, letter case ignored; nullptr when none.
    QTreeWidgetItem* FindNode(const QString& tableName, const QString& fieldName) const;

    // What a node of the tree stands for.
    static TkxDataComponent* NodeDataComponent(const QTreeWidgetItem* node);
    static TField* NodeField(const QTreeWidgetItem* node);
    static TkxQueryCols* NodeColumns(const QTreeWidgetItem* node);
    static TkxQueryCol* NodeColumn(const QTreeWidgetItem* node);
    // The table and field a chosen node adds: the parent root's table and the
    // field's name, or the column's table and field.
    static void NodeNames(const QTreeWidgetItem* node, QString& tableName, QString& fieldName);

protected:
    // Steps 1 and 3 of every Execute: clears the dialog, sets the caption and
    // fills the tree; after preselect runs the dialog. True when the user
    // accepted a change.
    bool RunDialog(const QString& caption, const std::function<void()>& preselect);

private:
    QPointer<TkxFormDualList> m_dialog;
};

class TkxFiltersSelectorEx : public TkxBaseSelectorEx {
    Q_OBJECT
public:
    explicit TkxFiltersSelectorEx(QObject* owner = nullptr);
    ~TkxFiltersSelectorEx() override;
    // Bound to no maker; the caller's filters while choosing.
    TkxQueryFilters* WorkFilters() const { return m_work.get(); }
    // The caller's collection during Execute.
    TkxQueryFilters* TargetFilters = nullptr;
    // "Seleccionar Campos a Filtrar". A re-chosen field keeps its filter; a
    // filter on a calculated column starts empty.
    bool Execute(TkxQueryFilters& filters);

private:
    std::unique_ptr<TkxQueryFilters> m_work;
};

class TkxOrderSelectorEx : public TkxBaseSelectorEx {
    Q_OBJECT
public:
    // Shows the options " Orden ": "Ascendente", "Descendente".
    explicit TkxOrderSelectorEx(QObject* owner = nullptr);
    // "Seleccionar Campos a Ordenar".
    bool Execute(TkxQueryOrder& order);
};

class TkxColumnsSelectorEx : public TkxBaseSelectorEx {
    Q_OBJECT
public:
    using TkxBaseSelectorEx::TkxBaseSelectorEx;
    // "Seleccionar Campos a Mostrar".
    bool Execute(TkxQueryCols& columns);
};

class TkxGroupBySelector : public TkxBaseSelectorEx {
    Q_OBJECT
public:
    using TkxBaseSelectorEx::TkxBaseSelectorEx;
    // "Seleccionar Campos para Agrupar".
    bool Execute(TkxQueryGroup& group);
};

// ---------------------------------------------------------------------------
// Filters in an options sheet

// A top-level read-only row "Filtros" and under it one row per filter whose
// field a source has (see ShowFiltersInSheet for calculated columns); each
// row stands for its filter and shows its expression. Saved filters, when
// given, first set the expressions (every user filter emptied, then each
// saved one set on the filter of its table and field, added when missing).
void ShowMakerFiltersInSheet(TkxCustomDataSheet* sheet, TkxCustomQueryMaker* maker,
                             const TkxFieldFilters* savedFilters = nullptr);
// A filter on a calculated column gets a row that offers the column's
// options, periods, date picker and lookups, and is linked to the column.
void ShowFiltersInSheet(TkxCustomDataSheet* sheet, TkxQuerySources* sources, TkxQueryFilters* filters,
                        TkxQueryCols* calculatedColumns, const TkxFieldFilters* savedFilters = nullptr);
// Only filters on source fields get rows.
void ShowSourceFiltersInSheet(TkxCustomDataSheet* sheet, TkxQuerySources* sources, TkxQueryFilters* filters,
                              const TkxFieldFilters* savedFilters = nullptr);
// Posts the text being typed, then sets every shown filter's expression to
// its row's text.
void ReadFiltersFromSheet(TkxCustomDataSheet* sheet);
// Empties the text of every filter row.
void ClearFilterRows(TkxCustomDataSheet* sheet);
// The filter a row stands for; nullptr for other rows.
TkxQueryFilter* FilterOfRow(const TkxDataSheetNode* row);

// ---------------------------------------------------------------------------
// The filter popup menu

class TkxPopupMenuFilters : public QObject {
    Q_OBJECT
public:
    explicit TkxPopupMenuFilters(QObject* owner = nullptr);
    ~TkxPopupMenuFilters() override;

    QMenu* Menu() const { return m_menu.get(); }
    QAction* ItemRange = nullptr;     // "..     Desde/Hasta "
    QAction* ItemOr = nullptr;        // "|      O "
    QAction* ItemGreater = nullptr;   // ">     Mayor que "
    QAction* ItemLess = nullptr;      // "<     Menor que "
    QAction* ItemNotEqual = nullptr;  // "<>    No Igual "
    QAction* ItemAnd = nullptr;       // "&&     Y "
    QAction* ItemNull = nullptr;      // "Nulo     Vacio"
    QAction* ItemLike = nullptr;      // "*      Texto Como "
    QAction* ItemCalendar = nullptr;  // "Calendario... "
    QAction* ItemDate = nullptr;      // "Fecha"

    // What the menu does as it pops up: the "Fecha" item offers today, or the
    // dates of the period typed in a date filter row.
    void MenuPopup();
    // Puts text in place of the editor's selection and commits the editor.
    void InsertText(const QString& text);
    // The date-range dialog; its range replaces the editor's selection.
    void CalendarClick();

    // The data sheet that has the focus (its editor's or its own); nullptr
    // when the focused control is no data sheet.
    static TkxCustomDataSheet* FocusedDataSheet();

private:
    TkxCustomDataSheet* TargetSheet() const;
    std::unique_ptr<QMenu> m_menu;
    // The sheet that had the focus when the menu popped up.
    QPointer<TkxCustomDataSheet> m_popupSheet;
};

// The shared menu, created on first use and freed with the application.
TkxPopupMenuFilters* FilterPopupMenu();
