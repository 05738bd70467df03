// The preset field filters a caller hands to a find, query or report
// window, the module catalogue the main menu and the window factory read,
// and the variant and date helpers of the text records. The text records
// themselves are in kxClassRecord.h, the textual component form in
// kxClassComponentText.h. EkxException is in kxExceptions.h.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Variant;

// ---------------------------------------------------------------------------
// Preset field filters

class TkxFieldFilters;

// One preset filter: an expression in the user filter syntax (a value, a
// range, alternatives) for a field of a table or source.
class TkxFieldFilter {
public:
    explicit TkxFieldFilter(TkxFieldFilters* collection = nullptr) : m_collection(collection) {}

    QString Expression;
    QString FieldName;
    QString TableName;

    TkxFieldFilters* Collection() const { return m_collection; }
    // Copies Expression, FieldName and TableName.
    void Assign(const TkxFieldFilter& source);

private:
    TkxFieldFilters* m_collection;
};

// The filters a window applies to the named fields when it builds its query.
class TkxFieldFilters {
public:
    TkxFieldFilters();
    ~TkxFieldFilters();
    TkxFieldFilters(const TkxFieldFilters&) = delete;
    TkxFieldFilters& operator=(const TkxFieldFilters&) = delete;

    // Appends a filter and returns it (owned by the collection).
    TkxFieldFilter* Add(const QString& tableName, const QString& fieldName, const QString& expression);
    TkxFieldFilter* GetItem(int index) const;
    TkxFieldFilter* operator[](int index) const { return GetItem(index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear();

private:
    std::vector<std::unique_ptr<TkxFieldFilter>> m_items;
};

// ---------------------------------------------------------------------------
// Module catalogue

// One entry of the main menu: an area (level 0), a sub-area (level 1) or a
// module (level 2). The window of a module is the class "Tqz" + Code.
class TkxModule {
public:
    QString Caption;  // "-" marks a separator line
    QString Code;     // upper case; empty for areas, sub-areas and separators
    uint8_t Level = 0;
    uint8_t Restricted = 0; // 1: only users with access to restricted areas
    uint8_t Access = 0;     // 1: the current user's group may open it
    uint8_t Visible = 1;    // 1: offered in the main menu
};

// The entries in menu order: each area followed by its sub-areas, each
// sub-area by its modules.
class TkxModulesCollection {
public:
    TkxModulesCollection();
    ~TkxModulesCollection();
    TkxModulesCollection(const TkxModulesCollection&) = delete;
    TkxModulesCollection& operator=(const TkxModulesCollection&) = delete;

    // Appends an entry; the code is stored upper-cased.
    TkxModule* Add(uint8_t level, const QString& code, const QString& caption, uint8_t restricted,
                   uint8_t access, uint8_t visible);
    TkxModule* GetItem(int index) const;
    TkxModule* operator[](int index) const { return GetItem(index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear();
    // The first entry whose code equals the given code upper-cased, else
    // nullptr. Entries without a code are found only by an empty code.
    TkxModule* Find(const QString& code) const;

private:
    std::vector<std::unique_ptr<TkxModule>> m_items;
};

// The program's one module catalogue: created empty on first use, filled by
// the main window, its access bytes set by the access-rights loading.
TkxModulesCollection& ModulesCollection();

// ---------------------------------------------------------------------------
// Variant helpers

// For a variant array the texts of its elements joined with the separator;
// for anything else the variant's text.
QString VarToStrJoined(const Variant& value, const QString& separator);
// An empty text gives Null; a text without the separator a string; otherwise
// an array of the trimmed pieces between separators (one element more than
// there are separators). A trailing separator leaves the last element
// unassigned.
Variant TextToVariantArray(const QString& text, QChar separator);

// ---------------------------------------------------------------------------
// Dates

// Reads a date written in the order that the format names (the first of the
// letters D, M, E, Y decides: D day-month-year, E or Y year-month-day, M or
// none month-day-year). With "/" or "-" as separator the numbers may have one
// to four digits and a missing year is the current one; without a separator
// the digits stand at fixed positions (a format that begins with "YYYY" reads
// a four-digit year first). Two-digit years follow the two-digit-year window
// of the general utilities. False (and a null date) when the text is empty or
// not a valid date.
bool TextToDateFmt(const QString& text, const QString& format, QDate& date);
// The year of the local clock.
int CurrentYear();
