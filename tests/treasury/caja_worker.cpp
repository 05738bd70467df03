// Registers cash movements of company 1 as a cash desk's program does, each
// in its own transaction; the cash tests run two of these on movements that
// settle one bill, four at once making movements, and kill one half way.
//
//   caja_worker sqlite|postgresql <file or schema> registrar <movement> [<stop>]
//   caja_worker sqlite|postgresql <file or schema> cobrar <count> <first bill>
//
// "registrar" registers the movement through treasury's TqzCajaRegistar and
// writes "done" or, refused with a message of the rules, "refused
// <message>". With <stop> 1 it never commits: once the first bill is
// settled (before the entry) it writes "held <entries> <cancelled bills>"
// as its own connection reads them and waits for its input to close, for
// the test to kill it there. "cobrar" makes <count> collections at desk
// CENTRAL, of bills <first bill>, <first bill> + 1 ... (each settled whole
// in cash), through the cash box's rules (TpcMovimientoCaja: numbered from
// counter 48, registered with its entry) and writes "done <numbers>". Each
// mode writes "ready" and waits for a line on its input before it starts.
// Any other error is written to the error output and ends with exit code 1.
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "portfolio/dmCajas.h"
#include "portfolio/dmEfectos.h"
#include "treasury/pcCaja.h"
#include "treasury/qzCajaRegistar.h"
#include "treasuryWorker.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

using namespace portfolio;

namespace {

void Registrar(TkxConnection& connection, const QString& numero, int parada)
{
    std::unique_ptr<TdcCajasMovimientos> movimientos(CreateDataComponent<TdcCajasMovimientos>(nullptr, &connection));
    std::unique_ptr<TdcEfectos> efectos(CreateDataComponent<TdcEfectos>(nullptr, &connection));
    std::unique_ptr<TdcCajasMovimientosFormasPago> dinero(CreateDataComponent<TdcCajasMovimientosFormasPago>(nullptr, &connection));
    std::unique_ptr<TdcCajasMovimientosDocumentos> documentos(CreateDataComponent<TdcCajasMovimientosDocumentos>(nullptr, &connection));
    treasury::TqzCajaRegistar registro(nullptr, &connection);
    if (parada > 0)
        efectos->DataSet()->AfterPost = [&](TDataSet*) {
            KxHoldUntilKilled(QStringLiteral("held %1 %2\n")
                                  .arg(KxWorkerValue(connection, "SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1"),
                                       KxWorkerValue(connection, "SELECT COUNT(*) FROM Efectos WHERE Empresa = 1 AND Cancelado = 1")));
        };
    movimientos->SelectByPKOrRaise(Variant(numero));
    connection.BeginTrans();
    try {
        registro.Registrar(true, *movimientos, *efectos, *dinero, *documentos);
        connection.CommitTrans();
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
}

QString Cobrar(TkxConnection& connection, int cuantos, int primero)
{
    treasury::TpcMovimientoCaja reglas(nullptr, &connection, TTipoMovimientoCaja::Cobro);
    TdcCajasMovimientos& m = reglas.Movimientos();
    QStringList numeros;
    for (int i = 0; i < cuantos; ++i) {
        m.SelectByPK(Variant(QString()));
        m.Append();
        m.FieldByName(QStringLiteral("Caja"))->SetAsString(QStringLiteral("CENTRAL"));
        m.FieldByName(QStringLiteral("CuentaCaja"))->SetAsString(QStringLiteral("57000001"));
        m.Post();
        const QString numero = m.FieldByName(QStringLiteral("Numero"))->AsString();
        const int efecto = primero + i;
        const QHash<QString, Variant> p{{QStringLiteral("NUMERO"), Variant(numero)}, {QStringLiteral("EFECTO"), Variant(efecto)}};
        KxPreparedExecute(connection,
                          QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, TipoMovimiento, TipoDocumento, "
                                         "Efecto, Documento, Cuenta, Nombre, ImportePdte, ImporteALiquidar, Serie) SELECT 1, :NUMERO, "
                                         "10000, 0, 1, Numero, Documento, Cuenta, Nombre, ImportePdte, ImportePdte, 1 FROM Efectos "
                                         "WHERE Empresa = 1 AND Numero = :EFECTO"),
                          p);
        KxPreparedExecute(connection,
                          QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, Cuenta, "
                                         "TipoOperacion) SELECT 1, :NUMERO, 'EFECTIVO', ImportePdte, '57000001', 0 FROM Efectos "
                                         "WHERE Empresa = 1 AND Numero = :EFECTO"),
                          p);
        reglas.Registrar();
        numeros << numero;
    }
    return numeros.join(u' ');
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!KxTreasuryWorkerArgs(args, "caja_worker sqlite|postgresql <file or schema> registrar <movement> [<stop>] | cobrar <count> <first>"))
        return 2;
    try {
        TkxConnection connection;
        KxStartTreasuryWorker(connection, args);
        std::printf("ready\n");
        std::fflush(stdout);
        char linea[16];
        if (!std::fgets(linea, sizeof linea, stdin)) return 3;
        try {
            if (args[3] == QLatin1String("registrar")) {
                Registrar(connection, args[4], args.value(5).toInt());
                std::printf("done\n");
            } else {
                std::printf("done %s\n", Cobrar(connection, args[4].toInt(), args[5].toInt()).toUtf8().constData());
            }
        } catch (const EStop& e) {
            std::printf("refused %s\n", e.Message().toUtf8().constData());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
