// What the tax-agency library's tests share: amounts from text, the
// message of the error an action raises, readable texts in failures.
#pragma once

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace taxlib_test {

inline Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The message of the error f raises, or "<no error>".
template <class F>
QString ErrorOf(F f)
{
    try {
        f();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace taxlib_test
