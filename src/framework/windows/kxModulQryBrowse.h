// Unit kxModulQryBrowse: the query browse window, the editing twin of the
// query window.
//
// On the first page the user fills the filter rows of a saved view and
// presses "&Buscar >"; on the second the matching rows appear in a grid that
// edits them in place, through the rules of the data component that the
// descendant opened (its life cycle and its rights check). Every way out of
// the result page (back, another view, closing) first asks what to do with
// pending changes. Views, per-user filter values and the views menu are
// those of the query window.
//
// A descendant creates its data component in mfOnCreate, adds it to the
// design query maker's sources, names its default columns
// (SetDefaultColumns) and, in BuildQuery, calls LoadComponentQuery.
#pragma once

#include "framework/windows/kxModulQry.h"

class TkxDataComponent;
class TkxDBSearch;
class TkxSQLQueryConstructor;

namespace kxModulQryBrowse {
extern const QString SaveChangesQuestion; // "¿Desea guardar los cambios pendientes?"
} // namespace kxModulQryBrowse

class TkxModuleQueryBrowse : public TkxModuleQuery {
    Q_OBJECT
public:
    explicit TkxModuleQueryBrowse(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleQueryBrowse() override;

    TkxSQLQueryConstructor* SQLConstructor() const { return m_constructor; }
    QString GetDefaultColumns() const { return m_defaultColumns; }
    void SetDefaultColumns(const QString& columns) { m_defaultColumns = columns; }
    // The bound result (the descendant's data set), or nullptr.
    TDataSet* ResultDataSet() const;

    // True when nothing is pending, or the user answered Yes (posted) or No
    // (cancelled); false on Cancel.
    bool AskSaveChanges();
    // Back to the filters, unless the user keeps his pending changes (Cancel).
    void LeaveResult();

    // Hooks.
    virtual void ResultDoubleClick() {}

    void ExecuteQuery() override;
    // nullptr with pending changes the user keeps: stops silently (EAbort).
    void SetResultDataSet(TDataSet* dataSet) override;
    void ShowFilterPage() override;
    void ShowResultPage() override;
    void RefreshResult() override;
    void LoadViewUserData() override;
    void OpenRecord() override { ResultDoubleClick(); }
    void ExecuteCommand(uint8_t kind) override;
    bool CloseQuery() override;
    void Find() override;

protected:
    // The component's table has none: its filters name its columns only.
    bool FiltersOnCalculatedColumns() const override { return false; }
    // The descendant's BuildQuery: copies the design maker's sources,
    // filters and order into the working maker, writes "SELECT *" from the
    // component's table with the maker's WHERE (values bound as parameters)
    // and ORDER BY, opens it in the component and shows its data set.
    void LoadComponentQuery(TkxDataComponent* component);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TkxSQLQueryConstructor* m_constructor = nullptr;
    TkxDBSearch* m_search = nullptr;
    QString m_defaultColumns;
};
