// Every form of the filter syntax run against real rows: the condition the
// parser builds must find the same rows on every backend.
#include "framework/data/kxFilters.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSQLParams.h"
#include "support/kxTestConnection.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Without a time the result is midnight, which matters to the range filters, whose upper end may
// be a bare date.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The member order is the order of the values in kRows. Money::FromUnits counts ten-thousandths,
// so 1005000 is the amount that the filter 100,5 must find.
struct Row {
    int Id;
    Variant Nombre;
    Variant Notas;
    Variant Importe;
    Variant Peso;
    Variant Fecha;
};

// Has to stand before kRows: both are built at program start in the order written, and the rows
// copy it.
const Variant N = Variant::Null();

// Cantidad is Id * 10, Estado Id mod 2 and Dia the date of Fecha, all null in
// row 13.
const std::vector<Row> kRows = {
    {1, "GARCÍA LÓPEZ, Juan", "cliente antiguo", Money::FromUnits(1005000), 1.5, At(2024, 3, 1)},
    {2, "García Pérez, Ana", "CLIENTE NUEVO", Money::FromInt(200), 2.25, At(2024, 3, 15, 10, 30)},
    {3, "garcia sin acento", N, Money::FromUnits(1), 0.1, At(2024, 3, 31, 23, 59, 59, 500)},
    {4, "O'Brien", N, Money::FromInt(-50), 0.25, At(2024, 4, 1)},
    {5, "a;b", N, Money::FromUnits(62500), 5.0, At(2024, 2, 29, 12)},
    {6, "x' OR '1'='1", N, Money::FromUnits(75000), 6.0, At(2023, 3, 20, 8)},
    {7, "DROP TABLE T", N, Money::FromUnits(87500), 7.0, At(2024, 3, 21, 9)},
    {8, "50% dto", N, Money::FromInt(10), 8.0, At(2024, 3, 20, 15)},
    {9, "100%", N, Money::FromUnits(112500), 9.0, At(2023, 2, 28, 11)},
    {10, "mi_casa", N, Money::FromUnits(125000), 10.0, At(2022, 6, 1)},
    {11, "micasa", N, Money::FromUnits(137500), 11.0, At(2022, 6, 2)},
    {12, "Ñandú", N, Money::FromInt(15), 12.0, At(2022, 6, 3)},
    {13, N, N, N, N, N},
    {14, "", N, Money::FromUnits(175000), 14.0, At(2022, 6, 5)},
    {15, "Juan Antonio Garcia Lopez", N, Money::FromUnits(187500), 15.0, At(2022, 6, 6)},
    {16, "back\\slash", N, Money::FromInt(20), 16.0, At(2022, 6, 7)},
};

// The expected ids are a set, so the order in which a backend returns its rows does not matter.
struct Case {
    const char* Field;
    TFieldType Type;
    const char* Filter;
    std::set<int> Ids;
    bool LikeSearch = false;
    // Option texts, whose position is the stored number: with "|Pendiente|Servido" the filter
    // Servido looks for 1, which finds the rows with an odd Id except 13.
    const char* Options = "";
    // A fixed day keeps filters such as Hoy or Mes pasado independent of the clock. One case sets
    // a leap day instead.
    QDate Today = QDate(2024, 3, 20); // a Wednesday
};

// Works from kRows, so a row added there joins these expectations at once. The null row 13 has to
// be named by the caller, since a negation does not find it.
std::set<int> AllBut(std::set<int> excluded)
{
    std::set<int> ids;
    for (const Row& r : kRows)
        if (!excluded.count(r.Id)) ids.insert(r.Id);
    return ids;
}

// The table is created and filled anew for each test, so the tests do not depend on one another.
class FiltersDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        const TkxDialect& d = conn->Dialect();
        // The column types come from the dialect of the connection, so one statement serves each
        // backend.
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Nombre %1, Notas %2, Cantidad %3, "
                                           "Estado %4, Importe %5, Peso %6, Fecha %7, Dia %8)")
                                .arg(d.ColumnType(TFieldType::String, 60), d.ColumnType(TFieldType::Memo),
                                     d.ColumnType(TFieldType::Integer), d.ColumnType(TFieldType::Smallint),
                                     d.ColumnType(TFieldType::BCD), d.ColumnType(TFieldType::Float),
                                     d.ColumnType(TFieldType::DateTime), d.ColumnType(TFieldType::Date)));
        TkxQuery insert;
        insert.SetConnection(conn.get());
        // Values go in as parameters, so names with quotes or SQL words are stored just as written
        // in kRows.
        insert.SetSQLText(QStringLiteral("INSERT INTO T VALUES (:Id, :Nombre, :Notas, :Cantidad, :Estado, :Importe, "
                                         ":Peso, :Fecha, :Dia)"));
        // One query is run again for each row. A parameter not set in a pass could keep the value
        // of the row before, so all nine are set, nulls included.
        for (const Row& r : kRows) {
            const bool empty = r.Id == 13;
            insert.ParamByName(QStringLiteral("Id")).SetValue(r.Id);
            insert.ParamByName(QStringLiteral("Nombre")).SetValue(r.Nombre);
            insert.ParamByName(QStringLiteral("Notas")).SetValue(r.Notas);
            insert.ParamByName(QStringLiteral("Cantidad")).SetValue(empty ? N : Variant(r.Id * 10));
            insert.ParamByName(QStringLiteral("Estado")).SetValue(empty ? N : Variant(r.Id % 2));
            insert.ParamByName(QStringLiteral("Importe")).SetValue(r.Importe);
            insert.ParamByName(QStringLiteral("Peso")).SetValue(r.Peso);
            insert.ParamByName(QStringLiteral("Fecha")).SetValue(r.Fecha);
            // The test on the empty row must come first: row 13 has a null Fecha and so no date to
            // take the day from. The others store midnight of that day, so 2024-03-15 10:30 gives
            // 2024-03-15.
            insert.ParamByName(QStringLiteral("Dia"))
                .SetValue(empty ? N : Variant(QDateTime(r.Fecha.AsDateTimePtr()->date(), QTime(0, 0))));
            insert.ExecSQL();
        }
    }
    // Closes the connection while the database object it was opened on still exists.
    void TearDown() override { conn.reset(); }

    // The ids of the rows the filter finds.
    std::set<int> Find(const Case& c)
    {
        TkxFieldFilterParser parser(conn->Dialect());
        // Set before Parse, which needs the day to turn words such as Ayer into dates.
        parser.Today = c.Today;
        TkxSQLParamList params;
        if (!parser.Parse(QString::fromUtf8(c.Field), c.Type, QString::fromUtf8(c.Filter), params,
                          QString::fromUtf8(c.Options), c.LikeSearch)) {
            // Marks the failure without stopping, so the remaining cases still run. The ASSERT
            // macros cannot be used in a function that returns a value.
            ADD_FAILURE() << parser.ErrorMessage.toStdString();
            return {};
        }
        TkxQuery q;
        q.SetConnection(conn.get());
        // Parse leaves the condition in Result and gathers its values in params. The SQL text is
        // set first, then the values are applied to the query's parameters, and then it is opened.
        q.SetSQLText(QStringLiteral("SELECT Id FROM T WHERE ") + parser.Result);
        params.ApplyTo(q.Params());
        q.Open();
        std::set<int> ids;
        for (; !q.Eof(); q.Next()) ids.insert(static_cast<int>(q.FieldValue(QStringLiteral("Id")).ToInt()));
        return ids;
    }

    // Declared before conn, so it is destroyed after it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

TEST_F(FiltersDb, EveryFormOfTheSyntaxFindsItsRows)
{
    using T = TFieldType;
    // Letter case is ignored but accents count: "garcía*" finds rows 1 and 2, "garcia*" just row
    // 3. A word search needs both words somewhere, so "juan garcia" finds row 15, while without it
    // the whole text is compared and nothing matches. A bare end date means its midnight, so the
    // range up to 31-03-2024 misses row 3, at 23:59:59.5 that day, yet Mes actual includes it.
    // From 29-02-2024, Dia año pasado falls back to 28-02-2023, row 9.
    const std::vector<Case> cases = {
        // Texts: letter case and accented capitals do not matter.
        {"Nombre", T::String, "garcía lópez, juan", {1}},
        {"Nombre", T::String, "GARCIA SIN ACENTO", {3}},
        {"Nombre", T::String, "ñANDÚ", {12}},
        {"Nombre", T::String, "garcía*", {1, 2}},
        {"Nombre", T::String, "garcia*", {3}},
        {"Nombre", T::String, "*garcia*", {3, 15}},
        {"Nombre", T::String, "*pérez*|ñ*", {2, 12}},
        {"Nombre", T::String, "d..e", {7}},
        {"Nombre", T::String, ">=x&<y", {6}},
        // Quotes, semicolons and SQL words are plain text.
        {"Nombre", T::String, "O'Brien", {4}},
        {"Nombre", T::String, "o'brien|a;b", {4, 5}},
        {"Nombre", T::String, "x' OR '1'='1", {6}},
        {"Nombre", T::String, "DROP TABLE T", {7}},
        {"Nombre", T::String, "drop table t; --", {}},
        {"Nombre", T::String, "*'*", {4, 6}},
        {"Nombre", T::String, "*;*", {5}},
        // The user's own % and _ are characters, not wildcards.
        {"Nombre", T::String, "50%*", {8}},
        {"Nombre", T::String, "*%", {8, 9}},
        {"Nombre", T::String, "100%", {9}},
        {"Nombre", T::String, "mi_*", {10}},
        {"Nombre", T::String, "mi_casa", {10}},
        {"Nombre", T::String, "*\\*", {16}},
        // Empty and not empty; a negation never finds a row without a value.
        {"Nombre", T::String, "NULO", {13, 14}},
        {"Nombre", T::String, "<>NULO", AllBut({13, 14})},
        {"Nombre", T::String, "<>o'brien", AllBut({4, 13})},
        {"Nombre", T::String, "<>*garcia*", AllBut({3, 13, 15})},
        // Word search.
        {"Nombre", T::String, "juan garcia", {15}, true},
        {"Nombre", T::String, "garcía", {1, 2}, true},
        {"Nombre", T::String, "juan garcia", {}},
        {"Notas", T::Memo, "cliente*", {1, 2}},
        {"Notas", T::Memo, "*NUEVO", {2}},
        // Integers.
        {"Cantidad", T::Integer, "10..30", {1, 2, 3}},
        {"Cantidad", T::Integer, "..20", {1, 2}},
        {"Cantidad", T::Integer, "140..", {14, 15, 16}},
        {"Cantidad", T::Integer, "20|40", {2, 4}},
        {"Cantidad", T::Integer, "..20|160", {1, 2, 16}},
        {"Cantidad", T::Integer, "<>10&<>20&<160", AllBut({1, 2, 13, 16})},
        {"Cantidad", T::Integer, ">=150", {15, 16}},
        {"Cantidad", T::Integer, "NULO", {13}},
        {"Estado", T::Smallint, "Servido", {1, 3, 5, 7, 9, 11, 15}, false, "|Pendiente|Servido"},
        // Money and decimals with the decimal comma.
        {"Importe", T::BCD, "100,5", {1}},
        {"Importe", T::BCD, "0,0001", {3}},
        {"Importe", T::BCD, "<0", {4}},
        {"Importe", T::BCD, "100..200", {1, 2}},
        {"Importe", T::BCD, "<=0,0001", {3, 4}},
        {"Importe", T::BCD, "10|15", {8, 12}},
        {"Peso", T::Float, "0,1", {3}},
        {"Peso", T::Float, "0,2..2,25", {1, 2, 4}},
        {"Peso", T::Float, ">15", {16}},
        // Dates and periods (today is 20-03-2024).
        {"Fecha", T::DateTime, "01-03-2024", {1}},
        {"Fecha", T::DateTime, "15/3/2024 10:30", {2}},
        {"Fecha", T::DateTime, "01-03-2024..31-03-2024", {1, 2, 7, 8}}, // 31-03 up to 00:00
        {"Fecha", T::DateTime, ">=01-04-2024", {4}},
        {"Fecha", T::DateTime, "Mes actual", {1, 2, 3, 7, 8}},
        {"Fecha", T::DateTime, "Mes pasado", {5}},
        {"Fecha", T::DateTime, "Hoy", {8}},
        {"Fecha", T::DateTime, "Mañana|Ayer", {7}},
        {"Fecha", T::DateTime, "Desde mañana", {3, 4, 7}},
        {"Fecha", T::DateTime, "Hasta hoy", AllBut({3, 4, 7, 13})},
        {"Fecha", T::DateTime, "Dia año pasado", {6}},
        {"Fecha", T::DateTime, "Trimestre 1", {1, 2, 3, 5, 7, 8}},
        {"Fecha", T::DateTime, "NULO", {13}},
        {"Fecha", T::DateTime, "Dia año pasado", {9}, false, "", QDate(2024, 2, 29)},
        {"Dia", T::Date, "15-03-2024", {2}},
        {"Dia", T::Date, "31-03-2024|Hoy", {3, 8}},
        {"Dia", T::Date, "Mes actual", {1, 2, 3, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " / " + c.Filter);
        EXPECT_EQ(Find(c), c.Ids);
    }
    // No filter did anything but read.
    TkxQuery count;
    count.SetConnection(conn.get());
    count.SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM T"));
    count.Open();
    // All 16 rows must still be there after filters such as "drop table t; --" have run.
    EXPECT_EQ(count.FieldValue(QStringLiteral("N")).ToInt(), static_cast<int>(kRows.size()));
}

// The longest filters run on both backends; a longer text, or a pattern
// longer than the embedded database compares, is refused with a message
// saying so, not with the database's own error.
TEST_F(FiltersDb, TheLongestFiltersRunAndLongerOnesAreRefusedClearly)
{
    // The numbers are written out, so a change to kxMaxFilterTextLength, now 50000, needs these
    // two messages changed as well.
    const QString tooLong = QStringLiteral("El filtro es demasiado largo: tiene 50001 caracteres y admite como mucho 50000.");
    const QString patternTooLong = QStringLiteral("El filtro es demasiado largo para buscarlo como patrón: con sus acentos, espacios "
                                                  "y comodines pasa del máximo de 50000 caracteres.");
    const QString g = QStringLiteral("g");
    // The limit is tried from both sides. Plain text runs at 50000 characters and is refused at
    // 50001. A typed pattern runs at 49999 with its star and is refused at 50000, and a word
    // search has the same bounds. 25000 letters ñ are refused in a word search because they take
    // 50000 bytes. In the last case both limits are passed, and the message on text length must
    // win.
    const struct {
        const char* what;
        QString filter;
        bool likeSearch;
        QString refusal; // empty: it runs
    } cases[] = {
        {"the longest plain text", g.repeated(kxMaxFilterTextLength), false, QString()},
        {"a longer plain text", g.repeated(kxMaxFilterTextLength + 1), false, tooLong},
        {"the longest pattern", g.repeated(kxMaxFilterTextLength - 2) + u'*', false, QString()},
        {"a longer pattern", g.repeated(kxMaxFilterTextLength - 1) + u'*', false, patternTooLong},
        {"the longest word search", g.repeated(kxMaxFilterTextLength - 1), true, QString()},
        {"a longer word search", g.repeated(kxMaxFilterTextLength), true, patternTooLong},
        {"accented letters take two bytes", QStringLiteral("ñ").repeated(kxMaxFilterTextLength / 2), true, patternTooLong},
        {"a longer text of any kind", g.repeated(kxMaxFilterTextLength + 1), true, tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TkxFieldFilterParser parser(conn->Dialect());
        TkxSQLParamList params;
        const bool parsed = parser.Parse(QStringLiteral("Nombre"), TFieldType::String, c.filter, params, QString(), c.likeSearch);
        // A refused filter must report the exact message and is not run, as there is no condition
        // to run.
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(parser.ErrorMessage, c.refusal);
            continue;
        }
        // Stops the test here, because running a condition that was not built would only add a
        // misleading database error.
        ASSERT_TRUE(parsed) << parser.ErrorMessage.toStdString();
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT Id FROM T WHERE ") + parser.Result);
        params.ApplyTo(q.Params());
        // Parsing is not enough: the database itself must accept a text or pattern of the greatest
        // length.
        EXPECT_NO_THROW(q.Open());
        // No name in kRows is, begins with or contains such a run of g, so a row found here would
        // mean the long text was cut short.
        EXPECT_TRUE(q.IsEmpty());
    }
}
