// Posts the collection remittance of bills to collect of company 1 through
// treasury::TAsientoCobro, in one transaction, as the remittance window
// does; the tests kill it half way to prove that a broken remittance
// leaves nothing behind.
//
//   cartera_worker sqlite|postgresql <file or schema> <first> <count> [<stop>]
//
// The bills are the numbers <first> .. <first> + <count> - 1 (the bills
// fixture's), posted as the remittance "R-<count>" on the bank "B1", dated
// 14 March 2025 (the fixture's collection day). Without <stop> the program
// commits and writes "<year> <entry>" of the entry posted. With <stop> it
// never commits: a number N stops it once N bills have their cash-basis
// movement written and are linked to it (inside the remittance's
// transaction, before the entry); "asiento" stops it once the entry is
// written too. Stopped, it writes what its transaction holds, as its own
// connection reads it:
//   "held <movements> <bills linked> <entry lines> <entry counter>"
// and waits for its input to close, for the test to kill it there.
// PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxUtils.h"
#include "portfolio/dmBancos.h"
#include "support/kxWorkerDatabase.h"
#include "treasury/qzAsientoCarteraVentas.h"
#include "treasuryWorker.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Writes what the open transaction holds and waits there until killed.
[[noreturn]] void Retener(TkxConnection& connection)
{
    const QString linea =
        QStringLiteral("held %1 %2 %3 %4\n")
            .arg(KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVFacturasIVACaja WHERE Empresa = 1"),
                 KxWorkerValue(connection, "SELECT COUNT(*) FROM Efectos WHERE Empresa = 1 AND FraContableIVACajaLinea IS NOT NULL"),
                 KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1"),
                 KxWorkerValue(connection, "SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2025"));
    KxHoldUntilKilled(linea);
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!KxTreasuryWorkerArgs(args, "cartera_worker sqlite|postgresql <file or schema> <first> <count> [<stop>]")) return 2;
    try {
        TkxConnection connection;
        KxStartTreasuryWorker(connection, args);

        const int first = args[3].toInt();
        const int count = args[4].toInt();
        const QString stop = args.value(5);
        const QDate dia(2025, 3, 14);

        treasury::TAsientoCobro cobro(nullptr, &connection);
        cobro.Fecha = dia;
        cobro.Banco = QStringLiteral("B1");
        for (int i = first; i < first + count; ++i) cobro.Efectos << QString::number(i);
        cobro.Remesa = QStringLiteral("R-%1").arg(count);
        cobro.FechaRemesa = dia;
        bool ok = false;
        const int mitad = stop.toInt(&ok);
        if (ok) {
            // A bill is posted back once it points at its new movement: the
            // last write of each bill before the entry.
            int enlazados = 0;
            cobro.DcEfectos().DataSet()->AfterPost = [&](TDataSet*) {
                if (++enlazados == mitad) Retener(connection);
            };
        }

        connection.BeginTrans();
        cobro.Contabilizar();
        if (!stop.isEmpty()) {
            if (ok) {
                std::fprintf(stderr, "only %d bills posted\n", count);
                return 1;
            }
            Retener(connection);
        }
        connection.CommitTrans();
        std::printf("%d %d\n", cobro.Resultado.Ejercicio, cobro.Resultado.Numero);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
