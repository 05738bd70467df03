// Widens the sub-accounts of company 1 from 8 to 9 characters through
// accounting::TNURAmpliarLongSubcuentas, in one transaction, as the company
// editor does; the tests kill it half way to prove that a broken widening
// leaves the codes and their references as they were.
//
//   ampliar_worker sqlite|postgresql <file or schema> [<stop>]
//
// Without <stop> the program commits and writes "done". With <stop> = N it
// never commits: once every reference is rewritten and N sub-accounts are
// reported, it writes what its transaction holds, as its own connection
// reads it: "held <entry lines on 9-character accounts> <9-character
// accounts>", and waits for its input to close, for the test to kill it
// there. PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "accounting/accountingLibrary.h"
#include "accounting/qzZEVPlanContable.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxUtils.h"
#include "purchases/purchasesLibrary.h"
#include "sales/salesLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void Retener(TkxConnection& connection)
{
    const QString linea =
        QStringLiteral("held %1 %2\n")
            .arg(KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND LENGTH(Cuenta) = 9"),
                 KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVCuentas WHERE Empresa = 1 AND LENGTH(Cuenta) = 9"));
    KxHoldUntilKilled(linea);
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: ampliar_worker sqlite|postgresql <file or schema> [<stop>]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&sales::Library(), &purchases::Library(), &accounting::Library()});
        SetCurrentDateTime(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));

        accounting::TNURAmpliarLongSubcuentas ampliar(nullptr, &connection);
        bool ok = false;
        const int parada = args.value(3).toInt(&ok);
        if (ok)
            ampliar.OnProgreso = [&](const QString&, const QString& tarea, int paso, int) {
                if (!tarea.isEmpty() && paso == parada) Retener(connection);
            };
        ampliar.Execute(1, 8, 9);
        return KxWorkerDone(ok);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
