// Invoices delivery notes of company 1 through sales::TpuFacturar, one
// invoice per note in one run, as a desktop finishing "Facturar Albaranes"
// does; the invoicing tests run several of these at once on one database,
// or kill one half way.
//
//   facturar_worker sqlite|postgresql <file or schema> <date yyyy-MM-dd> <signal> <note>...
//
// Each invoice made is written as a line "<note> <invoice>" once the run
// is committed. With a <signal> of 0 or more, once that many invoices of
// the run are made (inside its transaction) the program writes "invoiced
// <signal>" on its output and waits for its input to close, for the test
// to kill it there. A run that is rolled back writes its incidences, one a
// line, to the error output and ends with exit code 1; any other error too.
// PostgreSQL takes the server from libpq's environment.
#include "framework/data/kxDB.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtils.h"
#include "sales/puFacturar.h"
#include "sales/salesLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: facturar_worker sqlite|postgresql <file or schema> <date> <signal> <note>...\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&sales::Library()});
        KxWorkerCompanyRecord();

        const QDate fecha = QDate::fromString(args[3], Qt::ISODate);
        const int signal = args[4].toInt();
        const QStringList notas = args.mid(5);

        sales::TpuFacturar facturar(nullptr, &connection);
        facturar.ShowIncidencesAtEnd = false;
        facturar.FechaFactura = fecha;
        facturar.AlbaranesDelProceso = notas;
        qsizetype siguiente = 0;
        facturar.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= notas.size();
            if (!done) facturar.Albaranes = QStringList{notas.at(siguiente++)};
        };
        QByteArray out;
        int hechas = 0;
        facturar.OnProgress = [&](TkxProcessUnit*) {
            out += (facturar.Albaranes.value(0) + u' ' + facturar.NumFactura + u'\n').toUtf8();
            if (++hechas != signal) return;
            std::printf("invoiced %d\n", signal);
            std::fflush(stdout);
            // Held here, inside the run's transaction, until killed.
            while (std::getchar() != EOF) {
            }
            std::fprintf(stderr, "not killed\n");
            std::exit(3);
        };
        if (!facturar.Execute(false)) {
            const TkxIncidenceCollection& incidencias = facturar.Incidences();
            for (int i = 0; i < incidencias.Count(); ++i)
                std::fprintf(stderr, "%s\n", incidencias.GetItem(i).Text.toUtf8().constData());
            return 1;
        }
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
