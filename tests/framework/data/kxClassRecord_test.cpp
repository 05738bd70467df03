/*
 * Checks a record whose typed fields keep their values as formatted text, and which is written to
 * and read from one line by fixed widths, by delimiters or by both. A typed setter passes the
 * value through the field's format into its text, and the record's layout joins the texts into the
 * line; SetAsText and the typed getters go the opposite way. Many tests are tables of cases run in
 * a loop, with the input named in the failure output. The expected texts depend on format settings
 * shared by the whole process, which the fixture sets before each test and puts back afterwards.
 */
#include "framework/data/kxClassRecord.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

using FT = TkxRecordFieldType;

// Spanish settings for every test (decimal comma, thousands point, "-" as
// date separator), restored afterwards.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before they are replaced. The settings are global, so without the restoring in
        // TearDown later tests in the same process would run with the ones set here.
        m_saved = FormatSettings();
        SetFormatSettings(TkxFormatSettings{});
        // The object name is part of the message for an unknown field: "Saldo: Field not found in
        // Norma43."
        record.setObjectName(u"Norma43"_s);
    }
    void TearDown() override { SetFormatSettings(m_saved); }

    // Tests that set no Layout, such as the one on delimited pieces, rely on Delimited being the
    // default.
    TkxRecord record;

private:
    TkxFormatSettings m_saved;
};

struct FieldSpec {
    const char16_t* name;
    FT type;
    uint16_t width;
    const char16_t* format;
};

// The order of the specs is the order of the fields in the line, and the tests also reach them by
// that index.
void AddFields(TkxRecord& record, const std::vector<FieldSpec>& specs)
{
    for (const FieldSpec& s : specs)
        record.AddField(QString::fromUtf16(s.name), s.type, Variant(), QString::fromUtf16(s.format), s.width);
}

TEST_F(RecordTest, LinesAreComposedAndParsedByLayout)
{
    struct Case {
        TkxRecordLayout layout;
        QString delimiter;
        QStringList values;
        QString line;
        QStringList parsed; // values after reading the line back
    };
    const QString a300 = u"A"_s + QString(299, u' ');
    // Fixed widths pad on the right and cut on the right: "c" becomes four characters, "abcdef"
    // becomes "ab", and the padding stays in the value read back. With FixedWidthDelimited, B has
    // no width and leaves no piece in "ab;c   ". Reading hands out the pieces by position, so the
    // text written from C arrives in B and C ends up empty.
    const std::vector<Case> cases = {
        // Widths 2, 0 and 4: the field without width is neither written nor read.
        {TkxRecordLayout::FixedWidth, u"\t"_s, {u"ab"_s, u"zz"_s, u"c"_s}, u"abc   "_s, {u"ab"_s, u""_s, u"c   "_s}},
        {TkxRecordLayout::FixedWidth, u"\t"_s, {u"abcdef"_s, u""_s, u"123456"_s}, u"ab1234"_s,
         {u"ab"_s, u""_s, u"1234"_s}},
        {TkxRecordLayout::FixedWidthDelimited, u";"_s, {u"ab"_s, u"zz"_s, u"c"_s}, u"ab;c   "_s,
         {u"ab"_s, u"c   "_s, u""_s}},
        {TkxRecordLayout::Delimited, u"\t"_s, {u"ab"_s, u""_s, u"c"_s}, u"ab\t\tc"_s, {u"ab"_s, u""_s, u"c"_s}},
        {TkxRecordLayout::Delimited, u"||"_s, {u"x"_s, u"2"_s, u""_s}, u"x||2||"_s, {u"x"_s, u"2"_s, u""_s}},
    };
    for (const Case& c : cases) {
        TkxRecord r;
        r.Layout = c.layout;
        r.Delimiter = c.delimiter;
        AddFields(r, {{u"A", FT::Text, 2, u""}, {u"B", FT::Text, 0, u""}, {u"C", FT::Text, 4, u""}});
        for (int i = 0; i < 3; ++i) r.Fields()[i]->SetValue(c.values[i]);
        EXPECT_EQ(r.GetAsText(), c.line) << c.line.toStdString();
        // The record still holds the values it was written from, so a field that gets nothing from
        // the line has to be emptied: in the first case B goes from "zz" to empty.
        r.SetAsText(c.line);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Fields()[i]->Value(), c.parsed[i]) << c.line.toStdString() << " #" << i;
    }
}

TEST_F(RecordTest, FixedWidthFieldsArePaddedWhateverTheNumberOfBlanks)
{
    struct Case {
        uint16_t width;
        QString value;
    };
    // The blanks needed are 9, 254, 256, 298 and 999, on both sides of 255, the largest count one
    // byte can hold. The ñ counts as one character of the width.
    const std::vector<Case> cases = {{10, u"x"_s}, {255, u"x"_s}, {256, u""_s}, {300, u"xy"_s}, {1000, u"ñ"_s}};
    for (const Case& c : cases) {
        TkxRecord r;
        r.Layout = TkxRecordLayout::FixedWidth;
        AddFields(r, {{u"Long", FT::Text, c.width, u""}, {u"Next", FT::Text, 3, u""}});
        r.FieldByName(u"Long"_s)->SetValue(c.value);
        r.FieldByName(u"Next"_s)->SetValue(u"END"_s);
        const QString line = r.GetAsText();
        // Next follows directly after Long, so a wrong amount of padding shows in the length (300
        // + 3 = 303) as well as in the place of END.
        ASSERT_EQ(line.size(), c.width + 3) << c.width;
        EXPECT_EQ(line.mid(c.width), u"END"_s) << c.width;

        TkxRecord back;
        back.Layout = TkxRecordLayout::FixedWidth;
        AddFields(back, {{u"Long", FT::Text, c.width, u""}, {u"Next", FT::Text, 3, u""}});
        back.SetAsText(line);
        // Trimmed because the padding comes back as part of the value.
        EXPECT_EQ(back.FieldByName(u"Long"_s)->Value().trimmed(), c.value);
        EXPECT_EQ(back.FieldByName(u"Next"_s)->Value(), u"END"_s);
    }
}

TEST_F(RecordTest, FixedWidthWithDelimitersStartsWithOneWhenTheFirstFieldHasNoWidth)
{
    record.Layout = TkxRecordLayout::FixedWidthDelimited;
    record.Delimiter = u"|"_s;
    AddFields(record, {{u"A", FT::Text, 0, u""}, {u"B", FT::Text, 3, u""}, {u"C", FT::Text, 2, u""}});
    record.FieldByName(u"B"_s)->SetValue(u"x"_s);
    record.FieldByName(u"C"_s)->SetValue(u"yz"_s);
    // A writes no text, but the delimiter after it is kept. The line therefore has three pieces
    // and each value returns to its own field, unlike the case of a middle field without width in
    // the first test.
    EXPECT_EQ(record.GetAsText(), u"|x  |yz"_s);
    record.SetAsText(record.GetAsText());
    EXPECT_EQ(record.FieldByName(u"A"_s)->Value(), QString());
    EXPECT_EQ(record.FieldByName(u"B"_s)->Value(), u"x  "_s);
    EXPECT_EQ(record.FieldByName(u"C"_s)->Value(), u"yz"_s);
}

TEST_F(RecordTest, DelimitedPiecesBeyondTheFieldsAreIgnoredAndMissingOnesLeaveFieldsEmpty)
{
    record.Delimiter = u";"_s;
    AddFields(record, {{u"A", FT::Text, 0, u""}, {u"B", FT::Integer, 0, u""}, {u"C", FT::Text, 0, u""}});
    struct Case {
        QString line;
        QStringList values;
    };
    // The last line is split at both semicolons into "q, x" and 1. The middle piece is no number,
    // so the integer field becomes 0, whereas a piece that is empty or absent leaves it empty.
    const std::vector<Case> cases = {
        {u"a;7;c;d;e"_s, {u"a"_s, u"7"_s, u"c"_s}},
        {u"a"_s, {u"a"_s, u""_s, u""_s}},
        {u";;c"_s, {u""_s, u""_s, u"c"_s}},  // an empty piece leaves the integer empty, not "0"
        {u""_s, {u""_s, u""_s, u""_s}},
        {u"\"q;x\";1"_s, {u"\"q"_s, u"0"_s, u"1"_s}}, // quotes are not special
    };
    for (const Case& c : cases) {
        // The same record serves all cases, so old values are present each time and the reading
        // has to replace them, even when the line is empty.
        record.Fields()[0]->SetValue(u"old"_s);
        record.SetAsText(c.line);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(record.Fields()[i]->Value(), c.values[i]) << c.line.toStdString() << " #" << i;
    }
}

TEST_F(RecordTest, TypedSettersWriteTheFormattedValue)
{
    struct Case {
        FT type;
        // Formats use the comma for thousands and the point for decimals whatever the settings
        // are; the result has the characters of the settings, so "#,##0.00" gives 1.234.567,89.
        // Likewise / in a date format gives the date separator "-", unless it is quoted.
        const char16_t* format;
        // Zero sets no limit. Otherwise the formatted text is cut on the right: 5 with "000" is
        // "005", and width 2 leaves "00".
        uint16_t width;
        // Money is given in ten-thousandths: 125000 is 12.5, and 922337203685477 is
        // 92233720368.5477, which rounds to an eleven-digit number and is filled with zeros to
        // fourteen.
        Variant value;
        QString expected;
    };
    // Currency halves are rounded away from zero: 2.345 gives 2,35 and -2.345 gives -2,35, where
    // rounding to even would give 2,34. A value that rounds to zero loses its sign, as -0.004
    // does. Sections divided by semicolons are for positive, negative and zero values, and # drops
    // a digit that is not needed, along with the decimal character if none follow.
    const std::vector<Case> cases = {
        {FT::Integer, u"", 0, 42, u"42"_s},
        {FT::Integer, u"000000", 0, 42, u"000042"_s},
        {FT::Integer, u"000000", 0, -42, u"-000042"_s},
        {FT::Integer, u"#,##0", 0, 1234567, u"1.234.567"_s},
        {FT::Integer, u"000", 2, 5, u"00"_s}, // cut to the width
        {FT::Float, u"", 0, 1.5, u"1,5"_s},
        {FT::Float, u"0.00", 0, 12.345, u"12,35"_s},
        {FT::Float, u"0.00", 0, -0.004, u"0,00"_s},
        {FT::Float, u"#,##0.00", 0, 1234567.891, u"1.234.567,89"_s},
        {FT::Float, u"0.##", 0, 5.0, u"5"_s},
        {FT::Float, u"0.##", 0, 5.1, u"5,1"_s},
        {FT::Float, u"#.00", 0, 0.5, u",50"_s},
        {FT::Float, u"0.00;(0.00)", 0, -3.0, u"(3,00)"_s},
        {FT::Float, u"0.00;-0.00;'cero'", 0, 0.0, u"cero"_s},
        {FT::Float, u"00000000000000", 0, 1.0e13, u"10000000000000"_s},
        {FT::Currency, u"", 0, Money::FromUnits(125000), u"12,5"_s},
        {FT::Currency, u"0.00", 0, Money::FromUnits(23450), u"2,35"_s},
        {FT::Currency, u"0.00", 0, Money::FromUnits(-23450), u"-2,35"_s},
        {FT::Currency, u"#,##0.00 '€'", 0, Money::FromUnits(12345678900), u"1.234.567,89 €"_s},
        {FT::Currency, u"0", 0, Money::FromUnits(95000), u"10"_s},
        {FT::Currency, u"00000000000000", 0, Money::FromUnits(922337203685477), u"00092233720369"_s},
        {FT::Date, u"dd/mm/yyyy", 0, QDate(2024, 12, 31), u"31-12-2024"_s},
        {FT::Date, u"yyyymmdd", 0, QDate(2030, 1, 5), u"20300105"_s},
        {FT::Date, u"ddmmyy", 0, QDate(2024, 2, 9), u"090224"_s},
        {FT::Date, u"d.m.yy", 0, QDate(2024, 2, 9), u"9.2.24"_s},
        {FT::Date, u"dd\"/\"mm\"/\"yyyy", 6, QDate(2024, 12, 31), u"31/12/2024"_s}, // dates are not cut
        {FT::Date, u"dd mmm yyyy", 0, QDate(2024, 8, 1), u"01 ago 2024"_s},
        {FT::Boolean, u"", 0, true, u"1"_s},
        {FT::Boolean, u"", 0, false, u"0"_s},
        {FT::Text, u"", 3, u"abcdef"_s, u"abc"_s},
        {FT::Text, u"", 0, 12, u"12"_s},
    };
    for (const Case& c : cases) {
        TkxRecord r;
        TkxRecordField* f = r.AddField(u"F"_s, c.type, Variant(), QString::fromUtf16(c.format), c.width);
        // The field type decides how the Variant is converted, not the type of the value: the
        // number 12 becomes "12" in a text field.
        f->SetAsVariant(c.value);
        EXPECT_EQ(f->Value(), c.expected) << QString::fromUtf16(c.format).toStdString() << " " << c.value.ToString().toStdString();
    }
}

TEST_F(RecordTest, SetAsStringReadsTheTextByType)
{
    struct Case {
        FT type;
        const char16_t* format;
        // With a null character the decimal character of the settings applies, so "12,5" is read
        // with its comma.
        QChar decimalChar;
        QString text;
        QString value;
    };
    // Blanks around the text are dropped except in a Text field. Text that is no number gives 0,
    // but a date that does not exist, such as 31/02/2024, gives an empty value. A date is read by
    // the field's format and written again with the separator of the settings. For a Boolean any
    // number other than zero should count as true, here 2, and "S" is false.
    const std::vector<Case> cases = {
        {FT::Text, u"", {}, u" a b "_s, u" a b "_s},
        {FT::Integer, u"", {}, u" 42 "_s, u"42"_s},
        {FT::Integer, u"", {}, u"4x"_s, u"0"_s},
        {FT::Integer, u"00000", {}, u"00042"_s, u"00042"_s},
        {FT::Float, u"", u'.', u"12.5"_s, u"12,5"_s},
        {FT::Float, u"", {}, u"12,5"_s, u"12,5"_s},
        {FT::Float, u"0.00", u'.', u"-1234.567"_s, u"-1234,57"_s},
        {FT::Currency, u"0.00", u'.', u"1234.5"_s, u"1234,50"_s},
        {FT::Currency, u"", {}, u"abc"_s, u"0"_s},
        {FT::Date, u"dd/mm/yy", {}, u"31/12/24"_s, u"31-12-24"_s},
        {FT::Date, u"yyyymmdd", {}, u"20241231"_s, u"20241231"_s},
        {FT::Date, u"dd/mm/yyyy", {}, u"31/02/2024"_s, u""_s},
        {FT::Boolean, u"", {}, u" 2 "_s, u"1"_s},
        {FT::Boolean, u"", {}, u"S"_s, u"0"_s},
        {static_cast<FT>(9), u"", {}, u"  x  "_s, u"x"_s},
    };
    for (const Case& c : cases) {
        TkxRecord r;
        r.DecimalChar = c.decimalChar;
        TkxRecordField* f = r.AddField(u"F"_s, c.type, Variant(), QString::fromUtf16(c.format), 0);
        // Makes sure that failing input also replaces the value and does not leave the former one
        // in place.
        f->SetValue(u"previous"_s);
        f->SetAsString(c.text);
        EXPECT_EQ(f->Value(), c.value) << c.text.toStdString();
    }
}

TEST_F(RecordTest, PointDecimalsAreReadUnderACommaLocale)
{
    record.DecimalChar = u'.';
    TkxRecordField* f = record.AddField(u"Importe"_s, FT::Float, Variant(), QString(), 0);
    // The point is only the way the number is written in the input; the field stores it with the
    // comma of the settings, and the getter reads that.
    f->SetAsString(u"12.5"_s);
    EXPECT_DOUBLE_EQ(f->GetAsFloat(), 12.5);
    EXPECT_EQ(f->Value(), u"12,5"_s);
    // A value that still holds the file's decimal character reads with the locale's.
    f->SetValue(u"7.25"_s);
    EXPECT_EQ(f->GetAsString(), u"7,25"_s);
    TkxRecordField* money = record.AddField(u"Saldo"_s, FT::Currency, Variant(), QString(), 0);
    money->SetAsString(u"-1234.56"_s);
    EXPECT_EQ(money->GetAsCurrency(), Money::FromUnits(-12345600));
}

TEST_F(RecordTest, GettersReadTheValueByType)
{
    // The initial value is converted by the field type as well: the text "17" comes back as the
    // number 17.
    TkxRecordField* i = record.AddField(u"I"_s, FT::Integer, u"17"_s, QString(), 0);
    TkxRecordField* f = record.AddField(u"F"_s, FT::Float, 2.5, QString(), 0);
    TkxRecordField* c = record.AddField(u"C"_s, FT::Currency, Money::FromUnits(12345), u"0.00"_s, 0);
    TkxRecordField* d = record.AddField(u"D"_s, FT::Date, QDate(2024, 6, 15), u"ddmmyyyy"_s, 0);
    TkxRecordField* b = record.AddField(u"B"_s, FT::Boolean, true, QString(), 0);
    TkxRecordField* t = record.AddField(u"T"_s, FT::Text, u"hola"_s, QString(), 0);
    // Field names are found without regard to case, here "i" for I.
    EXPECT_EQ(record.GetValue(u"i"_s), Variant(17));
    EXPECT_EQ(record.GetValue(u"F"_s), Variant(2.5));
    EXPECT_EQ(c->GetAsVariant().Type(), TVarType::Money);
    // The field keeps only its text, so decimals the format does not show are lost: 1.2345 is
    // stored as 1,23.
    EXPECT_EQ(c->GetAsCurrency(), Money::FromUnits(12300)); // 1,23 written with two decimals
    EXPECT_EQ(d->GetAsDate(), QDate(2024, 6, 15));
    EXPECT_EQ(record.GetValue(u"d"_s).ToDateTime().date(), QDate(2024, 6, 15));
    EXPECT_TRUE(b->GetAsBoolean());
    EXPECT_EQ(record.GetValue(u"T"_s), Variant(u"hola"_s));
    EXPECT_EQ(i->GetAsInteger(), 17);
    EXPECT_DOUBLE_EQ(f->GetAsFloat(), 2.5);
    EXPECT_EQ(t->GetAsString(), u"hola"_s);

    // SetValue takes the text without checking it. The failure shows on reading, as an invalid
    // date from GetAsDate and as Null from GetValue.
    d->SetValue(u"xx"_s);
    EXPECT_FALSE(d->GetAsDate().isValid());
    EXPECT_TRUE(record.GetValue(u"D"_s).IsNull());
}

TEST_F(RecordTest, SetAsVariantEmptiesOnNullAndLeavesZeroWhenTheValueDoesNotConvert)
{
    TkxRecordField* i = record.AddField(u"I"_s, FT::Integer, 5, QString(), 0);
    TkxRecordField* d = record.AddField(u"D"_s, FT::Date, Variant(), u"ddmmyy"_s, 0);
    TkxRecordField* t = record.AddField(u"T"_s, FT::Text, u"x"_s, QString(), 0);
    // Null means "no value" and empties the field, while a value that cannot be converted leaves
    // "0".
    i->SetAsVariant(Variant::Null());
    EXPECT_EQ(i->Value(), QString());
    i->SetAsVariant(u"no es un número"_s);
    EXPECT_EQ(i->Value(), u"0"_s);
    d->SetAsVariant(u"mañana"_s);
    // A date field gets "0" too, which differs from SetAsString, where an impossible date empties
    // the field.
    EXPECT_EQ(d->Value(), u"0"_s);
    t->SetAsVariant(Variant::Null());
    EXPECT_EQ(t->Value(), QString());
}

TEST_F(RecordTest, DateFieldKeepsTheWholeDateButTheFixedLineCutsIt)
{
    record.Layout = TkxRecordLayout::FixedWidth;
    TkxRecordField* d = record.AddField(u"Fecha"_s, FT::Date, Variant(), u"dd/mm/yyyy"_s, 6);
    d->SetAsDate(QDate(2024, 12, 31));
    EXPECT_EQ(d->Value(), u"31-12-2024"_s);
    // The value has ten characters and the width is 6. The cut is made while the line is composed,
    // so the field itself still holds the full date.
    EXPECT_EQ(record.GetAsText(), u"31-12-"_s);
}

TEST_F(RecordTest, NamesAndFormatsAreChecked)
{
    // The blanks around the name are removed before it is checked and stored; a blank inside it is
    // refused, as is a digit at the start.
    TkxRecordField* f = record.AddField(u"  Cuenta  "_s, FT::Integer, Variant(), QString(), 0);
    EXPECT_EQ(f->FieldName(), u"Cuenta"_s);
    EXPECT_EQ(record.FindField(u"CUENTA"_s), f);
    EXPECT_EQ(record.FindField(u"Otra"_s), nullptr);

    struct Case {
        std::function<void()> action;
        QString message;
    };
    // The messages are compared in full. A format is refused for Text and Boolean fields, and
    // AddField reports that by raising.
    const std::vector<Case> cases = {
        {[&] { record.FieldByName(u"Saldo"_s); }, u"Saldo: Field not found in Norma43."_s},
        {[&] { f->SetFieldName(u"1Cuenta"_s); }, u"1Cuenta: Invalid FieldName inTkxRecordField."_s},
        {[&] { f->SetFieldName(u"Cuenta bancaria"_s); }, u"Cuenta bancaria: Invalid FieldName inTkxRecordField."_s},
        {[&] { record.AddField(u"Nombre"_s, FT::Text, Variant(), u"0.00"_s, 0); },
         u"Nombre: Format not valid for this Field inTkxRecordField."_s},
        {[&] { record.AddField(u"Activo"_s, FT::Boolean, Variant(), u"0"_s, 0); },
         u"Activo: Format not valid for this Field inTkxRecordField."_s},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << "no exception: " << c.message.toStdString();
        } catch (const EkxBase& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(record.Fields().Count(), 1); // failed fields are not added
    // The refused names above did not replace the valid one.
    EXPECT_EQ(f->FieldName(), u"Cuenta"_s);

    f->SetFormat(u"000"_s);
    f->SetFormat(QString()); // ignored
    EXPECT_EQ(f->Format(), u"000"_s);
    // A name of blanks only is trimmed to an empty one, which is accepted; the display name then
    // falls back to the class name.
    f->SetFieldName(u"  "_s);
    EXPECT_EQ(f->GetDisplayName(), u"TkxRecordField"_s);
}

TEST_F(RecordTest, AssignCopiesLayoutValueAndData)
{
    QObject target;
    TkxRecordField* source = record.AddField(u"Importe"_s, FT::Currency, Money::FromInt(3), u"0.00"_s, 8);
    source->Data = &target;
    TkxRecord other;
    // Starts without a name and differs from the source in type, width, format and value, so each
    // check below can pass only if Assign copied that part.
    TkxRecordField* copy = other.AddField(QString(), FT::Text, Variant(), QString(), 0);
    copy->Assign(*source);
    EXPECT_EQ(copy->FieldName(), u"Importe"_s);
    EXPECT_EQ(copy->FieldType, FT::Currency);
    EXPECT_EQ(copy->Width, 8);
    EXPECT_EQ(copy->Format(), u"0.00"_s);
    EXPECT_EQ(copy->Value(), u"3,00"_s);
    // Only the pointer is copied; both fields refer to the same object.
    EXPECT_EQ(copy->Data, &target);
}

TEST_F(RecordTest, FieldsAreDefinedFromOneCharacterDelimitersOfASampleLine)
{
    struct Case {
        QString delimiter;
        QString line;
        int fields;
    };
    // The number of fields is the number of delimiters, not of pieces: "a;b;c" has two and gives
    // two fields, and a final semicolon adds a third. A delimiter of two characters defines none.
    const std::vector<Case> cases = {
        {u";"_s, u"a;b;c"_s, 2}, {u";"_s, u"a;b;c;"_s, 3}, {u";"_s, u"abc"_s, 0}, {u";;"_s, u"a;;b;;c"_s, 0},
    };
    for (const Case& c : cases) {
        record.Delimiter = c.delimiter;
        // This field has to disappear in every case, also when the line defines no fields at all.
        record.AddField(u"Viejo"_s, FT::Integer, Variant(), QString(), 0);
        record.DefineFieldsFromLine(c.line);
        // Stops the test on a wrong count, because the loop below uses it to index the fields.
        ASSERT_EQ(record.Fields().Count(), c.fields) << c.line.toStdString();
        for (int i = 0; i < c.fields; ++i) {
            EXPECT_EQ(record.Fields()[i]->FieldType, FT::Text);
            EXPECT_TRUE(record.Fields()[i]->FieldName().isEmpty());
        }
    }
}

// A bank-style layout written to Windows-1252 bytes and read back field by field.
TEST_F(RecordTest, LayoutsRoundTripThroughWindows1252Lines)
{
    for (TkxRecordLayout layout :
         {TkxRecordLayout::Delimited, TkxRecordLayout::FixedWidth, TkxRecordLayout::FixedWidthDelimited}) {
        // Writer and reader are set up alike but are separate records, so values can reach the
        // reader only through the line. Each width holds the whole formatted text, since a cut
        // value could not be read back.
        const auto makeRecord = [layout](TkxRecord& r) {
            r.Layout = layout;
            r.Delimiter = u";"_s;
            r.DecimalChar = u'.';
            r.AddField(u"Clave"_s, FT::Integer, Variant(), u"00"_s, 2);
            r.AddField(u"Nombre"_s, FT::Text, Variant(), QString(), 20);
            r.AddField(u"Importe"_s, FT::Currency, Variant(), u"0.00"_s, 12);
            r.AddField(u"Fecha"_s, FT::Date, Variant(), u"yyyymmdd"_s, 8);
            r.AddField(u"Cargo"_s, FT::Boolean, Variant(), QString(), 1);
            r.AddField(u"Tipo"_s, FT::Float, Variant(), u"0.000"_s, 8);
        };
        TkxRecord out, in;
        makeRecord(out);
        makeRecord(in);
        out.FieldByName(u"Clave"_s)->SetAsInteger(22);
        // 19 characters for a width of 20. Each of them, the euro sign included, is one byte in
        // Windows-1252, so widths in characters and in bytes agree.
        out.FieldByName(u"Nombre"_s)->SetAsString(u"Muñoz y Peñíscola €"_s);
        out.FieldByName(u"Importe"_s)->SetAsCurrency(Money::FromUnits(-12345670));
        out.FieldByName(u"Fecha"_s)->SetAsDate(QDate(2030, 3, 1));
        out.FieldByName(u"Cargo"_s)->SetAsBoolean(true);
        out.FieldByName(u"Tipo"_s)->SetAsFloat(0.125);

        const QByteArray bytes = ToWindows1252(out.GetAsText());
        in.SetAsText(FromWindows1252(bytes));
        EXPECT_EQ(in.GetValue(u"Clave"_s), Variant(22));
        // Trimmed because the layouts with widths add a blank to fill 20 characters.
        EXPECT_EQ(in.GetValue(u"Nombre"_s).ToString().trimmed(), u"Muñoz y Peñíscola €"_s);
        // -1234.5670 is written with two decimals as -1234,57, which reads back as -12345700
        // units.
        EXPECT_EQ(in.FieldByName(u"Importe"_s)->GetAsCurrency(), Money::FromUnits(-12345700));
        EXPECT_EQ(in.FieldByName(u"Fecha"_s)->GetAsDate(), QDate(2030, 3, 1));
        EXPECT_TRUE(in.FieldByName(u"Cargo"_s)->GetAsBoolean());
        // 0.125 fits the three decimals of the format and is exact in binary, so nothing is lost
        // on the way.
        EXPECT_DOUBLE_EQ(in.FieldByName(u"Tipo"_s)->GetAsFloat(), 0.125);
    }
}

} // namespace
