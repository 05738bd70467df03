// Unit kxProcess: the named input fields, the options that a report, a query
// window or a process asks the user for before it runs (a print date, "Solo
// Totales", a period, a printer, a number of copies). The owner declares
// them in a TkxInputFields collection, an options sheet shows them as rows
// grouped under group rows (ShowInputFieldsInSheet, kxProcessGui.h), the
// user edits the rows, the values are read back into the fields and the
// owner reads them by name.
#pragma once

#include "framework/data/kxVariant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TkxDataSheetNode;
class TkxInputFields;
class TkxLookUpList;

// The row of an options sheet that shows a field. The sheet side makes it
// (kxProcessGui.h); the field only asks it for the row and writes its value
// through it, so that a row the sheet freed is never touched.
class TkxInputFieldRow {
public:
    virtual ~TkxInputFieldRow() = default;
    // The row; nullptr once the sheet or the row is gone.
    virtual TkxDataSheetNode* Node() const = 0;
    // Writes the value into the row (nothing when it is gone).
    virtual void WriteValue(const Variant& value) = 0;
    // The field is being freed: the row must no longer stand for it.
    virtual void FieldGone() = 0;
};

// Editor kinds of an input field (the row kinds of the options sheet).
enum TkxInputFieldKind : uint8_t {
    ifText = 0,     // ntString
    ifList = 1,     // ntList: Items are the choices, the value their index
    ifInteger = 2,  // ntInteger
    ifFloat = 3,    // ntFloat
    ifCurrency = 4, // ntCurrency
    ifBoolean = 5,  // ntBoolean
    ifDate = 6,     // ntDate
    ifLongText = 7, // ntText
};

// FilterKind values: 0 a plain option; any other value: the value is a filter
// text and the row offers the filter popup menu; 3 a date filter, offered the
// named periods and the date-range picker.
constexpr uint8_t ifkNone = 0;
constexpr uint8_t ifkDate = 3;

namespace kxProcess {
extern const QString InvalidName;   // "'%1' no es un nombre de Componente válido"
extern const QString DuplicateName; // "Ya existe un Componente de nombre %1"
} // namespace kxProcess

class TkxInputField {
public:
    explicit TkxInputField(TkxInputFields* collection = nullptr);
    ~TkxInputField();
    TkxInputField(const TkxInputField&) = delete;
    TkxInputField& operator=(const TkxInputField&) = delete;

    TkxInputFields* Collection() const { return m_collection; }

    QString Caption;
    const QString& Name() const { return m_name; }
    // An unchanged name does nothing; a non-empty name that is no valid
    // identifier, or that another field of the collection has (letter case
    // ignored), throws EComponentError.
    void SetName(const QString& name);
    // The choices of a list field, created on first use.
    QStringList& GetItems();
    bool HasItems() const { return m_items != nullptr; }
    // Lookup list offered by the row.
    std::function<TkxLookUpList*(QObject* owner)> LookupListClass;
    // Empty (unassigned) at creation.
    Variant GetValue() const { return m_value; }
    // Stores the value and writes it into the row that shows the field.
    void SetValue(const Variant& value);
    // Empty text while the value is empty, else the value as text.
    QString GetAsString() const;
    uint8_t Kind = ifText;
    // Handed to the row (the row is the sender).
    std::function<void(TkxDataSheetNode*)> OnButtonClick;
    std::function<void(TkxDataSheetNode*, QString& text, bool displayText)> OnGetText;
    std::function<void(TkxDataSheetNode*)> OnChange;
    // Module window class opened in LOOKUP mode from the row.
    QString LookupModule;
    uint8_t FilterKind = ifkNone;
    // List reports print the option in the filter summary of their heading.
    bool ShowInSummary = true;
    // Saved report views restore this value.
    bool StoredInView = true;
    // Fields with the same group (letter case ignored) in a row share a group row.
    QString Group;
    QString GroupCaption;
    bool Visible = true;

    // The row that shows the field (set when a sheet is filled); nullptr when
    // none, or once that row is gone.
    TkxDataSheetNode* Row() const { return m_row ? m_row->Node() : nullptr; }
    void SetRow(std::unique_ptr<TkxInputFieldRow> row);

private:
    TkxInputFields* m_collection;
    QString m_name;
    std::unique_ptr<QStringList> m_items;
    Variant m_value;
    std::unique_ptr<TkxInputFieldRow> m_row;
};

class TkxInputFields {
public:
    TkxInputFields();
    ~TkxInputFields();
    TkxInputFields(const TkxInputFields&) = delete;
    TkxInputFields& operator=(const TkxInputFields&) = delete;

    // A new field at the end; the name goes through the Name setter (a
    // refused name adds nothing).
    TkxInputField* Add(const QString& caption, const QString& name, uint8_t kind, const QString& group = QString(),
                       const QString& groupCaption = QString());
    TkxInputField* GetItem(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    TkxInputField* operator[](int index) const { return GetItem(index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    // The first field of that name, letter case ignored; nullptr when none.
    TkxInputField* FindByName(const QString& name) const;
    void Delete(int index);
    void Clear();

private:
    std::vector<std::unique_ptr<TkxInputField>> m_items;
};
