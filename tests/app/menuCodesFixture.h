// How the menu's module codes are made, for the tests of the catalogue and
// of the windows it opens: the letters of an area, then the module's
// number, sometimes letters after it (a window of the same module).
#pragma once

#include <QSet>
#include <QString>

namespace app::test {

// The areas' prefixes: stock, production and products (PR), customer
// goods (MF, GD), purchases (PV), workshop (OT), rentals (AL), sales (VE,
// PY, TP), tours (JX), accounting and tax (ZEV), portfolio (CA), cash
// (CX), CRM, staff (PE), system and masters (SI, GN), e-commerce (JQ).
inline const QSet<QString>& MenuAreaPrefixes()
{
    static const QSet<QString> prefixes{"PR", "MF", "GD", "PV", "OT", "AL", "VE", "PY", "TP", "JX", "ZEV",
                                        "CA", "CX", "CRM", "PE", "SI", "GN", "JQ"};
    return prefixes;
}

// The letters before the number ("ZEV" of "ZEV516A").
inline QString CodePrefix(const QString& code)
{
    int n = 0;
    while (n < code.size() && code[n].isLetter()) ++n;
    return code.left(n);
}

// The code up to the end of its number ("ZEV516" of "ZEV516A").
inline QString CodeNumber(const QString& code)
{
    int n = static_cast<int>(CodePrefix(code).size());
    while (n < code.size() && code[n].isDigit()) ++n;
    return code.left(n);
}

// A known area's prefix followed by a number.
inline bool IsModuleCode(const QString& code)
{
    const QString prefix = CodePrefix(code);
    return MenuAreaPrefixes().contains(prefix) && prefix.size() < code.size() && code.at(prefix.size()).isDigit();
}

} // namespace app::test
