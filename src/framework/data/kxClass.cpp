/*
 * Keeps two owning lists, the preset filters and the module catalogue, and converts texts to
 * variant arrays and dates. Both lists hold their entries through unique pointers, hand out plain
 * pointers to them and destroy them in Clear. Module codes are upper-cased both when stored and
 * when sought, so letter case does not matter. TextToDateFmt takes the field order from the
 * format, reads the numbers by separator or by fixed position, completes the year and lets QDate
 * judge the result.
 */
#include "framework/data/kxClass.h"

#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"

// ---------------------------------------------------------------------------
// Preset field filters

void TkxFieldFilter::Assign(const TkxFieldFilter& source)
{
    // m_collection is left alone: the target stays tied to the collection it was created with.
    Expression = source.Expression;
    FieldName = source.FieldName;
    TableName = source.TableName;
}

TkxFieldFilters::TkxFieldFilters() = default;
TkxFieldFilters::~TkxFieldFilters() = default;

TkxFieldFilter* TkxFieldFilters::Add(const QString& tableName, const QString& fieldName, const QString& expression)
{
    // Each filter is allocated on its own, so the returned pointer stays valid when the vector
    // grows, until Clear or the end of the collection.
    auto filter = std::make_unique<TkxFieldFilter>(this);
    filter->TableName = tableName;
    filter->FieldName = fieldName;
    filter->Expression = expression;
    m_items.push_back(std::move(filter));
    return m_items.back().get();
}

TkxFieldFilter* TkxFieldFilters::GetItem(int index) const
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and ends
    // the same way.
    return m_items.at(static_cast<size_t>(index)).get();
}

void TkxFieldFilters::Clear()
{
    // Destroys the filters, so pointers obtained from Add or GetItem must not be used afterwards.
    m_items.clear();
}

// ---------------------------------------------------------------------------
// Module catalogue

TkxModulesCollection::TkxModulesCollection() = default;
TkxModulesCollection::~TkxModulesCollection() = default;

TkxModule* TkxModulesCollection::Add(uint8_t level, const QString& code, const QString& caption, uint8_t restricted,
                                     uint8_t access, uint8_t visible)
{
    auto module = std::make_unique<TkxModule>();
    module->Level = level;
    // Find compares with ==, so it depends on this upper-casing.
    module->Code = code.toUpper();
    module->Caption = caption;
    module->Restricted = restricted;
    module->Access = access;
    module->Visible = visible;
    m_items.push_back(std::move(module));
    return m_items.back().get();
}

TkxModule* TkxModulesCollection::GetItem(int index) const
{
    return m_items.at(static_cast<size_t>(index)).get();
}

void TkxModulesCollection::Clear()
{
    m_items.clear();
}

TkxModule* TkxModulesCollection::Find(const QString& code) const
{
    const QString wanted = code.toUpper();
    for (const auto& module : m_items)
        if (module->Code == wanted) return module.get();
    return nullptr;
}

TkxModulesCollection& ModulesCollection()
{
    // Constructed at the first call and shared by all callers, so a change made through one
    // reference is seen through the others.
    static TkxModulesCollection catalogue;
    return catalogue;
}

// ---------------------------------------------------------------------------
// Variant helpers

QString VarToStrJoined(const Variant& value, const QString& separator)
{
    if (!value.IsArray()) return value.ToString();
    QStringList texts;
    for (const Variant& element : value.ToArray()) texts << element.ToString();
    return texts.join(separator);
}

Variant TextToVariantArray(const QString& text, QChar separator)
{
    // Three kinds of result leave here: Null for an empty text, the untrimmed text itself without
    // a separator, and otherwise an array of at least two elements. With ";" the text "a; b;"
    // gives "a", "b" and an unassigned element, while the gap in "a;;b" gives an empty string.
    if (text.isEmpty()) return Variant::Null();
    if (!text.contains(separator)) return Variant(text);
    const QStringList pieces = text.split(separator, Qt::KeepEmptyParts);
    VariantList values;
    values.reserve(pieces.size());
    for (const QString& piece : pieces) values << Variant(piece.trimmed());
    // Nothing follows a trailing separator: its element stays unassigned.
    if (text.endsWith(separator)) values.back() = Variant();
    return VarArrayOf(std::move(values));
}

// ---------------------------------------------------------------------------
// Dates

namespace {

enum class TDateOrder { MDY, DMY, YMD };

// Only the first deciding letter counts and other characters are skipped: "dd/mm/yyyy" stops at
// its first "d".
TDateOrder DateOrderOfFormat(const QString& format)
{
    for (QChar c : format) {
        switch (c.toUpper().unicode()) {
        case u'D': return TDateOrder::DMY;
        case u'E':
        case u'Y': return TDateOrder::YMD;
        case u'M': return TDateOrder::MDY;
        default: break;
        }
    }
    return TDateOrder::MDY;
}

// Reads a number at pos after skipping blanks: digits are taken while the
// value stays below 1000, so at most four. False when no digit stands there.
bool ReadDateNumber(const QString& text, qsizetype& pos, int& value)
{
    while (pos < text.size() && text[pos] == u' ') ++pos;
    // isDigit also accepts digits of other scripts; the limit of 127 refuses them, since the loop
    // below reads only "0" to "9".
    if (pos >= text.size() || !text[pos].isDigit() || text[pos].unicode() > 127) return false;
    value = 0;
    while (pos < text.size() && value < 1000 && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return true;
}

bool ReadSeparator(const QString& text, qsizetype& pos, QChar separator)
{
    // Blanks are not skipped here, so "1/ 2" can be read but "1 /2" cannot.
    if (pos >= text.size() || text[pos] != separator) return false;
    ++pos;
    return true;
}

} // namespace

bool TextToDateFmt(const QString& text, const QString& format, QDate& date)
{
    // Cleared first, so that every early return leaves a null date.
    date = QDate();
    if (text.isEmpty()) return false;
    const TDateOrder order = DateOrderOfFormat(format);
    // A slash anywhere takes precedence over a hyphen; a null QChar selects the fixed positions.
    const QChar separator = text.contains(u'/') ? u'/' : (text.contains(u'-') ? u'-' : QChar());

    int day = 0, month = 0, year = 0;
    if (!separator.isNull()) {
        qsizetype pos = 0;
        int first = 0, second = 0;
        if (!ReadDateNumber(text, pos, first) || !ReadSeparator(text, pos, separator) ||
            !ReadDateNumber(text, pos, second))
            return false;
        if (!ReadSeparator(text, pos, separator)) {
            // Without a third number a year-first format also reads month and day: "5/3" is 5
            // March for day-month-year and 3 May for the other orders.
            year = CurrentYear();
            if (order == TDateOrder::DMY) {
                day = first;
                month = second;
            } else {
                month = first;
                day = second;
            }
        } else {
            int third = 0;
            // A second separator demands a third number, so "5/3/" is refused and does not take
            // the current year.
            if (!ReadDateNumber(text, pos, third)) return false;
            switch (order) {
            case TDateOrder::MDY: month = first; day = second; year = third; break;
            case TDateOrder::DMY: day = first; month = second; year = third; break;
            case TDateOrder::YMD: year = first; month = second; day = third; break;
            }
        }
    } else {
        // mid returns what is there when fewer characters remain. In day-month-year order
        // "05032024" gives the year 2024, and "050324" gives 24, which the two-digit-year step
        // below completes.
        const auto piece = [&text](int start, int length) { return StrToIntZero(text.mid(start, length)); };
        switch (order) {
        case TDateOrder::MDY: month = piece(0, 2); day = piece(2, 2); year = piece(4, 4); break;
        case TDateOrder::DMY: day = piece(0, 2); month = piece(2, 2); year = piece(4, 4); break;
        case TDateOrder::YMD:
            // Here the year stands first, so its width moves the month and day: "20240305" needs
            // "YYYY", and "240305" the shorter layout.
            if (format.startsWith(QStringLiteral("YYYY"), Qt::CaseInsensitive)) {
                year = piece(0, 4); month = piece(4, 2); day = piece(6, 2);
            } else {
                year = piece(0, 2); month = piece(2, 2); day = piece(4, 2);
            }
            break;
        }
    }
    // Two-digit years follow the program's two-digit-year window, so that a due
    // date a few years ahead is not read a century back.
    if (year < 100) year = TwoDigitYearToYear(year);
    // The numbers have not been checked for range until now; a month 13 or a 30 February ends
    // here, with date still null.
    if (!QDate::isValid(year, month, day)) return false;
    date = QDate(year, month, day);
    return true;
}

int CurrentYear()
{
    // Nothing is kept between calls, so a date without a year is completed from what CurrentDate
    // reports at that moment.
    return CurrentDate().year();
}
