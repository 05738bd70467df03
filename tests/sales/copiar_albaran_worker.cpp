// Copies sales delivery notes of company 2 as purchase delivery notes of
// company 1 (supplier 1, series 1) through sales::TpuCopiarAlbaran, all in
// one run, as "Importar Albaranes Venta" does; the copy test kills it half
// way through.
//
//   copiar_albaran_worker sqlite|postgresql <file or schema> <held> <note>...
//
// The program writes "start" just before the run. Once <held> purchase
// notes are made (inside the run's transaction) it writes "held <held>"
// and waits for the test to kill it; a run that gets to its end writes its
// incidences to the error output and ends with exit code 1 (it was to be
// killed). PostgreSQL takes the server from libpq's environment.
#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtils.h"
#include "sales/puCopiarAlbaran.h"
#include "sales/salesLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: copiar_albaran_worker sqlite|postgresql <file or schema> <held> <note>...\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&sales::Library()});
        KxWorkerCompanyRecord();
        const int retener = args[3].toInt();
        const QStringList notas = args.mid(4);
        sales::TpuCopiarAlbaran proceso(nullptr, &connection);
        proceso.ShowIncidencesAtEnd = false;
        proceso.EmpresaOrigen = 2;
        proceso.ProveedorDestino = 1;
        RecorrerAlbaranes(proceso, notas);
        int hechas = 0;
        proceso.OnProgress = [&](TkxProcessUnit*) {
            if (++hechas == retener) KxHoldUntilKilled(QStringLiteral("held %1\n").arg(retener));
        };
        std::printf("start\n");
        std::fflush(stdout);
        proceso.Execute(false);
        for (int i = 0; i < proceso.Incidences().Count(); ++i)
            std::fprintf(stderr, "%s\n", proceso.Incidences().GetItem(i).Text.toUtf8().constData());
        return KxWorkerDone(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
