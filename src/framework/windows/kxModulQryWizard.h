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
// the rows again keeps the same rows ticked. Creating, saving, deleting and
// designing views needs the user's design right.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/windows/kxModulsStore.h"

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

class TkxModuleQueryWizard : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleQueryWizard(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleQueryWizard() override;

    TkxQueryMaker* QueryMaker() const;
    TkxQueryMaker* DesignQueryMaker() const;
    TkxQueryViews& Views() const;
    const QString& ActiveView() const;
    // The filter page's options and the last page's options (owned).
    TkxInputFields& Options() const;
    TkxInputFields& FinishOptions() const;
    TkxBookmarkList& Selection() const;
    TkxIncidenceCollection& Incidences() const;
    TkxFieldFilters& GetFieldFilters();
    // The data set bound to the grid (nullptr when none).
    TDataSet* ResultDataSet() const;

    // Controls.
    QStackedWidget* Notebook = nullptr;
    TkxDataSheet* Sheet = nullptr;        // panDataSheet
    TkxDataSheet* SheetOptions = nullptr; // panDataSheetOptions
    TkxGridPanel* DBGrid = nullptr;
    TkxDBGrid* gridQuery = nullptr;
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
    QMenu* ViewsMenu = nullptr;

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
    void RefreshResult();
    void UpdateTotal();
    // A caption and a handler show the user button; no handler hides it.
    void SetUserButton(const QString& caption, std::function<void()> handler);
    // The tick column (nullptr before the grid page).
    TColumn* CheckColumn() const;

    // Views (as the query window).
    void SetActiveView(const QString& name);
    void SelectView(const QString& name);
    void SaveView();
    void LoadViewUserData();
    void SaveViewUserData();
    void NewView();
    void SaveViewAs();
    void DeleteView();
    void DesignView();
    virtual void MoreFilters();
    virtual void RunQueryDesign(bool& columnsChanged, bool& filtersChanged);
    virtual bool AskViewName(const QString& caption, QString& name);

    // Virtual slots for descendants.
    virtual void OpenData();
    virtual void BuildFilterSheet();
    virtual void ReadFilterSheet();
    virtual void BeforeQuery() {}
    virtual void BuildQuery() {}
    virtual void ExecuteSelection() {}
    virtual void AfterLoadUserQuery() {}
    virtual void GetRowValue(Money& value) { value = Money(); }
    // Dynamic hooks.
    virtual void BeforeFinishPage() {}
    virtual void OpenRecord() {}
    virtual void PrintRowFilter(bool& print);
    virtual void BeforePrint() {}

    void ExecuteCommand(uint8_t kind) override;
    void UpdateCaption() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void BeforeShowModule() override;
    void Find() override;

protected:
    // Copies the design maker into the working one (as the query window).
    void CopyDesign();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetAllQuietly(bool checked);
    void DrawCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column);
    bool GridKeyPress(QKeyEvent* e);

    struct Private;
    std::unique_ptr<Private> d;
};
