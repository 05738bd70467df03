// Invoices purchase delivery notes of company 1 in one run, one invoice per
// note, as the invoicing wizard does: notes N<first> to N<last> (four
// digits), registered on 9 April 2026. Two of these invoice overlapping
// notes at once, four invoice one series at once, or one is killed half way.
//
//   facturar_compras_worker sqlite|postgresql <file or schema> dos <first> <last> [pausa]
//   facturar_compras_worker sqlite|postgresql <file or schema> matar <first> <last> <signal>
//
// "dos": the program writes "ready" and waits for a line on its input; then
// it runs and writes "done 1" when the run was committed, else "done 0",
// followed on the same line by the run's errors, each after a "|". With
// "pausa", once its first invoice is made (inside the run's transaction,
// the counter held) it writes "paused" and waits for another line. "matar": once <signal>
// invoices are made, with the rows of all but the last few written inside
// the run's transaction, the program writes "posted <signal>" and waits for
// the test to kill it.
// PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "framework/data/kxIncidences.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "purchases/puFacturarCompras.h"
#include "purchases/purchasesLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool dos = (args.size() == 6 || (args.size() == 7 && args[6] == QLatin1String("pausa"))) && args[3] == QLatin1String("dos");
    const bool pausa = dos && args.size() == 7;
    const bool matar = args.size() == 7 && args[3] == QLatin1String("matar");
    if (!dos && !matar) {
        std::fprintf(stderr, "usage: facturar_compras_worker sqlite|postgresql <file or schema> dos|matar <first> <last> [<signal>]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&purchases::Library()});
        KxWorkerCompanyRecord();
        QStringList notas;
        for (int i = args[4].toInt(); i <= args[5].toInt(); ++i) notas << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
        purchases::TpuFacturar u(nullptr, &connection);
        u.ShowIncidencesAtEnd = false;
        u.AlbaranesDelProceso = notas;
        u.FechaFactura = QDate(2026, 4, 8);
        u.FechaRegistro = QDate(2026, 4, 9);
        u.FraProveedor = QStringLiteral("P-1");
        qsizetype siguiente = 0;
        u.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= notas.size();
            if (!done) u.Albaranes = {notas.at(siguiente++)};
        };
        const int senal = matar ? args[6].toInt() : 0;
        int hechas = 0;
        u.OnProgress = [&](TkxProcessUnit*) {
            if (++hechas == senal) KxHoldUntilKilled(QStringLiteral("posted %1\n").arg(senal));
            if (pausa && hechas == 1) {
                std::printf("paused\n");
                std::fflush(stdout);
                while (std::getchar() != '\n') {
                }
            }
        };
        if (dos) {
            std::printf("ready\n");
            std::fflush(stdout);
            while (std::getchar() != '\n') {
            }
        }
        const bool ok = u.Execute(false);
        if (matar) return KxWorkerDone(true);
        QString linea = QStringLiteral("done %1").arg(ok ? 1 : 0);
        const TkxIncidenceCollection& incidencias = u.Incidences();
        for (int i = 0; i < incidencias.Count(); ++i)
            if (incidencias.GetItem(i).Kind == kxIncidenceError) linea += u'|' + incidencias.GetItem(i).Text.simplified();
        std::printf("%s\n", linea.toUtf8().constData());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
