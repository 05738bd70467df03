// General arithmetic expression parser: numbers, + - * / ^ MOD, parentheses,
// twelve functions (ABS ATAN COS EXP IFNEG IFPOS LN ROUND SIN SQRT SQR TRUNC)
// and variables supplied by the owner. A shift-reduce automaton over a stack
// of at most 15 entries evaluates the text at each reduction.
//
// Precedence, loosest first: + and -; * and /; MOD (only at the start of a
// term or after another MOD); ^ (right-associative); a unary minus, which
// binds to the primary that follows before the power (-2^2 is (-2)^2).
//
// Error codes: 1 stack overflow, 3 operand expected, 4 operator expected,
// 5 "(" expected after a function, 6 ")" expected, 7 bad number, 8 division
// (or MOD) by zero, 9 a calculation out of range: a bad function argument, a
// power whose base is not positive or whose result is too large, or the mark
// "!" where an operand is expected (MathFault() tells which). Every error
// gives the value 0 and raises the error event.
#pragma once

#include <QString>
#include <functional>

namespace accounting {

class TMathParser {
public:
    enum ErrorCode {
        ErrStackOverflow = 1,
        ErrOperandExpected = 3,
        ErrOperatorExpected = 4,
        ErrOpenParenExpected = 5,
        ErrCloseParenExpected = 6,
        ErrBadNumber = 7,
        ErrZeroDivisor = 8,
        ErrMath = 9,
    };
    // What went wrong in a calculation error (code 9).
    enum class TMathFault { None, FunctionArgument, PowerBase, PowerRange, ErrorMark };
    static constexpr int StackSize = 15;

    // Asked for every name that is not a function nor MOD: true and the value
    // when the name is known.
    using GetVarEvent = std::function<bool(const QString& name, long double& value)>;
    using ParseErrorEvent = std::function<void(int code)>;

    TMathParser() = default;
    virtual ~TMathParser() = default;

    QString ParseString;
    GetVarEvent OnGetVar;
    ParseErrorEvent OnParseError;

    // Evaluates ParseString: Value() and ParseError() hold the result.
    void Parse();

    long double Value() const { return m_value; }
    bool ParseError() const { return m_error; }
    // Code of the last failed parse (0 when none was set).
    int ErrorCode() const { return m_errorCode; }
    // Index from 1 in the text where the last parse stopped: on a syntax or
    // calculation error the first character of the offending token (the
    // function, the "^" or the "!"), on a bad number the failing character.
    int Position() const { return m_position; }
    // The kind of the last calculation error and, for a function argument,
    // the function's name in capitals.
    TMathFault MathFault() const { return m_mathFault; }
    QString MathFaultFunction() const { return m_faultFunction; }

protected:
    // Sets the result without parsing (a blank formula).
    void SetResult(long double value, bool error)
    {
        m_value = value;
        m_error = error;
        m_errorCode = 0;
        m_mathFault = TMathFault::None;
        m_faultFunction.clear();
    }
    // Called with the code of every failed parse.
    virtual void DoParseError(int code);
    // Looks a variable up; by default through OnGetVar.
    virtual bool DoGetVar(const QString& name, long double& value);

private:
    enum class Tok { Plus, Minus, Times, Divide, Power, LParen, RParen, Number, Function, End, Bad, ErrorMark, Mod };
    enum class Kind { Start, Value, Op, UnaryMinus, LParen, Function };
    struct Entry {
        Kind kind = Kind::Start;
        Tok op = Tok::End;
        long double value = 0;
        QString function;
        int position = 0; // first character of an operator or a function
    };

    void NextToken();
    bool Push(const Entry& entry);
    bool ReduceTop(int minPrecedence);
    bool ReduceUnary();
    bool ApplyBinary(const Entry& op, long double a, long double b, long double& result);
    bool ApplyFunction(const Entry& function, long double x, long double& result);
    bool InsideParentheses() const;
    void TokenError(int code);
    void MathError(int code);
    void FaultError(TMathFault fault, int position, const QString& function = QString());

    Entry m_stack[StackSize];
    int m_top = 0; // entries in use
    int m_position = 1;
    Tok m_token = Tok::End;
    int m_tokenStart = 1;
    long double m_tokenValue = 0;
    QString m_tokenFunction;
    bool m_mathError = false;
    bool m_tokenError = false;
    int m_errorCode = 0;
    TMathFault m_mathFault = TMathFault::None;
    QString m_faultFunction;
    long double m_value = 0;
    bool m_error = false;
};

} // namespace accounting
