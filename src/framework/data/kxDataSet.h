// The one dataset model of the program: fields, a record buffer, the states
// browse / edit / insert, the dataset events, client-side locate and sort.
// Database queries (kxDB.h), memory datasets and client datasets all derive
// from TDataSet; grids and edits bind to it.
#pragma once

#include "framework/data/kxErrors.h"
#include "framework/data/kxTypes.h"
#include "framework/data/kxVariant.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TDataSet;

enum class TDataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields };
enum class TFieldKind { Data, Calculated, Lookup, InternalCalc };

// Dataset events, numbered with the codes that data components and
// customer event scripts use.
enum class TDataSetEvent : int {
    BeforeEdit = 0, AfterEdit = 1, BeforeInsert = 2, AfterInsert = 3, BeforeDelete = 4, AfterDelete = 5,
    BeforePost = 6, AfterPost = 7, BeforeCancel = 8, AfterCancel = 9, CalcFields = 10, NewRecord = 11,
    BeforeScroll = 12, AfterScroll = 13, BeforeOpen = 14, AfterOpen = 15,
};

// What a dataset tells the controls bound to it. UpdateRecord asks the
// controls to write their pending input into the fields (before a post);
// FocusControl asks the control of a field to take the focus.
enum class TDataChange {
    Opened, Closed, Scrolled, StateChanged, FieldChanged, RecordChanged, DataSetChanged, UpdateRecord, FocusControl,
    // The controls stop following the dataset, and follow it again.
    ControlsDisabled, ControlsEnabled
};

// Options of Locate.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

class TkxFieldAnnex;

class TField : public QObject {
public:
    TField(QObject* owner, TFieldType type);
    ~TField() override;

    TFieldType DataType() const { return m_type; }
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    // Caption shown to users; the field name when none is set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    // Name in messages: the display label.
    QString DisplayName() const { return DisplayLabel(); }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    virtual int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    // Whether a width was set; subclasses give their default width otherwise.
    bool DisplayWidthSet() const { return m_displayWidth >= 0; }
    bool Required() const { return m_required; }
    void SetRequired(bool v) { m_required = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    // The database computes the column (a generated column): read, never written.
    bool Generated() const { return m_generated; }
    void SetGenerated(bool v) { m_generated = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    TFieldKind FieldKind() const { return m_kind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return m_kind == TFieldKind::Calculated || m_kind == TFieldKind::InternalCalc; }
    // 1-based position among the dataset's data fields; 0 for calculated ones.
    int FieldNo() const { return m_kind == TFieldKind::Data ? m_index + 1 : 0; }
    const QString& DisplayFormat() const { return m_displayFormat; }
    virtual void SetDisplayFormat(const QString& format) { m_displayFormat = format; }
    const QString& EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString& format) { m_editFormat = format; }
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment a) { m_alignment = a; }
    // Input mask of the edit controls (the class library's mask syntax);
    // empty: none.
    const QString& EditMask() const { return m_editMask; }
    void SetEditMask(const QString& mask) { m_editMask = mask; }
    // Characters that input may not contain (empty: every character allowed).
    const QString& RejectedChars() const { return m_rejectedChars; }
    void SetRejectedChars(const QString& chars) { m_rejectedChars = chars; }
    bool IsValidChar(QChar c) const { return !m_rejectedChars.contains(c); }
    // Free word for the framework's own marks (-1 marks framework fields).
    int DesignInfo() const { return m_designInfo; }
    void SetDesignInfo(int v) { m_designInfo = v; }
    // The annex a framework field carries (kxFields.h), set by the field's
    // holder of it; null for other fields.
    TkxFieldAnnex* Annex() const { return m_annex; }
    void SetAnnex(TkxFieldAnnex* annex) { m_annex = annex; }
    int Tag() const { return m_tag; }
    void SetTag(int v) { m_tag = v; }

    TDataSet* DataSet() const { return m_dataSet; }
    // Adds the field to the dataset's field list (removes it from the old one).
    void SetDataSet(TDataSet* dataSet);

    // Value of the active record, normalised to the field's type.
    Variant Value() const { return ValueRef(); }
    // The same without a copy (valid until the record changes).
    const Variant& ValueRef() const;
    // Sets the value; OnChange runs after it (see ChangeOnNewValueOnly).
    void SetValue(const Variant& value);
    Variant OldValue() const;
    bool IsNull() const;
    void Clear() { SetValue(Variant::Null()); }

    QString AsString() const;
    virtual void SetAsString(const QString& text);
    int64_t AsLargeInt() const { return ValueRef().ToInt64(); }
    int AsInteger() const { return ValueRef().ToInt(); }
    void SetAsInteger(int64_t v) { SetValue(Variant(static_cast<long long>(v))); }
    double AsFloat() const { return ValueRef().ToDouble(); }
    void SetAsFloat(double v) { SetValue(v); }
    Money AsCurrency() const { return ValueRef().ToMoney(); }
    void SetAsCurrency(Money v) { SetValue(v); }
    QDateTime AsDateTime() const { return ValueRef().ToDateTime(); }
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }
    bool AsBoolean() const { return ValueRef().ToBool(); }
    void SetAsBoolean(bool v) { SetValue(v); }

    // Text shown (displayText) or edited (!displayText); OnGetText may change it.
    QString Text() const { return TextOf(false); }
    QString DisplayText() const { return TextOf(true); }
    // Text input, as an edit control assigns it.
    void SetText(const QString& text);

    // Whether the value may change now (dataset editable, field not read-only).
    virtual bool CanModify() const;
    // Asks the control that shows the field to take the focus.
    void FocusControl();

    std::function<void(TField*)> OnChange;
    // OnChange runs only when a write brings a value other than the one the
    // field holds. Off, it runs at every write: rules that write a field's
    // own value again to rerun its change rule (a line's VAT type) rely on
    // it. On for fields whose change rules recalculate each other.
    bool ChangeOnNewValueOnly = false;
    std::function<void(TField*)> OnValidate;
    std::function<void(TField*, QString& text, bool displayText)> OnGetText;
    std::function<void(TField*, const QString& text)> OnSetText;

    // Index of the value in the record (set by the dataset when it opens).
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

protected:
    // Converts a value to the field's own type; throws EDatabaseError with
    // the class library's wording when it cannot.
    virtual Variant Normalize(const Variant& value) const;
    // Display and edit text of a value.
    virtual QString GetText(bool displayText) const;
    [[noreturn]] void InvalidValue(const QString& text) const;
    // The text through OnGetText when the handler is set (it then decides alone).
    QString TextOf(bool displayText) const
    {
        if (!OnGetText) return GetText(displayText);
        QString text;
        OnGetText(const_cast<TField*>(this), text, displayText);
        return text;
    }

private:
    TFieldType m_type;
    QString m_fieldName, m_displayLabel, m_displayFormat, m_editFormat, m_rejectedChars, m_editMask;
    int m_size = 0, m_displayWidth = -1, m_designInfo = 0, m_tag = 0, m_index = -1;
    TkxFieldAnnex* m_annex = nullptr;
    bool m_required = false, m_readOnly = false, m_visible = true, m_generated = false;
    TFieldKind m_kind = TFieldKind::Data;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TDataSet* m_dataSet = nullptr;

    friend class TDataSet;
};

// The field classes of the dataset library, one per type.
class TStringField : public TField {
public:
    explicit TStringField(QObject* owner, TFieldType type = TFieldType::String) : TField(owner, type) {}
    int DisplayWidth() const override;
protected:
    Variant Normalize(const Variant& value) const override;
};
class TMemoField : public TStringField {
public:
    explicit TMemoField(QObject* owner) : TStringField(owner, TFieldType::Memo) {}
};
class TIntegerFieldBase : public TField {
public:
    TIntegerFieldBase(QObject* owner, TFieldType type);
protected:
    Variant Normalize(const Variant& value) const override;
    QString GetText(bool displayText) const override;
};
class TSmallintField : public TIntegerFieldBase {
public:
    explicit TSmallintField(QObject* owner) : TIntegerFieldBase(owner, TFieldType::Smallint) {}
};
class TIntegerField : public TIntegerFieldBase {
public:
    explicit TIntegerField(QObject* owner) : TIntegerFieldBase(owner, TFieldType::Integer) {}
};
class TWordField : public TIntegerFieldBase {
public:
    explicit TWordField(QObject* owner) : TIntegerFieldBase(owner, TFieldType::Word) {}
};
class TLargeintField : public TIntegerFieldBase {
public:
    explicit TLargeintField(QObject* owner) : TIntegerFieldBase(owner, TFieldType::Largeint) {}
};
class TAutoIncField : public TIntegerFieldBase {
public:
    explicit TAutoIncField(QObject* owner) : TIntegerFieldBase(owner, TFieldType::AutoInc) {}
};
class TBooleanField : public TField {
public:
    explicit TBooleanField(QObject* owner);
protected:
    Variant Normalize(const Variant& value) const override;
    QString GetText(bool displayText) const override;
};
class TFloatField : public TField {
public:
    explicit TFloatField(QObject* owner, TFieldType type = TFieldType::Float);
    // "currency" display of a float field.
    bool Currency = false;
protected:
    Variant Normalize(const Variant& value) const override;
    QString GetText(bool displayText) const override;
};
// Currency columns: values are Money.
class TBCDField : public TField {
public:
    explicit TBCDField(QObject* owner);
    int Precision = 19;
protected:
    Variant Normalize(const Variant& value) const override;
    QString GetText(bool displayText) const override;
};
class TDateTimeField : public TField {
public:
    explicit TDateTimeField(QObject* owner, TFieldType type = TFieldType::DateTime);
protected:
    Variant Normalize(const Variant& value) const override;
    QString GetText(bool displayText) const override;
};
class TDateField : public TDateTimeField {
public:
    explicit TDateField(QObject* owner) : TDateTimeField(owner, TFieldType::Date) {}
};
class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(QObject* owner) : TDateTimeField(owner, TFieldType::Time) {}
};
class TBlobField : public TField {
public:
    explicit TBlobField(QObject* owner) : TField(owner, TFieldType::Blob) {}
protected:
    Variant Normalize(const Variant& value) const override;
    QString GetText(bool displayText) const override;
};

// Creates the default field class of a type (for datasets without declared fields).
TField* CreateDefaultField(QObject* owner, TFieldType type);

// The values of one record, in field order: a run of values kept either in
// its dataset's row store (rows read from the database: one block for many
// rows, nothing allocated per row) or on the heap (records made otherwise).
// A copy is always on the heap; a record's values stay with its dataset.
class TRowValues {
public:
    TRowValues() = default;
    explicit TRowValues(size_t count) { Allocate(count); }
    TRowValues(const std::vector<Variant>& values) { CopyFrom(values.data(), values.size()); }
    TRowValues(const TRowValues& other) { CopyFrom(other.m_data, other.m_size); }
    TRowValues(TRowValues&& other) noexcept { Steal(other); }
    TRowValues& operator=(const TRowValues& other)
    {
        if (this != &other) Assign(other.m_data, other.m_size);
        return *this;
    }
    TRowValues& operator=(const std::vector<Variant>& values)
    {
        Assign(values.data(), values.size());
        return *this;
    }
    TRowValues& operator=(TRowValues&& other) noexcept
    {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    ~TRowValues() { Release(); }

    // Values placed in a row store (constructed there).
    static TRowValues InStore(Variant* values, size_t count)
    {
        TRowValues r;
        r.m_data = values;
        r.m_size = static_cast<uint32_t>(count);
        r.m_stored = true;
        return r;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Variant* data() { return m_data; }
    const Variant* data() const { return m_data; }
    Variant& operator[](size_t i) { return m_data[i]; }
    const Variant& operator[](size_t i) const { return m_data[i]; }
    const Variant& at(size_t i) const;
    Variant& at(size_t i) { return const_cast<Variant&>(std::as_const(*this).at(i)); }
    Variant* begin() { return m_data; }
    Variant* end() { return m_data + m_size; }
    const Variant* begin() const { return m_data; }
    const Variant* end() const { return m_data + m_size; }
    std::vector<Variant> ToVector() const { return std::vector<Variant>(begin(), end()); }
    // Keeps the first values, adds unassigned ones up to `count`.
    void resize(size_t count);
    void assign(size_t count, const Variant& value);
    void clear() { Release(); }
    // Values lent from elsewhere (a buffer that keeps owning them): the
    // row reads and writes them in place and forgets them unreleased.
    static TRowValues Lent(Variant* values, size_t count) { return InStore(values, count); }
    void Forget() noexcept
    {
        m_data = nullptr;
        m_size = 0;
        m_stored = false;
    }

private:
    void Allocate(size_t count);
    void CopyFrom(const Variant* values, size_t count);
    void Assign(const Variant* values, size_t count);
    void Steal(TRowValues& other) noexcept
    {
        m_data = other.m_data;
        m_size = other.m_size;
        m_stored = other.m_stored;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_stored = false;
    }
    void Release() noexcept;

    Variant* m_data = nullptr;
    uint32_t m_size = 0;
    bool m_stored = false;
};

// Blocks of values for the rows a dataset reads (kxBlockPool.h); given back
// together once the rows are gone.
class TRowStore {
public:
    TRowStore() = default;
    TRowStore(const TRowStore&) = delete;
    TRowStore& operator=(const TRowStore&) = delete;
    // Room for one row of `count` unassigned values.
    TRowValues Row(size_t count);
    void Clear();

private:
    std::vector<TkxBlock> m_blocks;
    Variant* m_free = nullptr;
    size_t m_left = 0;
    size_t m_blockSize = 0; // of the last block
};

// One record: the field values (data fields first, then calculated ones),
// the values it had when read (kept once the record is changed) and its
// update state.
struct TRecord {
    enum Status : uint8_t { Unchanged, Modified, Inserted };
    TRowValues Values;
    TRowValues Original;
    Status State = Unchanged;
    uint32_t Seq = 0; // order of arrival, which a cleared sort restores
};

class TDataSet : public QObject {
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    // Name used in messages (the class library prefixed errors with it).
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != TDataSetState::Inactive; }
    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }
    // Closes and opens again, keeping the position when the record is still there.
    void Refresh();

    const QList<TField*>& Fields() const { return m_fields; }
    // Changes whenever a field is added to or removed from the list.
    uint64_t FieldsVersion() const { return m_fieldsVersion; }
    TField* FindField(const QString& name) const;
    // Throws EDatabaseError "<name>: Field '<field>' not found".
    TField* FieldByName(const QString& name) const;
    Variant FieldValue(const QString& name) const { return FieldByName(name)->Value(); }

    int RecordCount() const { return static_cast<int>(m_records.size()); }
    bool IsEmpty() const { return m_records.empty() && m_state != TDataSetState::Insert; }
    // 1-based number of the current record; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);

    void Edit();
    void Insert();
    void Append();
    // Appends a record of these values, one per field in the fields' order
    // (the fields beyond them null), as Append, each field's SetValue and
    // Post would: the record posted and current. Where nothing would hear
    // those steps (no event or field handler, no calculated, required or
    // read-only field, the controls disabled or none), the record is
    // written at once instead of through the edit buffer.
    void AppendValues(std::span<const Variant> values);
    void Post();
    void Cancel();
    void Delete();
    // Posts the record when it is being edited or inserted (cancels an
    // edit that changed nothing).
    void CheckBrowseMode();
    // Asks the controls to write their pending input into the fields
    // (Post and CheckBrowseMode do it first).
    void UpdateRecord();
    bool Modified() const { return m_modified; }
    bool CanModify() const { return !m_readOnly; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    // Free word of the caller (1 marks the re-post of a master record).
    int Tag = 0;

    // Client-side search over the loaded records; moves to the first match.
    bool Locate(const QString& keyFields, const Variant& keyValues, int options = 0);
    // Client-side sort of the loaded records ("Campo1;Campo2 DESC").
    void SortBy(const QString& order);
    const QString& SortText() const { return m_sortText; }
    // Puts the records back in the order they arrived in and forgets the sort.
    void ClearSort();

    // Controls bound to the dataset stop following it while disabled; they
    // hear when that starts (first DisableControls) and when it ends.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Controls and detail datasets listen here.
    using Listener = std::function<void(TDataChange, TField*)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

    // Event handlers of the class library's datasets.
    std::function<void(TDataSet*)> BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
        BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete,
        BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;

    // Record access for subclasses and utilities.
    std::span<const Variant> ActiveValues() const
    {
        if (m_peekRecord >= 0) {
            const TRowValues& values = m_records[static_cast<size_t>(m_peekRecord)].Values;
            return {values.data(), values.size()};
        }
        // Browsing (the usual case) reads the current record, editing the
        // buffer.
        if (m_state == TDataSetState::Browse && m_current >= 0 && static_cast<size_t>(m_current) < m_records.size()) {
            const TRowValues& values = m_records[static_cast<size_t>(m_current)].Values;
            return {values.data(), values.size()};
        }
        if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) return m_edit;
        return OtherActiveValues();
    }
    std::span<Variant> ActiveValuesForWrite();
    const TRecord* CurrentRecord() const;
    // The loaded records without moving the cursor (TCursorInspect): the
    // values of the record at a 0-based index, and the position of the
    // active record among them (the new record's place while inserting).
    const TRowValues& RecordValues(int index) const { return m_records.at(index).Values; }
    int ActiveRecordIndex() const { return m_state == TDataSetState::Insert ? m_insertIndex : m_current; }
    // Makes the loaded record at index the one the fields read, with no
    // event and no scroll (a grid paints its rows so), and returns what to
    // pass back when done (put it back). While a record is edited or
    // inserted, index counts the new record's place too, and the fields read
    // another record's stored values until put back; the active record
    // itself is not peeked. -2 when nothing changed (a bad index, another
    // state).
    int PeekRecord(int index)
    {
        if (index == kPeekEnd) {
            m_peekRecord = -1;
            return -2;
        }
        if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
            const int active = ActiveRecordIndex();
            const int record = m_state == TDataSetState::Insert && index > active ? index - 1 : index;
            if (index == active || index < 0 || record >= RecordCount() || m_peekRecord >= 0) return -2;
            m_peekRecord = record;
            return kPeekEnd;
        }
        if (m_state != TDataSetState::Browse || index < -1 || index >= RecordCount()) return -2;
        const int old = m_current;
        m_current = index;
        return old;
    }

    // Called by TField when a value changes.
    void FieldChanged(TField* field);

protected:
    // Runs the event's handler; subclasses add their own dispatch.
    virtual void DoEvent(TDataSetEvent event);
    // Fills the field list (when empty) and the records. The base class
    // opens an empty dataset over the declared fields.
    virtual void InternalOpen();
    virtual void InternalClose() {}
    // Writes the record where the data lives (the database for queries).
    virtual void InternalPost(TRecord& record, bool inserting);
    // Whether InternalPost leaves the values it is given as they are (the
    // record's calculated fields, computed on the buffer, then stand).
    virtual bool PostKeepsValues(bool inserting) const;
    virtual void InternalDelete(TRecord& record);
    // Index positions of the fields once the field list is final.
    void BindFields();
    void Notify(TDataChange change, TField* field = nullptr);
    void SetState(TDataSetState state);

    // The characters of the texts read into the records (declared first:
    // it outlives them).
    TkxTextStore m_texts;
    TRowStore m_rowStore;
    std::vector<TRecord> m_records;

private:
    std::span<const Variant> OtherActiveValues() const;
    void CalculateFields(std::span<Variant> values);
    void CheckActive() const;
    void MoveTo(int index);
    void BeginInsert(bool append);

    QString m_name;
    QList<TField*> m_fields;
    TDataSetState m_state = TDataSetState::Inactive;
    int m_current = -1;        // index into m_records
    int m_insertIndex = -1;    // where an inserted record goes
    int m_peekRecord = -1;     // the record the fields read while another is edited (PeekRecord)
    static constexpr int kPeekEnd = -3;
    std::vector<Variant> m_edit;
    // The record whose calculated fields are being computed.
    std::span<Variant> m_calcValues;
    bool m_eof = true, m_bof = true, m_modified = false, m_readOnly = false;
    int m_disableCount = 0;
    int m_dataFieldCount = 0;
    int m_nextListener = 1;
    std::vector<std::pair<int, Listener>> m_listeners;
    bool m_pendingChange = false;
    QString m_sortText;
    uint32_t m_nextSeq = 0;
    uint64_t m_fieldsVersion = 0;
    // What the field list gives, kept until it changes (m_fieldsVersion):
    // the fields by exact name and by lower-case name (the first field of
    // each), and whether any field is calculated.
    struct TFieldIndex {
        uint64_t Version = ~uint64_t(0);
        QHash<QString, TField*> Exact, Folded;
        bool HasCalculated = false;
        std::vector<int> Calculated; // the calculated fields' indexes
        // The fields the calculated ones were computed from, by index: all
        // that any calculation so far read (a change of another leaves
        // them as they are); unknown until one has run.
        std::vector<uint8_t> CalcReads;
        bool CalcReadsKnown = false;
    };
    mutable TFieldIndex m_fieldIndex;
    // The last fields found, by where the name's characters lie: the names
    // a component asks for are mostly literals, the same text each time.
    struct TNameHit {
        QString Name;
        TField* Field = nullptr;
    };
    mutable std::array<TNameHit, 256> m_nameHits;
    const TFieldIndex& FieldIndex() const;
    bool HasCalculatedFields() const { return FieldIndex().HasCalculated; }
    // The calculated fields of the edit buffer wait for a changed field:
    // they are computed again when one of them is read, and at the post.
    bool m_calcStale = false;
    void RefreshStaleCalculated();
    void NoteCalculatedRead(int index) const
    {
        std::vector<uint8_t>& reads = m_fieldIndex.CalcReads;
        if (index >= 0 && static_cast<size_t>(index) < reads.size()) reads[static_cast<size_t>(index)] = 1;
    }

    friend class TField;
};

// Keeps the controls of a dataset from following it for a scope. An error
// of a listener while the controls are enabled again (a detail that reads
// its rows on the change shown then) goes to the application's reporter
// as every other error (kxErrors.h); without a reporter it reaches the
// caller, unless the scope ends for another error, which then goes on.
class TDisableControlsScope {
public:
    explicit TDisableControlsScope(TDataSet* dataSet) : m_dataSet(dataSet) { m_dataSet->DisableControls(); }
    ~TDisableControlsScope() noexcept(false)
    {
        try {
            m_dataSet->EnableControls();
        } catch (...) {
            if (std::uncaught_exceptions() > m_uncaught && !ErrorReporter()) return;
            ReportOrThrow(std::current_exception());
        }
    }
    TDisableControlsScope(const TDisableControlsScope&) = delete;
    TDisableControlsScope& operator=(const TDisableControlsScope&) = delete;

private:
    TDataSet* m_dataSet;
    int m_uncaught = std::uncaught_exceptions();
};
