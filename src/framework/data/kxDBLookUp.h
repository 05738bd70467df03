// Lookup lists: the drop-down that the data edits, the grid editor and the
// data sheet open under a key field to pick a value from another table.
//
// TkxLookUpList is the non-visual part: its list dataset, key field and list
// fields, the selected key value, the life cycle hooks that subclasses
// ("Tlu" + subject) override to build and refresh their query, the
// incremental search, the width rule and the "Editar..." item that opens
// the subject's module window. The windows library draws it
// (TkxLookUpListPopup) and installs the hook that opens module windows.
#pragma once

#include "framework/data/kxVariant.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TDataSet;
class TField;
class TkxConnection;
class TkxDataComponent;
class TkxFieldAnnex;
class TkxQuery;

class TkxLookUpList : public QObject {
public:
    explicit TkxLookUpList(QObject* owner = nullptr);
    ~TkxLookUpList() override;

    // --- life cycle hooks
    // Makes the list ready to be filled; subclasses call it first, then build
    // their query, SetListDataSet and name the key and list fields.
    virtual void InitList();
    // Closes the list dataset (errors ignored) and forgets it.
    virtual void DoneList();
    // Sets the query's parameters and opens or requeries it (empty here).
    virtual void RefreshList() {}

    // Called by the edit controls each time before the list is shown: clears
    // the key value, InitList, RefreshList and builds the popup menu.
    void PrepareDropDown();

    // --- the list's data
    void SetListDataSet(TDataSet* dataSet);
    TDataSet* GetListDataSet() const;
    const QString& KeyFieldName() const { return m_keyFieldName; }
    void SetKeyFieldName(const QString& name) { m_keyFieldName = name; }
    // ";"-list of the columns the drop-down shows.
    const QString& ListFieldNames() const { return m_listFieldNames; }
    void SetListFieldNames(const QString& names) { m_listFieldNames = names; }
    // The key and list fields found in the list dataset (missing ones left out).
    TField* KeyField() const;
    QList<TField*> ListFields() const;

    // The selected key value; SelectKeyValue also tells OnKeyValueChanged.
    const Variant& KeyValue() const { return m_keyValue; }
    void SetKeyValue(const Variant& value) { m_keyValue = value; }
    void SelectKeyValue(const Variant& value);
    std::function<void(TkxLookUpList*)> OnKeyValueChanged;
    // Moves the list to the row of the key value (letter case ignored for a
    // text key); true when found. Errors answer false.
    bool LocateKey();

    // Input is accepted only while the list dataset is open and the list is
    // not read-only.
    bool CanModify() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }

    // --- drop-down size
    // -1 fit the columns; 0 the parent's width; above 0 that width in pixels.
    int ListWidth = -1;
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int n) { m_rowCount = n; }
    // Width that fits the list columns: 120 without list fields, else the
    // sum of (digitWidth x display width + 7) over the list fields, where
    // digitWidth is the pixel width of "0" in the list's font.
    int GetListWidth(int digitWidth) const;
    // Width of the drop-down by ListWidth; parentWidth < 0: no parent.
    int DropDownWidth(int digitWidth, int parentWidth) const;

    // --- the module behind the list
    const QString& ModuleName() const { return m_moduleName; }
    void SetModuleName(const QString& name) { m_moduleName = name; }
    // Annex of the field being edited (set by the edit control).
    TkxFieldAnnex* FieldAnnex = nullptr;
    // Values handed in by the edit control; subclasses filter with them.
    void GetLookupKey(Variant& value) const { value = m_lookupKey; }
    void SetLookupKey(const Variant& value) { m_lookupKey = value; }

    // The popup menu: built once when a module name is set; it holds the one
    // item "Editar...". Empty: the list has no popup menu.
    void BuildPopupMenu();
    bool HasPopupMenu() const { return !m_popupItems.isEmpty(); }
    const QStringList& PopupMenuItems() const { return m_popupItems; }
    // Opens the module window of ModuleName through OpenModuleHook; with a
    // field annex the window is positioned on the annex's lookup key.
    void EditClick();

    // Opens a module window by class name and shows it as an MDI child,
    // linked to the value when there is one. Installed by the windows library.
    using TOpenModuleHook = std::function<void(const QString& className, const std::optional<Variant>& linkValue)>;
    static TOpenModuleHook& OpenModuleHook();

    // --- incremental search
    // Processes one typed character: Backspace (8) and Escape (27) empty the
    // search text; printable characters extend it and move the list to the
    // first row whose search column starts with it (letter case ignored).
    // The text starts over after more than 2000 ms without a search key in
    // any list, and holds at most 32 characters.
    void ProcessSearchKey(QChar key);
    const QString& SearchText() const { return m_searchText; }
    void ClearSearchText() { m_searchText.clear(); }
    // The clock of the search in milliseconds (monotonic); tests replace it.
    static std::function<qint64()>& SearchClock();
    // The time of the last search key of any list (reset by tests).
    static qint64& LastSearchTick();

private:
    bool FirstListFieldIsText() const;
    // Row (0-based) of the first record whose field text starts with text; -1 if none.
    int FindPrefix(const TField* field, const QString& text) const;

    QPointer<TDataSet> m_listDataSet;
    bool m_sourceCreated = false;
    QString m_keyFieldName, m_listFieldNames, m_moduleName, m_searchText;
    QStringList m_popupItems;
    Variant m_keyValue, m_lookupKey;
    int m_rowCount = 9;
    bool m_readOnly = false;
};

// Calls the list's DoneList (the edit controls, when the drop-down closes).
void DoneListOf(TkxLookUpList* list);

// The distinct values of one column of a per-company table, in ascending
// order; subclasses name the table and the column in GetParams.
class TkxLookUpListFieldDistinct : public TkxLookUpList {
public:
    explicit TkxLookUpListFieldDistinct(QObject* owner = nullptr);
    ~TkxLookUpListFieldDistinct() override;

    void InitList() override;
    void RefreshList() override;

    TkxQuery* ListQuery() const { return m_query; }
    const QString& ListTableName() const { return m_tableName; }
    const QString& ListColumn() const { return m_column; }

protected:
    virtual void GetParams(QString& listTableName, QString& listColumn) {}

private:
    TkxQuery* m_query = nullptr;
    QString m_tableName, m_column;
};

// A list of the rows of a table, read through its data component: the
// usual "Tlu" list. The subclass (or the creator) names how to make the
// component, the key field, the list fields and the order; every drop-down
// reads all rows again.
class TkxDataComponentLookUpList : public TkxLookUpList {
public:
    using TComponentFactory = std::function<TkxDataComponent*(QObject* owner, TkxConnection* connection)>;
    TkxDataComponentLookUpList(QObject* owner, TComponentFactory factory, const QString& keyField,
                               const QString& listFields, const QString& orderBy = QString());
    ~TkxDataComponentLookUpList() override;

    // The connection the list reads; none (the default): a read-only one of
    // its own on the program's database, made the first time the list is
    // prepared.
    void SetConnection(TkxConnection* connection) { m_connection = connection; }
    TkxConnection* Connection() const { return m_connection; }
    // The component (made by InitList).
    TkxDataComponent* DataComponent() const { return m_component; }

    void InitList() override;
    void RefreshList() override;

private:
    TComponentFactory m_factory;
    QString m_keyField, m_listFields, m_orderBy;
    TkxConnection* m_connection = nullptr;
    std::unique_ptr<TkxConnection> m_ownConnection;
    TkxDataComponent* m_component = nullptr;
};
