// Unit ReportEngine, continued: the line report in stored designs (the textual
// component form). Collections are written as <item ... end> lists, fonts as
// Font.Color, Font.Height, Font.Name and Font.Style, colours as a colour
// name of the class library or its number ($00BBGGRR), enumerations by the
// names of their values.
#include "framework/reports/ReportEngine.h"

#include "framework/data/kxClassComponentItems.h"
#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

using V = TkxTextValue;
using Kind = TkxTextValue::Kind;

// The ordinal of the value is the index into the table, so a table has to list its names in the
// order of the enumeration, starting at 0. With kOutputs, ordinal 3 gives roPDF. at() throws
// std::out_of_range for an ordinal beyond the table.
template <class E, size_t N> V EnumText(E value, const std::array<const char*, N>& names)
{
    return V::Identifier(QString::fromLatin1(names.at(static_cast<size_t>(value))));
}

// The reverse of EnumText: the index of the matching name becomes the ordinal, and case is
// ignored, so BSSUMMARY matches entry 1 of kBandStyles just as bsSummary does.
template <class E, size_t N> E EnumOf(const V& v, const std::array<const char*, N>& names)
{
    if (v.kind != Kind::Identifier) InvalidDesignValue();
    for (size_t i = 0; i < N; ++i)
        if (v.text.compare(QLatin1StringView(names[i]), Qt::CaseInsensitive) == 0) return static_cast<E>(i);
    // Reached when no name matched. InvalidDesignValue must not return, because the function has
    // no value to give back here.
    InvalidDesignValue();
}

// These tables serve both directions, so the position of a name is part of the stored format's
// meaning. A new enumerator needs its name at the same position here and a larger array size; an
// array with more places than names is filled up with null pointers, which the name comparison in
// EnumOf can't take as names.
const std::array<const char*, 5> kOutputs = {"roScreen", "roPrinter", "roExport", "roPDF", "roXLS"};
const std::array<const char*, 9> kContentsTypes = {"ctString", "ctInteger",  "ctFloat",   "ctCurrency", "ctBCD",
                                                   "ctDate",   "ctDateTime", "ctBoolean", "ctLargeInt"};
const std::array<const char*, 4> kBandStyles = {"bsGroup", "bsSummary", "bsSummaryEndReport", "bsLink"};
const std::array<const char*, 4> kSummaryOperations = {"soNone", "soOwnerCalc", "soSum", "soAverage"};
const std::array<const char*, 6> kSummaryLevels = {"slNone", "slEndReport", "sl1", "sl2", "sl3", "sl4"};
const std::array<const char*, 2> kUnderlinePositions = {"upTop", "upBottom"};
const std::array<const char*, 4> kUnderlineStyles = {"usNone", "usSingle", "usDouble", "usTotal"};
const std::array<const char*, 3> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};
const std::array<const char*, 2> kOrientations = {"poPortrait", "poLandscape"};

// Colours, font heights and styles as every design writes them.
V ColorText(TReportColor color) { return DesignColorValue(color); }
TReportColor ColorOf(const V& v) { return DesignColorOf(v); }
int FontHeight(int size) { return DesignFontHeight(size); }
int FontSize(int64_t height) { return DesignFontPoints(height); }

// The four flags are passed by position, so their order has to stay that of the members of
// TkxDesignFontStyle.
V FontStyleText(const TReportFont& f) { return DesignFontStyleValue({f.Bold, f.Italic, f.Underline, f.StrikeOut}); }

// All four flags are overwritten, so the style read replaces the earlier one and isn't added to
// it. The value is decoded before the first flag changes.
void SetFontStyle(TReportFont& f, const V& v)
{
    const TkxDesignFontStyle style = DesignFontStyleOf(v);
    f.Bold = style.Bold;
    f.Italic = style.Italic;
    f.Underline = style.Underline;
    f.StrikeOut = style.StrikeOut;
}

// The four properties of a font under prefix. stored gives the font to
// write, or nullopt; edit gives the font that reading changes (for a
// derivable font: set from its current value and flagged).
template <class T>
void AddFont(TkxStoredList<T>& list, const QString& prefix, std::function<std::optional<TReportFont>(const T&)> stored,
             std::function<TReportFont&(T&)> edit)
{
    // Builds the list entry for one part of the font; prefix "Title.Font." and name "Color" give
    // the property "Title.Font.Color". The two stored lambdas copy the functions they use because
    // the list outlives this call, while part itself may capture by reference, being used just
    // below.
    auto part = [&](const char* name, std::function<V(const TReportFont&)> read,
                    std::function<void(TReportFont&, const V&)> write) {
        list.push_back({prefix + QLatin1StringView(name),
                        [stored, read](const T& o) -> std::optional<V> {
                            // The same function decides for all four parts, so a font that isn't
                            // set leaves out all of them and a set one offers all four.
                            if (auto f = stored(o)) return read(*f);
                            return std::nullopt;
                        },
                        [edit, write](T& o, const V& v) { write(edit(o), v); }});
    };
    part(
        "Color", [](const TReportFont& f) { return ColorText(f.Color); },
        [](TReportFont& f, const V& v) { f.Color = ColorOf(v); });
    // The text holds a height while the font object holds a size, so both directions convert:
    // FontHeight when writing, FontSize when reading.
    part(
        "Height", [](const TReportFont& f) { return V::Integer(FontHeight(f.Size)); },
        [](TReportFont& f, const V& v) { f.Size = FontSize(DesignInteger(v)); });
    part(
        "Name", [](const TReportFont& f) { return V::String(f.Name); },
        [](TReportFont& f, const V& v) { f.Name = DesignText(v); });
    part(
        "Style", [](const TReportFont& f) { return FontStyleText(f); },
        [](TReportFont& f, const V& v) { SetFontStyle(f, v); });
}

// A derivable font: written whenever it is set; reading sets it.
template <class T>
void AddOptionalFont(TkxStoredList<T>& list, const QString& prefix, std::function<std::optional<TReportFont>&(T&)> font,
                     std::function<TReportFont(const T&)> current)
{
    // The const_cast lets one accessor serve writing and reading. This side just copies the
    // optional out, so an accessor passed in here must not create the font or change the object.
    AddFont<T>(
        list, prefix, [font](const T& o) { return font(const_cast<T&>(o)); },
        [font, current](T& o) -> TReportFont& {
            // The parts of a font arrive one at a time. The first one to be read fills the unset
            // font from the current one, and the next ones find it set and change their own part.
            // A design that gives nothing but Font.Color therefore keeps the height, name and
            // style that were in force at that moment.
            std::optional<TReportFont>& f = font(o);
            if (!f) f = current(o);
            return *f;
        });
}

// Checks the kind before any caller touches its objects. The result refers into v and is valid no
// longer than v is.
const std::vector<TkxTextItem>& ItemsOf(const V& v)
{
    if (v.kind != Kind::Collection) InvalidDesignValue();
    return v.items;
}

// Items keep the order of the vector. An empty vector gives a collection without items, not a
// missing value, so the caller can still tell the property was stored.
template <class T> V CollectionOf(const std::vector<std::unique_ptr<T>>& objects, const TkxStoredList<T>& list)
{
    V v;
    v.kind = Kind::Collection;
    for (const auto& o : objects)
        v.items.push_back(StoredItemOf(*o, list));
    return v;
}

} // namespace

// Tables of named read and write functions that carry the report to and from its textual form. A
// read function returns nullopt to leave its property out of the text; a write function checks the
// value and stores it in the object. Report() is the outer table: its Columns, Bands and Titles
// entries run the three inner tables over every item of their collection, through CollectionOf
// when writing and ReadStoredItem when reading.
struct TLineReportStreaming {
    // Many entries are left out when they equal a default or derived value, and then nothing
    // resets them on reading. The table therefore relies on being applied to a new column, which
    // the Columns entry of Report() ensures by clearing the old ones and calling AddColumn.
    static TkxStoredList<TLineReportCol> Columns()
    {
        using C = TLineReportCol;
        TkxStoredList<C> l;
        l.push_back({QStringLiteral("Name"),
                     [](const C& c) -> std::optional<V> {
                         if (c.Name.isEmpty()) return std::nullopt;
                         return V::String(c.Name);
                     },
                     [](C& c, const V& v) { c.Name = DesignText(v); }});
        // Linked once the whole collection is read.
        l.push_back({QStringLiteral("FieldName"),
                     [](const C& c) -> std::optional<V> {
                         if (c.m_fieldName.isEmpty()) return std::nullopt;
                         return V::String(c.m_fieldName);
                     },
                     [](C& c, const V& v) {
                         // The name is stored directly instead of through SetFieldName, and the
                         // field pointer is cleared with it, so that the column can't keep a field
                         // that belonged to an earlier name.
                         c.m_fieldName = DesignText(v);
                         c.m_field = nullptr;
                     }});
        // The title.
        l.push_back({QStringLiteral("Title.Caption"),
                     [](const C& c) -> std::optional<V> {
                         const TLineReportColTitle& t = *c.m_title;
                         // A caption that was set but equals the derived one is left out too.
                         // After reading it is unset again, and the title goes back to deriving
                         // its caption.
                         if (!t.m_caption || *t.m_caption == t.DerivedCaption()) return std::nullopt;
                         return V::String(*t.m_caption);
                     },
                     [](C& c, const V& v) { c.m_title->m_caption = DesignText(v); }});
        l.push_back({QStringLiteral("Title.Alignment"),
                     [](const C& c) -> std::optional<V> {
                         const TLineReportColTitle& t = *c.m_title;
                         // The comparison is with a fixed Left, unlike the column's own Alignment
                         // below, which is compared with the alignment derived for the column.
                         if (!t.m_alignment || *t.m_alignment == TReportAlignment::Left) return std::nullopt;
                         return EnumText(*t.m_alignment, kAlignments);
                     },
                     [](C& c, const V& v) { c.m_title->m_alignment = EnumOf<TReportAlignment>(v, kAlignments); }});
        l.push_back({QStringLiteral("Title.Color"),
                     [](const C& c) -> std::optional<V> {
                         const TLineReportColTitle& t = *c.m_title;
                         // The colour to compare with is that of the owning report, so a column
                         // with a title colour needs its m_report when it is written.
                         if (!t.m_color || *t.m_color == c.m_report->Color) return std::nullopt;
                         return ColorText(*t.m_color);
                     },
                     [](C& c, const V& v) { c.m_title->m_color = ColorOf(v); }});
        AddOptionalFont<C>(
            l, QStringLiteral("Title.Font."), [](C& c) -> std::optional<TReportFont>& { return c.m_title->m_font; },
            [](const C& c) { return c.m_title->Font(); });
        l.push_back({QStringLiteral("Visible"),
                     [](const C& c) -> std::optional<V> {
                         // False is the one state that is written; a design without this property
                         // means a visible column.
                         if (c.Visible) return std::nullopt;
                         return V::Boolean(false);
                     },
                     [](C& c, const V& v) { c.Visible = DesignBoolean(v); }});
        // The position: kept as read, renumbered once the collection is read.
        l.push_back({QStringLiteral("Order"), [](const C& c) -> std::optional<V> { return V::Integer(c.m_order); },
                     [](C& c, const V& v) { c.m_order = static_cast<int>(DesignInteger(v)); }});
        l.push_back({QStringLiteral("Width"),
                     [](const C& c) -> std::optional<V> {
                         // The default width is taken from a temporary column without a report, so
                         // it stays in one place, the class itself. A design that leaves out Width
                         // takes whatever default the class has when the design is read.
                         if (c.m_width == C(nullptr).m_width) return std::nullopt;
                         return V::Integer(c.m_width);
                     },
                     [](C& c, const V& v) { c.SetWidth(static_cast<int>(DesignInteger(v))); }});
        AddOptionalFont<C>(
            l, QStringLiteral("Font."), [](C& c) -> std::optional<TReportFont>& { return c.m_font; },
            [](const C& c) { return c.Font(); });
        l.push_back({QStringLiteral("Alignment"),
                     [](const C& c) -> std::optional<V> {
                         // Alignment, ContentsType, DataSize and DisplayFormat share this rule:
                         // written when set and different from the derived value. A set value that
                         // happens to equal the derived one comes back as unset.
                         if (!c.m_alignment || *c.m_alignment == c.DerivedAlignment()) return std::nullopt;
                         return EnumText(*c.m_alignment, kAlignments);
                     },
                     [](C& c, const V& v) { c.m_alignment = EnumOf<TReportAlignment>(v, kAlignments); }});
        l.push_back({QStringLiteral("ContentsType"),
                     [](const C& c) -> std::optional<V> {
                         if (!c.m_contentsType || *c.m_contentsType == c.DerivedContentsType()) return std::nullopt;
                         return EnumText(*c.m_contentsType, kContentsTypes);
                     },
                     [](C& c, const V& v) { c.m_contentsType = EnumOf<TLineContentsType>(v, kContentsTypes); }});
        l.push_back({QStringLiteral("DataSize"),
                     [](const C& c) -> std::optional<V> {
                         if (!c.m_dataSize || *c.m_dataSize == c.DerivedDataSize()) return std::nullopt;
                         return V::Integer(*c.m_dataSize);
                     },
                     [](C& c, const V& v) {
                         const int64_t size = DesignInteger(v);
                         // The range 0 to 65535 is checked on the 64-bit value, before the cast.
                         // After narrowing to 32 bits, 4294967296 would typically have become 0
                         // and passed.
                         if (size < 0 || size > 0xFFFF) InvalidDesignValue();
                         c.m_dataSize = static_cast<int>(size);
                     }});
        l.push_back({QStringLiteral("DisplayFormat"),
                     [](const C& c) -> std::optional<V> {
                         if (!c.m_displayFormat || *c.m_displayFormat == c.DerivedDisplayFormat()) return std::nullopt;
                         return V::String(*c.m_displayFormat);
                     },
                     [](C& c, const V& v) { c.m_displayFormat = DesignText(v); }});
        l.push_back({QStringLiteral("DisplayFormatSummary"),
                     [](const C& c) -> std::optional<V> {
                         // Left out when the summary format and the display format are both empty.
                         // If the column has a display format such as 0.00 and the summary format
                         // is empty, the empty text is written, so that reading calls
                         // SetDisplayFormatSummary with it instead of not at all.
                         if (c.m_displayFormatSummary.isEmpty() && c.DisplayFormat().isEmpty()) return std::nullopt;
                         return V::String(c.m_displayFormatSummary);
                     },
                     [](C& c, const V& v) { c.SetDisplayFormatSummary(DesignText(v)); }});
        l.push_back({QStringLiteral("Summary"),
                     [](const C& c) -> std::optional<V> {
                         if (c.Summary == TLineSummaryOperation::soNone) return std::nullopt;
                         return EnumText(c.Summary, kSummaryOperations);
                     },
                     [](C& c, const V& v) { c.Summary = EnumOf<TLineSummaryOperation>(v, kSummaryOperations); }});
        l.push_back({QStringLiteral("EnumList.Strings"),
                     [](const C& c) -> std::optional<V> {
                         // A list that was never set and a set but empty one are both left out, so
                         // an empty list comes back as an unset one.
                         if (!c.m_enumList || c.m_enumList->isEmpty()) return std::nullopt;
                         V list;
                         list.kind = Kind::List;
                         for (const QString& s : *c.m_enumList)
                             list.list.push_back(V::String(s));
                         return list;
                     },
                     [](C& c, const V& v) {
                         if (v.kind != Kind::List) InvalidDesignValue();
                         // The texts are gathered first, so an item that isn't a text is met
                         // before the column's list changes. The result replaces the old list as a
                         // whole. It is assigned through EnumList() because m_enumList itself can
                         // be unset here.
                         QStringList texts;
                         for (const V& item : v.list)
                             texts << DesignText(item);
                         c.EnumList() = texts;
                     }});
        l.push_back({QStringLiteral("Hint"),
                     [](const C& c) -> std::optional<V> {
                         if (c.Hint.isEmpty()) return std::nullopt;
                         return V::String(c.Hint);
                     },
                     [](C& c, const V& v) { c.Hint = DesignText(v); }});
        l.push_back({QStringLiteral("Tag"),
                     [](const C& c) -> std::optional<V> {
                         if (c.Tag == 0) return std::nullopt;
                         return V::Integer(c.Tag);
                     },
                     [](C& c, const V& v) { c.Tag = static_cast<int>(DesignInteger(v)); }});
        return l;
    }

    static TkxStoredList<TLineReportBand> Bands()
    {
        using B = TLineReportBand;
        // What the band's Style sets by itself.
        auto styled = [](const B& b) {
            // A temporary band without a report gets the same style, and its members then show
            // what that style gives. The entries that depend on the style compare with this band,
            // which spares them a second table of defaults per style.
            B plain(nullptr, 0);
            plain.SetStyle(b.m_style);
            return plain;
        };
        TkxStoredList<B> l;
        // Written even when empty, unlike the name of a column.
        l.push_back({QStringLiteral("Name"), [](const B& b) -> std::optional<V> { return V::String(b.Name); },
                     [](B& b, const V& v) { b.Name = DesignText(v); }});
        l.push_back({QStringLiteral("Caption"),
                     [](const B& b) -> std::optional<V> {
                         if (b.Caption.isEmpty()) return std::nullopt;
                         return V::String(b.Caption);
                     },
                     [](B& b, const V& v) { b.Caption = DesignText(v); }});
        l.push_back({QStringLiteral("Enabled"),
                     [](const B& b) -> std::optional<V> {
                         if (b.Enabled) return std::nullopt;
                         return V::Boolean(false);
                     },
                     [](B& b, const V& v) { b.Enabled = DesignBoolean(v); }});
        // Style has to be applied before SummaryLevel and AllowDrillDown, so keep it ahead of them
        // in the list. SetStyle sets both, and applied later it would overwrite the values read
        // from the design.
        l.push_back({QStringLiteral("Style"),
                     [](const B& b) -> std::optional<V> {
                         // For a group band nothing is written, and so SetStyle isn't called on
                         // reading. This holds as long as a band fresh from AddBand equals one
                         // after SetStyle(bsGroup), because styled() uses the latter for its
                         // comparison.
                         if (b.m_style == TLineBandStyle::bsGroup) return std::nullopt;
                         return EnumText(b.m_style, kBandStyles);
                     },
                     [](B& b, const V& v) { b.SetStyle(EnumOf<TLineBandStyle>(v, kBandStyles)); }});
        l.push_back({QStringLiteral("SummaryLevel"),
                     [styled](const B& b) -> std::optional<V> {
                         // Written when it differs from the level the style brings along. A
                         // bsSummary band still at the level SetStyle gave it stores the style
                         // alone, and reading the style restores the level.
                         if (b.SummaryLevel == styled(b).SummaryLevel) return std::nullopt;
                         return EnumText(b.SummaryLevel, kSummaryLevels);
                     },
                     [](B& b, const V& v) { b.SummaryLevel = EnumOf<TLineSummaryLevel>(v, kSummaryLevels); }});
        // Adds a plain text member that is left out when empty. The list is captured by reference
        // for use inside this function, while the stored lambdas hold a copy of the member pointer
        // and so remain valid after it returns.
        auto text = [&l](const char* name, QString B::*member) {
            l.push_back({QLatin1StringView(name),
                         [member](const B& b) -> std::optional<V> {
                             if ((b.*member).isEmpty()) return std::nullopt;
                             return V::String(b.*member);
                         },
                         [member](B& b, const V& v) { b.*member = DesignText(v); }});
        };
        text("GroupBy", &B::GroupBy);
        text("GroupByShow", &B::GroupByShow);
        text("FooterBand", &B::FooterBand);
        l.push_back({QStringLiteral("ForceNewPage"),
                     [](const B& b) -> std::optional<V> {
                         if (!b.ForceNewPage) return std::nullopt;
                         return V::Boolean(true);
                     },
                     [](B& b, const V& v) { b.ForceNewPage = DesignBoolean(v); }});
        // Leaves out zero, so it suits just those members that are 0 in a new band. A member with
        // another starting value would lose a stored 0: the design would omit it and the new band
        // would keep its own value.
        auto number = [&l](const char* name, int B::*member) {
            l.push_back({QLatin1StringView(name),
                         [member](const B& b) -> std::optional<V> {
                             if (b.*member == 0) return std::nullopt;
                             return V::Integer(b.*member);
                         },
                         [member](B& b, const V& v) { b.*member = static_cast<int>(DesignInteger(v)); }});
        };
        number("MarginLinesTop", &B::MarginLinesTop);
        number("MarginLinesBottom", &B::MarginLinesBottom);
        l.push_back(
            {QStringLiteral("UnderlinePos"),
             [](const B& b) -> std::optional<V> {
                 if (b.UnderlinePos == TReportEngineUnderlinePos::upTop) return std::nullopt;
                 return EnumText(b.UnderlinePos, kUnderlinePositions);
             },
             [](B& b, const V& v) { b.UnderlinePos = EnumOf<TReportEngineUnderlinePos>(v, kUnderlinePositions); }});
        l.push_back(
            {QStringLiteral("UnderlineStyle"),
             [](const B& b) -> std::optional<V> {
                 if (b.UnderlineStyle == TReportEngineUnderlineStyle::usNone) return std::nullopt;
                 return EnumText(b.UnderlineStyle, kUnderlineStyles);
             },
             [](B& b, const V& v) { b.UnderlineStyle = EnumOf<TReportEngineUnderlineStyle>(v, kUnderlineStyles); }});
        l.push_back({QStringLiteral("AllowDrillDown"),
                     [styled](const B& b) -> std::optional<V> {
                         // The default depends on the style, so either state can be the one to
                         // write, true as well as false. That is why this entry can't use the
                         // fixed test of Enabled or ForceNewPage.
                         if (b.AllowDrillDown == styled(b).AllowDrillDown) return std::nullopt;
                         return V::Boolean(b.AllowDrillDown);
                     },
                     [](B& b, const V& v) { b.AllowDrillDown = DesignBoolean(v); }});
        AddOptionalFont<B>(
            l, QStringLiteral("Font."), [](B& b) -> std::optional<TReportFont>& { return b.m_font; },
            [](const B& b) { return b.Font(); });
        number("Tag", &B::Tag);
        return l;
    }

    // Caption is written for every title, even when empty. The other properties are left out at
    // their default, so this table too has to be applied to a new title.
    static TkxStoredList<TLineReportTitle> Titles()
    {
        using T = TLineReportTitle;
        TkxStoredList<T> l;
        l.push_back({QStringLiteral("Caption"), [](const T& t) -> std::optional<V> { return V::String(t.Caption); },
                     [](T& t, const V& v) { t.Caption = DesignText(v); }});
        l.push_back({QStringLiteral("Alignment"),
                     [](const T& t) -> std::optional<V> {
                         if (t.Alignment == TReportAlignment::Left) return std::nullopt;
                         return EnumText(t.Alignment, kAlignments);
                     },
                     [](T& t, const V& v) { t.Alignment = EnumOf<TReportAlignment>(v, kAlignments); }});
        l.push_back({QStringLiteral("Visible"),
                     [](const T& t) -> std::optional<V> {
                         if (t.Visible) return std::nullopt;
                         return V::Boolean(false);
                     },
                     [](T& t, const V& v) { t.Visible = DesignBoolean(v); }});
        AddOptionalFont<T>(
            l, QStringLiteral("Font."), [](T& t) -> std::optional<TReportFont>& { return t.m_font; },
            [](const T& t) { return t.Font(); });
        l.push_back({QStringLiteral("Tag"),
                     [](const T& t) -> std::optional<V> {
                         if (t.Tag == 0) return std::nullopt;
                         return V::Integer(t.Tag);
                     },
                     [](T& t, const V& v) { t.Tag = static_cast<int>(DesignInteger(v)); }});
        return l;
    }

    // The report's own properties; the text leaves out those equal to the
    // ones of a new report.
    static TkxStoredList<TCustomLineReport> Report()
    {
        using R = TCustomLineReport;
        // Apart from the fonts' shared helper, the entries here give a value unconditionally; they
        // don't compare with defaults themselves as the item tables do. RegisterLineReportClasses
        // turns each entry into a component property.
        TkxStoredList<R> l;
        l.push_back({QStringLiteral("Columns"),
                     [](const R& r) -> std::optional<V> {
                         // The table of the items is built at first use and then kept, so its cost
                         // doesn't recur for each report.
                         static const TkxStoredList<TLineReportCol> columns = Columns();
                         return CollectionOf(r.m_columns, columns);
                     },
                     [](R& r, const V& v) {
                         static const TkxStoredList<TLineReportCol> columns = Columns();
                         // The kind is checked before the old columns are cleared, so a value that
                         // isn't a collection doesn't cost the report its columns.
                         const std::vector<TkxTextItem>& items = ItemsOf(v);
                         r.m_columns.clear();
                         // AddColumn makes the column part of the report first; ReadStoredItem
                         // then fills it in, replacing the order it was given if the item has one.
                         for (const TkxTextItem& item : items)
                             ReadStoredItem(*r.AddColumn(), item, columns);
                         // Orders run densely from 0 in the order read.
                         std::vector<TLineReportCol*> ordered;
                         for (auto& c : r.m_columns)
                             ordered.push_back(c.get());
                         // Sorts pointers, so the columns stay where they are in m_columns and
                         // just their m_order changes. Orders read as 5, 2, 2 become 2, 0, 1: the
                         // two equal ones keep their sequence from the text, which a sort that
                         // isn't stable could swap.
                         std::stable_sort(ordered.begin(), ordered.end(),
                                          [](auto* a, auto* b) { return a->m_order < b->m_order; });
                         for (size_t i = 0; i < ordered.size(); ++i)
                             ordered[i]->m_order = static_cast<int>(i);
                         // With a data source already assigned, the names just read are passed to
                         // SetFieldName now. Without one, the columns keep the name alone, with no
                         // field. Columns without a field name are skipped.
                         if (r.DataSource())
                             for (auto& c : r.m_columns)
                                 if (!c->m_fieldName.isEmpty()) c->SetFieldName(c->m_fieldName);
                     }});
        l.push_back({QStringLiteral("Bands"),
                     [](const R& r) -> std::optional<V> {
                         static const TkxStoredList<TLineReportBand> bands = Bands();
                         return CollectionOf(r.m_bands, bands);
                     },
                     [](R& r, const V& v) {
                         // Bands and titles have no stored order of their own. Their position in
                         // the text is their position in the report, so items are added strictly
                         // in the sequence read.
                         static const TkxStoredList<TLineReportBand> bands = Bands();
                         const std::vector<TkxTextItem>& items = ItemsOf(v);
                         r.m_bands.clear();
                         for (const TkxTextItem& item : items)
                             ReadStoredItem(*r.AddBand(), item, bands);
                     }});
        l.push_back({QStringLiteral("Titles"),
                     [](const R& r) -> std::optional<V> {
                         static const TkxStoredList<TLineReportTitle> titles = Titles();
                         return CollectionOf(r.m_titles, titles);
                     },
                     [](R& r, const V& v) {
                         static const TkxStoredList<TLineReportTitle> titles = Titles();
                         const std::vector<TkxTextItem>& items = ItemsOf(v);
                         r.m_titles.clear();
                         for (const TkxTextItem& item : items)
                             ReadStoredItem(*r.AddTitle(), item, titles);
                     }});
        // Takes a function that returns a reference, because members of nested settings such as
        // DrillDown.Enabled can't be named by a single pointer to a member of the report. The
        // reading side casts away const to use the same function and just copies the value.
        auto boolean = [&l](const char* name, std::function<bool&(R&)> member) {
            l.push_back({QLatin1StringView(name),
                         [member](const R& r) -> std::optional<V> { return V::Boolean(member(const_cast<R&>(r))); },
                         [member](R& r, const V& v) { member(r) = DesignBoolean(v); }});
        };
        auto number = [&l](const char* name, std::function<int&(R&)> member) {
            l.push_back({QLatin1StringView(name),
                         [member](const R& r) -> std::optional<V> { return V::Integer(member(const_cast<R&>(r))); },
                         [member](R& r, const V& v) { member(r) = static_cast<int>(DesignInteger(v)); }});
        };
        auto text = [&l](const char* name, std::function<QString&(R&)> member) {
            l.push_back({QLatin1StringView(name),
                         [member](const R& r) -> std::optional<V> { return V::String(member(const_cast<R&>(r))); },
                         [member](R& r, const V& v) { member(r) = DesignText(v); }});
        };
        boolean("DrillDown.Enabled", [](R& r) -> bool& { return r.DrillDown.Enabled; });
        text("DrillDown.Fields", [](R& r) -> QString& { return r.DrillDown.Fields; });
        number("DrillDown.DataSize", [](R& r) -> int& { return r.DrillDown.DataSize; });
        l.push_back({QStringLiteral("ExportFileSettings.Delimiter"),
                     [](const R& r) -> std::optional<V> { return V::String(QString(r.ExportFileSettings.Delimiter)); },
                     [](R& r, const V& v) {
                         const QString delimiter = DesignText(v);
                         // The delimiter is a single QChar, so both an empty text and one such as
                         // ;; are refused. The check also has to come before front(), which needs
                         // at least one character. A character that takes two UTF-16 units counts
                         // as two and is refused as well.
                         if (delimiter.size() != 1) InvalidDesignValue();
                         r.ExportFileSettings.Delimiter = delimiter.front();
                     }});
        boolean("ExportFileSettings.Formated", [](R& r) -> bool& { return r.ExportFileSettings.Formated; });
        boolean("ExportFileSettings.WarmRewrite", [](R& r) -> bool& { return r.ExportFileSettings.WarmRewrite; });
        boolean("ExportFileSettings.AskFileName", [](R& r) -> bool& { return r.ExportFileSettings.AskFileName; });
        // Goes through StoredFileName and SetFileName, so it can't use the text helper, which
        // needs a reference to the member.
        l.push_back({QStringLiteral("ExportFileSettings.FileName"),
                     [](const R& r) -> std::optional<V> { return V::String(r.ExportFileSettings.StoredFileName()); },
                     [](R& r, const V& v) { r.ExportFileSettings.SetFileName(DesignText(v)); }});
        boolean("ViewerSettings.FullScreen", [](R& r) -> bool& { return r.ViewerSettings.FullScreen; });
        number("ViewerSettings.WindowState", [](R& r) -> int& { return r.ViewerSettings.WindowState; });
        number("ViewerSettings.Position", [](R& r) -> int& { return r.ViewerSettings.Position; });
        number("PrinterSettings.Copies", [](R& r) -> int& { return r.PrinterSettings.Copies; });
        l.push_back(
            {QStringLiteral("PrinterSettings.Orientation"),
             [](const R& r) -> std::optional<V> { return EnumText(r.PrinterSettings.Orientation, kOrientations); },
             [](R& r, const V& v) { r.PrinterSettings.Orientation = EnumOf<TReportOrientation>(v, kOrientations); }});
        number("PrinterSettings.FirstPage", [](R& r) -> int& { return r.PrinterSettings.FirstPage; });
        number("PrinterSettings.LastPage", [](R& r) -> int& { return r.PrinterSettings.LastPage; });
        number("PrinterSettings.PageNumber", [](R& r) -> int& { return r.PrinterSettings.PageNumber; });
        number("PrinterSettings.MarginLeft", [](R& r) -> int& { return r.PrinterSettings.MarginLeft; });
        number("PrinterSettings.MarginTop", [](R& r) -> int& { return r.PrinterSettings.MarginTop; });
        number("PrinterSettings.MarginRight", [](R& r) -> int& { return r.PrinterSettings.MarginRight; });
        number("PrinterSettings.MarginBottom", [](R& r) -> int& { return r.PrinterSettings.MarginBottom; });
        // The report's own fonts aren't derivable: there is a font to write in every case, and
        // reading changes the member in place without setting a flag.
        AddFont<R>(
            l, QStringLiteral("Font."), [](const R& r) { return std::optional(r.Font); },
            [](R& r) -> TReportFont& { return r.Font; });
        AddFont<R>(
            l, QStringLiteral("FontTitleCols."), [](const R& r) { return std::optional(r.FontTitleCols); },
            [](R& r) -> TReportFont& { return r.FontTitleCols; });
        l.push_back({QStringLiteral("Output"),
                     [](const R& r) -> std::optional<V> { return EnumText(r.m_output, kOutputs); },
                     [](R& r, const V& v) { r.SetOutput(EnumOf<TLineReportOutput>(v, kOutputs)); }});
        text("ReportTitle", [](R& r) -> QString& { return r.ReportTitle; });
        return l;
    }
};

namespace {

// The data source names a component: resolved among the components of the
// report's outermost owner once the whole text is read.
TkxPropertyAccess DataSourceAccess()
{
    TkxPropertyAccess access;
    access.Name = QStringLiteral("DataSource");
    access.Read = [](const QObject* o) -> std::optional<V> {
        const TDataSet* ds = static_cast<const TCustomLineReport*>(o)->DataSource();
        // The text refers to the data set by its object name. One without a name couldn't be found
        // again, so it is treated like no data source and left out.
        if (!ds || ds->objectName().isEmpty()) return std::nullopt;
        return V::Identifier(ds->objectName());
    };
    access.Write = [](QObject* o, const V& v) {
        auto* report = static_cast<TCustomLineReport*>(o);
        if (v.kind != Kind::Identifier) InvalidDesignValue();
        // The word nil stands for no data source and is tested first, so a data set of that name
        // can't be reached from a design.
        if (v.text.compare(u"nil", Qt::CaseInsensitive) == 0) {
            report->SetDataSource(nullptr);
            return;
        }
        // Climbs to the outermost owner, so a data set is found wherever it sits in the same tree,
        // for example on a form that holds the report several levels down.
        QObject* root = report;
        while (root->parent())
            root = root->parent();
        // findChildren lists the descendants at every level but not the object it is called on, so
        // the root is added by hand.
        QList<QObject*> candidates{root};
        candidates += root->findChildren<QObject*>();
        for (QObject* candidate : candidates) {
            auto* ds = dynamic_cast<TDataSet*>(candidate);
            // The cast skips other components, even those with the same name. Case is ignored and
            // the first match wins. When nothing matches, the loop ends and the report keeps the
            // data source it had.
            if (ds && ds->objectName().compare(v.text, Qt::CaseInsensitive) == 0) {
                report->SetDataSource(ds);
                return;
            }
        }
    };
    // The data set may come later in the text than the report that names it; a lookup at the point
    // of reading would then find nothing.
    access.AfterLoading = true;
    return access;
}

} // namespace

void RegisterLineReportClasses()
{
    // TLineReport is the class that can be created by name, while the properties below are
    // registered with its base TCustomLineReport, the type their functions cast to.
    RegisterComponentClass(TLineReport::staticMetaObject,
                           [](QObject* parent) -> QObject* { return new TLineReport(parent); });
    const QMetaObject& meta = TCustomLineReport::staticMetaObject;
    // The list is a temporary that ends with the loop, so the lambdas copy the read and write
    // functions out of p. They adapt them from the report type to the QObject that the registry
    // hands over, which must therefore be a TCustomLineReport.
    for (const TkxStored<TCustomLineReport>& p : TLineReportStreaming::Report()) {
        RegisterComponentProperty(
            meta,
            {p.Name, [read = p.Read](const QObject* o) { return read(*static_cast<const TCustomLineReport*>(o)); },
             [write = p.Write](QObject* o, const V& v) { write(*static_cast<TCustomLineReport*>(o), v); }});
        // The data source follows the collections.
        if (p.Name == u"Titles") RegisterComponentProperty(meta, DataSourceAccess());
    }
}
