/*
 * Checks how filter texts typed by a user become SQL conditions with bound parameters, and how
 * named periods become dates and date-range texts. The syntax cases are table rows: each goes
 * through a fresh SQLite-dialect parser, and the condition is compared as text once Render has put
 * the bound values back in. Failure cases look at the error, the empty result and the parameter
 * list instead. Period cases pass in a fixed day, so their answers don't move with the calendar.
 * Decimal parsing follows process-wide format settings, which are changed here through a scope
 * object that puts them back.
 */
#include "framework/data/kxFilters.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixed so that relative periods have constant answers. The last day of a 31-day month in a leap
// year also exercises short months: one month back from here is 30-04, and February ends on the
// 29th.
const QDate kToday(2024, 5, 31); // a Friday

// The condition with each placeholder replaced by its value in braces, so
// that a case shows the SQL and the values it binds in one text.
QString Render(const QString& condition, const TkxSQLParamList& params)
{
    QString out = condition;
    const auto& items = params.Items();
    // Goes from the last parameter to the first because replace() matches plain text, not whole
    // names: with ten or more parameters, replacing :kxp1 first would also hit the start of :kxp10
    // and leave a stray 0 behind.
    for (qsizetype k = items.size() - 1; k >= 0; --k) {
        const Variant& v = items[k].second;
        QString text;
        // Dates and money are tried before the general text so that they get a fixed form. The
        // milliseconds make an end of day such as 23:59:59.999 visible, and the word money tells a
        // Money value from a float: 12,3456 in a BCD field shows as {money 12.3456}, while 1,5 in
        // a Float field shows as {1.5}.
        if (const QDateTime* dt = v.AsDateTimePtr()) text = dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        else if (const Money* m = v.AsMoneyPtr()) text = QStringLiteral("money ") + m->ToSqlText();
        else text = v.ToString();
        out.replace(u':' + items[k].first, u'{' + text + u'}');
    }
    return out;
}

// One row of the syntax table, filled by position, so the order of the members matters. Trailing
// members may be left out; the row then has no option list, no word search and a field name that
// is used as written.
struct ParseCase {
    const char* Field;
    TFieldType Type;
    const char* Filter;
    const char* Expected; // the rendered condition
    const char* Options = "";
    bool LikeSearch = false;
    // When false, the dialect quotes the name where it must: Mi Campo has a space and Order is an
    // SQL keyword, so both get double quotes, while Almacen stays bare. When true, a name such as
    // F.Fecha goes into the condition unchanged.
    bool Qualified = true;
};

// Changes the decimal separator for the lifetime of the object. The settings are shared by the
// whole process, so without the destructor the tests that expect a comma would fail when they run
// afterwards.
class FormatScope {
public:
    explicit FormatScope(QChar decimalSeparator) : m_saved(FormatSettings())
    {
        // Starts from the saved settings so that only the separator differs.
        TkxFormatSettings s = m_saved;
        s.DecimalSeparator = decimalSeparator;
        SetFormatSettings(s);
    }
    ~FormatScope() { SetFormatSettings(m_saved); }

private:
    TkxFormatSettings m_saved;
};

// Runs one row through a new parser. A refused filter gives the text <error> rather than an empty
// string, because an empty condition is a valid result (the filter ".." gives one) and the two
// must not be confused. The error argument is written only on failure.
QString Rendered(const ParseCase& c, QString* error = nullptr)
{
    TkxFieldFilterParser parser(SQLiteDialect());
    // Must be set before Parse, which works out names such as Hoy or Mes actual from this day.
    parser.Today = kToday;
    parser.QualifiedExpression = c.Qualified;
    TkxSQLParamList params;
    if (!parser.Parse(QString::fromUtf8(c.Field), c.Type, QString::fromUtf8(c.Filter), params,
                      QString::fromUtf8(c.Options), c.LikeSearch)) {
        if (error) *error = parser.ErrorMessage;
        return QStringLiteral("<error>");
    }
    return Render(parser.Result, params);
}

} // namespace

// The conditions carry no parentheses around alternatives because & and | map straight to AND and
// OR, and SQL binds AND tighter: >=10&<20|>90 reads as (10 to 20) or above 90. A caller that joins
// such a condition to others with AND has to bracket it. A trailing & or | is dropped, so "100|"
// is the same as "100".
TEST(kxFilters, EveryFormOfTheSyntaxGivesItsCondition)
{
    using T = TFieldType;
    // Patterns are built word by word: a star becomes %, the user's own %, _ and backslash get a
    // backslash in front, and each word ends in %, with another % before a later word. So "*a b"
    // gives %a% %b%, and "Garc*" gives Garc%% because the star and the word end both add one. In
    // an option list the leading bar adds no empty option: in |Pendiente|Servido, Pendiente is 0
    // and Servido is 1.
    const std::vector<ParseCase> cases = {
        // Numbers: values, ranges, alternatives, conjunctions, operators.
        {"Codigo", T::Integer, "1..100", "Codigo >= {1} AND Codigo <= {100}"},
        {"Codigo", T::Integer, "430..", "Codigo >= {430}"},
        {"Codigo", T::Integer, "..1000", "Codigo <= {1000}"},
        {"Codigo", T::Integer, "..1000|5", "Codigo <= {1000} OR Codigo = {5}"},
        {"Codigo", T::Integer, "100|200", "Codigo = {100} OR Codigo = {200}"},
        {"Codigo", T::Integer, "<>5&<>7", "Codigo <> {5} AND Codigo <> {7}"},
        {"Codigo", T::Integer, ">=10&<20|>90", "Codigo >= {10} AND Codigo < {20} OR Codigo > {90}"},
        {"Codigo", T::Integer, "<=3|>3", "Codigo <= {3} OR Codigo > {3}"},
        {"Codigo", T::Integer, "1..100|200", "Codigo >= {1} AND Codigo <= {100} OR Codigo = {200}"},
        {"Codigo", T::Integer, "100&", "Codigo = {100}"},
        {"Codigo", T::Integer, "100|", "Codigo = {100}"},
        {"Codigo", T::Integer, " -5 ", "Codigo = {-5}"},
        {"Codigo", T::Integer, "..", ""},
        {"Codigo", T::Integer, "NULO", "Codigo IS NULL"},
        {"Codigo", T::Integer, "<>null", "Codigo IS NOT NULL"},
        {"Codigo", T::Largeint, "9000000000", "Codigo = {9000000000}"},
        {"Codigo", T::Smallint, "7", "Codigo = {7}"},
        // Option fields: an option's text stands for its index.
        {"Estado", T::Integer, "Servido", "Estado = {1}", "|Pendiente|Servido"},
        {"Estado", T::Smallint, " pendiente |1", "Estado = {0} OR Estado = {1}", "|Pendiente|Servido"},
        // Decimal numbers with the user's decimal separator (a comma).
        {"Precio", T::Float, "1,5..2", "Precio >= {1.5} AND Precio <= {2}"},
        {"Precio", T::Currency, "<0,25", "Precio < {0.25}"},
        {"Importe", T::BCD, "12,3456", "Importe = {money 12.3456}"},
        {"Importe", T::BCD, "-7", "Importe = {money -7}"},
        // Texts: compared without regard to letter case; the value only as a parameter.
        {"Nombre", T::String, "García", "LOWER(Nombre) = LOWER({García})"},
        {"Nombre", T::String, "x' OR '1'='1", "LOWER(Nombre) = LOWER({x' OR '1'='1})"},
        {"Nombre", T::String, "O'Brien;DROP TABLE T", "LOWER(Nombre) = LOWER({O'Brien;DROP TABLE T})"},
        {"Nombre", T::String, "a..m", "LOWER(Nombre) >= LOWER({a}) AND LOWER(Nombre) <= LOWER({m})"},
        {"Nombre", T::String, ">b&<>c", "LOWER(Nombre) > LOWER({b}) AND LOWER(Nombre) <> LOWER({c})"},
        {"Nombre", T::String, "abc  |x", "LOWER(Nombre) = LOWER({abc}) OR LOWER(Nombre) = LOWER({x})"},
        {"Nombre", T::String, "NULO", "(Nombre IS NULL OR Nombre = '')"},
        {"Nombre", T::String, "''", "(Nombre IS NULL OR Nombre = '')"},
        {"Nombre", T::String, "<>Nulo", "(Nombre IS NOT NULL AND Nombre <> '')"},
        {"Nombre", T::String, "NULO&a", "(Nombre IS NULL OR Nombre = '') AND LOWER(Nombre) = LOWER({a})"},
        {"Notas", T::Memo, "NULO", "Notas IS NULL"},
        // Patterns: "*" is any text; the user's own % and _ are plain characters.
        {"Nombre", T::String, "Garc*", "LOWER(Nombre) LIKE LOWER({Garc%%}) ESCAPE '\\'"},
        {"Nombre", T::String, "*lopez", "LOWER(Nombre) LIKE LOWER({%lopez%}) ESCAPE '\\'"},
        {"Nombre", T::String, "<>ab*", "NOT LOWER(Nombre) LIKE LOWER({ab%%}) ESCAPE '\\'"},
        {"Nombre", T::String, "50%_*\\", "LOWER(Nombre) LIKE LOWER({50\\%\\_%\\\\%}) ESCAPE '\\'"},
        {"Notas", T::Memo, "*a b", "LOWER(Notas) LIKE LOWER({%a% %b%}) ESCAPE '\\'"},
        // Word search of the field annex: plain texts become word prefixes.
        {"Nombre", T::String, "Juan Garcia", "LOWER(Nombre) LIKE LOWER({Juan% %Garcia%}) ESCAPE '\\'", "", true},
        {"Nombre", T::String, "Juan Garcia", "LOWER(Nombre) = LOWER({Juan Garcia})"},
        {"Nombre", T::String, "<>Juan", "NOT LOWER(Nombre) LIKE LOWER({Juan%}) ESCAPE '\\'", "", true},
        {"Nombre", T::String, ">Juan", "LOWER(Nombre) > LOWER({Juan})", "", true},
        {"Nombre", T::String, "a..b", "LOWER(Nombre) >= LOWER({a}) AND LOWER(Nombre) <= LOWER({b})", "", true},
        {"Nombre", T::String, "Juan", "LOWER(Nombre) = LOWER({Juan})", "|Juan|Pedro", true},
        // Dates: day-month-year values and named periods (today is 31-05-2024).
        {"F.Fecha", T::DateTime, "01-03-2024..31-03-2024",
         "F.Fecha >= {2024-03-01 00:00:00.000} AND F.Fecha <= {2024-03-31 00:00:00.000}"},
        {"F.Fecha", T::DateTime, "1/3/24 10:30", "F.Fecha = {2024-03-01 10:30:00.000}"},
        {"F.Fecha", T::Date, "<01-01-2024", "F.Fecha < {2024-01-01 00:00:00.000}"},
        {"F.Fecha", T::DateTime, "Mes actual", "F.Fecha BETWEEN {2024-05-01 00:00:00.000} AND {2024-05-31 23:59:59.999}"},
        {"F.Fecha", T::DateTime, "febrero",
         "F.Fecha BETWEEN {2024-02-01 00:00:00.000} AND {2024-02-29 23:59:59.999}"},
        {"F.Fecha", T::DateTime, "Hasta hoy", "F.Fecha <= {2024-05-31 23:59:59.999}"},
        {"F.Fecha", T::DateTime, "Desde MAÑANA", "F.Fecha >= {2024-06-01 00:00:00.000}"},
        {"F.Fecha", T::DateTime, ">Hoy", "F.Fecha BETWEEN {2024-05-31 00:00:00.000} AND {2024-05-31 23:59:59.999}"},
        {"F.Fecha", T::DateTime, "Ayer|NULO",
         "F.Fecha BETWEEN {2024-05-30 00:00:00.000} AND {2024-05-30 23:59:59.999} OR F.Fecha IS NULL"},
        // Plain column names are quoted as the dialect needs them.
        {"Almacen", T::Integer, "1", "Almacen = {1}", "", false, false},
        {"Mi Campo", T::Integer, "1", "\"Mi Campo\" = {1}", "", false, false},
        {"Order", T::String, "NULO", "(\"Order\" IS NULL OR \"Order\" = '')", "", false, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " / " + c.Filter);
        QString error;
        // The message is put together after the comparison, so error already holds the parser's
        // text by then.
        EXPECT_EQ(Rendered(c, &error).toStdString(), c.Expected) << error.toStdString();
    }
}

TEST(kxFilters, DecimalPointUnderALocaleThatUsesIt)
{
    FormatScope dot(u'.');
    EXPECT_EQ(Rendered({"Precio", TFieldType::Float, "0.5", ""}), "Precio = {0.5}");
    // A single point now belongs to the number while two still mark a range, so the text splits
    // into 0.5 and 1.25.
    EXPECT_EQ(Rendered({"Precio", TFieldType::Float, "0.5..1.25", ""}), "Precio >= {0.5} AND Precio <= {1.25}");
}

// The codes group the failures: 1 for an interval or expression that is badly formed or ended, 4
// for a bad character, wildcard or value, 6 for a missing operand and 7 for a field type the
// parser doesn't take. The exact message is compared too, so rewording one means changing its rows
// here.
TEST(kxFilters, IncorrectFiltersGiveTheirCodeAndMessage)
{
    using T = TFieldType;
    struct Case {
        TFieldType Type;
        const char* Filter;
        int Code;
        const char* Message;
    };
    // What counts as a good value depends on the field type and settings. 3000000000 is above
    // 2147483647, the largest signed 32-bit number, so Integer refuses it although Largeint takes
    // 9000000000. 1.5 fails for Float because the separator is a comma, and Servido fails because
    // no option list is given.
    const std::vector<Case> cases = {
        {T::Integer, "=100", 4, "Caracter inválido en expresión de filtro: '='"},
        {T::Float, ".5", 4, "Caracter inválido en expresión de filtro: '.'"},
        {T::String, "a|!b", 4, "Caracter inválido en expresión de filtro: '!'"},
        {T::String, "\"a\"", 4, "Caracter inválido en expresión de filtro: '\"'"},
        {T::String, "*", 4, "Comodínes (*) colocados incorrectamente"},
        {T::String, ">abc*", 4, "Comodínes (*) colocados incorrectamente"},
        {T::String, "a*..b", 4, "Comodínes (*) colocados incorrectamente"},
        {T::Integer, ">100..200", 4, "Caracter Invalido en Filtro"},
        {T::Integer, "1..2..3", 1, "El intervalo no es correcto"},
        {T::Integer, "NULO..|5", 1, "Intervalo no finalizado correctamente"},
        {T::String, "a<b", 1, "Expresiones de filtro incorrectamente terminadas"},
        {T::Integer, "abc", 4, "[abc] Valor Incorrecto"},
        {T::Integer, "1,5", 4, "[1,5] Valor Incorrecto"},
        {T::Integer, "3000000000", 4, "[3000000000] Valor Incorrecto"},
        {T::Integer, "Servido", 4, "[Servido] Valor Incorrecto"},
        {T::Float, "1.5", 4, "[1.5] Valor Incorrecto"},
        {T::BCD, "1,2,3", 4, "[1,2,3] Valor Incorrecto"},
        {T::DateTime, "32-13-2024", 4, "[32-13-2024] Fecha Incorrecta"},
        {T::Date, "01-01-2024..x", 4, "[x] Periodo Incorrecto"},
        {T::Date, "1..5", 4, "[1] Fecha Incorrecta"},
        {T::DateTime, "Mes que viene", 4, "[Mes que viene] Periodo Incorrecto"},
        {T::Integer, "", 6, "Se esperaba una expresión pero se encontró nada"},
        {T::Integer, "<", 6, "Se esperaba una expresión pero se encontró nada"},
        {T::Integer, "5|<>", 6, "Se esperaba una expresión pero se encontró nada"},
        {T::Integer, "&5", 6, "Se esperaba una expresión pero se encontró \"&\""},
        {T::Integer, "1..|5", 6, "Se esperaba una expresión pero se encontró \"|\""},
        {T::Integer, "<>>5", 6, "Se esperaba una expresión pero se encontró \">\""},
        {T::Time, "10:00", 7, "Filter Field type not supported"},
        {T::AutoInc, "1", 7, "Filter Field type not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Filter);
        TkxFieldFilterParser parser(SQLiteDialect());
        TkxSQLParamList params;
        params.Add(Variant(42)); // a value the caller had already added
        // Some rows go wrong late: in "5|<>" the 5 is a good value that comes before the error.
        // The count check below therefore also covers values read before the failure.
        EXPECT_FALSE(parser.Parse(QStringLiteral("Campo"), c.Type, QString::fromUtf8(c.Filter), params));
        EXPECT_EQ(parser.ErrorCode, c.Code);
        EXPECT_EQ(parser.ErrorMessage.toStdString(), c.Message);
        EXPECT_TRUE(parser.Result.isEmpty());
        EXPECT_EQ(params.Count(), 1); // nothing of a failed filter is left in the list
    }
}

// The parser's own marks (and other control characters) can come in
// neither through a field name nor through a filter.
TEST(kxFilters, ControlCharactersInANameOrAFilterAreRefused)
{
    struct Case {
        QString Field, Filter;
    };
    const QChar mark(0x01), close(0x02);
    // The name rows put a mark in the middle, at the end, and as a full mark, digit and close
    // sequence; a filter row repeats that sequence. 0x1f is neither of the two marks, so refusing
    // just 0x01 and 0x02 would not be enough to pass.
    const std::vector<Case> cases = {
        {QStringLiteral("Cam") + mark + QStringLiteral("po"), QStringLiteral("5")},
        {QStringLiteral("Campo") + mark, QStringLiteral("5")},
        {QStringLiteral("Campo") + mark + u'0' + close, QStringLiteral("5")},
        {QStringLiteral("Campo"), QStringLiteral("a") + mark + u'9' + close},
        {QStringLiteral("Campo"), QStringLiteral("a") + QChar(0x1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field.toStdString() + " / " + c.Filter.toStdString());
        TkxFieldFilterParser parser(SQLiteDialect());
        TkxSQLParamList params;
        EXPECT_FALSE(parser.Parse(c.Field, TFieldType::String, c.Filter, params));
        // Any non-zero code will do, since what matters here is the refusal and not its kind.
        EXPECT_NE(parser.ErrorCode, 0);
        EXPECT_FALSE(parser.ErrorMessage.isEmpty());
        EXPECT_TRUE(parser.Result.isEmpty());
        EXPECT_EQ(params.Count(), 0);
    }
}

// Placeholder numbers go on along the shared list, so several conditions can stand in one
// statement without a name clash: the first filter takes 1 and 2, the failed one takes none, and
// the third takes 3 and 4. A good parse also clears the error of the one before it.
TEST(kxFilters, OneParserAndOneListServeManyFilters)
{
    TkxFieldFilterParser parser(SQLiteDialect());
    parser.QualifiedExpression = true;
    TkxSQLParamList params;
    ASSERT_TRUE(parser.Parse(QStringLiteral("a.Codigo"), TFieldType::Integer, QStringLiteral("1..5"), params));
    EXPECT_EQ(parser.Result, "a.Codigo >= :kxp1 AND a.Codigo <= :kxp2");
    EXPECT_FALSE(parser.Parse(QStringLiteral("a.Codigo"), TFieldType::Integer, QStringLiteral("x"), params));
    ASSERT_TRUE(parser.Parse(QStringLiteral("a.Nombre"), TFieldType::String, QStringLiteral(">m|<>z"), params));
    EXPECT_EQ(parser.Result, "LOWER(a.Nombre) > LOWER(:kxp3) OR LOWER(a.Nombre) <> LOWER(:kxp4)");
    EXPECT_EQ(parser.ErrorCode, 0);
    EXPECT_TRUE(parser.ErrorMessage.isEmpty());
    EXPECT_FALSE(parser.Positive); // the last operand stood after an operator
    EXPECT_EQ(params.Count(), 4);
}

// ---------------------------------------------------------------- periods

TEST(kxFilters, PeriodNamesAndCodes)
{
    // The old entry shows that the list is replaced and not added to; if it stayed, the size would
    // be one too many.
    QStringList list{QStringLiteral("old")};
    GetPeriodNames(list);
    ASSERT_EQ(list.size(), PeriodCount);
    EXPECT_EQ(list.first(), "Hoy");
    EXPECT_EQ(list[3], "Dia año pasado");
    EXPECT_EQ(list[27], "Desde mañana");
    EXPECT_EQ(list[39], "Diciembre");
    EXPECT_EQ(list.last(), "Trimestre 4");
    // Going from index to name and back in upper case shows that lookup ignores case, ñ included,
    // and that no two names are equal apart from case.
    for (int k = 0; k < PeriodCount; ++k) EXPECT_EQ(PeriodIndex(list[k].toUpper()), k);
    // The start of a name, as in Mes actual, is not a match.
    EXPECT_EQ(PeriodIndex(QStringLiteral("Mes")), -1);

    GetCalendarPeriodNames(list);
    EXPECT_EQ(list.mid(0, 7), QStringList({"Mes actual", "Mes pasado", "Trimestre actual", "Trimestre pasado",
                                           "Año actual", "Año pasado", "Enero"}));
    // Six relative periods, twelve months and four quarters.
    EXPECT_EQ(list.size(), 22);
    EXPECT_EQ(list.last(), "Trimestre 4");

    GetTaxPeriodCodes(list);
    EXPECT_EQ(list.size(), 17);
    EXPECT_EQ(list.mid(0, 5), QStringList({"1T", "2T", "3T", "4T", "01"}));
    // Four quarters and twelve months fill positions 0 to 15, so the annual code stands last, at
    // 16.
    EXPECT_EQ(list.mid(15), QStringList({"12", "0A (Anual)"}));
}

TEST(kxFilters, PeriodDatesFromToday)
{
    struct Case {
        QDate Today;
        int Index;
        QDate From, To; // null: open end
    };
    const QDate t = kToday; // Friday 31-05-2024
    const auto D = [](int y, int m, int d) { return QDate(y, m, d); };
    // Weeks run from Monday to Sunday, so Friday 31-05 gives 27-05 to 02-06. Last year's week (7)
    // moves those two dates back a year and does not look for a Monday again. The rolling periods
    // count today: 25-05 to 31-05 is seven days. Index 24 follows the month-by-month steps noted
    // at 22 and 23: twelve of them reach 29-05-2023, and one more day gives 30-05.
    const std::vector<Case> cases = {
        {t, 0, t, t},
        {t, 1, D(2024, 5, 30), D(2024, 5, 30)},
        {t, 2, D(2024, 6, 1), D(2024, 6, 1)},
        {t, 3, D(2023, 5, 31), D(2023, 5, 31)},
        {t, 4, D(2024, 5, 27), D(2024, 6, 2)},
        {t, 5, D(2024, 5, 24), D(2024, 5, 24)},
        {t, 6, D(2024, 5, 20), D(2024, 5, 26)},
        {t, 7, D(2023, 5, 27), D(2023, 6, 2)},
        {t, 8, D(2024, 5, 1), D(2024, 5, 31)},
        {t, 9, D(2024, 5, 1), t},
        {t, 10, D(2024, 4, 1), D(2024, 4, 30)},
        {t, 11, D(2023, 5, 1), D(2023, 5, 31)},
        {t, 12, D(2024, 4, 1), D(2024, 6, 30)},
        {t, 13, D(2024, 1, 1), D(2024, 3, 31)},
        {t, 14, D(2023, 4, 1), D(2023, 6, 30)},
        {t, 15, D(2024, 1, 1), D(2024, 12, 31)},
        {t, 16, D(2024, 1, 1), t},
        {t, 17, D(2023, 1, 1), t},
        {t, 18, D(2023, 1, 1), D(2023, 12, 31)},
        {t, 19, D(2024, 5, 25), t},
        {t, 20, D(2024, 5, 17), t},
        {t, 21, D(2024, 5, 2), t},
        {t, 22, D(2024, 3, 1), t},   // 31-05 -> 30-04 -> 30-03 -> 29-02, plus one day
        {t, 23, D(2023, 11, 30), t}, // ... -> 29-01 -> 29-12 -> 29-11
        {t, 24, D(2023, 5, 30), t},
        {t, 25, QDate(), t},
        {t, 26, QDate(), D(2024, 5, 26)},
        {t, 27, D(2024, 6, 1), QDate()},
        {t, 28, D(2024, 1, 1), D(2024, 1, 31)},
        {t, 29, D(2024, 2, 1), D(2024, 2, 29)},
        {t, 39, D(2024, 12, 1), D(2024, 12, 31)},
        {t, 40, D(2024, 1, 1), D(2024, 3, 31)},
        {t, 42, D(2024, 7, 1), D(2024, 9, 30)},
        {t, 43, D(2024, 10, 1), D(2024, 12, 31)},
        // The previous quarter of the first one is the last of last year.
        {D(2024, 2, 15), 13, D(2023, 10, 1), D(2023, 12, 31)},
        {D(2024, 1, 1), 6, D(2023, 12, 25), D(2023, 12, 31)},
        // A year earlier, 29 February becomes 28 February.
        {D(2024, 2, 29), 3, D(2023, 2, 28), D(2023, 2, 28)},
        {D(2024, 2, 29), 11, D(2023, 2, 1), D(2023, 2, 28)},
        {D(2016, 3, 2), 7, D(2015, 2, 28), D(2015, 3, 6)},  // week of Monday 29-02-2016
        {D(2032, 2, 29), 7, D(2031, 2, 23), D(2031, 2, 28)}, // week ending Sunday 29-02-2032
        {D(2025, 3, 31), 10, D(2025, 2, 1), D(2025, 2, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Today.toString(Qt::ISODate).toStdString() + " #" + std::to_string(c.Index));
        // Both start as valid dates so that an open end has to be set to null by the call; a value
        // left untouched would show up as the year 2000.
        QDate from(2000, 1, 1), to(2000, 1, 1);
        PeriodDates(c.Index, from, to, c.Today);
        EXPECT_EQ(from, c.From);
        EXPECT_EQ(to, c.To);
    }
    QDate from(2000, 1, 1), to(2000, 1, 1);
    // One past the last index: both ends come back null, whatever they held before.
    PeriodDates(PeriodCount, from, to, t);
    EXPECT_FALSE(from.isValid());
    EXPECT_FALSE(to.isValid());
}

TEST(kxFilters, PeriodOfLastYearOnTheTwentyNinthOfFebruaryParses)
{
    TkxFieldFilterParser parser(SQLiteDialect());
    // 29-02-2023 does not exist, so moving only the year number would give an invalid date; the
    // period has to fall back to 28-02-2023 and still cover that whole day.
    parser.Today = QDate(2024, 2, 29);
    TkxSQLParamList params;
    ASSERT_TRUE(parser.Parse(QStringLiteral("Fecha"), TFieldType::DateTime, QStringLiteral("Dia año pasado"), params))
        << parser.ErrorMessage.toStdString();
    EXPECT_EQ(Render(parser.Result, params),
              "Fecha BETWEEN {2023-02-28 00:00:00.000} AND {2023-02-28 23:59:59.999}");
}

// ---------------------------------------------------------------- range texts

TEST(kxFilters, PeriodNameToDateRangeText)
{
    struct Case {
        const char* Text;
        const char* Expected;
    };
    // A one-day period gives a single date and not a range with equal ends, and an open end leaves
    // its side of the dots empty. Text that is no period name comes back as it was, so ranges
    // typed by hand can pass through the same call.
    const std::vector<Case> cases = {
        {"hoy", "31-05-2024"},
        {"Mes actual", "01-05-2024..31-05-2024"},
        {"HASTA HOY", "..31-05-2024"},
        {"Desde mañana", "01-06-2024.."},
        {"Otra cosa", "Otra cosa"},
        {"01-01-2024..", "01-01-2024.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeriodNameToDateRangeText(QString::fromUtf8(c.Text), kToday), QString::fromUtf8(c.Expected)) << c.Text;
}

// The way back need not return the same text. A single date returns as a range with equal ends,
// slashes return as dashes with two-digit days and months, and an end left open returns as
// 31-12-9999, because reading fills it with that date while an open start stays null.
TEST(kxFilters, TextToDateRangeAndBack)
{
    struct Case {
        QString Text;
        QDate From, To;
        const char* Back;
    };
    const QDate farEnd(9999, 12, 31);
    // The last row has 12 characters plus 251 spaces, 263 in all. Trimmed it would be a good range
    // from 01-03-2024, but it is read like an empty text.
    const std::vector<Case> cases = {
        {"", QDate(), farEnd, "..31-12-9999"},
        {"  ", QDate(), farEnd, "..31-12-9999"},
        {"15-03-2024", QDate(2024, 3, 15), QDate(2024, 3, 15), "15-03-2024..15-03-2024"},
        {"01-03-2024..31-03-2024", QDate(2024, 3, 1), QDate(2024, 3, 31), "01-03-2024..31-03-2024"},
        {"..31/3/2024", QDate(), QDate(2024, 3, 31), "..31-03-2024"},
        {"01-03-2024..", QDate(2024, 3, 1), farEnd, "01-03-2024..31-12-9999"},
        {"01-03-2024.." + QString(251, u' '), QDate(), farEnd, "..31-12-9999"}, // over 252 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        QDate from, to;
        TextToDateRange(c.Text, from, to);
        EXPECT_EQ(from, c.From);
        EXPECT_EQ(to, c.To);
        EXPECT_EQ(DateRangeToText(from, to), c.Back);
    }
    QDate from, to;
    // A day that is not in the calendar and a side that is no date both throw, unlike the blank
    // text above, which is accepted.
    EXPECT_THROW(TextToDateRange(QStringLiteral("31-02-2024"), from, to), EConvertError);
    EXPECT_THROW(TextToDateRange(QStringLiteral("x..31-03-2024"), from, to), EConvertError);
    // With both ends null the dots are left out as well, so the text is empty and not "..".
    EXPECT_EQ(DateRangeToText(QDate(), QDate()), "");
    EXPECT_EQ(DateRangeToText(QDate(2024, 1, 2), QDate()), "02-01-2024..");
}

// These wrappers build the qualified name from alias and field, and share one list across the
// calls. The blank and the unreadable date filter add no parameter, which is why the integer
// filter goes on with kxp2.
TEST(kxFilters, OneCallConversions)
{
    const TkxDialect& d = SQLiteDialect();
    const QString fac = QStringLiteral("Fac");
    TkxSQLParamList params;
    EXPECT_EQ(DateFilterToSQL(d, QStringLiteral("01-03-2024.."), fac, QStringLiteral("Fecha"), params), "Fac.Fecha >= :kxp1");
    EXPECT_EQ(DateFilterToSQL(d, QStringLiteral("   "), fac, QStringLiteral("Fecha"), params), "");
    // An unreadable filter gives an empty condition, just as a blank one does, and does not throw;
    // the result alone doesn't tell a caller which of the two it was.
    EXPECT_EQ(DateFilterToSQL(d, QStringLiteral("nunca"), fac, QStringLiteral("Fecha"), params), "");
    EXPECT_EQ(FieldFilterToSQL(d, QStringLiteral("3|4"), fac, QStringLiteral("Serie"), TFieldType::Integer, params),
              "Fac.Serie = :kxp2 OR Fac.Serie = :kxp3");
    // Stops the test here if the count is wrong, since the next line indexes the list and follows
    // the pointer.
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(*params.Items()[0].second.AsDateTimePtr(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}
