// Makes the bills of the received invoice 8 of 2026 of company 1 from the
// payment method "3P" for 1,000.00, as an entry line's new invoice does
// (tax::GenerarEfectos, one transaction for all of them); the kill test
// runs it and kills it half way.
//
//   efectos_factura_worker sqlite|postgresql <file or schema> [<stop>]
//
// Writes "done <bills>" when it ends. With <stop> N it never commits: as
// the (N+1)-th bill is about to be written it writes what its transaction
// holds, as its own connection reads it, "held <bills>", and waits for its
// input to close, for the test to kill it there. PostgreSQL takes the
// server from libpq's environment.
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBTrace.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"
#include "tax/qzFacturaLineaAsiento.h"
#include "tax/taxLibrary.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

// Counts the bills' inserts as the statements go by, and holds before the
// one after `parada`.
struct TParadaEfectos : TkxTrace::Monitor {
    TkxConnection* Conexion = nullptr;
    int Parada = 0;
    int Insertados = 0;
    bool Leyendo = false;
    void AddLine(const QString& line) override
    {
        if (Leyendo || !line.trimmed().startsWith(QLatin1String("INSERT INTO"), Qt::CaseInsensitive) ||
            !line.contains(QLatin1String("Efectos")))
            return;
        if (++Insertados <= Parada) return;
        Leyendo = true;
        KxHoldUntilKilled(QStringLiteral("held %1\n").arg(KxWorkerValue(*Conexion, "SELECT COUNT(*) FROM Efectos WHERE Empresa = 1")));
    }
    void Show() override {}
};

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: efectos_factura_worker sqlite|postgresql <file or schema> [<stop>]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&tax::Library()});
        KxWorkerCompanyRecord();
        const int parada = args.value(3).toInt();
        if (parada > 0) {
            TkxTrace::MonitorFactory() = [&connection, parada](TkxTrace*) {
                auto* m = new TParadaEfectos;
                m->Conexion = &connection;
                m->Parada = parada;
                return m;
            };
            SQLTrace().SetActive(true);
        }
        const int hechos = tax::GenerarEfectos(connection, false, 2026, 8, QStringLiteral("3P"),
                                               *Money::FromSqlText(QStringLiteral("1000")));
        if (parada > 0) {
            std::fprintf(stderr, "never stopped\n");
            return 1;
        }
        std::printf("done %d\n", hechos);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
