// Unit kxModulQryWizard: the selection wizard, base of the windows that pick
// rows and then run a process over them ("Facturar Albaranes", the posting
// of invoices, copying orders ...).
//
// Page "Filters" holds the filter rows of the active saved view
// (kxQueryViews.h); "Siguiente >" runs the query and shows its rows on page
// "Grid", each with a tick box; an optional page "Finish" asks last options;
// "Finalizar" runs the descendant's ExecuteSelection over the ticked rows.
//
// The ticked rows are kept as the rows' keys (TkxBookmarkList), not as
// positions: ticking every row reads the keys from the loaded records
// without moving the cursor or painting the grid, and a refresh that reads
// the rows again keeps the same rows ticked. The view handling is the
// shared one of kxModulViews.h: the sheet starts with the "Vista" row, the
// user's values are "UserQuery." + view, the grid layout is the user's "Grid".
// Its own ways with views: a new view's name dialog is "Nuevo Vista", the
// filters a user adds come from the sources only (no calculated column),
// and a delete opens the first view left without importing the default
// views (with none left the deleted one stays shown).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/windows/kxModulViews.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class TCustomLineReport;
class TDataSet;
class TDataSource;
class TField;
class TkxDataSheet;
class TkxDBGrid;
class TkxFieldFilters;
class TkxGridPanel;
class TkxIncidenceCollection;
class TkxInputFields;
class TkxQuery;
class TkxQueryMaker;
class TkxQueryViews;
class TColumn;

// A sorted list of the bookmarks of one data set's rows. A bookmark is the
// text of the row's key values (KeyFields, joined by the unit separator), so
// that it names the same row after the data set is read again; without key
// fields it is the record's arrival number, valid until the data set closes.
class TkxBookmarkList {
public:
    explicit TkxBookmarkList(TDataSet* dataSet = nullptr);
    ~TkxBookmarkList();
    TkxBookmarkList(const TkxBookmarkList&) = delete;
    TkxBookmarkList& operator=(const TkxBookmarkList&) = delete;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    const QStringList& KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QStringList& fields);

    void Clear();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    QString GetItem(int index) const { return m_items.at(static_cast<size_t>(index)); }
    // Bisection search: true when found; index is then its place, else the
    // place where it would be inserted. The last answer is cached.
    bool Find(const QString& bookmark, int& index);
    // The bookmark of the data set's current row (empty when none) and of
    // the loaded record at a 0-based index (the cursor does not move).
    QString CurrentBookmark() const;
    QString RecordBookmark(int recordIndex) const;
    bool GetCurrentRowSelected();
    void SetCurrentSelected(bool flag);
    bool RecordSelected(int recordIndex);
    // Every loaded row, read from the records without moving the cursor.
    // `each`, when given, runs with each record made the current one (no
    // event, no scroll), for the caller to read its fields.
    void SelectAll(const std::function<void()>& each = {});
    // For each loaded row whose bookmark is in the list, `each` runs with
    // the record made current (no event, no scroll).
    void ForEachSelectedRecord(const std::function<void()>& each);
    // Moves the data set to the row of a bookmark; false when it is not
    // among the loaded rows.
    bool GotoBookmark(const QString& bookmark);

private:
    void Changed();
    int RecordOf(const QString& bookmark);

    TDataSet* m_dataSet = nullptr;
    QStringList m_keyFields;
    std::vector<QString> m_items;
    // The cache of Find.
    QString m_cachedBookmark;
    int m_cachedIndex = -1;
    bool m_cachedFound = false;
    // Record index per bookmark, for GotoBookmark (checked before use).
    QHash<QString, int> m_recordIndex;
    // The key fields of the data set's field list (looked up once per list).
    mutable std::vector<TField*> m_keyFieldPointers;
    mutable uint64_t m_keyFieldsVersion = 0;
    mutable TDataSet* m_keyFieldsOf = nullptr;
};

namespace kxModulQryWizard {
extern const QString NothingSelected; // "Ningun Registro Seleccionado"
extern const QString TotalFormat;     // "#,##0.0#####;;"
extern const QString UserQueryPrefix; // "UserQuery."
} // namespace kxModulQryWizard

class TkxModuleQueryWizard : public TkxModuleViewsForm {
    Q_OBJECT
public:
    explicit TkxModuleQueryWizard(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleQueryWizard() override;

    // The last page's options (owned).
    TkxInputFields& FinishOptions() const;
    TkxBookmarkList& Selection() const;
    TkxIncidenceCollection& Incidences() const;
    // The data set bound to the grid (nullptr when none).
    TDataSet* ResultDataSet() const;

    // Controls.
    QStackedWidget* Notebook = nullptr;
    TkxDataSheet* SheetOptions = nullptr; // panDataSheetOptions
    TkxGridPanel* DBGrid = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFinish = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnUser = nullptr;
    QPushButton* btnDetalle = nullptr;
    QPushButton* btnView = nullptr;
    QWidget* panTotales = nullptr;
    QLabel* lblTotal = nullptr;
    QWidget* Shape1 = nullptr;

    // Switches for descendants.
    int ThreePages = 0;
    bool SelectAllOnShow = false;
    bool PrintSelectedOnly = true;
    bool ShowTotals = false;
    Money SelectionTotal;

    // Pages and result.
    void ExecuteQuery();
    void SetResultDataSet(TkxQuery* query);
    void ShowFilterPage();
    void ShowGridPage();
    void ShowFinishPage();
    void RunSelection();
    // "Ningun Registro Seleccionado" and a silent stop when nothing is ticked.
    void CheckSelection();
    void SelectAll();
    void SelectNone();
    void ToggleCurrentRow();
    void RefreshResult() override;
    // The filters a user adds come from the sources only.
    bool FiltersOnCalculatedColumns() const override { return false; }
    void UpdateTotal();
    // A caption and a handler show the user button; no handler hides it.
    void SetUserButton(const QString& caption, std::function<void()> handler);
    // The tick column (nullptr before the grid page).
    TColumn* CheckColumn() const;

    // The user's values of the view, then AfterLoadUserQuery.
    void LoadViewUserData() override;

    // Virtual slots for descendants.
    virtual void BeforeQuery() {}
    virtual void ExecuteSelection() {}
    virtual void AfterLoadUserQuery() {}
    virtual void GetRowValue(Money& value) { value = Money(); }
    // Dynamic hooks.
    virtual void BeforeFinishPage() {}
    virtual void OpenRecord() {}
    virtual void PrintRowFilter(bool& print);
    virtual void BeforePrint() {}

    void UpdateCaption() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void BeforeShowModule() override;
    void Find() override;

protected:
    void CloseResult() override { SetResultDataSet(nullptr); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAllQuietly(bool checked);
    void DrawCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column);
    bool GridKeyPress(QKeyEvent* e);

    struct Private;
    std::unique_ptr<Private> d;
};
