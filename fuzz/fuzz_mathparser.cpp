// libFuzzer target of the expression parser (TMathParser): the input is a
// formula (UTF-8) whose names "A" to "Z" are variables worth their place in
// the alphabet and "CERO" is 0. The parser must never crash, and every
// parse ends either with a value or with a known error code at a position
// inside the text (or just after it).
#include "accounting/kxMathParser.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    accounting::TMathParser parser;
    parser.OnGetVar = [](const QString& name, long double& value) {
        if (name.size() == 1 && name[0] >= u'A' && name[0] <= u'Z') {
            value = name[0].unicode() - u'A' + 1;
            return true;
        }
        if (name == QLatin1String("CERO")) {
            value = 0;
            return true;
        }
        return false;
    };
    parser.ParseString = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    parser.Parse();
    if (parser.ParseError()) {
        switch (parser.ErrorCode()) {
        case 0: // an unknown variable: the owner's error
        case accounting::TMathParser::ErrStackOverflow:
        case accounting::TMathParser::ErrOperandExpected:
        case accounting::TMathParser::ErrOperatorExpected:
        case accounting::TMathParser::ErrOpenParenExpected:
        case accounting::TMathParser::ErrCloseParenExpected:
        case accounting::TMathParser::ErrBadNumber:
        case accounting::TMathParser::ErrZeroDivisor:
        case accounting::TMathParser::ErrMath: break;
        default: std::abort();
        }
        if (parser.Position() < 1 || parser.Position() > parser.ParseString.size() + 1) std::abort();
        if (parser.Value() != 0) std::abort();
    }
    return 0;
}
