// Works a payment remittance of company 1 through treasury::TpcRemesasPagos
// as a desktop does, for the remittance tests that run two at once or kill
// one half way:
//
//   remesas_pagos_worker sqlite|postgresql <file or schema> anadir|procesar|contabilizar|retroceder <remittance> <bills> [wait|hold]
//   remesas_pagos_worker sqlite|postgresql <file or schema> archivo <remittance> <folder> [hold]
//
// <bills> is the bills to add, comma-separated ("-" for the other
// operations). "archivo" writes the transfer file of the processed
// remittance into the folder ("Generar Archivo Bancario...", a file there
// replaced); with "hold" it stops once half of the file's lines are in the
// new file beside the destination. The program writes "ready" and waits for a line on its
// input; then it runs the operation inside a transaction of its own, which
// the operation joins. With "wait" it writes "worked" before committing
// and waits for another line (another program meanwhile meets its
// uncommitted rows); with "hold" it writes "held" and waits to be killed,
// never committing. Done, it writes "done <entry>" (the entry a posting
// made, else 0); refused by the rules (EStop), "refused <message>". The
// posting is dated 10 April 2025 and every question answered yes. Any
// other error goes to the error output with exit code 1.
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "portfolio/ficherosBancarios.h"
#include "treasury/pcRemesasPagos.h"
#include "treasuryWorker.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 7) {
        std::fprintf(stderr, "usage: remesas_pagos_worker sqlite|postgresql <file or schema> "
                             "anadir|procesar|contabilizar|retroceder <remittance> <bills> [wait|hold]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartTreasuryWorker(connection, args);
        const QString operacion = args[3];
        const QString remesa = args[4];
        QList<int> efectos;
        for (const QString& e : args[5].split(u',', Qt::SkipEmptyParts))
            if (e != QLatin1String("-")) efectos << e.toInt();
        const QString parada = args.value(6);
        treasury::TpcRemesasPagos remesas(connection, 1);
        remesas.PedirFechaAsiento = [](QDate& fecha) {
            fecha = QDate(2025, 4, 10);
            return true;
        };
        remesas.PedirCarpeta = [](QString&) { return false; };
        if (operacion == QLatin1String("archivo")) {
            efectos.clear();
            remesas.PedirCarpeta = [carpeta = args[5]](QString& c) {
                c = carpeta;
                return true;
            };
            SetMessagePresenter([](const TkxMessageRequest&) { return mrYes; });
            if (args.value(6) == QLatin1String("hold"))
                portfolio::MitadFicheroHook() = [](const QString&) { KxHoldUntilKilled(QStringLiteral("held\n")); };
        }
        std::printf("ready\n");
        std::fflush(stdout);
        char linea[16];
        if (!std::fgets(linea, sizeof linea, stdin)) return 3;
        int asiento = 0;
        try {
            RunInTransaction(connection, [&] {
                if (operacion == QLatin1String("anadir")) remesas.AnadirEfectos(remesa, efectos);
                else if (operacion == QLatin1String("procesar")) remesas.CambiarEstado(remesa, 1);
                else if (operacion == QLatin1String("contabilizar")) asiento = remesas.Contabilizar(remesa);
                else if (operacion == QLatin1String("retroceder")) remesas.Retroceder(remesa);
                else if (operacion == QLatin1String("archivo")) {
                    if (remesas.GenerarArchivoBancario(remesa).isEmpty()) throw EkxException(QStringLiteral("no file written"));
                }
                else throw EkxException(QStringLiteral("unknown operation ") + operacion);
                if (parada == QLatin1String("hold")) KxHoldUntilKilled(QStringLiteral("held\n"));
                if (parada == QLatin1String("wait")) {
                    std::printf("worked\n");
                    std::fflush(stdout);
                    if (!std::fgets(linea, sizeof linea, stdin)) std::exit(3);
                }
            });
        } catch (const EStop& e) {
            std::printf("refused %s\n", e.Message().toUtf8().constData());
            return 0;
        }
        std::printf("done %d\n", asiento);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
