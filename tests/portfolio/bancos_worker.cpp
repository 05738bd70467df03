// Writes statement movements of bank B1 of company 1, all of one day,
// through the layer's prepared statements, as a statement import does; or
// rebuilds the bank sums again and again. The test of the sums runs four
// writers and one rebuilder at once on one database.
//
//   bancos_worker sqlite|postgresql <file or schema> movimientos <program> <operations> <seed>
//   bancos_worker sqlite|postgresql <file or schema> regenerar <file>
//
// "movimientos": one transaction per operation, drawn from the seed: one
// to three new movements ("D" or "H", 0.01 to 999.99), or a change of the
// amount or of the sign of one of the program's own, or the delete of one;
// it ends writing "done". "regenerar": the registered rebuild
// (RegenerarVistaSaldosBancos) again and again until the file exists (at
// least once); it ends writing "done <rebuilds>". PostgreSQL takes the
// server from libpq's environment. Any error is written to the error
// output and ends the program with exit code 1.
#include "app/pcRecalculos.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "portfolio/portfolioLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <random>
#include <vector>

namespace {

void Movimientos(TkxConnection& c, int programa, int operaciones, unsigned semilla)
{
    std::mt19937 azar(semilla);
    const auto hasta = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(azar); };
    const auto importe = [&] { return Variant(Money::FromUnits(int64_t(1 + hasta(99999)) * 100)); };
    const auto signo = [&] { return Variant(hasta(2) ? QStringLiteral("D") : QStringLiteral("H")); };
    const Variant fecha(QDateTime(QDate(2024, 6, 3), QTime(0, 0)));
    std::vector<int> mios;
    int ultima = 0;
    for (int n = 0; n < operaciones; ++n) {
        const int r = hasta(10);
        if (mios.empty() || r < 5) {
            const int cuantos = 1 + hasta(3);
            RunInTransaction(c, [&] {
                for (int k = 0; k < cuantos; ++k) {
                    const QString referencia = QStringLiteral("P%1-%2").arg(programa).arg(++ultima);
                    KxPreparedExecute(c,
                                      QStringLiteral("INSERT INTO BancosMovimientos (Empresa, Banco, FechaOperacion, SignoOperacion, "
                                                     "ImporteOperacion, Referencia1) VALUES (1, 'B1', :FECHA, :SIGNO, :IMPORTE, :REF)"),
                                      {{QStringLiteral("FECHA"), fecha},
                                       {QStringLiteral("SIGNO"), signo()},
                                       {QStringLiteral("IMPORTE"), importe()},
                                       {QStringLiteral("REF"), Variant(referencia)}});
                    mios.push_back(KxPreparedRows(c, QStringLiteral("SELECT NumOperacion FROM BancosMovimientos WHERE Referencia1 = :REF"),
                                                  {{QStringLiteral("REF"), Variant(referencia)}})
                                       .first()
                                       .first()
                                       .ToInt());
                }
            });
            continue;
        }
        const size_t i = static_cast<size_t>(hasta(static_cast<int>(mios.size())));
        const QHash<QString, Variant> v{{QStringLiteral("NUM"), Variant(mios[i])}, {QStringLiteral("IMPORTE"), importe()}};
        RunInTransaction(c, [&] {
            if (r < 7)
                KxPreparedExecute(c, QStringLiteral("UPDATE BancosMovimientos SET ImporteOperacion = :IMPORTE WHERE NumOperacion = :NUM"), v);
            else if (r < 9)
                KxPreparedExecute(c,
                                  QStringLiteral("UPDATE BancosMovimientos SET SignoOperacion = CASE SignoOperacion WHEN 'D' THEN 'H' "
                                                 "ELSE 'D' END WHERE NumOperacion = :NUM"),
                                  v);
            else
                KxPreparedExecute(c, QStringLiteral("DELETE FROM BancosMovimientos WHERE NumOperacion = :NUM"), v);
        });
        if (r >= 9) mios.erase(mios.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::printf("done\n");
}

void Regenerar(TkxConnection& c, const QString& fin)
{
    int veces = 0;
    do {
        app::RunRecalculation(QStringLiteral("RegenerarVistaSaldosBancos"), c);
        ++veces;
    } while (!QFileInfo::exists(fin));
    std::printf("done %d\n", veces);
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool movimientos = args.size() == 7 && args[3] == QLatin1String("movimientos");
    const bool regenerar = args.size() == 5 && args[3] == QLatin1String("regenerar");
    if (!movimientos && !regenerar) {
        std::fprintf(stderr, "usage: bancos_worker sqlite|postgresql <file or schema> movimientos <program> <operations> <seed>\n"
                             "       bancos_worker sqlite|postgresql <file or schema> regenerar <file>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&portfolio::Library()});
        if (movimientos) Movimientos(connection, args[4].toInt(), args[5].toInt(), args[6].toUInt());
        else Regenerar(connection, args[4]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
