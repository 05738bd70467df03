// The ticking totals of an account statement as one line of text, as the
// statement tests compare them and the ticking helper program writes them.
// Header only: the helper program links no test framework.
#pragma once

#include "accounting/pcExtracto.h"
#include "framework/data/kxMoney.h"

#include <QString>

inline QString KxTextoTotalesPunteo(const accounting::TTotalesPunteo& t)
{
    return QStringLiteral("punteado D %1 %2 H %3 %4 | no punteado D %5 %6 H %7 %8")
        .arg(t.DebeCount)
        .arg(t.DebeImporte.ToSqlText())
        .arg(t.HaberCount)
        .arg(t.HaberImporte.ToSqlText())
        .arg(t.DebeCountNP)
        .arg(t.DebeImporteNP.ToSqlText())
        .arg(t.HaberCountNP)
        .arg(t.HaberImporteNP.ToSqlText());
}
