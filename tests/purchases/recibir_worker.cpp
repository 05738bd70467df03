// Receives a purchase order of company 1 into a delivery note, as "Recibir
// Pedido" does (TpuServirPedido, on 8 April 2026, the supplier's note
// "W"), for the tests of two programs receiving the same order and of a
// receipt killed half way.
//
//   recibir_worker sqlite|postgresql <file or schema> <order> <lines> seguir|matar
//
// The program writes "start" just before the run. Once <lines> note lines
// are written (0: never), inside the run's transaction, it writes "held
// <lines>" and, with "seguir", waits for a line on its input and goes on;
// with "matar" it waits for the test to kill it. At the end it writes
// "done <note>". PostgreSQL takes the server from libpq's environment. Any
// error is written to the error output and ends the program with exit
// code 1.
#include "framework/data/kxClock.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "purchases/puServirDocumentosCompras.h"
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
    if (args.size() != 6 || (args[5] != QLatin1String("seguir") && args[5] != QLatin1String("matar"))) {
        std::fprintf(stderr, "usage: recibir_worker sqlite|postgresql <file or schema> <order> <lines> seguir|matar\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&purchases::Library()});
        Session().CurrentCentre = QStringLiteral("CEN");
        KxWorkerCompanyRecord().GrupoContableNego = QStringLiteral("NAC");
        SetCurrentDateTime(QDateTime(QDate(2026, 4, 8), QTime(11, 0)));
        const int retener = args[4].toInt();
        const bool matar = args[5] == QLatin1String("matar");
        purchases::TpuServirPedido proceso(nullptr, &connection);
        proceso.ShowIncidencesAtEnd = false;
        proceso.NumPedido = args[3];
        proceso.ProvAlbaran = QStringLiteral("W");
        int lineas = 0;
        proceso.OnProgress = [&](TkxProcessUnit*) {
            if (++lineas != retener) return;
            if (matar) KxHoldUntilKilled(QStringLiteral("held %1\n").arg(retener));
            std::printf("held %d\n", retener);
            std::fflush(stdout);
            while (std::getchar() != '\n') {
            }
        };
        std::printf("start\n");
        std::fflush(stdout);
        if (!proceso.Execute(true) || proceso.NumAlbaran.isEmpty()) {
            for (int i = 0; i < proceso.Incidences().Count(); ++i)
                std::fprintf(stderr, "%s\n", proceso.Incidences().GetItem(i).Text.toUtf8().constData());
            return 1;
        }
        if (matar) return KxWorkerDone(true);
        std::printf("done %s\n", proceso.NumAlbaran.toUtf8().constData());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
