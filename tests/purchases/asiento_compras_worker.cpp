// Posts the purchase invoices of company 1 through purchases::TpuAsiento in
// one run, as the batch posting window does; the posting tests kill one
// half way.
//
//   asiento_compras_worker sqlite|postgresql <file or schema> <count> [<signal>]
//
// The invoices are "FM" and 7 digits, from 1 to <count> (the numbers of the
// tests' month), posted at 31 March 2026. With <signal>, once that many
// invoices of the run are posted (inside its transaction) the program
// writes "posted <signal>" on its output and waits for its input to close,
// for the test to kill it there. Each entry posted is written as a line
// "<invoice> <year> <entry>". PostgreSQL takes the server from libpq's
// environment. A run rolled back writes its incidences to the error output
// and ends with exit code 1.
#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/qzAsientoCompras.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: asiento_compras_worker sqlite|postgresql <file or schema> <count> [<signal>]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&purchases::Library()});
        KxWorkerCompanyRecord();
        const int count = args[3].toInt();
        const int signal = args.size() == 5 ? args[4].toInt() : -1;

        purchases::TpuAsiento asiento(nullptr, &connection);
        asiento.ShowIncidencesAtEnd = false;
        asiento.FechaAsiento = QDateTime(QDate(2026, 3, 31), QTime());
        for (int i = 1; i <= count; ++i) asiento.FacturasDelProceso << QStringLiteral("FM%1").arg(i, 7, 10, QChar(u'0'));
        int siguiente = 0;
        asiento.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= count;
            if (!done) asiento.Factura = asiento.FacturasDelProceso.at(siguiente++);
        };
        QByteArray out;
        int posted = 0;
        asiento.OnProgress = [&](TkxProcessUnit*) {
            out += QStringLiteral("%1 %2 %3\n").arg(asiento.Factura).arg(asiento.Ejercicio).arg(asiento.Numero).toUtf8();
            if (++posted == signal) KxHoldUntilKilled(QStringLiteral("posted %1\n").arg(signal));
        };
        if (!asiento.Execute(false)) {
            for (int i = 0; i < asiento.Incidences().Count(); ++i)
                std::fprintf(stderr, "%s\n", asiento.Incidences().GetItem(i).Text.toUtf8().constData());
            return 1;
        }
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
