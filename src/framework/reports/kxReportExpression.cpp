/*
 * Turns the text of a report expression into a tree and computes its value for a given environment
 * of fields. Parse splits the text into tokens and builds the nodes by recursive descent, keeping
 * a syntax error inside the expression; Evaluate walks the tree and returns either a value or an
 * error text. Names are resolved during evaluation, so one parsed tree serves different
 * environments. ReportExpression shares parsed trees through a cache guarded by a mutex, and the
 * last two functions wrap it for callers that hold only a text.
 */
#include "framework/reports/kxReportExpression.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxReportEnvironment.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

// ---------------------------------------------------------------------------
// The tree

class TkxReportExpressionNode {
public:
    enum TKind { nkConst, nkName, nkNeg, nkNot, nkArith, nkCompare, nkAnd, nkOr, nkCall };
    enum TCompare { cmpEq, cmpNe, cmpLt, cmpGt, cmpLe, cmpGe };
    enum TBuiltin { biNone, biIf, biUpper, biLower, biPretty, biCopy, biStr, biFormatNumeric, biDate, biTime, biSum };

    TKind Kind = nkConst;
    int Position = 1;            // of the node's first character, from 1
    Variant Value;               // nkConst
    QString DataSet;             // nkName: "" for a plain name
    QString Name;                // nkName: the field; nkCall: the function as written
    char16_t Op = 0;             // nkArith: + - * /
    TCompare Compare = cmpEq;    // nkCompare
    TBuiltin Builtin = biNone;   // nkCall
    // One for nkNeg and nkNot, two for nkArith, nkCompare, nkAnd and nkOr, as many as written for
    // nkCall. The evaluator indexes them without checking, so the parser must keep these counts.
    std::vector<std::unique_ptr<TkxReportExpressionNode>> Args; // operands, arguments
};

using TNode = TkxReportExpressionNode;
using TNodePtr = std::unique_ptr<TNode>;

namespace kxReportExprImpl {

// An expression's failure: its text, as the result carries it.
struct TExprError {
    QString Text;
};

[[noreturn]] void Fail(const QString& text) { throw TExprError{text}; }

// ---------------------------------------------------------------------------
// Tokens

enum TTokenKind { tkEnd, tkNumber, tkText, tkName, tkOp, tkLParen, tkRParen, tkComma };

struct TToken {
    TTokenKind Kind = tkEnd;
    QString Text;     // the name, the text's value, the number as written, the operator
    int Position = 1; // from 1
};

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

std::vector<TToken> Tokenize(const QString& s)
{
    std::vector<TToken> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        TToken t;
        t.Position = static_cast<int>(i) + 1;
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && s.at(j).isDigit()) ++j;
            // The dot belongs to the number only when a digit follows: 12.5 is one token, while in
            // "12." the number stops at 12 and the dot then fails as a character that is not
            // valid. Signs are left to ParseUnary.
            if (j + 1 < n && s.at(j) == u'.' && s.at(j + 1).isDigit()) {
                ++j;
                while (j < n && s.at(j).isDigit()) ++j;
            }
            t.Kind = tkNumber;
            t.Text = s.mid(i, j - i);
            i = j;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            QString value;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == c) {
                    // A doubled quote stands for one and does not close the text: 'D''Ors' gives
                    // D'Ors. Only the kind of quote that opened the text counts, so "D'Ors" needs
                    // no doubling.
                    if (j + 1 < n && s.at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += s.at(j++);
            }
            if (!closed) Fail(QStringLiteral("texto sin cerrar desde la posición %1").arg(t.Position));
            t.Kind = tkText;
            t.Text = value;
            i = j;
        } else if (IsNameStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsNamePart(s.at(j))) ++j;
            // "DataSet.Field": one dot between two names.
            if (j + 1 < n && s.at(j) == u'.' && IsNameStart(s.at(j + 1))) {
                // Skips the dot and the first letter, both already tested. A second dot is not
                // taken: A.B.C gives the name A.B and then fails at the dot in position 4.
                j += 2;
                while (j < n && IsNamePart(s.at(j))) ++j;
            }
            t.Kind = tkName;
            t.Text = s.mid(i, j - i);
            i = j;
        } else if (c == u'(' || c == u')' || c == u',') {
            t.Kind = c == u'(' ? tkLParen : c == u')' ? tkRParen : tkComma;
            t.Text = c;
            ++i;
        } else if (c == u'<' || c == u'>') {
            t.Kind = tkOp;
            if (i + 1 < n && (s.at(i + 1) == u'=' || (c == u'<' && s.at(i + 1) == u'>'))) {
                t.Text = s.mid(i, 2);
                i += 2;
            } else {
                t.Text = c;
                ++i;
            }
        } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'=') {
            t.Kind = tkOp;
            t.Text = c;
            ++i;
        } else {
            Fail(QStringLiteral("carácter no válido «%1» en la posición %2").arg(c).arg(t.Position));
        }
        tokens.push_back(std::move(t));
    }
    // Peek relies on this closing token to look ahead without testing for the end of the list. Its
    // position, one past the text, is the one reported when a closing bracket is missing at the
    // end.
    TToken end;
    end.Position = static_cast<int>(n) + 1;
    tokens.push_back(end);
    return tokens;
}

// ---------------------------------------------------------------------------
// Parser (recursive descent, one function per level of precedence)

struct TBuiltinInfo {
    const char* Name;
    TNode::TBuiltin Id;
    int Arguments;
};

constexpr TBuiltinInfo kBuiltins[] = {
    {"IF", TNode::biIf, 3},       {"UPPER", TNode::biUpper, 1},   {"LOWER", TNode::biLower, 1},
    {"PRETTY", TNode::biPretty, 1}, {"COPY", TNode::biCopy, 3},   {"STR", TNode::biStr, 1},
    {"FORMATNUMERIC", TNode::biFormatNumeric, 2}, {"DATE", TNode::biDate, 0}, {"TIME", TNode::biTime, 0},
    {"SUM", TNode::biSum, 1},
};

const TBuiltinInfo* FindBuiltin(const QString& name)
{
    for (const TBuiltinInfo& b : kBuiltins)
        if (name.compare(QLatin1String(b.Name), Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

bool IsWord(const TToken& t, const char* word)
{
    return t.Kind == tkName && t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

class TParser {
public:
    explicit TParser(const QString& text) : m_tokens(Tokenize(text)) {}

    TNodePtr ParseAll()
    {
        if (Peek().Kind == tkEnd) Fail(QStringLiteral("la expresión está vacía"));
        // The tree is walked recursively: its size and depth are bounded.
        if (m_tokens.size() > kMaxTokens)
            Fail(QStringLiteral("la expresión es demasiado larga (más de %1 elementos)").arg(kMaxTokens));
        TNodePtr root = ParseOr();
        if (Peek().Kind != tkEnd)
            Fail(QStringLiteral("sobra «%1» en la posición %2").arg(Peek().Text).arg(Peek().Position));
        return root;
    }

private:
    // Counts the closing token too. It bounds what kMaxNesting does not see: a chain such as 1+1+1
    // adds a tree level per operator without nesting in the parser, and evaluation recurses into
    // each level.
    static constexpr size_t kMaxTokens = 4000;
    static constexpr int kMaxNesting = 200;

    // One more level of parentheses, calls, NOT or signs.
    struct TNested {
        // Each recursive route through the grammar holds one of these, which bounds the parser's
        // own stack. If the constructor fails, the destructor does not run and the count stays
        // raised, but the failure also ends the parse, so the count is not used again.
        explicit TNested(TParser& p, int position) : Parser(p)
        {
            if (++Parser.m_nesting > kMaxNesting)
                Fail(QStringLiteral("la expresión anida más de %1 niveles en la posición %2").arg(kMaxNesting).arg(position));
        }
        ~TNested() { --Parser.m_nesting; }
        TParser& Parser;
    };

    const TToken& Peek() const { return m_tokens[m_at]; }
    const TToken& Take() { return m_tokens[m_at++]; }
    bool TakeOp(const char* op)
    {
        if (Peek().Kind == tkOp && Peek().Text == QLatin1String(op)) {
            ++m_at;
            return true;
        }
        return false;
    }

    static TNodePtr Binary(TNode::TKind kind, TNodePtr left, TNodePtr right, int position)
    {
        auto node = std::make_unique<TNode>();
        node->Kind = kind;
        node->Position = position;
        node->Args.push_back(std::move(left));
        node->Args.push_back(std::move(right));
        return node;
    }

    // Each level reads the next tighter one and loops over its own operator, so OR binds loosest,
    // then AND, NOT, comparison, sums, products and signs. A OR B AND C becomes A OR (B AND C).
    TNodePtr ParseOr()
    {
        TNodePtr left = ParseAnd();
        while (IsWord(Peek(), "OR")) {
            const int at = Take().Position;
            left = Binary(TNode::nkOr, std::move(left), ParseAnd(), at);
        }
        return left;
    }

    TNodePtr ParseAnd()
    {
        TNodePtr left = ParseNot();
        while (IsWord(Peek(), "AND")) {
            const int at = Take().Position;
            left = Binary(TNode::nkAnd, std::move(left), ParseNot(), at);
        }
        return left;
    }

    // NOT sits above comparison, so NOT A = B means NOT (A = B). The levels below do not accept it
    // as a value: A = NOT B fails and has to be written A = (NOT B).
    TNodePtr ParseNot()
    {
        if (IsWord(Peek(), "NOT")) {
            TNested nested(*this, Peek().Position);
            auto node = std::make_unique<TNode>();
            node->Kind = TNode::nkNot;
            node->Position = Take().Position;
            node->Args.push_back(ParseNot());
            return node;
        }
        return ParseCompare();
    }

    // Takes at most one comparison, since it returns after the first. In A = B = C the second = is
    // left unread and ParseAll reports it as a leftover; brackets around one comparison make it a
    // value of its own.
    TNodePtr ParseCompare()
    {
        TNodePtr left = ParseAdd();
        static const struct {
            const char* Op;
            TNode::TCompare Compare;
        } ops[] = {{"=", TNode::cmpEq}, {"<>", TNode::cmpNe}, {"<", TNode::cmpLt},
                   {">", TNode::cmpGt}, {"<=", TNode::cmpLe}, {">=", TNode::cmpGe}};
        if (Peek().Kind == tkOp)
            for (const auto& o : ops)
                if (Peek().Text == QLatin1String(o.Op)) {
                    const int at = Take().Position;
                    TNodePtr node = Binary(TNode::nkCompare, std::move(left), ParseAdd(), at);
                    node->Compare = o.Compare;
                    return node;
                }
        return left;
    }

    TNodePtr ParseAdd()
    {
        TNodePtr left = ParseMul();
        while (Peek().Kind == tkOp && (Peek().Text == u"+" || Peek().Text == u"-")) {
            // The reference stays valid while ParseMul runs because the token list does not change
            // after the constructor. Folding into left groups the operators from the left: 10-4-3
            // is (10-4)-3, which is 3.
            const TToken& op = Take();
            left = Binary(TNode::nkArith, std::move(left), ParseMul(), op.Position);
            left->Op = op.Text.at(0).unicode();
        }
        return left;
    }

    TNodePtr ParseMul()
    {
        TNodePtr left = ParseUnary();
        while (Peek().Kind == tkOp && (Peek().Text == u"*" || Peek().Text == u"/")) {
            const TToken& op = Take();
            left = Binary(TNode::nkArith, std::move(left), ParseUnary(), op.Position);
            left->Op = op.Text.at(0).unicode();
        }
        return left;
    }

    TNodePtr ParseUnary()
    {
        if (Peek().Kind == tkOp && (Peek().Text == u"-" || Peek().Text == u"+")) {
            TNested nested(*this, Peek().Position);
            // A plus leaves no node, so its operand is not checked to be a number: +'a' is just
            // 'a', while -'a' fails when evaluated.
            if (TakeOp("+")) return ParseUnary();
            auto node = std::make_unique<TNode>();
            node->Kind = TNode::nkNeg;
            node->Position = Take().Position;
            node->Args.push_back(ParseUnary());
            return node;
        }
        return ParsePrimary();
    }

    // Chooses the type that the arithmetic then follows. 12 is a whole number; 12.5 becomes Money
    // when its decimals fit in Money::Decimals. More decimals than that, or more than 14 digits
    // before the dot, fall through to Double, and so does a whole number beyond the signed 64-bit
    // range.
    static Variant NumberValue(const QString& text, int position)
    {
        if (!text.contains(u'.')) {
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (ok) return Variant(n);
        } else if (text.size() - text.indexOf(u'.') - 1 <= Money::Decimals) {
            if (text.indexOf(u'.') <= 14)
                if (const auto m = Money::FromSqlText(text)) return Variant(*m);
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            Fail(QStringLiteral("el número %1 de la posición %2 no es válido").arg(text).arg(position));
        return Variant(d);
    }

    TNodePtr ParsePrimary()
    {
        const TToken& t = Take();
        auto node = std::make_unique<TNode>();
        node->Position = t.Position;
        switch (t.Kind) {
        case tkNumber:
            node->Value = NumberValue(t.Text, t.Position);
            return node;
        case tkText:
            node->Value = Variant(t.Text);
            return node;
        case tkLParen: {
            TNested nested(*this, t.Position);
            TNodePtr inner = ParseOr();
            if (Peek().Kind != tkRParen)
                Fail(QStringLiteral("falta «)» en la posición %1").arg(Peek().Position));
            Take();
            return inner;
        }
        case tkName:
            break;
        case tkEnd:
            Fail(QStringLiteral("falta un valor al final de la expresión"));
        default:
            Fail(QStringLiteral("se esperaba un valor en la posición %1 y hay «%2»").arg(t.Position).arg(t.Text));
        }
        if (IsWord(t, "TRUE") || IsWord(t, "FALSE")) {
            node->Value = Variant(IsWord(t, "TRUE"));
            return node;
        }
        // Without this test, A + AND would read AND as a field name and report a missing field
        // only at evaluation.
        for (const char* word : {"AND", "OR", "NOT"})
            if (IsWord(t, word))
                Fail(QStringLiteral("se esperaba un valor en la posición %1 y hay «%2»").arg(t.Position).arg(t.Text));
        if (Peek().Kind != tkLParen) {
            node->Kind = TNode::nkName;
            const qsizetype dot = t.Text.indexOf(u'.');
            if (dot > 0) {
                node->DataSet = t.Text.left(dot);
                node->Name = t.Text.mid(dot + 1);
            } else {
                node->Name = t.Text;
            }
            return node;
        }
        // A call.
        TNested nested(*this, t.Position);
        Take();
        node->Kind = TNode::nkCall;
        node->Name = t.Text;
        if (Peek().Kind != tkRParen) {
            for (;;) {
                node->Args.push_back(ParseOr());
                if (Peek().Kind == tkComma) {
                    Take();
                    continue;
                }
                break;
            }
        }
        if (Peek().Kind != tkRParen) Fail(QStringLiteral("falta «)» en la posición %1").arg(Peek().Position));
        Take();
        // Only built-ins have their argument count checked here, so IF(A, B) is a syntax error
        // even inside a branch that is not evaluated. Other functions keep their arguments as
        // written, and their names are looked up at evaluation.
        if (const TBuiltinInfo* b = FindBuiltin(t.Text)) {
            node->Builtin = b->Id;
            if (static_cast<int>(node->Args.size()) != b->Arguments)
                Fail(QStringLiteral("la función %1 de la posición %2 lleva %3 argumento(s) y tiene %4")
                         .arg(QLatin1String(b->Name))
                         .arg(t.Position)
                         .arg(b->Arguments)
                         .arg(node->Args.size()));
        }
        return node;
    }

    std::vector<TToken> m_tokens;
    size_t m_at = 0;
    int m_nesting = 0;
};

// ---------------------------------------------------------------------------
// Values

bool IsNumber(const Variant& v)
{
    return v.Type() == TVarType::Int || v.Type() == TVarType::Money || v.Type() == TVarType::Double;
}
bool IsText(const Variant& v) { return v.Type() == TVarType::String; }

QString KindName(const Variant& v)
{
    switch (v.Type()) {
    case TVarType::Bool: return QStringLiteral("un valor lógico");
    case TVarType::Int:
    case TVarType::Money:
    case TVarType::Double: return QStringLiteral("un número");
    case TVarType::String: return QStringLiteral("un texto");
    case TVarType::DateTime: return QStringLiteral("una fecha");
    case TVarType::Null:
    case TVarType::Unassigned: return QStringLiteral("un valor vacío");
    default: return QStringLiteral("un valor binario");
    }
}

QString OpName(char16_t op) { return QString(QChar(op)); }

// The largest whole number whose Money units, the amount multiplied by Money::Scale, still fit in
// 64 bits.
const int64_t kMaxWholeAmount = std::numeric_limits<int64_t>::max() / Money::Scale;

[[noreturn]] void OutOfRange() { Fail(QStringLiteral("el resultado está fuera de rango")); }

// Checks the range before converting, since the scaled units could overflow. Types other than Int
// and Double are left to ToMoney, so callers make sure that the value is a number first.
Money AsMoney(const Variant& v)
{
    switch (v.Type()) {
    case TVarType::Int: {
        const int64_t i = v.ToInt64();
        if (i > kMaxWholeAmount || i < -kMaxWholeAmount) OutOfRange();
        return Money::FromInt(i);
    }
    case TVarType::Double: {
        const double d = v.ToDouble();
        if (!std::isfinite(d) || std::fabs(d) >= static_cast<double>(kMaxWholeAmount)) OutOfRange();
        return Money::FromDouble(d);
    }
    default: return v.ToMoney();
    }
}

// A number as STR writes it: the program's decimal separator, no thousands.
QString NumberText(const Variant& v)
{
    switch (v.Type()) {
    case TVarType::Int: return QString::number(v.ToInt64());
    case TVarType::Money: return v.ToMoney().ToSqlText().replace(u'.', DecimalSeparator());
    default: return FormatFloat(QString(), v.ToDouble());
    }
}

// Any value as a text (the string functions take any value).
QString TextOf(const Variant& v)
{
    switch (v.Type()) {
    case TVarType::Null:
    case TVarType::Unassigned: return {};
    case TVarType::Bool: return v.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Int:
    case TVarType::Money:
    case TVarType::Double: return NumberText(v);
    case TVarType::DateTime: return FormatDateTime(QString(), v.ToDateTime());
    default: return v.ToString();
    }
}

// The types decide the kind of calculation: two Ints stay exact whole numbers except in a
// division, a Double without Money works in floating point, and the other pairs of numbers go
// through Money. So 7/2 gives a Money amount and not the whole number 3, and Money with a Double
// gives Money.
Variant Arith(char16_t op, Variant a, Variant b)
{
    // Two empty operands stay empty, whereas one alone counts as 0 beside a number: a null field +
    // 5 gives 5, and a null field * 5 gives 0.
    if (a.IsEmpty() && b.IsEmpty()) return Variant::Null();
    if (IsText(a) || IsText(b)) {
        // Only + joins texts, and an empty operand may take part. A number is not turned into text
        // by itself: 'No. ' + 5 fails and needs STR(5).
        if (op == u'+' && (IsText(a) || a.IsEmpty()) && (IsText(b) || b.IsEmpty()))
            return Variant(a.ToString() + b.ToString());
        Fail(QStringLiteral("no se puede operar «%1» con %2 y %3").arg(OpName(op), KindName(a), KindName(b)));
    }
    if (a.IsEmpty()) a = Variant(0);
    if (b.IsEmpty()) b = Variant(0);
    if (!IsNumber(a) || !IsNumber(b))
        Fail(QStringLiteral("no se puede operar «%1» con %2 y %3").arg(OpName(op), KindName(a), KindName(b)));

    const TVarType ta = a.Type(), tb = b.Type();
    const bool anyMoney = ta == TVarType::Money || tb == TVarType::Money;
    const bool anyDouble = ta == TVarType::Double || tb == TVarType::Double;

    if (anyDouble && !anyMoney) {
        const double x = a.ToDouble(), y = b.ToDouble();
        double r = 0;
        switch (op) {
        case u'+': r = x + y; break;
        case u'-': r = x - y; break;
        case u'*': r = x * y; break;
        default:
            if (y == 0) Fail(QStringLiteral("división por cero"));
            r = x / y;
        }
        if (!std::isfinite(r)) OutOfRange();
        return Variant(r);
    }
    if (!anyMoney && op != u'/') {
        const int64_t x = a.ToInt64(), y = b.ToInt64();
        int64_t r = 0;
        // These report a signed overflow, which in plain C++ arithmetic would be undefined
        // behaviour, so 9223372036854775807 + 1 fails instead of giving a wrong number.
        const bool overflow = op == u'+'   ? __builtin_add_overflow(x, y, &r)
                            : op == u'-' ? __builtin_sub_overflow(x, y, &r)
                                          : __builtin_mul_overflow(x, y, &r);
        if (overflow) OutOfRange();
        return Variant(static_cast<long long>(r));
    }
    // Amounts (and quotients of whole numbers): fixed point.
    const Money x = AsMoney(a), y = AsMoney(b);
    int64_t r = 0;
    // Sums work on raw units, which share one scale; products and quotients are left to Money's
    // operators, whose EVariantError is reported as out of range. The division by zero failure is
    // a TExprError and passes this catch unchanged.
    try {
        switch (op) {
        case u'+':
            if (__builtin_add_overflow(x.Units(), y.Units(), &r)) OutOfRange();
            return Variant(Money::FromUnits(r));
        case u'-':
            if (__builtin_sub_overflow(x.Units(), y.Units(), &r)) OutOfRange();
            return Variant(Money::FromUnits(r));
        case u'*': return Variant(x * y);
        default:
            if (y.IsZero()) Fail(QStringLiteral("división por cero"));
            return Variant(x / y);
        }
    } catch (const EVariantError&) {
        OutOfRange();
    }
}

// -1, 0, 1.
int CompareValues(Variant a, Variant b)
{
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Unlike in SQL, two empty values are equal, so comparing two null fields with = gives true.
    if (a.IsEmpty() && b.IsEmpty()) return 0;
    // An empty value beside another: the other's empty value.
    const auto neutral = [](const Variant& other) {
        switch (other.Type()) {
        case TVarType::String: return Variant(QString());
        case TVarType::Bool: return Variant(false);
        case TVarType::DateTime: return Variant(QDateTime());
        default: return Variant(0);
        }
    };
    // At most one side is empty here. It takes the empty value of the other side's type, so a null
    // field equals 0, '' or False, depending on what it is compared with.
    if (a.IsEmpty()) a = neutral(b);
    if (b.IsEmpty()) b = neutral(a);
    if (IsNumber(a) && IsNumber(b)) {
        const TVarType ta = a.Type(), tb = b.Type();
        if (ta == TVarType::Int && tb == TVarType::Int) return sign(a.ToInt64(), b.ToInt64());
        if (ta != TVarType::Money && tb != TVarType::Money) return sign(a.ToDouble(), b.ToDouble());
        return sign(AsMoney(a), AsMoney(b));
    }
    if (IsText(a) && IsText(b)) {
        // Compares by character code and minds letter case: 'a' = 'A' is false and 'B' < 'a' is
        // true.
        const int c = a.StringView().compare(b.StringView());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.Type() == TVarType::DateTime && b.Type() == TVarType::DateTime) {
        const QDateTime x = a.ToDateTime(), y = b.ToDateTime();
        // An invalid date, which is also what an empty value became above, sorts before a valid
        // one; two invalid dates are equal.
        if (!x.isValid() || !y.isValid()) return sign(x.isValid(), y.isValid());
        return sign(x, y);
    }
    if (a.Type() == TVarType::Bool && b.Type() == TVarType::Bool) return sign(a.ToBool(), b.ToBool());
    Fail(QStringLiteral("no se puede comparar %1 con %2").arg(KindName(a), KindName(b)));
}

// A number does not count as a condition: IF(1, A, B) fails and needs a comparison such as 1 <> 0.
// An empty value counts as false, so NOT of a null field is true.
bool Condition(const Variant& v, const QString& what)
{
    if (v.Type() == TVarType::Bool) return v.ToBool();
    if (v.IsEmpty()) return false;
    Fail(QStringLiteral("%1 necesita un valor lógico y tiene %2").arg(what, KindName(v)));
}

int64_t WholeArgument(const Variant& v, const char* function, int index)
{
    if (v.IsEmpty()) return 0;
    if (!IsNumber(v))
        Fail(QStringLiteral("el argumento %1 de %2 debe ser un número y es %3")
                 .arg(index)
                 .arg(QLatin1String(function), KindName(v)));
    // Decimals are dropped, so 2.9 gives 2. The Money step also makes an out-of-range Double fail
    // before it is cut to a whole number.
    return v.Type() == TVarType::Int ? v.ToInt64() : AsMoney(v).Trunc();
}

// ---------------------------------------------------------------------------
// Evaluation

class TEvaluator {
public:
    // Holds references only, so the environment must outlive the evaluator; Evaluate creates one
    // per call. When the environment brings no function table, the one from ReportFunctions() is
    // used.
    explicit TEvaluator(const TkxReportExprEnv& env)
        : m_env(env), m_functions(env.Functions ? *env.Functions : ReportFunctions())
    {
    }

    Variant Eval(const TNode& n) const
    {
        switch (n.Kind) {
        case TNode::nkConst: return n.Value;
        case TNode::nkName: return Name(n);
        case TNode::nkNeg: {
            const Variant v = Eval(*n.Args[0]);
            if (v.IsEmpty()) return v;
            if (!IsNumber(v)) Fail(QStringLiteral("no se puede cambiar de signo %1").arg(KindName(v)));
            // Subtracting from 0 reuses the checks of Arith, so negating the lowest 64-bit number
            // fails as out of range, while Money and Double keep their type.
            return Arith(u'-', Variant(0), v);
        }
        case TNode::nkNot: return Variant(!Condition(Eval(*n.Args[0]), QStringLiteral("NOT")));
        case TNode::nkArith: return Arith(n.Op, Eval(*n.Args[0]), Eval(*n.Args[1]));
        case TNode::nkCompare: {
            const int c = CompareValues(Eval(*n.Args[0]), Eval(*n.Args[1]));
            switch (n.Compare) {
            case TNode::cmpEq: return Variant(c == 0);
            case TNode::cmpNe: return Variant(c != 0);
            case TNode::cmpLt: return Variant(c < 0);
            case TNode::cmpGt: return Variant(c > 0);
            case TNode::cmpLe: return Variant(c <= 0);
            case TNode::cmpGe: return Variant(c >= 0);
            }
            return Variant(false);
        }
        // The C++ && stops at a false left side, so the right one is not evaluated and cannot
        // fail: with X = 0, X <> 0 AND 10/X > 1 gives False without dividing.
        case TNode::nkAnd:
            return Variant(Condition(Eval(*n.Args[0]), QStringLiteral("AND")) &&
                           Condition(Eval(*n.Args[1]), QStringLiteral("AND")));
        case TNode::nkOr:
            return Variant(Condition(Eval(*n.Args[0]), QStringLiteral("OR")) ||
                           Condition(Eval(*n.Args[1]), QStringLiteral("OR")));
        case TNode::nkCall: return Call(n);
        }
        return Variant::Null();
    }

private:
    // A constant of the report environment ("Empresa_Nombre"): an
    // expression of its own, evaluated with the same fields.
    std::optional<Variant> Constant(const QString& name) const
    {
        const std::optional<QString> text = FindReportFunction(name);
        if (!text) return std::nullopt;
        // Counts the constants open inside one another on this thread, because each nested
        // Evaluate starts a new evaluator that cannot keep the count. A constant defined as its
        // own name, with no field of that name, opens eight times and fails on the ninth.
        thread_local int depth = 0;
        if (depth >= 8) Fail(QStringLiteral("la constante %1 se nombra a sí misma").arg(name));
        // The destructor lowers the count on the failure paths too, so a bad constant does not use
        // up levels for later expressions.
        struct TDepth {
            TDepth() { ++depth; }
            ~TDepth() { --depth; }
        } nested;
        TkxReportResult r = ReportExpression(*text)->Evaluate(m_env);
        if (r.IsError) Fail(QStringLiteral("la constante %1 no es válida: %2").arg(name, r.ErrorText));
        return std::move(r.Value);
    }

    // Looks among the fields first, then the report constants, then the built-ins without
    // arguments, so DATE works without brackets and a field called DATE hides it. A name with a
    // data set is looked up only among the fields.
    Variant Name(const TNode& n) const
    {
        if (m_env.Field)
            if (std::optional<Variant> v = m_env.Field(n.DataSet, n.Name)) return std::move(*v);
        if (n.DataSet.isEmpty()) {
            if (std::optional<Variant> v = Constant(n.Name)) return std::move(*v);
            if (const TBuiltinInfo* b = FindBuiltin(n.Name); b && b->Arguments == 0) return Builtin(b->Id, n);
        }
        Fail(QStringLiteral("el campo «%1» no existe")
                 .arg(n.DataSet.isEmpty() ? n.Name : n.DataSet + QLatin1Char('.') + n.Name));
    }

    Variant Builtin(TNode::TBuiltin id, const TNode& n) const
    {
        const auto arg = [&](size_t i) { return Eval(*n.Args[i]); };
        switch (id) {
        case TNode::biIf:
            // Only the chosen branch is evaluated: IF(X = 0, 0, 10/X) does not divide when X is 0.
            return Condition(arg(0), QStringLiteral("La condición de IF")) ? arg(1) : arg(2);
        case TNode::biUpper: return Variant(TextOf(arg(0)).toUpper());
        case TNode::biLower: return Variant(TextOf(arg(0)).toLower());
        case TNode::biPretty: {
            const QString s = TextOf(arg(0));
            // Capitalises the first letter of the text, not of each word: 'MADRID CENTRO' gives
            // 'Madrid centro'.
            return Variant(s.left(1).toUpper() + s.mid(1).toLower());
        }
        case TNode::biCopy: {
            const QString s = TextOf(arg(0));
            // Characters count from 1, and a lower start is raised to 1 without shortening the
            // count: COPY('Factura', 3, 2) gives 'ct' and COPY('Factura', 0, 2) gives 'Fa'.
            const int64_t from = std::max<int64_t>(1, WholeArgument(arg(1), "COPY", 2));
            const int64_t count = WholeArgument(arg(2), "COPY", 3);
            // Settled before calling mid, because Qt reads a length of -1 as everything up to the
            // end of the text.
            if (count <= 0 || from > s.size()) return Variant(QString());
            return Variant(s.mid(from - 1, std::min<int64_t>(count, s.size())));
        }
        case TNode::biStr: {
            const Variant v = arg(0);
            return Variant(IsNumber(v) ? NumberText(v) : TextOf(v));
        }
        case TNode::biFormatNumeric: {
            const QString format = TextOf(arg(0));
            Variant v = arg(1);
            if (v.IsEmpty()) v = Variant(0);
            if (!IsNumber(v))
                Fail(QStringLiteral("el argumento 2 de FORMATNUMERIC debe ser un número y es %1").arg(KindName(v)));
            // An amount is written from its own digits (no floating error).
            if (v.Type() == TVarType::Money) return Variant(FormatCurr(format, v.ToMoney()));
            return Variant(FormatFloat(format, v.ToDouble()));
        }
        case TNode::biDate:
            return Variant(FormatDateTime(FormatSettings().ShortDateFormat, QDateTime::currentDateTime()));
        case TNode::biTime:
            return Variant(FormatDateTime(FormatSettings().LongTimeFormat, QDateTime::currentDateTime()));
        case TNode::biSum:
            // SUM parses as a call with one argument, yet evaluating its node fails wherever it
            // stands, even at the root of the tree.
            Fail(QStringLiteral("SUM solo se admite como expresión entera: SUM(campo)"));
        case TNode::biNone: break;
        }
        return Variant::Null();
    }

    // Tries the built-ins, then the report functions, then the constants, so a report function
    // with a built-in's name is not reached. A constant may also be written with empty brackets,
    // as in Empresa_Nombre().
    Variant Call(const TNode& n) const
    {
        if (n.Builtin != TNode::biNone) return Builtin(n.Builtin, n);
        if (const TkxReportFunctionEntry* f = m_functions.Find(n.Name)) {
            VariantList args;
            args.reserve(static_cast<qsizetype>(n.Args.size()));
            // A date reaches the report functions as its text, as a user
            // types it ("15-03-2024"), which is how they read dates.
            for (const TNodePtr& a : n.Args) {
                Variant v = Eval(*a);
                if (v.Type() == TVarType::DateTime) v = Variant(v.ToString());
                args << std::move(v);
            }
            TkxReportResult r = f->Call(args);
            if (r.IsError) Fail(r.ErrorText);
            return std::move(r.Value);
        }
        if (n.Args.empty())
            if (std::optional<Variant> v = Constant(n.Name)) return std::move(*v);
        Fail(QStringLiteral("la función %1 no existe").arg(n.Name));
    }

    const TkxReportExprEnv& m_env;
    const TkxReportFunctions& m_functions;
};

} // namespace kxReportExprImpl

// ---------------------------------------------------------------------------
// The expression

namespace kxrx = kxReportExprImpl;

// Defined here, where the node type is complete, as a unique_ptr needs in order to destroy its
// node.
TkxReportExpression::~TkxReportExpression() = default;

// A bad expression does not throw: m_root stays null, m_error holds the reason, and Evaluate
// returns that error each time. The tokenizer runs in TParser's constructor, inside the try, so
// its failures are caught as well.
std::shared_ptr<const TkxReportExpression> TkxReportExpression::Parse(const QString& text)
{
    std::shared_ptr<TkxReportExpression> e(new TkxReportExpression);
    e->m_text = text;
    try {
        e->m_root = kxrx::TParser(text).ParseAll();
    } catch (const kxrx::TExprError& error) {
        e->m_error = error.Text;
        e->m_root.reset();
    }
    return e;
}

// Leaves the tree unchanged, so one parsed expression can be evaluated again with other fields.
// Failures of the expression and of value conversions come back as an error result; other
// exception types pass through to the caller.
TkxReportResult TkxReportExpression::Evaluate(const TkxReportExprEnv& env) const
{
    if (!m_root) return TkxReportResult::Error(m_error);
    try {
        TkxReportResult r;
        r.Value = kxrx::TEvaluator(env).Eval(*m_root);
        return r;
    } catch (const kxrx::TExprError& error) {
        return TkxReportResult::Error(error.Text);
    } catch (const EVariantError& error) {
        return TkxReportResult::Error(error.Message());
    } catch (const EConvertError& error) {
        return TkxReportResult::Error(error.Message());
    }
}

// ---------------------------------------------------------------------------
// The cache

namespace kxReportExprImpl {

constexpr qsizetype kMaxCachedExpressions = 10000;

// Lock guards Parsed. The key is the exact text, so the same expression with other spacing is
// another entry. Failed parses are kept too, which avoids repeating them at each evaluation.
struct TExpressionCache {
    std::mutex Lock;
    QHash<QString, std::shared_ptr<const TkxReportExpression>> Parsed;
};

TExpressionCache& Cache()
{
    static TExpressionCache cache;
    return cache;
}

} // namespace kxReportExprImpl

// Constants are not part of the tree, so replacing one with AddReportConstant takes effect at the
// next evaluation without clearing this cache.
std::shared_ptr<const TkxReportExpression> ReportExpression(const QString& text)
{
    kxrx::TExpressionCache& cache = kxrx::Cache();
    {
        std::lock_guard lock(cache.Lock);
        if (const auto it = cache.Parsed.constFind(text); it != cache.Parsed.cend()) return it.value();
    }
    // Parses outside the lock so that other threads are not held up. Two threads may parse the
    // same text at once; the later insert replaces the earlier one, and both results are
    // equivalent.
    auto parsed = TkxReportExpression::Parse(text);
    std::lock_guard lock(cache.Lock);
    // A full cache is emptied whole instead of dropping single entries. Expressions already handed
    // out stay alive, because their holders share ownership; the same goes for
    // ClearReportExpressionCache.
    if (cache.Parsed.size() >= kxrx::kMaxCachedExpressions) cache.Parsed.clear();
    cache.Parsed.insert(text, parsed);
    return parsed;
}

void ClearReportExpressionCache()
{
    kxrx::TExpressionCache& cache = kxrx::Cache();
    std::lock_guard lock(cache.Lock);
    cache.Parsed.clear();
}

TkxReportResult EvaluateReportExpression(const QString& text, const TkxReportExprEnv& env)
{
    // A blank text has an empty value here, whereas Parse treats it as an error.
    if (text.trimmed().isEmpty()) {
        TkxReportResult r;
        r.Value = Variant::Null();
        return r;
    }
    return ReportExpression(text)->Evaluate(env);
}

// A failure comes back as an ordinary text that begins with "Error: ", so its type does not tell
// it from a real text value. Where that difference matters, EvaluateReportExpression keeps the
// IsError flag.
Variant ReportExpressionValue(const QString& text, const TkxReportExprEnv& env)
{
    TkxReportResult r = EvaluateReportExpression(text, env);
    if (r.IsError) return Variant(QStringLiteral("Error: ") + r.ErrorText);
    return std::move(r.Value);
}
