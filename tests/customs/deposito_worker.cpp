// Takes units of batch C1 of product CAF out of deposit D1 of company 1
// (warehouse ALM, to supplier 5), typed as a user types the exit line,
// through customs::TpcEdicionDepositoAlmacen; the deposit's tests run two
// of these on one batch at once.
//
//   deposito_worker sqlite|postgresql <file or schema> <units> [hold]
//
// The program writes "ready" and waits for a line on its input before it
// starts; it then writes "posting" and posts the line. With "hold" the post
// runs inside a transaction of the program's own that stays open after the
// line is written: it writes "held" and waits for another line on its input
// before it commits. It ends writing "done", or "refused <message>" when
// the rules refuse the exit. Any other error goes to the error output and
// ends the program with exit code 1.
#include "customs/customsLibrary.h"
#include "customs/pcEdicionDepositoAlmacen.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

namespace {

void Escribir(const QString& linea)
{
    std::fputs(linea.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void EsperarLinea()
{
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "deposito_worker sqlite|postgresql <file or schema> <units> [hold]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&customs::Library()});
        KxWorkerCompanyRecord();
        const bool retener = args.value(4) == QLatin1String("hold");
        customs::TpcEdicionDepositoAlmacen reglas(nullptr, &connection);
        reglas.OpenDeposito(QStringLiteral("D1"));
        const auto L = [&](const char* campo) { return reglas.Lin()->FieldByName(QString::fromLatin1(campo)); };
        Escribir(QStringLiteral("ready\n"));
        EsperarLinea();
        reglas.Lin()->Append();
        L("TipoMov")->SetAsInteger(customs::kSalida);
        L("Producto")->SetAsString(QStringLiteral("CAF"));
        L("Almacen")->SetAsString(QStringLiteral("ALM"));
        L("Partida")->SetAsString(QStringLiteral("C1"));
        L("Destinatario")->SetAsInteger(5);
        L("Cantidad")->SetAsCurrency(*Money::FromSqlText(args[3]));
        Escribir(QStringLiteral("posting\n"));
        try {
            if (retener) {
                RunInTransaction(connection, [&] {
                    reglas.Lin()->Post();
                    Escribir(QStringLiteral("held\n"));
                    EsperarLinea();
                });
            } else {
                reglas.Lin()->Post();
            }
        } catch (const EStop& e) {
            Escribir(QStringLiteral("refused ") + e.Message() + u'\n');
            return 0;
        }
        Escribir(QStringLiteral("done\n"));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", KxExceptionMessage(e).toUtf8().constData());
        return 1;
    }
}
