// Amounts and dates in words, the date-time formatter, the absolute value
// and the table of report functions.
#include "framework/reports/kxReportFunctions.h"

#include "framework/data/kxExceptions.h"

#include <QDate>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Checks Numero2Letras with a fixed table of amounts, at its rounding and range limits, and
// against an outside Python program, then checks the report functions that take a VariantList and
// return a TkxReportResult. Language 1 is Spanish and 2 is Catalan; gender 1 is masculine and 2 is
// feminine. Two kinds of failure are kept apart: missing or unusable arguments give an error
// result, while an unknown language or an amount out of range throws EStop. The last test reaches
// the same functions by name through TkxReportFunctions. The tests share no changing state, so
// their order is free.
struct WordsCase {
    const char* value; // an amount as text, read as Money
    int language;
    int gender;
    const char* expected;
};

// Goes through text so that amounts such as 1.996 are not first bent by a double. The result is
// dereferenced at once, so the text must be a valid amount with a point as decimal mark.
Money M(const char* text) { return *Money::FromSqlText(QString::fromUtf8(text)); }

// Gender reaches the units, hundreds, thousands and hundredths but not the count of millions:
// 2500000.75 in feminine is DOS MILLONES QUINIENTAS MIL. The decimals are read as two digits, so
// 0.5 is 50 hundredths, CINCUENTA. The sign is decided after rounding: -0.004 becomes zero and
// gets no MENOS.
const WordsCase kWords[] = {
    {"1", 1, 1, "UNO"}, {"1", 1, 2, "UNA"}, {"1", 2, 1, "UN"}, {"1", 2, 2, "UNA"},
    {"2", 1, 1, "DOS"}, {"2", 1, 2, "DOS"}, {"2", 2, 1, "DOS"}, {"2", 2, 2, "DUES"},
    {"16", 1, 1, "DIECISEIS"}, {"16", 2, 1, "SETZE"},
    {"21", 1, 1, "VEINTIUNO"}, {"21", 1, 2, "VEINTIUNA"}, {"21", 2, 1, "VINT-I-UN"}, {"21", 2, 2, "VINT-I-UNA"},
    {"31", 1, 1, "TREINTA Y UNO"}, {"31", 2, 1, "TRENTA-UN"},
    {"100", 1, 1, "CIEN"}, {"100", 2, 1, "CENT"},
    {"101", 1, 1, "CIENTO UNO"}, {"101", 2, 1, "CENT UN"},
    {"200", 1, 1, "DOSCIENTOS"}, {"200", 1, 2, "DOSCIENTAS"}, {"200", 2, 1, "DOS-CENTS"}, {"200", 2, 2, "DOS-CENTES"},
    {"1000", 1, 1, "MIL"}, {"1000", 2, 1, "MIL"},
    {"2000", 1, 1, "DOS MIL"}, {"2000", 2, 1, "DOS MIL"}, {"2000", 2, 2, "DUES MIL"},
    {"21000", 1, 1, "VEINTIUNO MIL"}, {"21000", 1, 2, "VEINTIUNA MIL"},
    {"1000000", 1, 1, "UN MILLON"}, {"1000000", 2, 1, "UN MILIO"},
    {"21000000", 1, 1, "VEINTIUN MILLONES"},
    {"1000000000", 1, 1, "MIL MILLONES"},
    {"1001000000", 1, 1, "MIL UN MILLONES"},
    {"2500000.75", 1, 1, "DOS MILLONES QUINIENTOS MIL CON SETENTA Y CINCO"},
    {"2500000.75", 1, 2, "DOS MILLONES QUINIENTAS MIL CON SETENTA Y CINCO"},
    {"0.5", 1, 1, "CERO CON CINCUENTA"}, {"0.5", 2, 1, "ZERO AMB CINQUANTA"},
    {"-3.2", 1, 1, "MENOS TRES CON VEINTE"},
    {"999999999999.99", 1, 1,
     "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
     "NOVECIENTOS NOVENTA Y NUEVE CON NOVENTA Y NUEVE"},
    {"31.21", 1, 2, "TREINTA Y UNA CON VEINTIUNA"},
    {"10", 1, 1, "DIEZ"}, {"20", 1, 1, "VEINTE"}, {"22", 1, 1, "VEINTIDOS"},
    {"22", 2, 1, "VINT-I-DOS"}, {"22", 2, 2, "VINT-I-DUES"},
    {"0", 1, 1, "CERO"}, {"0", 2, 1, "ZERO"},
    // To the cent first: the hundredths carry into the units.
    {"1.996", 1, 1, "DOS"}, {"1.994", 1, 1, "UNO CON NOVENTA Y NUEVE"}, {"-0.004", 1, 1, "CERO"},
    {"999.995", 1, 1, "MIL"},
};

TEST(Numero2Letras, GivesTheWordsOfEachCase)
{
    for (const WordsCase& c : kWords) {
        EXPECT_EQ(Numero2Letras(M(c.value), c.language, c.gender), QString::fromUtf8(c.expected))
            << c.value << " language " << c.language << " gender " << c.gender;
    }
}

TEST(Numero2Letras, FloatsAreTakenToTheCentFirst)
{
    // A double cannot hold 1.996 exactly; rounded to the cent it is 2.00, so the words have no CON
    // part.
    EXPECT_EQ(Numero2Letras(1.996, 1, 1), QStringLiteral("DOS"));
    EXPECT_EQ(Numero2Letras(31.21, 1, 2), QStringLiteral("TREINTA Y UNA CON VEINTIUNA"));
}

TEST(Numero2Letras, ArgumentsOutOfRangeStopWithAReason)
{
    // The limit applies to the rounded amount: 999999999999.99 is accepted in the table above,
    // while 999999999999.995 rounds up to 1000000000000.00 and is refused. Languages 0 and 3 lie
    // just outside the two valid numbers.
    const struct {
        Money value;
        int language, gender;
        const char* mention;
    } cases[] = {
        {Money::FromInt(1'000'000'000'000), 1, 1, "999.999.999.999,99"},
        {Money::FromInt(-1'000'000'000'000), 1, 1, "999.999.999.999,99"},
        {M("999999999999.995"), 1, 1, "999.999.999.999,99"},
        {Money::FromInt(5), 3, 1, "idioma 3"},
        {Money::FromInt(5), 0, 1, "idioma 0"},
        {Money::FromInt(5), 1, 3, "género 3"},
    };
    for (const auto& c : cases) {
        try {
            Numero2Letras(c.value, c.language, c.gender);
            // Reached only when the call returned normally, which is itself the failure.
            ADD_FAILURE() << "no stop for " << c.mention;
        } catch (const EStop& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mention))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("detenido la impresión"))) << e.what();
        }
    }
    // NaN compares false with both limits, so an ordinary range comparison would not catch it.
    EXPECT_THROW(Numero2Letras(std::nan(""), 1, 1), EStop);
}

// The integer part in Castellano, against num2words (Spanish). The tool
// writes accents and lower case; and it writes a unit one that ends the
// millions or the thousands of millions as "uno", where the amounts write
// "UN" (21 000 000: VEINTIUN MILLONES; 31 000 000 000: TREINTA Y UN MIL
// MILLONES).
TEST(Numero2Letras, CastellanoAgreesWithNum2words)
{
    // Covers 0 to 3000 without gaps, then strides of 997, which move the thousands and the last
    // three digits together: 3001, 3998, 4995.
    QList<int64_t> values;
    for (int64_t v = 0; v <= 3000; ++v) values << v;
    for (int64_t v = 3001; v < 2'000'000; v += 997) values << v;
    // The fixed seed gives the same amounts on each run, so a mismatch can be reproduced.
    QRandomGenerator random(20240315);
    // The upper bound is excluded and the cast drops the fraction, so the largest possible value
    // is 999999999999, still within the range Numero2Letras accepts.
    for (int i = 0; i < 3000; ++i) values << static_cast<int64_t>(random.bounded(1'000'000'000'000.0));
    values << 999'999'999'999 << 1'000'000 << 1'001'000'000 << 21'000'000 << 100'000'000'000;

    // The values go to a single Python process, one per line, instead of starting one process per
    // number. The script prints one line for each line read, so answer i belongs to value i.
    QByteArray input;
    for (int64_t v : values) input += QByteArray::number(static_cast<qlonglong>(v)) + '\n';
    QProcess python;
    python.start(QStringLiteral(KX_SYSTEM_PYTHON),
                 {QStringLiteral("-c"), QStringLiteral("import sys\nfrom num2words import num2words\n"
                                                       "for line in sys.stdin:\n"
                                                       "    print(num2words(int(line), lang='es'))\n")});
    ASSERT_TRUE(python.waitForStarted());
    python.write(input);
    // Closing its input ends the script's loop. Left open, the script would keep waiting for more
    // lines and the wait below would time out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The output ends in a line break, so the split leaves an empty last item; hence at least as
    // many lines, not exactly as many.
    ASSERT_GE(lines.size(), values.size());

    int mismatches = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Decomposing splits an accented letter into the letter and a combining mark, and the next
        // line removes the mark: "veintidós" ends up as VEINTIDOS.
        QString expected = lines[i].normalized(QString::NormalizationForm_D);
        expected.remove(QRegularExpression(QStringLiteral("[\\x{0300}-\\x{036f}]")));
        expected = expected.toUpper().simplified();
        expected.replace(QStringLiteral("UNO MILLONES"), QStringLiteral("UN MILLONES"));
        // The lookahead limits the change to thousands that count millions. TREINTA Y UNO MIL
        // MILLONES becomes TREINTA Y UN MIL MILLONES, while VEINTIUNO MIL for 21000 has no
        // MILLONES after it and stays as it is.
        expected.replace(QRegularExpression(QStringLiteral("UNO MIL (?=.*MILLONES)")), QStringLiteral("UN MIL "));
        const QString got = Numero2Letras(Money::FromInt(values[i]), 1, 1);
        // The counter goes up for each mismatch, but only the first ten are printed, so one broken
        // rule does not flood the log. The check after the loop still gives the full count.
        if (got != expected && ++mismatches <= 10)
            ADD_FAILURE() << values[i] << ": " << got.toStdString() << " / num2words: " << expected.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ReportFunctions, NumberToText)
{
    EXPECT_TRUE(ReportNumberToText({}).IsError);
    // Language defaults to Spanish and the words are masculine. A text argument is not converted:
    // "7" counts as zero and gives CERO, without an error.
    const struct {
        VariantList args;
        const char* expected;
    } cases[] = {
        {{Variant(21)}, "VEINTIUNO"},
        {{Variant(31.21)}, "TREINTA Y UNO CON VEINTIUNO"},
        {{Variant(M("1.996"))}, "DOS"},
        {{Variant(200), Variant(2)}, "DOS-CENTS"},
        {{Variant(QStringLiteral("7"))}, "CERO"},
        // Only with exactly two arguments is the second the language.
        {{Variant(200), Variant(2), Variant(2)}, "DOSCIENTOS"},
    };
    for (const auto& c : cases) {
        const TkxReportResult r = ReportNumberToText(c.args);
        EXPECT_FALSE(r.IsError);
        EXPECT_EQ(r.Value.ToString(), QString::fromUtf8(c.expected));
    }
    // An unknown language is not turned into an error result; the exception from the conversion
    // passes through.
    EXPECT_THROW(ReportNumberToText({Variant(5), Variant(3)}), EStop);
}

TEST(ReportFunctions, DateToText)
{
    EXPECT_TRUE(ReportDateToText({}).IsError);
    // Text dates are read day first, so 1/4/2024 below is the first of April. Slashes and points
    // both separate the parts, and the Catalan month takes d' before a vowel: "d'abril" but "de
    // gener".
    EXPECT_EQ(ReportDateToText({Variant(QStringLiteral("15/03/2024"))}).Value.ToString(),
              QStringLiteral("quince de marzo de 2024"));
    EXPECT_EQ(ReportDateToText({Variant(QStringLiteral("1/4/2024")), Variant(2)}).Value.ToString(),
              QStringLiteral("un d'abril de 2024"));
    EXPECT_EQ(ReportDateToText({Variant(QDateTime(QDate(2023, 12, 31), QTime(0, 0))), Variant(1)}).Value.ToString(),
              QStringLiteral("treinta y uno de diciembre de 2023"));
    EXPECT_EQ(ReportDateToText({Variant(QStringLiteral("21.01.2025")), Variant(2)}).Value.ToString(),
              QStringLiteral("vint-i-un de gener de 2025"));
    // The date is valid here, so the stop comes from the language alone.
    EXPECT_THROW(ReportDateToText({Variant(QStringLiteral("1/4/2024")), Variant(7)}), EStop);
    // No date, or a text that is none: an error result.
    EXPECT_TRUE(ReportDateToText({Variant(QString())}).IsError);
    EXPECT_TRUE(ReportDateToText({Variant(QStringLiteral("no es fecha"))}).IsError);
}

TEST(ReportFunctions, FormatDateTime)
{
    EXPECT_TRUE(ReportFormatDateTime({}).IsError);
    // A number is neither an error nor read as a date: the result is an empty text, and its type
    // must still be String.
    const TkxReportResult number = ReportFormatDateTime({Variant(45000)});
    EXPECT_FALSE(number.IsError);
    EXPECT_EQ(number.Value.Type(), TVarType::String);
    EXPECT_EQ(number.Value.ToString(), QString());
    // In this format mm is the month and nn the minutes, so 10:30 on 15 March gives 03 and 30 in
    // their places.
    EXPECT_EQ(ReportFormatDateTime({Variant(QStringLiteral("15/03/2024 10:30")), Variant(QStringLiteral("yyyy-mm-dd hh:nn"))})
                  .Value.ToString(),
              QStringLiteral("2024-03-15 10:30"));
    // Unlike ReportDateToText, a text that is no date gives a normal result with some other,
    // non-empty text in it.
    const TkxReportResult bad = ReportFormatDateTime({Variant(QStringLiteral("no es fecha"))});
    EXPECT_FALSE(bad.IsError);
    EXPECT_FALSE(bad.Value.ToString().isEmpty());
    EXPECT_NE(bad.Value.ToString(), QStringLiteral("no es fecha"));
}

TEST(ReportFunctions, Abs)
{
    // The result is a Double whatever numeric type came in, so the integer -5 gives 5.0 and the
    // Money -12.3400 gives 12.34.
    const struct {
        Variant arg;
        double expected;
    } cases[] = {{Variant(-5), 5.0}, {Variant(-2.5), 2.5}, {Variant(3.25), 3.25}, {Variant(M("-12.3400")), 12.34}};
    for (const auto& c : cases) {
        const TkxReportResult r = ReportAbs({c.arg});
        ASSERT_FALSE(r.IsError);
        EXPECT_EQ(r.Value.Type(), TVarType::Double);
        EXPECT_DOUBLE_EQ(r.Value.ToDouble(), c.expected);
    }
    // A text is refused even when it holds a number, and so is any count of arguments other than
    // one, with the same message in each case.
    for (const VariantList& args : {VariantList{Variant(QStringLiteral("-5"))}, VariantList{},
                                    VariantList{Variant(1), Variant(2)}}) {
        const TkxReportResult r = ReportAbs(args);
        EXPECT_TRUE(r.IsError);
        EXPECT_EQ(r.ErrorText, QStringLiteral("Invalid argument to ABS function"));
    }
}

TEST(ReportFunctions, TableListsTheFiveFunctionsInOrder)
{
    TkxReportFunctions functions;
    QStringList names;
    // Name and argument string are joined so that one comparison covers spelling, signature and
    // order.
    for (const TkxReportFunctionEntry& e : functions.Entries()) names << e.Name + QLatin1Char('/') + e.Arguments;
    EXPECT_EQ(names, (QStringList{"kxNumberToText/7NN", "kxDateToText/7NN", "kxGetField/7SSSS",
                                  "kxFormatDateTime/7NS", "ABS/2N"}));
    // Names are found without regard to case.
    EXPECT_EQ(functions.Call(QStringLiteral("kxnumbertotext"), {Variant(16), Variant(2)}).Value.ToString(),
              QStringLiteral("SETZE"));
    // Called by name, a refused argument, an unknown function and too few arguments each come back
    // as an error result, not as an exception.
    EXPECT_TRUE(functions.Call(QStringLiteral("abs"), {Variant(QStringLiteral("x"))}).IsError);
    EXPECT_TRUE(functions.Call(QStringLiteral("NoExiste"), {}).IsError);
    EXPECT_TRUE(functions.Call(QStringLiteral("kxGetField"), {Variant(1)}).IsError);
}

} // namespace
