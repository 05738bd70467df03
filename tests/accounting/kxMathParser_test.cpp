// The expression parser and the entry-model formulas. Expected values are
// worked out by hand (or with python3 for the transcendental functions);
// positions count the characters of the text from 1.
#include "accounting/kxMathParser.h"
#include "accounting/qzParserModelos.h"

#include "framework/data/kxMessages.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace accounting;

namespace {

// A formula and the result it must give; the names x and precio_2 may be used in it.
struct ValueCase {
    const char* text;
    long double value;
};

// Parses with two variables: x = 1.5 and precio_2 = -4.
TMathParser ParserWithVariables(const QString& text)
{
    TMathParser p;
    p.ParseString = text;
    // The handler writes the value through v and returns whether it knows the name; false leaves
    // the name unresolved. The comparison here is case-sensitive, so the formulas must spell both
    // names in lower case.
    p.OnGetVar = [](const QString& name, long double& v) {
        if (name == u"x") v = 1.5L;
        else if (name == u"precio_2") v = -4;
        else return false;
        return true;
    };
    return p;
}

TEST(MathParser, ValuesOfWellFormedExpressions)
{
    // The table fixes the grammar. Powers group from the right (2^3^2 is 2^9 = 512), the other
    // operators from the left. MOD binds before a following product, so 7 MOD 3 * 2 is 1 * 2 = 2.
    // It rounds its operands to whole numbers first, halves to the even one: 7.5 MOD 2 is 8 MOD 2
    // = 0 and 6.5 MOD 4 is 6 MOD 4 = 2. The result takes the sign of the left operand. ROUND also
    // sends halves to the even number, so 2.5 gives 2 and 3.5 gives 4.
    const ValueCase cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-4-3", 3},
        {"100/10/5", 2},
        {"2^3^2", 512},
        {"2^-1", 0.5L},
        {"-3+5", 2},
        {"2--3", 5},
        {"2*-3", -6},
        {"-(2+3)*2", -10},
        {"-(-3)", 3},
        {"3*(2.5+1.5)^2/4", 12},
        {"7 MOD 3", 1},
        {"-7 MOD 3", -1},
        {"7.5 MOD 2", 0},
        {"6.5 MOD 4", 2},
        {"7 MOD 3 * 2", 2},
        {"2 + 7 MOD 3", 3},
        {"17 MOD 7 MOD 2", 1},
        {"2 ^ 3 MOD 5", 3},
        {"7 mod -3", 1},
        {"ROUND(2.5)", 2},
        {"ROUND(3.5)", 4},
        {"ROUND(-2.5)", -2},
        {"ROUND(2.6)", 3},
        {"TRUNC(-2.7)", -2},
        {"TRUNC(2.7)", 2},
        {"ABS(-10.5)", 10.5L},
        {"IFPOS(-10)", 0},
        {"IFPOS(10)", 10},
        {"IFPOS(0)", 0},
        {"IFNEG(-10)", -10},
        {"IFNEG(10)", 0},
        {"ifneg(0)", 0},
        {"IFPOS(2-5)*3", 0},
        {"IfNeg(2-5)*3", -9},
        {"-IFPOS(4)", -4},
        {"SQRT(16)", 4},
        {"SQR(3)", 9},
        {"sqr(-3)+1", 10},
        {"ABS(ROUND(-(1+2)*1.5))", 4},
        {"1E3", 1000},
        {"1.5e-2*100", 1.5L},
        {".5", 0.5L},
        {"  2  *  3 ", 6},
        {"x*2+precio_2", -1},
        {"x^2", 2.25L},
        {"ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(-1))))))))))))", 1},
        {"(((((((((((((1))))))))))))) + 1", 2},
    };
    for (const auto& c : cases) {
        TMathParser p = ParserWithVariables(QString::fromLatin1(c.text));
        int errors = 0;
        // Counts the calls so that a handler fired during a good parse is caught even if
        // ParseError ends up false.
        p.OnParseError = [&](int) { ++errors; };
        p.Parse();
        EXPECT_FALSE(p.ParseError()) << c.text;
        // Both sides are narrowed to double for the comparison; the tolerance absorbs fractions
        // that binary cannot hold exactly.
        EXPECT_NEAR(double(p.Value()), double(c.value), 1e-12) << c.text;
        EXPECT_EQ(errors, 0) << c.text;
    }
}

// Function names are accepted in mixed case here too, and 2^0.5 shows that an exponent need not be
// whole.
TEST(MathParser, TranscendentalFunctions)
{
    // Values from python3's math module.
    const ValueCase cases[] = {
        {"EXP(1)", 2.718281828459045L},     {"LN(EXP(2))", 2},
        {"SIN(0.5)", 0.479425538604203L},   {"COS(0.5)", 0.8775825618903728L},
        {"ATAN(1)", 0.7853981633974483L},   {"sqrt(2)", 1.4142135623730951L},
        {"Exp(0)", 1},                      {"2^0.5", 1.4142135623730951L},
    };
    for (const auto& c : cases) {
        TMathParser p;
        p.ParseString = QString::fromLatin1(c.text);
        p.Parse();
        EXPECT_FALSE(p.ParseError()) << c.text;
        EXPECT_NEAR(double(p.Value()), double(c.value), 1e-14) << c.text;
    }
}

// Expected outcome of a formula that is well formed but cannot be calculated. The function name
// stays empty for faults of a power or of the mark, and is expected in upper case however the
// formula spells it.
struct MathFaultCase {
    const char* text;
    TMathParser::TMathFault fault;
    const char* function;
    int position; // first character of the function, the "^" or the "!"
};

// Bad arguments, bad powers and "!" are calculation errors of code 9.
TEST(MathParser, CalculationErrorsAndPositions)
{
    using F = TMathParser::TMathFault;
    // A leading minus belongs to the number, so -2^2 has the base -2 and is refused; zero as a
    // base is refused as well, and so is the cube root of -8. In 0.5^2^20000 the right-hand power
    // is worked out first, which puts the fault at the second "^", position 6. In 1 + abs(ln(0))
    // the inner function is the one reported, at position 9.
    const MathFaultCase cases[] = {
        {"-2^2", F::PowerBase, "", 3},
        {"0^2", F::PowerBase, "", 2},
        {"(-8)^(1/3)", F::PowerBase, "", 5},
        {"3 * (1 - (0 - 2) ^ 2)", F::PowerBase, "", 18},
        {"2^20000", F::PowerRange, "", 2},
        {"0.5^2^20000", F::PowerRange, "", 6},
        {"LN(0)", F::FunctionArgument, "LN", 1},
        {"LN(-1)", F::FunctionArgument, "LN", 1},
        {"1 + abs(ln(0))", F::FunctionArgument, "LN", 9},
        {"SQRT(-1)", F::FunctionArgument, "SQRT", 1},
        {"EXP(20000)", F::FunctionArgument, "EXP", 1},
        {"EXP(-11357)", F::FunctionArgument, "EXP", 1},
        {"ROUND(2000000000)", F::FunctionArgument, "ROUND", 1},
        {"TRUNC(-2000000000)", F::FunctionArgument, "TRUNC", 1},
        {"SIN(1E19)", F::FunctionArgument, "SIN", 1},
        {"COS(-1E19)", F::FunctionArgument, "COS", 1},
        {"SQR(1E3000)", F::FunctionArgument, "SQR", 1},
        {"2+!", F::ErrorMark, "", 3},
        {"!", F::ErrorMark, "", 1},
        {"ABS(!)", F::ErrorMark, "", 5},
        {"2*(3+!)", F::ErrorMark, "", 6},
    };
    for (const auto& c : cases) {
        TMathParser p;
        p.ParseString = QString::fromLatin1(c.text);
        // Collecting the codes in a list, rather than keeping the last one, proves that the
        // handler runs exactly once per failed parse.
        QList<int> codes;
        p.OnParseError = [&](int code) { codes.append(code); };
        p.Parse();
        EXPECT_TRUE(p.ParseError()) << c.text;
        // A failed parse leaves 0 and not a partial result, so 2+! does not give 2.
        EXPECT_EQ(double(p.Value()), 0.0) << c.text;
        EXPECT_EQ(codes, QList<int>{9}) << c.text;
        EXPECT_EQ(p.ErrorCode(), 9) << c.text;
        EXPECT_EQ(p.MathFault(), c.fault) << c.text;
        EXPECT_EQ(p.MathFaultFunction(), QString::fromLatin1(c.function)) << c.text;
        EXPECT_EQ(p.Position(), c.position) << c.text;
    }
    // The limits themselves are still valid, and a later good parse clears
    // the fault.
    TMathParser p;
    // One parser is reused on purpose: LN(0) leaves a fault behind before each limit value, so the
    // checks also show that ErrorCode and MathFault are reset. EXP(11356) is far beyond the range
    // of a double and needs the wider long double.
    for (const char* text : {"ROUND(1000000000)", "EXP(11356)", "SIN(9E18)", "TRUNC(-1000000000)"}) {
        p.ParseString = QStringLiteral("LN(0)");
        p.Parse();
        p.ParseString = QString::fromLatin1(text);
        p.Parse();
        EXPECT_FALSE(p.ParseError()) << text;
        EXPECT_EQ(p.ErrorCode(), 0) << text;
        EXPECT_EQ(p.MathFault(), TMathParser::TMathFault::None) << text;
    }
}

// Expected code and position of a formula that cannot be parsed, that divides by zero or that
// nests too deeply.
struct ErrorCase {
    const char* text;
    int code;
    int position;
};

TEST(MathParser, ErrorCodesAndPositions)
{
    // Codes: 1 nesting too deep, 3 expression expected, 4 operator expected, 5 and 6 opening and
    // closing parenthesis expected, 7 malformed number, 8 division by zero. Something missing at
    // the end is placed one past the last character, so (1+2 gives 5. MOD cannot follow a product:
    // 2*7 MOD 3 stops at the M. 5 MOD 0.4 divides by zero because 0.4 rounds to 0. Fourteen open
    // parentheses are too many, thirteen are not; a minus sign takes a level too, so thirteen ABS
    // around -1 fail at 13*4 + 2 = 54.
    const ErrorCase cases[] = {
        {"(1+2", 6, 5},
        {"ABS(2", 6, 6},
        {"(1 2)", 6, 4},
        {"(2*7 MOD 3)", 6, 6},
        {"SQRT 4", 5, 6},
        {"SQRT", 5, 5},
        {"2 3", 4, 3},
        {"1)", 4, 2},
        {"2*7 MOD 3", 4, 5},
        {"2 # 3", 4, 3},
        {"1 foo", 4, 3},
        {"+2", 3, 1},
        {"2*--3", 3, 4},
        {"2+", 3, 3},
        {"", 3, 1},
        {"()", 3, 2},
        {"foo+1", 3, 1},
        {"1+foo", 3, 3},
        {"2*(.)", 3, 4},
        {"1.2.3", 7, 4},
        {"1E", 7, 2},
        {"10/0", 8, 5},
        {"1/(2-2)", 8, 8},
        {"5 MOD 0.4", 8, 10},
        {"((((((((((((((1))))))))))))))", 1, 15},
        {"((((((((((((((((1))))))))))))))))", 1, 15},
        {"IFPOS2(1)", 3, 1},
        {"1+IFNEGx", 3, 3},
        {"IFPOS 4", 5, 7},
        {"ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(1))))))))))))))", 1, 57},
        {"ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(-1)))))))))))))", 1, 54},
    };
    for (const auto& c : cases) {
        TMathParser p;
        p.ParseString = QString::fromLatin1(c.text);
        QList<int> codes;
        p.OnParseError = [&](int code) { codes.append(code); };
        p.Parse();
        EXPECT_TRUE(p.ParseError()) << c.text;
        EXPECT_EQ(double(p.Value()), 0.0) << c.text;
        // One call and one code, also when the error arises deep inside nested calls.
        EXPECT_EQ(codes, QList<int>{c.code}) << c.text;
        EXPECT_EQ(p.ErrorCode(), c.code) << c.text;
        EXPECT_EQ(p.Position(), c.position) << c.text;
    }
}

// Shows error boxes through a presenter that records them.
class ShownMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The presenter captures this fixture, so the previous one is kept and must be put back in
        // TearDown, before the fixture is destroyed. The checks on kind and buttons run for each
        // box shown by the tests below.
        previous = SetMessagePresenter([this](const TkxMessageRequest& r) {
            EXPECT_EQ(r.kind, TMsgDlgType::mtError);
            EXPECT_EQ(r.buttons, mbOKOnly);
            shown.append(r.message);
            return 1;
        });
    }
    void TearDown() override { SetMessagePresenter(previous); }
    TkxMessagePresenter previous;
    QStringList shown;
};

TEST_F(ShownMessages, SpanishMessagesWithThePosition)
{
    // Calculation errors share code 9 but get their text from the fault, with the function's name
    // in upper case even when the formula has sqrt. Division by zero has no text of its own and
    // falls back to the undefined error. The position is appended to each message.
    const std::pair<const char*, const char*> cases[] = {
        {"(1+2", "Se esperaba cerrar parentesis. Posición: 5"},
        {"SQRT 4", "Se esperaba abrir parentesis. Posición: 6"},
        {"2 3", "Se esperaba un operador. Posición: 3"},
        {"2+*3", "Se esperaba una expresión. Posición: 3"},
        {"1.2.3", "Expresion númerica incorrecta. Posición: 4"},
        {"10/0", "Error indefinido. Posición: 5"},
        {"5 MOD 0.4", "Error indefinido. Posición: 10"},
        {"2 * 7 MOD 3", "Se esperaba un operador. Posición: 7"},
        {"((((((((((((((((1))))))))))))))))", "Parser stack overflow. Posición: 15"},
        {"-2^2", "La base de una potencia debe ser mayor que cero. Posición: 3"},
        {"2^20000", "Resultado fuera de rango en la potencia. Posición: 2"},
        {"LN(0)", "Valor fuera de rango en la función LN. Posición: 1"},
        {"1 + sqrt(-1)", "Valor fuera de rango en la función SQRT. Posición: 5"},
        {"EXP(20000)", "Valor fuera de rango en la función EXP. Posición: 1"},
        {"2+!", "Marca de error en la expresión. Posición: 3"},
    };
    for (const auto& [text, message] : cases) {
        shown.clear();
        TkxMathParser p;
        QList<int> after;
        // The handler looks at the list of boxes while it runs, which is how the order is proved:
        // the user has seen the message before OnError is called.
        p.OnError = [&](int code) {
            EXPECT_EQ(shown.size(), 1) << "the box comes first";
            after.append(code);
        };
        p.ParseString = QString::fromLatin1(text);
        // Evaluar returns true even though the formula failed, so its result says nothing about
        // success; callers have to ask ParseError.
        EXPECT_TRUE(p.Evaluar());
        EXPECT_TRUE(p.ParseError()) << text;
        EXPECT_EQ(double(p.Value()), 0.0) << text;
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(message)}) << text;
        EXPECT_EQ(p.ErrorMessage(), QString::fromUtf8(message)) << text;
        EXPECT_EQ(after.size(), 1) << text;
    }
    // ErrorText gives the bare text for a code, without a position. Code 9 alone yields only a
    // general text, since the fault that would refine it is not known there.
    EXPECT_EQ(TkxMathParser::ErrorText(2), QStringLiteral("Error indefinido."));
    EXPECT_EQ(TkxMathParser::ErrorText(9), QStringLiteral("Error de cálculo."));
}

TEST_F(ShownMessages, BlankFormulasAndHiddenBoxes)
{
    TkxMathParser p;
    // Leaves an error behind first, so that the blank formula has something to clear.
    p.ParseString = QStringLiteral("1/0");
    p.Evaluar();
    shown.clear();
    p.ParseString = QStringLiteral("   ");
    // Blank text counts as a valid 0 here, whereas the base TMathParser reports code 3 for an
    // empty string.
    EXPECT_TRUE(p.Evaluar());
    EXPECT_FALSE(p.ParseError());
    EXPECT_EQ(double(p.Value()), 0.0);
    EXPECT_TRUE(p.ErrorMessage().isEmpty());
    EXPECT_TRUE(shown.isEmpty());

    // Turning the boxes off silences only the presenter: OnError still receives the code and
    // ErrorMessage still holds the full text.
    p.ShowErrors = false;
    int code = 0;
    p.OnError = [&](int c) { code = c; };
    p.ParseString = QStringLiteral("2 3");
    p.Evaluar();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(code, 4);
    EXPECT_EQ(p.ErrorMessage(), QStringLiteral("Se esperaba un operador. Posición: 3"));
    p.ParseString = QStringLiteral("SQRT(-4)");
    p.Evaluar();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(code, 9);
    EXPECT_EQ(p.ErrorMessage(), QStringLiteral("Valor fuera de rango en la función SQRT. Posición: 1"));
}

// The result is dereferenced unchecked, so the text must be a valid amount.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The figures are chosen so that each derived variable gives a distinct result: AstDiferencia is
// 100 - 60 = 40, CtaSaldo is 250.5 - 100.25 = 150.25, and FraTotal is 1000 + 210 + 15 - 150 + 5 =
// 1080. FraPPago, FraTotalCartera and FraOtrosImpuestos do not enter that total.
void FillModel(TModeloParser& p)
{
    p.AstDebe = M("100");
    p.AstHaber = M("60");
    p.CtaDebe = M("250.5");
    p.CtaHaber = M("100.25");
    p.FraTotalBases = M("1000");
    p.FraTotalCuotas = M("210");
    p.FraSuplidos = M("15");
    p.FraRetencion = M("150");
    p.FraFinanciacion = M("5");
    p.FraPPago = M("20.0001");
    p.FraTotalCartera = M("1080.5");
    p.FraOtrosImpuestos = M("3.25");
}

TEST_F(ShownMessages, EntryModelVariables)
{
    TModeloParser p;
    FillModel(p);
    // Variable names are found whatever their case. Importe gives the value as Money to four
    // decimals, so 1000 / 3 is expected as 333.3333 and 2/3 as 0.6667.
    const std::pair<const char*, const char*> cases[] = {
        {"AstDebe", "100"},          {"asthaber", "60"},          {"AstDiferencia", "40"},
        {"CtaDebe", "250.5"},        {"CTAHABER", "100.25"},      {"CtaSaldo", "150.25"},
        {"FraTotal", "1080"},        {"FraTotalBases", "1000"},   {"FraTotalCuotas", "210"},
        {"FraSuplidos", "15"},       {"FraRetencion", "150"},     {"FraFinanciacion", "5"},
        {"FraPPago", "20.0001"},     {"FraTotalCartera", "1080.5"}, {"FraOtrosImpuestos", "3.25"},
        {"FraTotalBases / 3", "333.3333"}, {"2/3", "0.6667"},     {"-2/3", "-0.6667"},
        {"ROUND(FraTotalBases * 0.21 * 100) / 100", "210"},
    };
    for (const auto& [text, value] : cases) {
        p.ParseString = QString::fromLatin1(text);
        p.Evaluar();
        EXPECT_FALSE(p.ParseError()) << text;
        EXPECT_EQ(p.Importe(), M(value)) << text;
    }
    // AstCuadre balances the entry on the line's side.
    const std::pair<const char*, const char*> sides[] = {{"D", "-40"}, {"H", "40"}, {"", "40"}};
    // With 100 in debit and 60 in credit, a credit line needs 40 to balance the entry and a debit
    // line needs -40. An empty side counts as credit.
    for (const auto& [side, value] : sides) {
        p.Lado = QString::fromLatin1(side);
        p.ParseString = QStringLiteral("astcuadre");
        p.Evaluar();
        EXPECT_EQ(p.Importe(), M(value)) << side;
    }
    p.FraTotalBases = M("123.45");
    p.ParseString = QStringLiteral("ROUND(FraTotalBases * 0.21 * 100) / 100");
    p.Evaluar();
    EXPECT_EQ(p.Importe(), M("25.92"));  // 2592.45 rounds to 2592
    EXPECT_TRUE(shown.isEmpty());

    // An unknown name is reported as a missing expression at its first character. The list was
    // still empty just above, so this box is the only one shown.
    p.ParseString = QStringLiteral("FraNada + 1");
    p.Evaluar();
    EXPECT_TRUE(p.ParseError());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Se esperaba una expresión. Posición: 1")});
}

TEST_F(ShownMessages, CheckOnlyAndRestart)
{
    TModeloParser p;
    FillModel(p);
    // In check-only mode the known variables read as 0 even though the model is filled, so each
    // formula must give exactly 1. Adding a name to the parser means adding it to this list.
    p.SoloComprobar = true;
    for (const char* name : {"AstDebe", "AstHaber", "AstDiferencia", "AstCuadre", "CtaDebe", "CtaHaber", "CtaSaldo",
                             "FraTotal", "FraTotalBases", "FraTotalCuotas", "FraRetencion", "FraSuplidos",
                             "FraFinanciacion", "FraPPago", "FraTotalCartera", "FraOtrosImpuestos"}) {
        p.ParseString = QString::fromLatin1(name) + QStringLiteral(" + 1");
        p.Evaluar();
        EXPECT_FALSE(p.ParseError()) << name;
        EXPECT_EQ(p.Importe(), M("1")) << name;
    }
    // Unknown names still fail in this mode, which is what makes it usable for checking a formula
    // without real figures.
    p.ParseString = QStringLiteral("1 + Otra");
    p.Evaluar();
    EXPECT_TRUE(p.ParseError());

    // The mode is switched off before Reiniciar, otherwise the zeros below could come from
    // checking only and not from the reset. Lado is filled for the same reason: its clearing has
    // to be visible.
    p.SoloComprobar = false;
    p.Lado = QStringLiteral("D");
    p.Reiniciar();
    EXPECT_TRUE(p.Lado.isEmpty());
    // FraTotal brings in the bases, quotas, supplied amounts and financing without naming them.
    p.ParseString = QStringLiteral("AstDebe + AstHaber + CtaDebe + CtaHaber + FraTotal + FraPPago + FraTotalCartera + "
                                   "FraOtrosImpuestos + FraRetencion");
    p.Evaluar();
    EXPECT_FALSE(p.ParseError());
    EXPECT_EQ(p.Importe(), Money());
}

TEST_F(ShownMessages, AmountsForTheEntryEditor)
{
    // The formula, whether Calcular accepts it, and the amount and message it must hand back.
    struct Case {
        const char* formula;
        bool ok;
        const char* importe;
        const char* error;
    };
    // Amounts to four decimals, the fifth deciding (python3: round(2/3, 4)
    // is 0.6667, 123.45 * 0.21 is 25.9245).
    const Case cases[] = {
        {"", true, "0", ""},
        {"   ", true, "0", ""},
        {"2/3", true, "0.6667", ""},
        {"-2/3", true, "-0.6667", ""},
        {"FraTotalBases * 0.21", true, "25.9245", ""},
        {"IFPOS(AstCuadre) + 0.00005", true, "40.0001", ""},
        {"1,5", false, "0", "Se esperaba un operador. Posición: 2"},
        {"10/0", false, "0", "Error indefinido. Posición: 5"},
        {"(FraTotalBases", false, "0", "Se esperaba cerrar parentesis. Posición: 15"},
        {"LN(AstCuadre - 40)", false, "0", "Valor fuera de rango en la función LN. Posición: 1"},
        {"1E20", false, "0", "Importe fuera de rango"},
    };
    TModeloParser p;
    p.ShowErrors = false;
    p.FraTotalBases = M("123.45");
    p.AstDebe = M("100");
    p.AstHaber = M("60");
    // The credit side makes AstCuadre 100 - 60 = 40; the IFPOS and LN cases above rely on that
    // value, the second to reach LN(0).
    p.Lado = QStringLiteral("H");
    for (const auto& c : cases) {
        // Both outputs start with leftovers, 7 and a previous text, to show that Calcular
        // overwrites them in either outcome: success empties the message, failure sets the amount
        // to 0.
        Money importe = M("7");
        QString error = QStringLiteral("previous");
        EXPECT_EQ(p.Calcular(QString::fromLatin1(c.formula), importe, error), c.ok) << c.formula;
        EXPECT_EQ(importe, M(c.importe)) << c.formula;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.formula;
    }
    EXPECT_TRUE(shown.isEmpty());

    // With the boxes on, the error is shown as well.
    p.ShowErrors = true;
    Money importe;
    QString error;
    // The message handed back and the one in the box are the same text, so a caller that displays
    // the error itself should keep ShowErrors off.
    EXPECT_FALSE(p.Calcular(QStringLiteral("2+!"), importe, error));
    EXPECT_EQ(error, QStringLiteral("Marca de error en la expresión. Posición: 3"));
    EXPECT_EQ(shown, QStringList{error});
}

TEST(ParserFormulas, DecimalCommasBecomePoints)
{
    // The parser takes only the point as decimal separator, so formulas written with commas go
    // through this conversion first. It leaves the spacing and the rest of the text as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"ROUND(FraTotalBases * 0,21)", "ROUND(FraTotalBases * 0.21)"},
        {"1,5+2,25", "1.5+2.25"},
        {",5", ".5"},
        {"AstCuadre", "AstCuadre"},
        {"", ""},
    };
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(FormulaConPunto(QString::fromLatin1(formula)), QString::fromLatin1(expected)) << formula;
}

TEST(ParserLists, NamesDescriptionsAndKinds)
{
    // Checks the kind of each element while joining the names, 1 for functions and 0 for
    // variables. Joining them into one string also fixes their order and catches a missing or
    // extra entry.
    auto names = [](const QList<TParserElemento>& list, int tipo) {
        QStringList r;
        for (const auto& e : list) {
            EXPECT_EQ(e.tipo, tipo) << e.nombre.toStdString();
            r.append(e.nombre);
        }
        return r.join(u' ');
    };
    EXPECT_EQ(names(FuncionesEspeciales(), 1), QStringLiteral("ROUND TRUNC ABS IFPOS IFNEG"));
    EXPECT_EQ(names(FuncionesMatematicas(), 1), QStringLiteral("SQRT SQR EXP LN SIN COS ATAN"));
    EXPECT_EQ(names(VariablesAsiento(), 0), QStringLiteral("AstDebe AstHaber AstDiferencia AstCuadre"));
    EXPECT_EQ(names(VariablesCuenta(), 0), QStringLiteral("CtaDebe CtaHaber CtaSaldo"));
    EXPECT_EQ(names(VariablesFactura(), 0),
              QStringLiteral("FraTotal FraTotalBases FraTotalCuotas FraRetencion FraSuplidos FraFinanciacion FraPPago "
                             "FraTotalCartera FraOtrosImpuestos"));
    EXPECT_EQ(FuncionesEspeciales()[0].descripcion, QStringLiteral("Redondea un valor. [ROUND(10,5) = 11]"));
    // The trailing space here and in the next text is part of the expected description.
    EXPECT_EQ(VariablesAsiento()[1].descripcion, QStringLiteral("Importe Haber acumulado "));
    EXPECT_EQ(VariablesCuenta()[1].descripcion, QStringLiteral("Haber Actual de la Cuenta "));
    EXPECT_EQ(VariablesFactura()[3].descripcion, QStringLiteral("Importe retención."));
}

} // namespace
