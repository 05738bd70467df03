/*
 * Saves and restores the design of a TkxQueryLineReport (columns, fonts, title, filters, grouping
 * and order) as component text. Register publishes the store class once and gives each structured
 * part a named property with a reader that builds a text value and a writer that fills the report;
 * page flags, colour and margin go through plain getters and setters. The store keeps no design of
 * its own: it works on the report given to Bind, so Bind comes before any write. Without a report,
 * readers yield no value or a default, while writers throw.
 */
#include "framework/reports/kxQueryLineReportStore.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"
#include "framework/reports/kxQueryLineReport.h"

#include <mutex>

// Named, so that a unity build does not merge these helpers with others.
namespace kxQueryLineReportStoreText {

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The qobject_cast gives null for an object of another class, so a foreign object and an unbound
// store end in the same exception. A const store still yields a modifiable report, since its
// constness does not extend to the report it points to.
TkxQueryLineReport& ReportOf(const QObject* c)
{
    auto* store = qobject_cast<const TkxQueryLineReportStore*>(c);
    if (!store || !store->Report()) throw EkxException(QStringLiteral("La vista no está asociada a un informe."));
    return *store->Report();
}

// Returns the first property whose name matches, letter case ignored, or null when there is none.
// The pointer leads into the item's own list, so it must not be kept after that list changes.
const TkxTextValue* Find(const TkxTextItem& item, const QString& name)
{
    for (const TkxTextProperty& p : item.properties)
        if (Same(p.name, name)) return &p.value;
    return nullptr;
}

QString Str(const TkxTextItem& item, const QString& name)
{
    const TkxTextValue* v = Find(item, name);
    // An absent property and an empty text look the same to callers, which is why the writers may
    // leave empty texts out.
    return v ? DesignText(*v) : QString();
}

// The default covers both an absent property and a value that does not convert to a number.
int64_t Int(const TkxTextItem& item, const QString& name, int64_t def)
{
    const TkxTextValue* v = Find(item, name);
    if (!v) return def;
    const auto n = v->ToNumber();
    return n ? static_cast<int64_t>(*n) : def;
}

bool Bool(const TkxTextItem& item, const QString& name)
{
    const TkxTextValue* v = Find(item, name);
    // Absent or not readable as a boolean both count as false, so flags need to be written only
    // when true.
    return v && v->ToBoolean().value_or(false);
}

TkxTextValue Collection(std::vector<TkxTextItem> items)
{
    TkxTextValue v;
    v.kind = TkxTextValue::Kind::Collection;
    v.items = std::move(items);
    return v;
}

// The kind is checked before the items are touched. The result refers into the given value, which
// has to outlive its use.
const std::vector<TkxTextItem>& ItemsOf(const TkxTextValue& value)
{
    if (value.kind != TkxTextValue::Kind::Collection) InvalidDesignValue();
    return value.items;
}

void Put(TkxTextItem& item, const char* name, TkxTextValue value)
{
    // Appends without looking for an earlier property of that name; Find would return the earlier
    // one, so put each name once per item.
    item.properties.push_back({QString::fromLatin1(name), std::move(value)});
}

// ----- names (filters, grouping lists)

TkxTextValue NamesOf(const TkxQueryCols& cols)
{
    std::vector<TkxTextItem> items;
    for (int i = 0; i < cols.Count(); ++i) {
        TkxTextItem item;
        // Left out when empty; ReadNames gets an empty table name back from Str, so the pair
        // survives the round trip.
        if (!cols.Items(i)->TableName.isEmpty()) Put(item, "TableName", TkxTextValue::String(cols.Items(i)->TableName));
        Put(item, "FieldName", TkxTextValue::String(cols.Items(i)->FieldName));
        items.push_back(std::move(item));
    }
    return Collection(std::move(items));
}

void ReadNames(TkxQueryCols& cols, const TkxTextValue& v)
{
    cols.Clear();
    for (const TkxTextItem& item : ItemsOf(v)) {
        const QString field = Str(item, QStringLiteral("FieldName")).trimmed();
        // An entry whose field name is missing or only blanks is dropped, while an entry without a
        // table is kept.
        if (!field.isEmpty()) cols.Add(Str(item, QStringLiteral("TableName")).trimmed(), field);
    }
}

// ----- fonts

void PutFont(TkxTextItem& item, const TReportFont& f)
{
    Put(item, "Name", TkxTextValue::String(f.Name));
    Put(item, "Size", TkxTextValue::Integer(f.Size));
    Put(item, "Color", TkxTextValue::Integer(f.Color));
    QStringList style;
    if (f.Bold) style << QStringLiteral("fsBold");
    if (f.Italic) style << QStringLiteral("fsItalic");
    if (f.Underline) style << QStringLiteral("fsUnderline");
    if (f.StrikeOut) style << QStringLiteral("fsStrikeOut");
    Put(item, "Style", TkxTextValue::Set(style));
}

TReportFont ReadFont(const TkxTextItem& item)
{
    // Starts from the default font, so a property missing from the text keeps its default value.
    TReportFont f;
    const QString name = Str(item, QStringLiteral("Name"));
    if (!name.isEmpty()) f.Name = name;
    f.Size = static_cast<int>(Int(item, QStringLiteral("Size"), f.Size));
    f.Color = static_cast<TReportColor>(Int(item, QStringLiteral("Color"), f.Color));
    // A Style that is present decides all four flags: with only fsBold in it, Bold becomes true
    // and the other three false. Without Style the flags keep their defaults.
    if (const TkxTextValue* s = Find(item, QStringLiteral("Style"))) {
        f.Bold = s->names.contains(QStringLiteral("fsBold"), Qt::CaseInsensitive);
        f.Italic = s->names.contains(QStringLiteral("fsItalic"), Qt::CaseInsensitive);
        f.Underline = s->names.contains(QStringLiteral("fsUnderline"), Qt::CaseInsensitive);
        f.StrikeOut = s->names.contains(QStringLiteral("fsStrikeOut"), Qt::CaseInsensitive);
    }
    return f;
}

// A font travels as a collection of exactly one item, the form FontFrom unpacks.
TkxTextValue FontValue(const TReportFont& f)
{
    TkxTextItem item;
    PutFont(item, f);
    return Collection({item});
}

TReportFont FontFrom(const TkxTextValue& v)
{
    const auto& items = ItemsOf(v);
    // An empty collection gives the default font; items after the first are ignored.
    return items.empty() ? TReportFont() : ReadFont(items.front());
}

// ----- columns

TkxTextValue ColumnsValue(const TkxQueryReportColumns& cols)
{
    std::vector<TkxTextItem> items;
    for (int i = 0; i < cols.Count(); ++i) {
        const TkxQueryReportCol* c = cols.GetItem(i);
        TkxTextItem item;
        // Alignments are stored as enum numbers, so reordering the enum's values would change the
        // meaning of designs already saved.
        Put(item, "Alignment", TkxTextValue::Integer(static_cast<int>(c->Alignment)));
        if (!c->Format.isEmpty()) Put(item, "Format", TkxTextValue::String(c->Format));
        Put(item, "FieldName", TkxTextValue::String(c->FieldName));
        if (!c->SourceTable.isEmpty()) Put(item, "SourceTable", TkxTextValue::String(c->SourceTable));
        Put(item, "TitleAlignment", TkxTextValue::Integer(static_cast<int>(c->Title().Alignment)));
        // Caption() falls back to the field's label, so saving it without this test would turn a
        // default title into a stored one that no longer follows the label.
        if (c->Title().CaptionStored()) Put(item, "TitleCaption", TkxTextValue::String(c->Title().Caption()));
        if (c->Total) Put(item, "Total", TkxTextValue::Boolean(true));
        // Written only when it differs from the sum, which ReadColumns assumes for an absent
        // property. The white background below is treated the same way.
        if (c->TotalOperation != TkxQueryReportTotalOperation::lptSum)
            Put(item, "TotalOperation", TkxTextValue::Integer(static_cast<int>(c->TotalOperation)));
        Put(item, "Width", TkxTextValue::Integer(c->Width));
        if (c->Color != clReportWhite) Put(item, "Color", TkxTextValue::Integer(c->Color));
        items.push_back(std::move(item));
    }
    return Collection(std::move(items));
}

void ReadColumns(TkxQueryReportColumns& cols, const TkxTextValue& v)
{
    // The kind check comes before Clear, so the old columns are not dropped until the value has
    // passed it.
    const auto& items = ItemsOf(v);
    cols.Clear();
    for (const TkxTextItem& item : items) {
        const QString field = Str(item, QStringLiteral("FieldName")).trimmed();
        if (field.isEmpty()) continue;
        // The source table is given on creation because SetCaption below compares the text with
        // the default caption, which depends on that table's field.
        TkxQueryReportCol* c = cols.Add(field, Str(item, QStringLiteral("SourceTable")).trimmed());
        // Clamped before the cast so that a stray number cannot produce an enum value outside 0 to
        // 2: 7 becomes 2 and -1 becomes 0.
        c->Alignment = static_cast<TReportAlignment>(std::clamp<int64_t>(Int(item, QStringLiteral("Alignment"), 0), 0, 2));
        c->Format = Str(item, QStringLiteral("Format"));
        c->Title().Alignment =
            static_cast<TReportAlignment>(std::clamp<int64_t>(Int(item, QStringLiteral("TitleAlignment"), 0), 0, 2));
        const QString caption = Str(item, QStringLiteral("TitleCaption"));
        if (!caption.isEmpty()) c->Title().SetCaption(caption);
        c->Total = Bool(item, QStringLiteral("Total"));
        // Only 1 selects the average. Unlike the alignments, other numbers are not clamped to the
        // nearest value: 2 gives the sum.
        c->TotalOperation = Int(item, QStringLiteral("TotalOperation"), 0) == 1 ? TkxQueryReportTotalOperation::lptAverage
                                                                                 : TkxQueryReportTotalOperation::lptSum;
        // An absent width becomes 0, which means that the width is measured from the field.
        c->Width = static_cast<int>(Int(item, QStringLiteral("Width"), 0));
        c->Color = static_cast<TReportColor>(Int(item, QStringLiteral("Color"), clReportWhite));
    }
}

using Access = TkxPropertyAccess;

void Register()
{
    const QMetaObject& meta = TkxQueryLineReportStore::staticMetaObject;
    RegisterComponentClass(meta, [](QObject* parent) { return new TkxQueryLineReportStore(parent); });
    // Wraps a reader and a writer that work on a report into accessors that work on a QObject.
    // Both are captured by copy because the registered accessors outlive this call.
    auto add = [&](const char* name, std::function<std::optional<TkxTextValue>(const TkxQueryLineReport&)> read,
                   std::function<void(TkxQueryLineReport&, const TkxTextValue&)> write) {
        RegisterComponentProperty(
            meta, Access{QString::fromLatin1(name),
                         [read](const QObject* c) -> std::optional<TkxTextValue> {
                             auto* s = qobject_cast<const TkxQueryLineReportStore*>(c);
                             // An unbound store reports no value here instead of throwing; the
                             // writer goes through ReportOf, which does throw.
                             if (!s || !s->Report()) return std::nullopt;
                             return read(*s->Report());
                         },
                         [write](QObject* c, const TkxTextValue& v) { write(ReportOf(c), v); }});
    };
    add("DesignColumns", [](const TkxQueryLineReport& r) { return ColumnsValue(r.DesignColumns); },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { ReadColumns(r.DesignColumns, v); });
    add("DesignFont", [](const TkxQueryLineReport& r) { return FontValue(r.DesignFont); },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { r.SetFont(FontFrom(v)); });
    add("DesignFontTitleCols", [](const TkxQueryLineReport& r) { return FontValue(r.DesignFontTitleCols); },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { r.SetFontTitleCols(FontFrom(v)); });
    // The title lines are stored as one text joined by line feeds. Splitting keeps empty parts, so
    // a blank line between two others comes back and three lines stay three.
    add("DesignTitle",
        [](const TkxQueryLineReport& r) -> std::optional<TkxTextValue> {
            if (r.DesignTitle.isEmpty()) return std::nullopt;
            return TkxTextValue::String(r.DesignTitle.join(u'\n'));
        },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { r.DesignTitle = DesignText(v).split(u'\n'); });
    add("Filters",
        [](const TkxQueryLineReport& r) {
            std::vector<TkxTextItem> items;
            for (int i = 0; i < r.Filters.Count(); ++i) {
                const TkxQueryFilter* f = r.Filters.Items(i);
                // Only table and field names of a filter are stored, and a filter that is an SQL
                // expression cannot be rebuilt from those, so it is left out.
                if (f->ExpressionIsSQL) continue;
                TkxTextItem item;
                if (!f->TableName.isEmpty()) Put(item, "TableName", TkxTextValue::String(f->TableName));
                Put(item, "FieldName", TkxTextValue::String(f->FieldName));
                items.push_back(std::move(item));
            }
            return Collection(std::move(items));
        },
        [](TkxQueryLineReport& r, const TkxTextValue& v) {
            const auto& items = ItemsOf(v);
            r.Filters.Clear();
            for (const TkxTextItem& item : items) {
                const QString field = Str(item, QStringLiteral("FieldName")).trimmed();
                if (!field.isEmpty()) r.Filters.Add(Str(item, QStringLiteral("TableName")).trimmed(), field);
            }
        });
    add("GroupBy", [](const TkxQueryLineReport& r) { return NamesOf(r.GroupBy); },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { ReadNames(r.GroupBy, v); });
    add("GroupByShow", [](const TkxQueryLineReport& r) { return NamesOf(r.GroupByShow); },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { ReadNames(r.GroupByShow, v); });
    add("GroupBy2", [](const TkxQueryLineReport& r) { return NamesOf(r.GroupBy2); },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { ReadNames(r.GroupBy2, v); });
    add("GroupByShow2", [](const TkxQueryLineReport& r) { return NamesOf(r.GroupByShow2); },
        [](TkxQueryLineReport& r, const TkxTextValue& v) { ReadNames(r.GroupByShow2, v); });
    add("Order",
        [](const TkxQueryLineReport& r) {
            std::vector<TkxTextItem> items;
            // GetOrder has no const form. The cast serves reading alone: just Count and Items are
            // called, and the order is not changed.
            TkxQueryOrder& order = const_cast<TkxQueryLineReport&>(r).GetOrder();
            for (int i = 0; i < order.Count(); ++i) {
                const TkxQueryOrderItem* o = order.Items(i);
                TkxTextItem item;
                if (!o->TableName.isEmpty()) Put(item, "TableName", TkxTextValue::String(o->TableName));
                Put(item, "FieldName", TkxTextValue::String(o->FieldName));
                if (o->Descendent) Put(item, "Descendent", TkxTextValue::Boolean(true));
                items.push_back(std::move(item));
            }
            return Collection(std::move(items));
        },
        [](TkxQueryLineReport& r, const TkxTextValue& v) {
            const auto& items = ItemsOf(v);
            r.GetOrder().Clear();
            // Items are added in stored sequence, which keeps the precedence of the sort fields.
            // An absent Descendent means ascending.
            for (const TkxTextItem& item : items) {
                const QString field = Str(item, QStringLiteral("FieldName")).trimmed();
                if (!field.isEmpty())
                    r.GetOrder().Add(Str(item, QStringLiteral("TableName")).trimmed(), field,
                                     Bool(item, QStringLiteral("Descendent")));
            }
        });
}

} // namespace kxQueryLineReportStoreText

void RegisterQueryLineReportStore()
{
    // Each store constructor comes through here, so the flag keeps the class and its properties
    // from being registered twice, also when threads race. If Register throws, the next call tries
    // again.
    static std::once_flag once;
    std::call_once(once, kxQueryLineReportStoreText::Register);
}

TkxQueryLineReportStore::TkxQueryLineReportStore(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("QueryLineReportStore"));
    RegisterQueryLineReportStore();
}

// Guard for the setters below; the getters test m_report themselves and fall back to a default.
TkxQueryLineReport& TkxQueryLineReportStore::R() const
{
    if (!m_report) throw EkxException(QStringLiteral("La vista no está asociada a un informe."));
    return *m_report;
}

// A null report unbinds the store. With clear, the filters, order and four grouping lists are
// emptied, while columns, title, fonts and page flags stay. Each property writer replaces only its
// own list, so without clear a list that no writer is called for keeps its former entries.
void TkxQueryLineReportStore::Bind(TkxQueryLineReport* report, bool clear)
{
    m_report = report;
    if (!report || !clear) return;
    report->Filters.Clear();
    report->GetOrder().Clear();
    report->GroupBy.Clear();
    report->GroupByShow.Clear();
    report->GroupBy2.Clear();
    report->GroupByShow2.Clear();
}

QString TkxQueryLineReportStore::Text() const { return ComponentToText(this); }

// Changes the bound report in place through the registered writers and the setters, so a report
// has to be bound first.
void TkxQueryLineReportStore::ReadText(const QString& text) { TextToComponent(text, this); }

// Without a report, this getter and those below return the initial value of the matching report
// field: false for the flags, 0 for the orientation, 0xEEEEEE for the colour, -1 for the margin
// and true for ShowFilters.
bool TkxQueryLineReportStore::GroupByForceNewPage() const { return m_report && m_report->GroupByForceNewPage; }
void TkxQueryLineReportStore::SetGroupByForceNewPage(bool v) { R().GroupByForceNewPage = v; }
bool TkxQueryLineReportStore::GroupByForceNewPage2() const { return m_report && m_report->GroupByForceNewPage2; }
void TkxQueryLineReportStore::SetGroupByForceNewPage2(bool v) { R().GroupByForceNewPage2 = v; }
int TkxQueryLineReportStore::Orientation() const { return m_report ? static_cast<int>(m_report->Orientation) : 0; }
// Numbers other than 1 and 2 select the default orientation: after setting 5, the getter returns
// 0.
void TkxQueryLineReportStore::SetOrientation(int v)
{
    R().Orientation = v == 1 ? TkxPrinterOrientation::lpoPortrait
                             : (v == 2 ? TkxPrinterOrientation::lpoLandscape : TkxPrinterOrientation::lpoDefault);
}
bool TkxQueryLineReportStore::Oblong() const { return m_report && m_report->Oblong; }
void TkxQueryLineReportStore::SetOblong(bool v) { R().Oblong = v; }
int TkxQueryLineReportStore::OblongColor() const { return m_report ? static_cast<int>(m_report->OblongColor) : 0xEEEEEE; }
// The mask keeps the 24 colour bits and drops what lies above them: 0x7F123456 is stored as
// 0x123456.
void TkxQueryLineReportStore::SetOblongColor(int v) { R().OblongColor = static_cast<TReportColor>(v) & 0xFFFFFF; }
int TkxQueryLineReportStore::MarginLeft() const { return m_report ? m_report->MarginLeft : -1; }
void TkxQueryLineReportStore::SetMarginLeft(int v) { R().MarginLeft = v; }
bool TkxQueryLineReportStore::ShowFilters() const { return !m_report || m_report->ShowFilters; }
void TkxQueryLineReportStore::SetShowFilters(bool v) { R().ShowFilters = v; }
