// A desktop that posts issued invoices of 2026 while the form-347 test
// computes the year: each transaction writes one invoice of 2.420,00 of
// account 43000001 and, with it, its cash collection of 7.000,00 at the
// desk, so that any reading of one snapshot sees as many collections as
// invoices.
//
//   declaracion347_worker sqlite|postgresql <file or schema> publicar <n>
//
// Writes "ready" after the first transaction and "done" after the last.
// PostgreSQL takes the server from libpq's environment.
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"
#include "tax/taxLibrary.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5 || args[3] != QLatin1String("publicar")) {
        std::fprintf(stderr, "usage: declaracion347_worker sqlite|postgresql <file or schema> publicar <n>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&tax::Library()});
        const QString fecha = connection.Dialect().DateTimeLiteral(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
        const int n = args[4].toInt();
        for (int i = 1; i <= n; ++i) {
            RunInTransaction(connection, [&] {
                const int numero = 1000 + i;
                connection.ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, "
                                                        "FechaEmision, Tipo, Cuenta, Nombre, TipoNIF) VALUES (1, 2026, 1, %1, %2, %2, 0, "
                                                        "'43000001', 'Contado', 1)")
                                             .arg(numero)
                                             .arg(fecha));
                connection.ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, "
                                                        "PorcIVA, CuotaIVA) VALUES (1, 2026, 1, %1, 1, 2000, 21, 420)")
                                             .arg(numero));
                connection.ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, "
                                                        "Fecha) VALUES (1, 'W%1', 0, '01', 1, %2)")
                                             .arg(i)
                                             .arg(fecha));
                connection.ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, Documento, "
                                                        "Cuenta) VALUES (1, 'W%1', 1, '', '43000001')")
                                             .arg(i));
                connection.ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, "
                                                        "TipoOperacion) VALUES (1, 'W%1', 'EF', 7000, 0)")
                                             .arg(i));
            });
            if (i == 1) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
        std::printf("done\n");
        return 0;
    } catch (const EkxBase& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
