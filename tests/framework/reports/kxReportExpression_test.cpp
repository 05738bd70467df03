// The expression language of page reports: a table of expressions over a
// few fields with the value each gives (worked by hand, the amounts checked
// with Python's decimal module, the words taken from the amounts-in-words
// examples), a table of faulty expressions with the error each reports,
// and the cache that parses a text once.
#include "framework/reports/kxReportExpression.h"

#include "framework/data/kxExceptions.h"
#include "framework/reports/kxReportEnvironment.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Evaluates report expressions against a small record and compares the value, or the error text,
// with what is expected. The three helpers build fixed-point amounts, texts and integers, both for
// the record and for the expected results; the text given to the first must be a valid amount, as
// its result is used unchecked. The fixture keeps the fields in a map and hands them to the
// evaluator through env.Field, counting each lookup. The last test uses that count and the map to
// show that a parsed expression can be run again on changed data.
Variant M(const char* text) { return Variant(*Money::FromSqlText(QString::fromLatin1(text))); }
Variant T(const char* text) { return Variant(QString::fromUtf8(text)); }
Variant I(long long n) { return Variant(n); }

// The fields of one record: plain names and "DataSet.Field".
class ReportExpressionTest : public ::testing::Test {
protected:
    // Keys are written in capitals because the lookup below turns names to capitals; a key with
    // small letters would never be found.
    void SetUp() override
    {
        fields[QStringLiteral("CANTIDAD")] = I(3);
        fields[QStringLiteral("PRECIO")] = M("12.35");
        fields[QStringLiteral("DESCUENTO")] = Variant(10.0); // a floating percentage
        fields[QStringLiteral("NOMBRE")] = T("ferretería lópez");
        fields[QStringLiteral("VACIO")] = Variant::Null();
        fields[QStringLiteral("FECHA")] = Variant(QDate(2024, 3, 15));
        fields[QStringLiteral("TOTAL")] = M("2500000.75");
        fields[QStringLiteral("DCLINEAS.IMPORTE")] = M("1234.5");
        fields[QStringLiteral("VARSDATASET.CURRENTCOPY")] = I(2);
        // Two different answers: nullopt means there is no such field, which the evaluator reports
        // as an error, while a Null value is a field that exists and is empty. "dcLineas.Importe"
        // arrives as two parts and is looked up as DCLINEAS.IMPORTE.
        env.Field = [this](const QString& dataSet, const QString& field) -> std::optional<Variant> {
            ++reads;
            const QString key = (dataSet.isEmpty() ? field : dataSet + u'.' + field).toUpper();
            if (!fields.contains(key)) return std::nullopt;
            return fields.value(key);
        };
    }

    TkxReportResult Eval(const char* text) { return EvaluateReportExpression(QString::fromUtf8(text), env); }

    QMap<QString, Variant> fields;
    TkxReportExprEnv env;
    // Lookups made through env.Field, failed ones included.
    int reads = 0;
};

TEST_F(ReportExpressionTest, ExpressionsGiveTheirValues)
{
    // The value of a constant is itself an expression, hence the inner quotes: without them the
    // company name would be read as code.
    AddReportConstant(QStringLiteral("Empresa_Nombre"), QStringLiteral("'Mi Empresa, S.L.'"));
    // Amounts keep four decimals: 1.0000 / 3 is 0.3333, and times 3 gives 0.9999. 1.23456 has
    // five, so it becomes a floating value. With the discount, 3 × 12.35 = 37.05 and 37.05 × (1 -
    // 10 / 100) = 33.345, still an amount although the percentage is floating. A field without a
    // value counts as 0 next to a number and as '' next to a text.
    const struct {
        const char* expression;
        Variant expected;
    } cases[] = {
        // Literals.
        {"42", I(42)},
        {"1.21", M("1.21")},
        {"1.23456", Variant(1.23456)},
        {"'D''Ors'", T("D'Ors")},
        {"\"di \"\"x\"\"\"", T("di \"x\"")},
        {"TRUE", Variant(true)},
        {"false", Variant(false)},
        // Precedence, parentheses and unary minus.
        {"1 + 2 * 3", I(7)},
        {"(1 + 2) * 3", I(9)},
        {"-2 * 3 + 10", I(4)},
        {"7 - 10", I(-3)},
        {"- -4", I(4)},
        {"2 + 3 * 4 - 6 / 3", M("12")},
        // Amounts stay fixed point.
        {"10 / 4", M("2.5")},
        {"Cantidad * Precio", M("37.05")},
        {"Precio * 1.21", M("14.9435")},
        {"Cantidad * Precio * (1 - Descuento / 100)", M("33.345")},
        {"0.1 + 0.2 = 0.3", Variant(true)},
        {"1.0000 / 3 * 3", M("0.9999")},
        {"1.5 * 2", M("3")},
        {"1.23456 * 2", Variant(2.46912)},
        {"-Precio", M("-12.35")},
        // Fields of named data sets, empty fields.
        {"dcLineas.Importe + Precio", M("1246.85")},
        {"VarsDataSet.CurrentCopy + 1", I(3)},
        {"Vacio", Variant::Null()},
        {"Vacio + 1", I(1)},
        {"Vacio + 'x'", T("x")},
        // Texts.
        {"'Total: ' + STR(Cantidad)", T("Total: 3")},
        {"STR(Precio)", T("12,35")},
        {"STR(2.5 * 2)", T("5")},
        {"UPPER(Nombre)", T("FERRETERÍA LÓPEZ")},
        {"lower('ABC')", T("abc")},
        {"PRETTY('hOLA mundo')", T("Hola mundo")},
        {"COPY('Albarán', 1, 3)", T("Alb")},
        {"COPY('Albarán', 5, 10)", T("rán")},
        {"COPY('abc', 0, 2)", T("ab")},
        {"COPY('abc', 5, 1)", T("")},
        {"FORMATNUMERIC('#,##0.00', dcLineas.Importe)", T("1.234,50")},
        {"FORMATNUMERIC('0.00', 2.345)", T("2,35")},
        {"FORMATNUMERIC('#,##0.0000', 123456789012.3456)", T("123.456.789.012,3456")},
        {"FORMATNUMERIC('0', Cantidad)", T("3")},
        // Comparisons and logic.
        {"Cantidad >= 3 AND NOT (Nombre = '')", Variant(true)},
        {"Cantidad < 3 OR Precio <> 12.35", Variant(false)},
        {"NOT Cantidad = 3", Variant(false)},
        {"'a' < 'b'", Variant(true)},
        {"'B' > 'a'", Variant(false)},
        {"Fecha <= Fecha", Variant(true)},
        {"Precio = 12.35", Variant(true)},
        {"Cantidad = 3.0", Variant(true)},
        {"Descuento > 9.5", Variant(true)},
        {"Vacio = 0", Variant(true)},
        {"Vacio = ''", Variant(true)},
        {"FALSE AND 1 / 0 = 1", Variant(false)},
        {"TRUE OR 1 / 0 = 1", Variant(true)},
        // IF evaluates only the branch it takes.
        {"IF(Cantidad > 2, 'muchos', 'pocos')", T("muchos")},
        {"IF(Vacio = 0, 'vacío', 'lleno')", T("vacío")},
        {"IF(Cantidad = 0, 1 / 0, 5)", I(5)},
        // The report functions.
        {"kxNumberToText(Total)", T("DOS MILLONES QUINIENTOS MIL CON SETENTA Y CINCO")},
        {"kxNumberToText(31, 2)", T("TRENTA-UN")},
        {"KXNUMBERTOTEXT(Cantidad * Precio)", T("TREINTA Y SIETE CON CINCO")},
        {"kxDateToText('15/03/2024')", T("quince de marzo de 2024")},
        {"kxDateToText(Fecha)", T("quince de marzo de 2024")},
        {"kxFormatDateTime(Fecha, 'dd/mm/yyyy')", T("15-03-2024")},
        {"kxFormatDateTime('15/03/2024 10:30', 'hh:nn')", T("10:30")},
        {"ABS(-2.5)", Variant(2.5)},
        {"abs(Cantidad - 5)", Variant(2.0)},
        // A constant of the report environment.
        {"Empresa_Nombre", T("Mi Empresa, S.L.")},
        {"'Emisor: ' + Empresa_Nombre", T("Emisor: Mi Empresa, S.L.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const TkxReportResult r = Eval(c.expression);
        // "FALSE AND 1 / 0 = 1" and its OR counterpart get through here only because the right
        // side is not evaluated once the left one decides; the division alone would be an error.
        ASSERT_FALSE(r.IsError) << r.ErrorText.toStdString();
        // The type is checked apart from the value, as it is part of the result: a division gives
        // an amount even when it comes out whole (6 / 3), and ABS gives a floating value even for
        // an integer.
        EXPECT_EQ(r.Value.Type(), c.expected.Type()) << r.Value.ToString().toStdString();
        EXPECT_TRUE(r.Value == c.expected) << r.Value.ToString().toStdString();
    }
    // The constant is registered outside env, so it is taken out again to keep it from the tests
    // that follow. Constants are removed by the same call as functions.
    RemoveReportFunction(QStringLiteral("Empresa_Nombre"));
}

TEST_F(ReportExpressionTest, DateAndTimeAreTodayAndNowAsTexts)
{
    // The day is read before and after the evaluation and either one is accepted, so the test also
    // holds when midnight falls in between.
    const QDate before = QDate::currentDate();
    const TkxReportResult date = Eval("DATE");
    // Joining with "+" only works between texts, so this also shows that TIME gives a text. The
    // brackets are optional: DATE above goes without them.
    const TkxReportResult time = Eval("'a las ' + TIME()");
    const QDate after = QDate::currentDate();
    ASSERT_FALSE(date.IsError) << date.ErrorText.toStdString();
    ASSERT_FALSE(time.IsError) << time.ErrorText.toStdString();
    // Dates are day-month-year with the program's separator "-".
    EXPECT_TRUE(date.Value.ToString() == before.toString(QStringLiteral("dd-MM-yyyy")) ||
                date.Value.ToString() == after.toString(QStringLiteral("dd-MM-yyyy")))
        << date.Value.ToString().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^a las \\d\\d:\\d\\d:\\d\\d$")).match(time.Value.ToString()).hasMatch())
        << time.Value.ToString().toStdString();
}

TEST_F(ReportExpressionTest, FaultyExpressionsGiveAnErrorThatSaysWhy)
{
    // Positions count characters from 1. "(1 + 2" has six, so the missing bracket is reported at
    // 7; in "Cantidad Precio" the second word starts at 10. The last case adds 1 to the largest
    // 64-bit integer, which must give an error instead of wrapping round to a negative number.
    const struct {
        const char* expression;
        const char* error;
    } cases[] = {
        {"1 +", "falta un valor al final de la expresión"},
        {"(1 + 2", "falta «)» en la posición 7"},
        {"Cantidad Precio", "sobra «Precio» en la posición 10"},
        {"'abc", "texto sin cerrar desde la posición 1"},
        {"1 # 2", "carácter no válido «#» en la posición 3"},
        {"* 2", "se esperaba un valor en la posición 1 y hay «*»"},
        {"1 AND", "falta un valor al final de la expresión"},
        {"NoExiste + 1", "el campo «NoExiste» no existe"},
        {"dcOtro.Importe", "el campo «dcOtro.Importe» no existe"},
        {"Precio / (Cantidad - 3)", "división por cero"},
        {"10 / 0", "división por cero"},
        {"1.5 / 0.0", "división por cero"},
        {"'a' + 1", "no se puede operar «+» con un texto y un número"},
        {"'a' * 'b'", "no se puede operar «*» con un texto y un texto"},
        {"Fecha + 1", "no se puede operar «+» con una fecha y un número"},
        {"-Nombre", "no se puede cambiar de signo un texto"},
        {"Nombre > 3", "no se puede comparar un texto con un número"},
        {"IF(Cantidad, 1, 2)", "La condición de IF necesita un valor lógico y tiene un número"},
        {"Cantidad AND TRUE", "AND necesita un valor lógico y tiene un número"},
        {"IF(TRUE, 1)", "la función IF de la posición 1 lleva 3 argumento(s) y tiene 2"},
        {"COPY('abc', 'x', 1)", "el argumento 2 de COPY debe ser un número y es un texto"},
        {"NOEXISTE(1)", "la función NOEXISTE no existe"},
        {"ABS('x')", "Invalid argument to ABS function"},
        {"kxNumberToText()", "Error"},
        {"SUM(Precio) * 2", "SUM solo se admite como expresión entera: SUM(campo)"},
        {"9223372036854775807 + 1", "el resultado está fuera de rango"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        TkxReportResult r;
        // These faults come back inside the result, never as an exception, so a caller has to look
        // at IsError before using the value.
        ASSERT_NO_THROW(r = Eval(c.expression));
        ASSERT_TRUE(r.IsError) << r.Value.ToString().toStdString();
        EXPECT_EQ(r.ErrorText, QString::fromUtf8(c.error));
    }
    // Expressions too deep or too long for a design are refused, not run.
    const QString deep = QString(201, u'(') + u'1' + QString(201, u')');
    // The opening brackets stand at positions 1 to 201, and the one that goes past level 200 is
    // the one named. The run of minus signs below has the same limit, as each sign nests the next.
    EXPECT_EQ(EvaluateReportExpression(deep, env).ErrorText,
              QStringLiteral("la expresión anida más de 200 niveles en la posición 201"));
    EXPECT_EQ(EvaluateReportExpression(QString(201, u'-') + u'1', env).ErrorText,
              QStringLiteral("la expresión anida más de 200 niveles en la posición 201"));
    QString chain = QStringLiteral("1");
    // 2001 numbers and 2000 plus signs make 4001 elements, one more than allowed.
    for (int i = 0; i < 2000; ++i) chain += QStringLiteral(" + 1");
    EXPECT_EQ(EvaluateReportExpression(chain, env).ErrorText,
              QStringLiteral("la expresión es demasiado larga (más de 4000 elementos)"));
    // Just below the limits they evaluate.
    EXPECT_TRUE(EvaluateReportExpression(QString(200, u'(') + u'1' + QString(200, u')'), env).Value == I(1));
    // Takes off two " + 1" of four characters each, which leaves 1999 ones and 1998 signs: 3997
    // elements, with a sum of 1999.
    chain.chop(8);
    EXPECT_TRUE(EvaluateReportExpression(chain, env).Value == I(1999));
    // What an engine prints.
    EXPECT_EQ(ReportExpressionValue(QStringLiteral("10 / 0"), env).ToString(), QStringLiteral("Error: división por cero"));
    // A blank expression prints nothing and is no error.
    const TkxReportResult blank = Eval("   ");
    EXPECT_FALSE(blank.IsError);
    EXPECT_TRUE(blank.Value.IsNull());
}

TEST_F(ReportExpressionTest, AnAmountInWordsInAnUnknownLanguageStopsThePrintWithItsReason)
{
    // Unlike the faults of the table above, an unknown language leaves the evaluation as an EStop
    // exception, so whoever prints has to be ready to catch it.
    try {
        Eval("kxNumberToText(Precio, 3)");
        FAIL() << "no stop";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("idioma 3"))) << e.Message().toStdString();
    }
}

TEST_F(ReportExpressionTest, ATextIsParsedOnceAndEvaluatedForEveryRecord)
{
    const QString text = QStringLiteral("Cantidad * Precio + dcLineas.Importe");
    const auto first = ReportExpression(text);
    // Comparing addresses shows that the second call returned the object already parsed and not an
    // equal copy.
    EXPECT_EQ(ReportExpression(text).get(), first.get());
    for (int n = 1; n <= 3; ++n) {
        // Only the record changes between rounds. The parsed expression keeps no field values, so
        // it must read the new quantity each time.
        fields[QStringLiteral("CANTIDAD")] = I(n);
        const TkxReportResult r = first->Evaluate(env);
        ASSERT_FALSE(r.IsError);
        // n × 12.35 + 1234.5
        EXPECT_TRUE(r.Value == Variant(Money::FromUnits(n * 123500 + 12345000))) << r.Value.ToString().toStdString();
    }
    // Three fields in each of three rounds. Parsing the text and fetching it from the cache read
    // no field, or the count would be higher.
    EXPECT_EQ(reads, 9);
    ClearReportExpressionCache();
    // The variable first still holds the old object after the cache is emptied, so the new one
    // can't be given the same address by chance.
    EXPECT_NE(ReportExpression(text).get(), first.get());
    // A syntax error is kept with the text too.
    const auto bad = ReportExpression(QStringLiteral("1 +"));
    // A text that can't be parsed still gives an object, with IsValid false, and it is cached like
    // any other, so the same faulty text isn't parsed again for each record.
    EXPECT_FALSE(bad->IsValid());
    EXPECT_EQ(ReportExpression(QStringLiteral("1 +")).get(), bad.get());
}

} // namespace
