// What the treasury's helper programs share (cartera_worker,
// efecto_worker): their arguments, "sqlite|postgresql <file or schema>"
// and four or five of their own, and their start on that database as the
// program of company 1 (kxWorkerDatabase.h), the SII off and the clock on
// 1 April 2025 9:00.
#pragma once

#include "framework/data/kxClock.h"
#include "support/kxWorkerDatabase.h"
#include "treasury/treasuryLibrary.h"

#include <QStringList>

#include <cstdio>

// False, with the usage on the error output, when the arguments are not the
// program's name and five or six more.
inline bool KxTreasuryWorkerArgs(const QStringList& args, const char* usage)
{
    if (args.size() == 5 || args.size() == 6) return true;
    std::fprintf(stderr, "usage: %s\n", usage);
    return false;
}

inline void KxStartTreasuryWorker(TkxConnection& connection, const QStringList& args)
{
    KxStartWorker(connection, args[1], args[2], {&treasury::Library()});
    KxWorkerCompanyRecord().SII_Activo = false;
    SetCurrentDateTime(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
}
