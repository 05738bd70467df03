// Settles bills 1 and 2 of company 1 into entry 5 of 2026 through
// accounting::TpuCancelarEfectosAsiento, in one transaction; the tests kill
// it half way to prove that a broken run cancels no bill and writes no line.
//
//   cancelar_efectos_worker sqlite|postgresql <file or schema> [stop]
//
// Without "stop" the program commits and writes "done". With it, it never
// commits: after the first bill it writes what its transaction holds, as
// its own connection reads it: "held <bills cancelled> <lines of the
// entry>", and waits for the test to kill it. Any error is written to the
// error output and ends the program with exit code 1.
#include "accounting/accountingLibrary.h"
#include "accounting/qzCancelarEfectosAsiento.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: cancelar_efectos_worker sqlite|postgresql <file or schema> [stop]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&accounting::Library()});
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 12), QTime(9, 30)));

        accounting::TpuCancelarEfectosAsiento proceso(nullptr, &connection);
        const bool parar = args.size() == 4;
        if (parar)
            proceso.OnEfectoCancelado = [&](int) {
                KxHoldUntilKilled(
                    QStringLiteral("held %1 %2\n")
                        .arg(KxWorkerValue(connection, "SELECT COUNT(*) FROM Efectos WHERE Empresa = 1 AND Cancelado = 1"),
                             KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND "
                                                       "Ejercicio = 2026 AND Numero = 5")));
            };
        proceso.Ejecutar(2026, 5, {1, 2});
        return KxWorkerDone(parar);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
