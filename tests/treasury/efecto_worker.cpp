// Collects a bill to collect of company 1 with the bill window's settle
// action (F9), or returns a collected one unpaid with its "Impagado"
// action, through treasury::TpcEdicionEfectos, each in its one transaction,
// as a desktop does; the operations' tests run two of these on one bill at
// once, and kill one half way.
//
//   efecto_worker sqlite|postgresql <file or schema> cobrar|impagar <bill> [<stop>]
//
// The collection is dated 15 March 2025 at bank "1"; the return 20 March
// 2025 at bank "1" with 5.00 of expenses charged to the customer. The
// program writes "ready" and waits for a line on its input before it
// starts. Done, it writes "done <result>": the entry's number for a
// collection, the new bill's number for a return; refused with a message
// of the rules (EStop), "refused <message>". With <stop> N it never
// commits: once the bill it works on is saved for the N-th time (the
// first: the bill settled or returned, before the entry), it writes what
// its transaction holds, as its own connection reads it,
//   "held <entries> <movements> <bills>"
// (the entries of company 1, its cash-basis VAT movements, its bills), and
// waits for its input to close, for the test to kill it there. PostgreSQL
// takes the server from libpq's environment. Any other error is written to
// the error output and ends the program with exit code 1.
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "portfolio/dmBancos.h"
#include "treasury/pcEdicionEfectos.h"
#include "treasury/qzOperacionesEfectos.h"
#include "treasuryWorker.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!KxTreasuryWorkerArgs(args, "efecto_worker sqlite|postgresql <file or schema> cobrar|impagar <bill> [<stop>]"))
        return 2;
    try {
        TkxConnection connection;
        KxStartTreasuryWorker(connection, args);
        const bool cobrar = args[3] == QLatin1String("cobrar");
        const int numero = args[4].toInt();
        const int parada = args.value(5).toInt();

        std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, &connection));
        efectos->SetTipoCartera(portfolio::TCartera::Cobro);
        efectos->DisableControls();
        treasury::TpcEdicionEfectos reglas(nullptr, &connection, efectos.get());
        reglas.PedirCobroPago = [](const QString&, QDate& fecha, QString& banco) {
            fecha = QDate(2025, 3, 15);
            banco = QStringLiteral("1");
            return true;
        };
        reglas.PedirImpago = [](const QString&, treasury::TImpagoEfecto& impago) {
            impago.Fecha = QDate(2025, 3, 20);
            impago.Banco = QStringLiteral("1");
            impago.Gastos = *Money::FromSqlText(QStringLiteral("5"));
            impago.CargarGastosCliente = true;
            return true;
        };
        int resultado = 0;
        reglas.AbrirAsiento = [&](int, int asiento) {
            if (cobrar) resultado = asiento;
        };
        if (parada > 0) {
            int guardados = 0;
            efectos->DataSet()->AfterPost = [&](TDataSet*) {
                if (++guardados < parada) return;
                KxHoldUntilKilled(
                    QStringLiteral("held %1 %2 %3\n")
                        .arg(KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1"),
                             KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVFacturasIVACaja WHERE Empresa = 1"),
                             KxWorkerValue(connection, "SELECT COUNT(*) FROM Efectos WHERE Empresa = 1")));
            };
        }
        if (!efectos->SelectByPK(Variant(numero))) {
            std::fprintf(stderr, "no bill %d\n", numero);
            return 1;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        char linea[16];
        if (!std::fgets(linea, sizeof linea, stdin)) return 3;
        try {
            if (cobrar) {
                reglas.Liquidar();
            } else {
                reglas.Impagar();
                resultado = efectos->FieldByName(QStringLiteral("Numero"))->AsInteger();
            }
        } catch (const EStop& e) {
            std::printf("refused %s\n", e.Message().toUtf8().constData());
            return 0;
        }
        if (parada > 0) {
            std::fprintf(stderr, "never stopped\n");
            return 1;
        }
        std::printf("done %d\n", resultado);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
