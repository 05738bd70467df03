// The framework's field classes and the field annex.
//
// Every field that a data component declares is one of the Tkx field classes
// below, each derived from the dataset library's class of the same type. They
// add the input rules that business code switches on per field (blank means
// null, code fields, upper case, option lists shown as text, date input with
// shortcuts and a lower date bound, editable calculated values) and carry a
// TkxFieldAnnex: the options through which data components tell the edits,
// grids and the data sheet how to offer the field.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxNameRegistry.h"

#include <QStringList>
#include <functional>
#include <memory>

class TkxFieldAnnex;
class TkxLookUpList;

// Creates a lookup list owned by owner (what a lookup list class is here).
using TkxLookUpListClass = std::function<TkxLookUpList*(QObject* owner)>;

// ------------------------------------------------------------ the annex

class TkxFieldAnnex {
public:
    TkxFieldAnnex(QObject* owner, TField* field);
    ~TkxFieldAnnex();
    TkxFieldAnnex(const TkxFieldAnnex&) = delete;
    TkxFieldAnnex& operator=(const TkxFieldAnnex&) = delete;

    // The field it belongs to and that field's owner.
    TField* Field() const { return m_field; }
    QObject* Owner() const { return m_owner; }

    // Option texts of an option field, or the pick list the edit controls
    // offer; created on first use.
    QStringList* GetOptions();
    bool HasOptions() const { return m_options != nullptr; }

    // Code field: input is trimmed and starts with a capital, and the field
    // refuses the characters " % & ' * |.
    bool IsCode() const { return m_isCode; }
    void SetIsCode(bool value);
    // -1 none, else 0 to 12 (values outside are brought into that range).
    int Decimals() const { return m_decimals; }
    void SetDecimals(int value);
    // Option field with the two options "No" and "Si" (integer fields only;
    // any other field throws EkxDCError).
    bool IsBoolean() const { return m_isBoolean; }
    void SetIsBoolean(bool value);

    // The value to position a lookup module on: with KeyPrefixFields, the
    // values of those fields and then of this one (an array when several);
    // otherwise unassigned when the field's display text is empty, else its
    // value.
    Variant GetLookupKey() const;

    // Runs OnEditButton (with the annex as sender) / OnPrepareLookup when set.
    void DoEditButton();
    void DoPrepareLookup(TkxLookUpList* list);

    // Given to every edit control bound to the field (a popup menu).
    QObject* PopupMenu = nullptr;
    // Action of the edit controls' button; a field with it gets a button.
    std::function<void(TkxFieldAnnex* sender)> OnEditButton;
    // Called by the grid editor with the lookup list just before it drops down.
    std::function<void(TkxLookUpList* list)> OnPrepareLookup;
    // A ready drop-down list, or the class of which the edit controls create
    // one on demand.
    TkxLookUpList* LookupList = nullptr;
    TkxLookUpListClass LookupListClass;
    // ";"-list of the fields that precede this one in a composite lookup key.
    QString KeyPrefixFields;
    // Class name of the module window that looks up or edits the value, and
    // the field name handed to that module's link as the caller's field.
    QString LookupModule;
    QString LookupCallerField;
    // 0 ordinary; 1 never editable in the edit controls; 2 editable only
    // while inserting; 3 editable only while an existing record is edited.
    uint8_t InputKind = 0;
    // Why the input kind leaves the field unchangeable (a right the user
    // lacks): what the edit controls say to a key typed into it. Empty: the
    // framework's text naming the field.
    QString InputKindReason;
    // Blank input stores null instead of 0 or an empty text.
    bool NullIfBlank = false;
    // A calculated float or currency field accepts input.
    bool EditableCalculated = false;
    // Text input is stored in capitals.
    bool UpperCase = false;
    // Date-time input keeps the date part only.
    bool DateOnly = false;
    // The edit controls give a string field a button that opens a text window.
    bool LongText = false;
    // A plain text filter on this string field becomes a word-prefix pattern.
    bool LikeSearch = false;
    // The value is a secret (a password, even hashed): the audit trail
    // records that it changed, never what it was.
    bool Secret = false;
    // A whole-number code that must be above zero (a customer's, a
    // supplier's): the post refuses it blank, zero or negative, naming the
    // field (kxPostChecks.h).
    bool PositiveCode = false;
    // With PositiveCode: a code below zero is accepted too (a customer's
    // code below zero marks a prospect); blank and zero are still refused.
    bool NegativeCodeAllowed = false;

private:
    TField* m_field;
    QObject* m_owner;
    std::unique_ptr<QStringList> m_options;
    bool m_isCode = false;
    bool m_isBoolean = false;
    int m_decimals = 0;
};

// Base of the field classes that carry an annex: creates it with the field
// and frees it with the field.
class TkxAnnexHolder {
public:
    // The annex of the field (it exists from construction).
    TkxFieldAnnex* GetAnnex() const { return m_annex.get(); }

protected:
    TkxAnnexHolder(TField* field);
    ~TkxAnnexHolder();

private:
    TField* m_holder;
    std::unique_ptr<TkxFieldAnnex> m_annex;
};

// ------------------------------------------------------------ field classes

class TkxStringField : public TStringField, public TkxAnnexHolder {
public:
    explicit TkxStringField(QObject* owner, TFieldType type = TFieldType::String);
    // The base's width, at most 150 characters, unless a width was set.
    int DisplayWidth() const override;
    void SetAsString(const QString& text) override;
};

// State of an option field: its display format starts with "|" and its
// value is the position of an option.
struct TkxOptionFieldState {
    bool IsOption = false;
    mutable bool OptionsLoaded = false;
};

class TkxSmallintField : public TSmallintField, public TkxAnnexHolder {
public:
    explicit TkxSmallintField(QObject* owner);
    int DisplayWidth() const override;
    void SetDisplayFormat(const QString& format) override;
    void SetAsString(const QString& text) override;
protected:
    QString GetText(bool displayText) const override;
private:
    TkxOptionFieldState m_option;
};

class TkxIntegerField : public TIntegerField, public TkxAnnexHolder {
public:
    explicit TkxIntegerField(QObject* owner);
    int DisplayWidth() const override;
    void SetDisplayFormat(const QString& format) override;
    void SetAsString(const QString& text) override;
protected:
    QString GetText(bool displayText) const override;
private:
    TkxOptionFieldState m_option;
};

class TkxWordField : public TWordField, public TkxAnnexHolder {
public:
    explicit TkxWordField(QObject* owner);
    int DisplayWidth() const override;
    void SetDisplayFormat(const QString& format) override;
    void SetAsString(const QString& text) override;
protected:
    QString GetText(bool displayText) const override;
private:
    TkxOptionFieldState m_option;
};

class TkxLargeintField : public TLargeintField, public TkxAnnexHolder {
public:
    explicit TkxLargeintField(QObject* owner);
    void SetAsString(const QString& text) override;
protected:
    QString GetText(bool displayText) const override;
};

class TkxFloatField : public TFloatField, public TkxAnnexHolder {
public:
    explicit TkxFloatField(QObject* owner, TFieldType type = TFieldType::Float);
    void SetAsString(const QString& text) override;
    // A calculated field accepts input only when the annex says EditableCalculated.
    bool CanModify() const override;
protected:
    // With Decimals 0 or more a value is first cleaned by CleanFloat.
    Variant Normalize(const Variant& value) const override;
    QString GetText(bool displayText) const override;
};

// Currency columns (values are Money).
class TkxBCDField : public TBCDField, public TkxAnnexHolder {
public:
    explicit TkxBCDField(QObject* owner);
    int DisplayWidth() const override;
    void SetAsString(const QString& text) override;
    bool CanModify() const override;
protected:
    QString GetText(bool displayText) const override;
};

class TkxDateTimeField : public TDateTimeField, public TkxAnnexHolder {
public:
    explicit TkxDateTimeField(QObject* owner, TFieldType type = TFieldType::DateTime);
    int DisplayWidth() const override;
    void SetAsString(const QString& text) override;
};

class TkxTimeField : public TTimeField, public TkxAnnexHolder {
public:
    explicit TkxTimeField(QObject* owner);
    int DisplayWidth() const override;
    void SetAsString(const QString& text) override;
};

class TkxBlobField : public TBlobField, public TkxAnnexHolder {
public:
    explicit TkxBlobField(QObject* owner);
};

class TkxMemoField : public TMemoField, public TkxAnnexHolder {
public:
    explicit TkxMemoField(QObject* owner);
};

// No annex.
class TkxAutoIncField : public TAutoIncField {
public:
    explicit TkxAutoIncField(QObject* owner) : TAutoIncField(owner) {}
};

// ------------------------------------------------------------ routines

// The annex of a framework field of type string, small integer, integer,
// word, float, BCD, time, date-time, memo or 64-bit integer; nullptr for
// other fields and for fields not marked as framework fields.
TkxFieldAnnex* GetFieldAnnex(const TField* field);
// The texts each preceded by "|": {A, B} gives "|A|B".
QString JoinOptions(const QStringList& texts);
// Empties list and adds the "|"-separated items of text, each trimmed;
// whatever stands before the first "|" is skipped.
void SplitOptions(const QString& text, QStringList& list);
// The trimmed text from position (0-based) up to the next "|" or the end;
// position moves past the bar.
QString ExtractOption(const QString& text, int& position);
// The option at 0-based index of a "|"-list, or the index as a number when
// the list has fewer options.
QString GetOptionText(int index, const QString& text);
// A field of a number type (small integer, integer, word, 64-bit integer,
// auto-increment, float, currency, BCD).
bool IsNumericField(const TField* field);
// A numeric field whose display format begins with "|".
bool IsOptionField(const TField* field);
// The text a grid shows for the field: a number in the field's display
// format ("#,##0.00" gives "1.234,56", a null stays empty), the field's own
// display text for option lists, fields without a format and fields whose
// text is set by an OnGetText handler.
QString FormattedDisplayText(const TField* field);
// Gives `to` the look of `from` in a grid: its label, width, display format
// and alignment (a query's column taking those of its table's field).
void CopyFieldLook(TField* to, const TField* from);
// The position of the first option that begins with text (ignoring letter
// case); -1 when options is null, text is empty or no option matches.
int FindOptionIndex(const QString& text, const QStringList* options);
// Creates a lookup list of the class with that owner; nullptr without a class.
TkxLookUpList* CreateLookupList(QObject* owner, const TkxLookUpListClass& listClass);
// Lookup list classes by name ("TluUsuarios"): the library that defines a
// list registers it at start-up, so that a field declared in a library
// below it can name its list. A name is taken once: a second class under it
// raises (RaiseNameTaken); registering nullptr frees the name.
void RegisterLookUpListClass(const QString& name, TkxLookUpListClass listClass);
// The class of the lookup list T, for a field's annex: LookUpListClassOf<TluPaises>().
template <class T>
TkxLookUpListClass LookUpListClassOf()
{
    return [](QObject* owner) -> TkxLookUpList* { return new T(owner); };
}
// The class under its own name: RegisterLookUpListClass<TluPaises>().
template <class T>
void RegisterLookUpListClass()
{
    RegisterLookUpListClass(KxClassName<T>(), LookUpListClassOf<T>());
}
// A class that creates the list registered under the name at the moment of
// use (nullptr while none is registered).
TkxLookUpListClass LookUpListClassByName(const QString& name);
// True when the value is 1.
bool IsOne(const Variant& value);
// Throws EkxDCError: msg alone without field; "<display name>: msg" without
// keyField; otherwise "<display name>: msg (<key label>: <key text>)".
[[noreturn]] void RaiseFieldError(const TField* field, const QString& msg, const TField* keyField = nullptr);
