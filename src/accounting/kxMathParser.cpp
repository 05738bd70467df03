/*
 * Evaluates an arithmetic text in one pass, without building a tree: NextToken cuts the next token
 * from ParseString, and Parse either pushes it on m_stack or first reduces what already stands
 * there. Parse alternates between two states, operand expected and operator expected, with one
 * token of lookahead in m_token. Errors are not thrown: TokenError, MathError and FaultError set a
 * flag that ends the loop of Parse, which then stores 0 as the value. Positions count from 1,
 * while the string itself is indexed from 0.
 */
#include "accounting/kxMathParser.h"

#include <charconv>
#include <cmath>
#include <string>

namespace accounting {

namespace {

constexpr long double MpMaxExponent = 11356.0L;  // beyond it e^x leaves the extended range
// Largest argument, of either sign, that SIN and COS accept.
constexpr long double MpMaxAngle = 9e18L;
// Largest argument, of either sign, that ROUND and TRUNC accept.
constexpr long double MpMaxInteger = 1e9L;

// ASCII letters only: an accented letter cannot start or continue a name and becomes a Bad token.
bool MpIsLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool MpIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// Raised in the middle of Parse, when the error code is set but m_error and m_value are not yet,
// so a handler that reads Value() still gets the result of the previous parse.
void TMathParser::DoParseError(int code)
{
    if (OnParseError) OnParseError(code);
}

// Without a handler no name is known, and a name standing where an operand is expected ends the
// parse with ErrOperandExpected.
bool TMathParser::DoGetVar(const QString& name, long double& value)
{
    return OnGetVar && OnGetVar(name, value);
}

// Moves m_position back to the start of the current token, because NextToken has already gone past
// it.
void TMathParser::TokenError(int code)
{
    m_tokenError = true;
    m_errorCode = code;
    m_position = m_tokenStart;
    DoParseError(code);
}

// Leaves m_position alone: a caller that knows the exact place sets it first, as FaultError and
// the number branch of NextToken do.
void TMathParser::MathError(int code)
{
    m_mathError = true;
    m_errorCode = code;
    DoParseError(code);
}

void TMathParser::FaultError(TMathFault fault, int position, const QString& function)
{
    m_mathFault = fault;
    m_faultFunction = function;
    m_position = position;
    MathError(ErrMath);
}

// Reads one token and leaves m_position just after it. A bad number raises its error here and
// leaves m_token as it was, so m_mathError must be looked at before the token is trusted.
void TMathParser::NextToken()
{
    const QString& s = ParseString;
    const int n = int(s.size());
    while (m_position <= n && s[m_position - 1] == u' ') ++m_position;
    m_tokenStart = m_position;
    if (m_position > n) {
        m_token = Tok::End;
        return;
    }
    const QChar c = s[m_position - 1];
    int i = m_position - 1; // index from 0
    if (c == u'!') {
        m_token = Tok::ErrorMark;
        ++m_position;
        return;
    }
    if (MpIsDigit(c) || c == u'.') {
        bool digits = false;
        // Takes every digit and point in a row and leaves it to from_chars to stop at a second
        // point: in 1.2.3 it stops at offset 3, which is reported as position 4.
        while (i < n && (MpIsDigit(s[i]) || s[i] == u'.')) {
            digits = digits || MpIsDigit(s[i]);
            ++i;
        }
        if (!digits) { // a point alone is no number
            m_token = Tok::Bad;
            m_position = i + 1;
            return;
        }
        // An E right after the digits belongs to the number, so 2E is a bad number and not 2
        // followed by a name.
        if (i < n && (s[i] == u'E' || s[i] == u'e')) {
            ++i;
            if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
            // At most four exponent digits are taken; a fifth starts a new number, which Parse
            // then finds where it wants an operator.
            for (int k = 0; k < 4 && i < n && MpIsDigit(s[i]); ++k) ++i;
        }
        const int start = m_position - 1;
        std::string text = s.mid(start, i - start).toStdString();
        if (text[0] == '.') text.insert(text.begin(), '0');
        // Takes the added zero out of the offset again: .5.1 is read as 0.5.1, from_chars stops at
        // 3, and failing becomes 2, the second point of the original text.
        const int shift = s[start] == u'.' ? 1 : 0;
        long double v = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || ptr != text.data() + text.size()) {
            const int failing = ec == std::errc() ? int(ptr - text.data()) - shift : 0;
            m_position = start + failing + 1;
            MathError(ErrBadNumber);
            return;
        }
        m_token = Tok::Number;
        m_tokenValue = v;
        m_position = i + 1;
        return;
    }
    if (MpIsLetter(c)) {
        while (i < n && (MpIsLetter(s[i]) || MpIsDigit(s[i]) || s[i] == u'_')) ++i;
        const QString name = s.mid(m_position - 1, i - (m_position - 1));
        m_position = i + 1;
        const QString upper = name.toUpper();
        // Function names are matched in any case and before variables, so OnGetVar is never asked
        // for a variable called Abs. Other names reach it as they were written.
        for (const char* f :
             {"ABS", "ATAN", "COS", "EXP", "IFNEG", "IFPOS", "LN", "ROUND", "SIN", "SQRT", "SQR", "TRUNC"}) {
            if (upper == QLatin1String(f)) {
                m_token = Tok::Function;
                m_tokenFunction = upper;
                return;
            }
        }
        if (upper == QLatin1String("MOD")) {
            m_token = Tok::Mod;
            return;
        }
        long double v = 0;
        if (DoGetVar(name, v)) {
            m_token = Tok::Number;
            m_tokenValue = v;
        } else {
            m_token = Tok::Bad;
        }
        return;
    }
    ++m_position;
    switch (c.unicode()) {
    case u'+': m_token = Tok::Plus; break;
    case u'-': m_token = Tok::Minus; break;
    case u'*': m_token = Tok::Times; break;
    case u'/': m_token = Tok::Divide; break;
    case u'^': m_token = Tok::Power; break;
    case u'(': m_token = Tok::LParen; break;
    case u')': m_token = Tok::RParen; break;
    default: m_token = Tok::Bad; break;
    }
}

// The Start entry takes one of the 15 places: thirteen nested parentheses and a number fill the
// stack exactly, and a fourteenth parenthesis leaves no room for the number.
bool TMathParser::Push(const Entry& entry)
{
    if (m_top >= StackSize) {
        TokenError(ErrStackOverflow);
        return false;
    }
    m_stack[m_top++] = entry;
    return true;
}

// Reduces "value op value" at the top while the operator binds at least as
// tightly as minPrecedence.
bool TMathParser::ReduceTop(int minPrecedence)
{
    while (m_top >= 3 && m_stack[m_top - 1].kind == Kind::Value && m_stack[m_top - 2].kind == Kind::Op) {
        const Tok op = m_stack[m_top - 2].op;
        // Equal operators group to the left, so 10-4-3 gives 3. An arriving ^ asks for 5, above
        // the 4 it has here, so in 2^3^2 the first power waits and the result is 2^9.
        const int p = op == Tok::Power ? 4 : op == Tok::Mod ? 3 : (op == Tok::Times || op == Tok::Divide) ? 2 : 1;
        if (p < minPrecedence) break;
        long double r = 0;
        if (!ApplyBinary(m_stack[m_top - 2], m_stack[m_top - 3].value, m_stack[m_top - 1].value, r)) return false;
        // The result takes the place of the left operand; the operator and the right operand drop
        // off the stack.
        m_top -= 2;
        m_stack[m_top - 1].value = r;
    }
    return true;
}

// A unary minus below a fresh operand applies to it at once.
bool TMathParser::ReduceUnary()
{
    // In 2--3 the first minus is an operator and only the second is unary, so 3 becomes -3 here
    // and the subtraction later gives 5.
    if (m_top >= 2 && m_stack[m_top - 1].kind == Kind::Value && m_stack[m_top - 2].kind == Kind::UnaryMinus) {
        const long double v = m_stack[m_top - 1].value;
        --m_top;
        m_stack[m_top - 1] = Entry{Kind::Value, Tok::End, -v, {}};
    }
    return true;
}

bool TMathParser::ApplyBinary(const Entry& entry, long double a, long double b, long double& r)
{
    switch (entry.op) {
    case Tok::Plus: r = a + b; return true;
    case Tok::Minus: r = a - b; return true;
    case Tok::Times: r = a * b; return true;
    case Tok::Divide:
        if (b == 0) {
            MathError(ErrZeroDivisor);
            return false;
        }
        r = a / b;
        return true;
    case Tok::Power: {
        // The power is worked out as e^(b ln a), which needs a base above zero, so 0^2 and (-2)^2
        // end as PowerBase. The negated comparison also refuses a NaN, and so does the one on the
        // exponent below.
        if (!(a > 0)) {
            FaultError(TMathFault::PowerBase, entry.position);
            return false;
        }
        const long double e = b * std::log(a);
        if (!(std::fabs(e) <= MpMaxExponent)) {
            FaultError(TMathFault::PowerRange, entry.position);
            return false;
        }
        r = std::exp(e);
        return true;
    }
    case Tok::Mod: {
        // Both sides are rounded to whole numbers first, and the result takes the sign of the left
        // one: 7.6 MOD 3 is 8 MOD 3, that is 2, and -7 MOD 3 is -1. A divisor of 0.4 rounds to 0
        // and counts as a division by zero.
        const long double x = std::nearbyint(a);
        const long double y = std::nearbyint(b);
        if (y == 0) {
            MathError(ErrZeroDivisor);
            return false;
        }
        r = std::fmod(x, y);
        return true;
    }
    default: break;
    }
    MathError(ErrMath); // no other operator reaches a reduction
    return false;
}

// x is a copy, so Parse can pass one variable as both argument and result. When the return is
// false, r must not be used.
bool TMathParser::ApplyFunction(const Entry& entry, long double x, long double& r)
{
    const QString& f = entry.function;
    bool ok = true;
    if (f == u"ABS") r = std::fabs(x);
    else if (f == u"IFPOS") r = x > 0 ? x : 0;
    else if (f == u"IFNEG") r = x < 0 ? x : 0;
    else if (f == u"ATAN") r = std::atan(x);
    else if (f == u"COS" || f == u"SIN") {
        ok = std::fabs(x) <= MpMaxAngle;
        if (ok) r = f == u"COS" ? std::cos(x) : std::sin(x);
    } else if (f == u"EXP") {
        ok = std::fabs(x) <= MpMaxExponent;
        if (ok) r = std::exp(x);
    } else if (f == u"LN") {
        ok = x > 0;
        if (ok) r = std::log(x);
    } else if (f == u"ROUND" || f == u"TRUNC") {
        ok = std::fabs(x) <= MpMaxInteger;
        if (ok) r = f == u"ROUND" ? std::nearbyint(x) : std::trunc(x);
    } else if (f == u"SQRT") {
        ok = x >= 0;
        if (ok) r = std::sqrt(x);
    } else if (f == u"SQR") {
        r = x * x;
        // Checked after the calculation, since the square of a finite argument can overflow to
        // infinity.
        ok = std::isfinite(r);
    } else {
        ok = false;
    }
    if (!ok) FaultError(TMathFault::FunctionArgument, entry.position, f);
    return ok;
}

// Lets Parse choose its error: with a parenthesis or function still open it reports a missing
// closing parenthesis (6), otherwise a missing operator (4).
bool TMathParser::InsideParentheses() const
{
    for (int k = 0; k < m_top; ++k)
        if (m_stack[k].kind == Kind::LParen || m_stack[k].kind == Kind::Function) return true;
    return false;
}

void TMathParser::Parse()
{
    m_top = 0;
    m_position = 1;
    m_mathError = false;
    m_tokenError = false;
    m_errorCode = 0;
    m_mathFault = TMathFault::None;
    m_faultFunction.clear();
    m_tokenStart = 1;
    long double result = 0;
    bool accepted = false;
    // The Start entry stays at the bottom, so the looks at one and two places below the top in
    // this loop stay inside the stack.
    Push(Entry{});
    NextToken();
    bool operand = true; // an operand is expected
    while (!m_mathError && !m_tokenError && !accepted) {
        if (operand) {
            switch (m_token) {
            case Tok::Minus:
                // Two unary minuses in a row are refused; with a parenthesis between them, as in
                // -(-2), they are accepted.
                if (m_stack[m_top - 1].kind == Kind::UnaryMinus) {
                    TokenError(ErrOperandExpected);
                } else if (Push(Entry{Kind::UnaryMinus, Tok::Minus, 0, {}})) {
                    NextToken();
                }
                break;
            case Tok::LParen:
                if (Push(Entry{Kind::LParen, Tok::LParen, 0, {}})) NextToken();
                break;
            case Tok::Function: {
                const QString name = m_tokenFunction;
                const int start = m_tokenStart;
                NextToken();
                // A bad number after the function name has already set code 7; going on would
                // overwrite it with code 5.
                if (m_mathError) break;
                if (m_token != Tok::LParen) {
                    TokenError(ErrOpenParenExpected);
                } else if (Push(Entry{Kind::Function, Tok::Function, 0, name, start})) {
                    NextToken();
                }
                break;
            }
            case Tok::Number:
                if (Push(Entry{Kind::Value, Tok::Number, m_tokenValue, {}}) && ReduceUnary()) {
                    NextToken();
                    operand = false;
                }
                break;
            case Tok::ErrorMark:
                FaultError(TMathFault::ErrorMark, m_tokenStart);
                break;
            default:
                TokenError(ErrOperandExpected);
                break;
            }
            continue;
        }
        const Tok t = m_token;
        switch (t) {
        case Tok::Plus:
        case Tok::Minus:
        case Tok::Times:
        case Tok::Divide:
        case Tok::Mod:
        case Tok::Power: {
            const int p = t == Tok::Power ? 5 : t == Tok::Mod ? 3 : (t == Tok::Times || t == Tok::Divide) ? 2 : 1;
            if (!ReduceTop(p)) break;
            // A * or / still waiting below means that MOD came in the middle of a term: 6*7 MOD 4
            // is refused, while 7 MOD 4*2 is taken as 3*2.
            if (t == Tok::Mod && m_stack[m_top - 2].kind == Kind::Op &&
                (m_stack[m_top - 2].op == Tok::Times || m_stack[m_top - 2].op == Tok::Divide)) {
                TokenError(InsideParentheses() ? ErrCloseParenExpected : ErrOperatorExpected);
                break;
            }
            if (Push(Entry{Kind::Op, t, 0, {}, m_tokenStart})) {
                NextToken();
                operand = true;
            }
            break;
        }
        case Tok::RParen: {
            if (!ReduceTop(0)) break;
            // After the full reduction the entry below the value is an opening parenthesis, a
            // function or Start; Start means a closing parenthesis that nothing opened.
            const Entry& open = m_stack[m_top - 2];
            if (open.kind != Kind::LParen && open.kind != Kind::Function) {
                TokenError(ErrOperatorExpected);
                break;
            }
            long double v = m_stack[m_top - 1].value;
            if (open.kind == Kind::Function && !ApplyFunction(open, v, v)) break;
            --m_top;
            m_stack[m_top - 1] = Entry{Kind::Value, Tok::Number, v, {}};
            // A minus in front of the parenthesis or function had to wait for its value: -(2+3)
            // becomes -5 here.
            ReduceUnary();
            NextToken();
            break;
        }
        case Tok::End:
            if (!ReduceTop(0)) break;
            if (m_stack[m_top - 2].kind != Kind::Start) {
                TokenError(ErrCloseParenExpected);
                break;
            }
            result = m_stack[m_top - 1].value;
            accepted = true;
            break;
        default:
            TokenError(InsideParentheses() ? ErrCloseParenExpected : ErrOperatorExpected);
            break;
        }
    }
    m_error = m_mathError || m_tokenError;
    m_value = m_error ? 0 : result;
}

} // namespace accounting
