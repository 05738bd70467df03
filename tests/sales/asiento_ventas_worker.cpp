// Posts sales invoices of company 1 through sales::TpuAsiento, as a desktop
// posting from "Asiento Facturas Ventas" does; the posting tests run several
// of these at once on one database, or kill one half way.
//
//   asiento_ventas_worker sqlite|postgresql <file or schema> <first> <count> run|invoice [<signal>]
//
// The invoices are "F" and 7 digits, from <first> on (the invoice fixture's
// numbers). "run" posts them all in one transaction (AsentarFacturas, as the
// posting window does); "invoice" in one transaction each, as invoicing
// posts what it has just issued. With <signal>, once that many invoices of
// the run are posted (inside its transaction) the program writes
// "posted <signal>" on its output and waits for its input to close, for the
// test to kill it there. Each entry posted is written as a line
// "<invoice> <year> <entry>". PostgreSQL takes the server from libpq's
// environment. Any error is written to the error output and ends the
// program with exit code 1.
#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "sales/qzAsientoVentas.h"
#include "sales/salesLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 7) {
        std::fprintf(stderr, "usage: asiento_ventas_worker sqlite|postgresql <file or schema> <first> <count> "
                             "run|invoice [<signal>]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&sales::Library()});
        KxWorkerCompanyRecord();

        const int first = args[3].toInt();
        const int count = args[4].toInt();
        const bool run = args[5] == QLatin1String("run");
        const int signal = args.size() == 7 ? args[6].toInt() : -1;
        QStringList numeros;
        for (int i = first; i < first + count; ++i) numeros << QStringLiteral("F%1").arg(i, 7, 10, QChar(u'0'));

        sales::TpuAsiento asiento(nullptr, &connection);
        QList<sales::TAsientoGenerado> lista;
        if (run) {
            int empezadas = 0;
            lista = asiento.AsentarFacturas(numeros, [&](const QString&) {
                if (empezadas++ != signal) return;
                std::printf("posted %d\n", signal);
                std::fflush(stdout);
                // Held here, inside the run's transaction, until killed.
                while (std::getchar() != EOF) {
                }
                std::fprintf(stderr, "not killed\n");
                std::exit(3);
            });
        } else {
            for (const QString& numero : numeros) lista << asiento.AsentarFacturas({numero}, nullptr);
        }
        QByteArray out;
        for (int i = 0; i < lista.size(); ++i)
            out += QStringLiteral("%1 %2 %3\n").arg(numeros.at(i)).arg(lista.at(i).Ejercicio).arg(lista.at(i).Numero).toUtf8();
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
