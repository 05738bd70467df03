// Makes a collection remittance of company 1 on bank "B1" and, told to go,
// adds the bills given to it, as "Añadir Efectos..." does; run two at once
// by the remittances' tests on overlapping bills. Or takes a remittance a
// step on, stopping inside the step's transaction for the tests to kill it.
//
//   remesa_worker sqlite|postgresql <file or schema> anadir <bill,bill,...>
//   remesa_worker sqlite|postgresql <file or schema> procesar|contabilizar|retroceder <remittance> held
//   remesa_worker sqlite|postgresql <file or schema> crear <count>
//
// Adding, it writes "ready <number>" once the remittance is saved and waits
// for a line on its input; then "done" when the bills were added, or
// "refused <message>" when the addition stopped. A step stops at the first
// save of the remittance inside its transaction (processed, posted, or its
// entry deleted), writes "held <remittance state> <entries>" as its own
// connection reads them and waits there until killed. PostgreSQL takes the
// server from libpq's environment. Any other error is written to the error
// output and ends the program with exit code 1. Creating, it writes
// "ready", waits for its input's line, makes <count> remittances of series 1
// one after another and writes their numbers, one a line, then "done".
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "portfolio/dmEfectos.h"
#include "treasury/puRemesasCobros.h"
#include "treasuryWorker.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!KxTreasuryWorkerArgs(args, "remesa_worker sqlite|postgresql <file or schema> anadir <bill,bill,...>")) return 2;
    try {
        TkxConnection connection;
        KxStartTreasuryWorker(connection, args);
        if (args[3] == QLatin1String("crear")) {
            treasury::TpuRemesaCobros remesa(connection);
            std::printf("ready\n");
            std::fflush(stdout);
            char linea[16];
            if (!std::fgets(linea, sizeof linea, stdin)) return 3;
            for (int i = 0; i < args[4].toInt(); ++i)
                std::printf("%s\n", remesa.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 1), QDate(2025, 4, 4)).toUtf8().constData());
            std::printf("done\n");
            return 0;
        }
        if (args[3] != QLatin1String("anadir")) {
            treasury::TpuRemesaCobros remesa(connection);
            if (!remesa.Cargar(args[4])) {
                std::fprintf(stderr, "no remittance %s\n", args[4].toUtf8().constData());
                return 1;
            }
            remesa.Remesas().DataSet()->AfterPost = [&](TDataSet*) {
                KxHoldUntilKilled(QStringLiteral("held %1 %2\n")
                                      .arg(KxWorkerValue(connection, "SELECT Estado FROM RemesasCobros WHERE Empresa = 1"),
                                           KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1")));
            };
            if (args[3] == QLatin1String("procesar")) remesa.CambiarEstado(1);
            else if (args[3] == QLatin1String("contabilizar")) remesa.Contabilizar(QDate(2025, 4, 4), false);
            else remesa.DesContabilizar();
            std::fprintf(stderr, "never stopped\n");
            return 1;
        }
        QList<int> efectos;
        for (const QString& n : args[4].split(u',')) efectos << n.toInt();
        treasury::TpuRemesaCobros remesa(connection);
        const QString numero = remesa.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 1), QDate(2025, 4, 4));
        std::printf("ready %s\n", numero.toUtf8().constData());
        std::fflush(stdout);
        char linea[16];
        if (!std::fgets(linea, sizeof linea, stdin)) return 3;
        try {
            remesa.AnadirEfectos(efectos);
        } catch (const EStop& e) {
            std::printf("refused %s\n", e.Message().toUtf8().constData());
            return 0;
        }
        std::printf("done\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
