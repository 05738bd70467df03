// Part of unit kxGrids: grids and the grid storage in stored designs (the
// textual component form). Columns are a collection of items; a column
// writes only what was set on it (what it derives from its field and grid
// is left out); fonts as Font.Color, Font.Height, Font.Name and Font.Style,
// colours as a colour name of the class library or its number ($00BBGGRR).
#include "framework/windows/kxGrids.h"

#include "framework/data/kxClassComponentItems.h"
#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

using V = TkxTextValue;
using Kind = TkxTextValue::Kind;

// Colours, font heights and styles as every design writes them.
V ColorText(const QColor& color) { return DesignColorValue(color.rgb() & 0xFFFFFF); }
// fromRgb ignores the alpha byte and gives an opaque, valid colour. ColorText drops the same byte
// with its mask, so a translucent colour comes back opaque after it was written and read.
QColor ColorOf(const V& v) { return QColor::fromRgb(DesignColorOf(v)); }

// Font height in pixels at 96 dots per inch, negative: the size in points.
int FontHeight(const QFont& f)
{
    // pointSizeF is -1 for a font that was sized in pixels, so the points are worked out from its
    // pixel size: 12 pixels give 12 * 72 / 96 = 9 points.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    // Rounds to the nearest whole pixel: 8 points give 10.67 and are written as -11, 10 points
    // give 13.33 and are written as -13.
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}

// Height 0 says nothing about a size and is refused. The font gets whole points from setPointSize,
// which also replaces a size that was set in pixels.
void SetFontHeight(QFont& f, int64_t height)
{
    if (height == 0) InvalidDesignValue();
    f.setPointSize(DesignFontPoints(height));
}

// The four flags go in by position: bold, italic, underline, strike out. Swapping two of them
// would write the wrong style without any error.
V FontStyleText(const QFont& f) { return DesignFontStyleValue({f.bold(), f.italic(), f.underline(), f.strikeOut()}); }

// Sets all four flags, also those the value does not name. A style read from a design therefore
// replaces the font's style and is not added to it.
void SetFontStyle(QFont& f, const V& v)
{
    const TkxDesignFontStyle style = DesignFontStyleOf(v);
    f.setBold(style.Bold);
    f.setItalic(style.Italic);
    f.setUnderline(style.Underline);
    f.setStrikeOut(style.StrikeOut);
}

// The order matters twice: AlignmentText picks the names by index (1 right, 2 centre, 0 otherwise)
// and AlignmentOf pairs them with its own array of Qt values. All three must change together.
const std::array<const char*, 3> kTextAlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};

V AlignmentText(Qt::Alignment a)
{
    // Drops the vertical flags. Whatever then has neither the right nor the centre flag, such as
    // justified or no alignment at all, is written as taLeftJustify.
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight) return V::Identifier(QString::fromLatin1(kTextAlignmentNames[1]));
    if (h & Qt::AlignHCenter) return V::Identifier(QString::fromLatin1(kTextAlignmentNames[2]));
    return V::Identifier(QString::fromLatin1(kTextAlignmentNames[0]));
}

// Finds the name without regard to case. Another kind of value or an unknown name ends in
// InvalidDesignValue, which must not return, because the function has no value to give after it.
Qt::Alignment AlignmentOf(const V& v)
{
    if (v.kind != Kind::Identifier) InvalidDesignValue();
    const Qt::Alignment values[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    for (size_t i = 0; i < kTextAlignmentNames.size(); ++i)
        if (v.text.compare(QLatin1StringView(kTextAlignmentNames[i]), Qt::CaseInsensitive) == 0) return values[i];
    InvalidDesignValue();
}

// The index is the numeric value of TColumnButtonStyle: writing looks the name up by it and
// reading casts the index back. The names must stay in the order of the enumeration.
const std::array<const char*, 3> kButtonStyles = {"cbsAuto", "cbsEllipsis", "cbsNone"};

// The four parts of a font under prefix: stored gives the font to write
// (nullopt: none), edit the font that reading changes; color the colour of
// its text (nullptr: not stored).
template <class T>
void AddFont(TkxStoredList<T>& list, const QString& prefix, std::function<std::optional<QFont>(const T&)> stored,
             std::function<QFont&(T&)> edit, std::function<QColor&(T&)> color = nullptr)
{
    // An owner that passes no colour accessor gets no Color entry at all, rather than one that is
    // never written.
    if (color) {
        list.push_back({prefix + QStringLiteral("Color"),
                        [stored, color](const T& o) -> std::optional<V> {
                            // The accessor returns a changeable reference because reading a design
                            // assigns through it. Here the colour is just copied, so casting the
                            // const away changes nothing in the object.
                            const QColor c = color(const_cast<T&>(o));
                            if (!stored(o) || !c.isValid()) return std::nullopt;
                            return ColorText(c);
                        },
                        [color](T& o, const V& v) { color(o) = ColorOf(v); }});
    }
    // This lambda runs only during AddFont and may capture by reference. The readers and writers
    // it puts in the list outlive the call, so they hold their functions by value.
    auto part = [&](const char* name, std::function<V(const QFont&)> read, std::function<void(QFont&, const V&)> write) {
        list.push_back({prefix + QLatin1StringView(name),
                        [stored, read](const T& o) -> std::optional<V> {
                            if (auto f = stored(o)) return read(*f);
                            return std::nullopt;
                        },
                        [edit, write](T& o, const V& v) { write(edit(o), v); }});
    };
    part(
        "Height", [](const QFont& f) { return V::Integer(FontHeight(f)); },
        [](QFont& f, const V& v) { SetFontHeight(f, DesignInteger(v)); });
    part(
        "Name", [](const QFont& f) { return V::String(f.family()); }, [](QFont& f, const V& v) { f.setFamily(DesignText(v)); });
    part("Style", &FontStyleText, &SetFontStyle);
}

} // namespace

// Reaches the members of a column and its title directly instead of going through setters.
// Column() describes one column; Read and Write apply that description to a grid's whole
// collection, and Assign carries a finished column over into the grid.
struct TGridColumnsText {
    // The stored properties of one column: only what was set on it.
    static const TkxStoredList<TColumn>& Column()
    {
        // Built on the first call and shared by every later read and write. Initialising a local
        // static is thread-safe in C++.
        static const TkxStoredList<TColumn> list = [] {
            using C = TColumn;
            TkxStoredList<C> l;
            l.push_back({QStringLiteral("Alignment"),
                         [](const C& c) -> std::optional<V> {
                             // An unset optional means the column derives its alignment, so
                             // nothing is written. The colour, width and title entries below
                             // follow the same rule.
                             if (!c.m_alignment) return std::nullopt;
                             return AlignmentText(*c.m_alignment);
                         },
                         [](C& c, const V& v) { c.m_alignment = AlignmentOf(v); }});
            l.push_back({QStringLiteral("ButtonStyle"),
                         [](const C& c) -> std::optional<V> {
                             // cbsAuto counts as unset and is left out. A new column must
                             // therefore start with cbsAuto for the style to survive writing and
                             // reading.
                             if (c.ButtonStyle == TColumnButtonStyle::cbsAuto) return std::nullopt;
                             return V::Identifier(
                                 QString::fromLatin1(kButtonStyles.at(static_cast<size_t>(c.ButtonStyle))));
                         },
                         [](C& c, const V& v) {
                             if (v.kind != Kind::Identifier) InvalidDesignValue();
                             for (size_t i = 0; i < kButtonStyles.size(); ++i)
                                 if (v.text.compare(QLatin1StringView(kButtonStyles[i]), Qt::CaseInsensitive) == 0) {
                                     c.ButtonStyle = static_cast<TColumnButtonStyle>(i);
                                     return;
                                 }
                             InvalidDesignValue();
                         }});
            l.push_back({QStringLiteral("Color"),
                         [](const C& c) -> std::optional<V> {
                             if (!c.m_color) return std::nullopt;
                             return ColorText(*c.m_color);
                         },
                         [](C& c, const V& v) { c.m_color = ColorOf(v); }});
            l.push_back({QStringLiteral("DropDownRows"),
                         [](const C& c) -> std::optional<V> {
                             // 7 counts as unset and is left out, so a column stored with 7 comes
                             // back with whatever a new TColumn holds. The two numbers must agree.
                             if (c.DropDownRows == 7) return std::nullopt;
                             return V::Integer(c.DropDownRows);
                         },
                         [](C& c, const V& v) {
                             const int64_t n = DesignInteger(v);
                             // Checked while still 64 bits wide, so a huge number cannot wrap into
                             // the range when it is narrowed to int. 1 and 100 are accepted, 0 and
                             // 101 refused.
                             if (n < 1 || n > 100) InvalidDesignValue();
                             c.DropDownRows = static_cast<int>(n);
                         }});
            l.push_back({QStringLiteral("FieldName"),
                         [](const C& c) -> std::optional<V> {
                             // A column without a field name, such as one added by hand, simply
                             // has no FieldName entry. Customized counts on the name being the
                             // single property of a column built from the dataset.
                             if (c.m_fieldName.isEmpty()) return std::nullopt;
                             return V::String(c.m_fieldName);
                         },
                         [](C& c, const V& v) { c.m_fieldName = DesignText(v); }});
            AddFont<C>(
                l, QStringLiteral("Font."), [](const C& c) { return c.m_font; },
                [](C& c) -> QFont& {
                    // The first part read turns the derived font into one of the column's own.
                    // Starting from Font() keeps the parts the design does not name: an item with
                    // just Font.Style takes over the family and size in effect at that moment.
                    if (!c.m_font) c.m_font = c.Font();
                    return *c.m_font;
                },
                [](C& c) -> QColor& { return c.FontColor; });
            l.push_back({QStringLiteral("PickList.Strings"),
                         [](const C& c) -> std::optional<V> {
                             if (c.PickList.isEmpty()) return std::nullopt;
                             V list;
                             list.kind = Kind::List;
                             for (const QString& s : c.PickList) list.list.push_back(V::String(s));
                             return list;
                         },
                         [](C& c, const V& v) {
                             if (v.kind != Kind::List) InvalidDesignValue();
                             QStringList items;
                             // The texts are gathered aside, so an item that is not a text leaves
                             // the old pick list untouched.
                             for (const V& item : v.list) items << DesignText(item);
                             c.PickList = items;
                         }});
            l.push_back({QStringLiteral("ReadOnly"),
                         [](const C& c) -> std::optional<V> {
                             if (!c.m_readOnly) return std::nullopt;
                             return V::Boolean(true);
                         },
                         [](C& c, const V& v) { c.m_readOnly = DesignBoolean(v); }});
            l.push_back({QStringLiteral("Title.Alignment"),
                         [](const C& c) -> std::optional<V> {
                             if (!c.m_title.m_alignment) return std::nullopt;
                             return AlignmentText(*c.m_title.m_alignment);
                         },
                         [](C& c, const V& v) { c.m_title.m_alignment = AlignmentOf(v); }});
            l.push_back({QStringLiteral("Title.Caption"),
                         [](const C& c) -> std::optional<V> {
                             if (!c.m_title.m_caption) return std::nullopt;
                             return V::String(*c.m_title.m_caption);
                         },
                         [](C& c, const V& v) { c.m_title.m_caption = DesignText(v); }});
            l.push_back({QStringLiteral("Title.Color"),
                         [](const C& c) -> std::optional<V> {
                             if (!c.m_title.m_color) return std::nullopt;
                             return ColorText(*c.m_title.m_color);
                         },
                         [](C& c, const V& v) { c.m_title.m_color = ColorOf(v); }});
            AddFont<C>(
                l, QStringLiteral("Title.Font."), [](const C& c) { return c.m_title.m_font; },
                [](C& c) -> QFont& {
                    // As with the column's font, the title starts from the font it shows now, and
                    // the parts read afterwards change that copy.
                    if (!c.m_title.m_font) c.m_title.m_font = c.m_title.Font();
                    return *c.m_title.m_font;
                },
                [](C& c) -> QColor& { return c.m_title.FontColor; });
            l.push_back({QStringLiteral("Width"),
                         [](const C& c) -> std::optional<V> {
                             if (!c.m_width) return std::nullopt;
                             return V::Integer(*c.m_width);
                         },
                         [](C& c, const V& v) {
                             const int64_t n = DesignInteger(v);
                             // 0 is accepted as a width and 10000 is the widest; negative numbers
                             // are refused. The test comes before the narrowing to int.
                             if (n < 0 || n > 10000) InvalidDesignValue();
                             c.m_width = static_cast<int>(n);
                         }});
            l.push_back({QStringLiteral("Visible"),
                         [](const C& c) -> std::optional<V> {
                             // Only a hidden column writes this property. An item without it
                             // leaves the column as TColumn creates it.
                             if (c.m_visible) return std::nullopt;
                             return V::Boolean(false);
                         },
                         [](C& c, const V& v) { c.m_visible = DesignBoolean(v); }});
            return l;
        }();
        return list;
    }

    // A column set on a grid whose columns follow the dataset makes them
    // the grid's own: then they are written.
    static bool Customized(const TDBGridColumns& columns)
    {
        // Columns that are already the grid's own are stored even if nothing but the field names
        // is set, since their choice and order are the user's layout.
        if (!columns.FollowsDataSet()) return true;
        // Built columns carry only their field name.
        for (int i = 0; i < columns.Count(); ++i)
            if (StoredItemOf(*columns.Item(i), Column()).properties.size() > 1) return true;
        // For example, columns holding just FieldName have one property each and end here, so
        // nothing is stored. One column with FieldName and Width has two, and then the whole
        // collection is written.
        return false;
    }

    static std::optional<V> Read(const TkxBaseDBGrid* grid)
    {
        if (!grid) return std::nullopt;
        // The cast selects the changeable collection because there the name Columns gives access
        // to the TColumn objects. Nothing is altered through it.
        const TDBGridColumns& columns = const_cast<TkxBaseDBGrid*>(grid)->Columns();
        if (!Customized(columns)) return std::nullopt;
        V v;
        v.kind = Kind::Collection;
        // Once the columns are customized each of them is written, in grid order, also those with
        // nothing but a field name. Reading clears the grid first, so a column left out here would
        // be lost.
        for (int i = 0; i < columns.Count(); ++i) v.items.push_back(StoredItemOf(*columns.Item(i), Column()));
        return v;
    }

    // Reads the whole collection aside first: a faulty item leaves the
    // grid's columns as they were. An empty collection makes the columns
    // follow the dataset again.
    static void Write(TkxBaseDBGrid* grid, const V& v)
    {
        // An object without a grid, such as a storage not yet tied to one, ignores the value
        // instead of failing, before its kind is even looked at.
        if (!grid) return;
        if (v.kind != Kind::Collection) InvalidDesignValue();
        std::vector<std::unique_ptr<TColumn>> read;
        for (const TkxTextItem& item : v.items) {
            // The column is given the grid but is not part of its collection yet. It belongs to
            // the local list, which frees it at the end or when a later item fails.
            auto column = std::make_unique<TColumn>(grid);
            ReadStoredItem(*column, item, Column());
            read.push_back(std::move(column));
        }
        TDBGridColumns& columns = grid->Columns();
        // Reached only when all items were read without a fault. Clear destroys nothing the loop
        // below needs, because the new columns are still held in read.
        columns.Clear();
        for (const auto& source : read) {
            TColumn* column = columns.Add();
            Assign(*column, *source);
            // Setting the field name last lays the grid out with the rest.
            column->SetFieldName(source->m_fieldName);
        }
    }

    // Copies every stored property except the field name, which Write sets last through
    // SetFieldName. A property added to Column() must be added here too, or it would be read from
    // the design and then dropped.
    static void Assign(TColumn& to, const TColumn& from)
    {
        to.m_alignment = from.m_alignment;
        to.m_color = from.m_color;
        to.m_font = from.m_font;
        to.FontColor = from.FontColor;
        to.m_width = from.m_width;
        to.m_visible = from.m_visible;
        to.m_readOnly = from.m_readOnly;
        to.PickList = from.PickList;
        to.ButtonStyle = from.ButtonStyle;
        to.DropDownRows = from.DropDownRows;
        to.m_title.m_caption = from.m_title.m_caption;
        to.m_title.m_alignment = from.m_title.m_alignment;
        to.m_title.m_color = from.m_title.m_color;
        to.m_title.m_font = from.m_title.m_font;
        to.m_title.FontColor = from.m_title.FontColor;
    }
};

namespace {

// The function passed in finds the grid of an object, so the same reading and writing serve a grid
// itself and a storage that merely points to one.
TkxPropertyAccess ColumnsAccess(std::function<TkxBaseDBGrid*(const QObject*)> grid)
{
    return {QStringLiteral("Columns"), [grid](const QObject* o) { return TGridColumnsText::Read(grid(o)); },
            [grid](QObject* o, const V& v) { TGridColumnsText::Write(grid(o), v); }};
}

// The height, name and style of a grid's font (title: its title font)
// under prefix.
void RegisterFont(const QMetaObject& meta, const QString& prefix, std::function<TkxCustomDBGrid*(const QObject*)> grid,
                  bool title)
{
    // Chooses between the title font and the row font once for reading and writing. Unlike
    // AddFont, this function registers no Color part.
    auto fontOf = [title](const TkxCustomDBGrid* g) { return title ? g->TitleFont() : g->GridFont(); };
    auto part = [&](const char* name, std::function<V(const QFont&)> read, std::function<void(QFont&, const V&)> write) {
        RegisterComponentProperty(meta, {prefix + QLatin1StringView(name),
                                         [grid, fontOf, read](const QObject* o) -> std::optional<V> {
                                             const TkxCustomDBGrid* g = grid(o);
                                             // Without a grid nothing is written for the font, and
                                             // the writer below ignores what it is given.
                                             if (!g) return std::nullopt;
                                             return read(fontOf(g));
                                         },
                                         [grid, fontOf, write, title](QObject* o, const V& v) {
                                             TkxCustomDBGrid* g = grid(o);
                                             if (!g) return;
                                             // The grid takes whole fonts only, so each part is
                                             // changed in a copy of the current font and the copy
                                             // is set. A design with Height, Name and Style sets
                                             // the font three times, each time building on the
                                             // part before.
                                             QFont f = fontOf(g);
                                             write(f, v);
                                             title ? g->SetTitleFont(f) : g->SetGridFont(f);
                                         }});
    };
    part(
        "Height", [](const QFont& f) { return V::Integer(FontHeight(f)); },
        [](QFont& f, const V& v) { SetFontHeight(f, DesignInteger(v)); });
    part(
        "Name", [](const QFont& f) { return V::String(f.family()); }, [](QFont& f, const V& v) { f.setFamily(DesignText(v)); });
    part("Style", &FontStyleText, &SetFontStyle);
}

} // namespace

void RegisterGridClasses()
{
    // Makes repeated calls harmless, also from several threads: the classes and properties are
    // registered once per process.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterComponentClass(TkxDBGrid::staticMetaObject,
                               [](QObject* parent) -> QObject* { return new TkxDBGrid(qobject_cast<QWidget*>(parent)); });
        // Getter and setter share this function, hence the const_cast. The static_cast does no
        // check and relies on the properties being registered for TkxCustomDBGrid, so that other
        // objects do not arrive here.
        auto gridOf = [](const QObject* o) {
            return const_cast<TkxCustomDBGrid*>(static_cast<const TkxCustomDBGrid*>(o));
        };
        RegisterFont(TkxCustomDBGrid::staticMetaObject, QStringLiteral("TitleFont."), gridOf, true);
        RegisterComponentProperty(TkxCustomDBGrid::staticMetaObject,
                                  ColumnsAccess([gridOf](const QObject* o) -> TkxBaseDBGrid* { return gridOf(o); }));

        // A storage made from a design starts without a grid. Its properties then write nothing
        // and ignore what is read until an object with a grid is used.
        RegisterComponentClass(TkxGridStorage::staticMetaObject,
                               [](QObject* parent) -> QObject* { return new TkxGridStorage(nullptr, parent); });
        // Grid() comes from a QPointer and turns to nullptr when the grid is destroyed, which the
        // accessors treat like a storage without a grid.
        auto storageGrid = [](const QObject* o) { return static_cast<const TkxGridStorage*>(o)->Grid(); };
        RegisterFont(TkxGridStorage::staticMetaObject, QStringLiteral("TitleFont."), storageGrid, true);
        RegisterFont(TkxGridStorage::staticMetaObject, QStringLiteral("Font."), storageGrid, false);
        RegisterComponentProperty(
            TkxGridStorage::staticMetaObject,
            ColumnsAccess([storageGrid](const QObject* o) -> TkxBaseDBGrid* { return storageGrid(o); }));
    });
}
