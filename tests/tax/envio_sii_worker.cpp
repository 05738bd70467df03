// A desktop's send of the period's invoices to the SII on company 1, run by
// the tests of two sends at once and of a send killed between the
// library's answer and its write-back. The library and the agency's
// stand-in are those of the test that starts it (its environment).
//
//   envio_sii_worker sqlite|postgresql <file or schema> enviar [parar]
//
// "enviar" sends every pending invoice from 2017 to 2026 and writes
// "done"; with "parar" it writes "held" once the library has answered the
// first batch, before anything of the answer is written down, and waits to
// be killed. PostgreSQL takes the server from libpq's environment.
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"
#include "tax/qzZEVEnvioSII.h"
#include "tax/taxLibrary.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || args[3] != QLatin1String("enviar")) {
        std::fprintf(stderr, "usage: envio_sii_worker sqlite|postgresql <file or schema> enviar [parar]\n");
        return 2;
    }
    const bool parar = args.value(4) == QLatin1String("parar");
    try {
        // The secret store the test sealed the certificate's password in.
        SetPasswordStoreFolder(qEnvironmentVariable("KX_SII_TEST_SECRETS"));
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&tax::Library()});
        KxWorkerCompanyRecord();
        tax::TqzZEVEnvioSII envio(&connection);
        envio.Desde = QDate(2017, 1, 1);
        envio.Hasta = QDate(2026, 12, 31);
        envio.OnAviso = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
        envio.OnError = envio.OnAviso;
        tax::TProgresoSII progreso;
        if (parar)
            progreso.Tarea = [](const QString& t) {
                if (t == QLatin1String("Analizando Respuesta del Sistema SII")) KxHoldUntilKilled(QStringLiteral("held\n"));
            };
        envio.SetProgreso(progreso);
        envio.CargarPendientes();
        envio.EnviarPendientes();
        return KxWorkerDone(parar);
    } catch (const EkxBase& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
