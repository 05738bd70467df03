// Ticks lines of account 57200001 of company 1 through the account
// statement (accounting::TpcExtracto), beside the statement tests:
//
//   punteo_worker sqlite|postgresql <file or schema> puntear <numero>...
//       loads the statement, switches ticking on and toggles the line of
//       entry <numero> of 2026 for each number in turn, then writes its
//       ticking totals in one line.
//   punteo_worker sqlite|postgresql <file or schema> conciliar [n]
//       reconciles by document, every question answered Yes to all, and
//       writes "done". With n, it never ends its run: just before the n-th
//       line it would tick, it writes "held <lines ticked>" as its own
//       connection reads them (inside the transaction of the group) and
//       waits for the test to kill it.
//
// Any error is written to the error output and ends the program with exit
// code 1.
#include "accounting/accountingLibrary.h"
#include "accounting/pcExtracto.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBTrace.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

// Counts the ticks the program sends and holds before the n-th one.
class TParada : public TkxTrace::Monitor {
public:
    TParada(TkxConnection& connection, int parada) : m_connection(connection), m_parada(parada) {}
    void AddLine(const QString& line) override
    {
        if (!line.startsWith(QLatin1String("UPDATE ZEVAsientosLin SET Punteo"))) return;
        if (++m_vistas < m_parada) return;
        KxHoldUntilKilled(QStringLiteral("held %1\n")
                              .arg(KxWorkerValue(m_connection, "SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND "
                                                               "Punteo = 1")));
    }
    void Show() override {}

private:
    TkxConnection& m_connection;
    int m_parada;
    int m_vistas = 0;
};

QString Texto(const accounting::TTotalesPunteo& t)
{
    return QStringLiteral("punteado D %1 %2 H %3 %4 | no punteado D %5 %6 H %7 %8")
        .arg(t.DebeCount)
        .arg(t.DebeImporte.ToSqlText())
        .arg(t.HaberCount)
        .arg(t.HaberImporte.ToSqlText())
        .arg(t.DebeCountNP)
        .arg(t.DebeImporteNP.ToSqlText())
        .arg(t.HaberCountNP)
        .arg(t.HaberImporteNP.ToSqlText());
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString modo = args.value(3);
    if (args.size() < 4 || (modo != QLatin1String("puntear") && modo != QLatin1String("conciliar"))) {
        std::fprintf(stderr, "usage: punteo_worker sqlite|postgresql <file or schema> puntear <numero>... | conciliar [n]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&accounting::Library()});
        KxWorkerCompanyRecord();
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 12), QTime(11, 0)));

        accounting::TpcExtracto extracto(nullptr, &connection);
        if (!extracto.IntroducirCuenta(QStringLiteral("57200001"))) {
            std::fprintf(stderr, "account not loaded\n");
            return 1;
        }
        if (modo == QLatin1String("puntear")) {
            extracto.SetPunteo(true);
            for (int i = 4; i < args.size(); ++i) {
                if (!extracto.IrALinea(2026, args[i].toInt(), 10000)) {
                    std::fprintf(stderr, "line %s not found\n", qPrintable(args[i]));
                    return 1;
                }
                extracto.PuntearLinea();
            }
            std::printf("%s\n", qPrintable(Texto(extracto.Totales())));
            return 0;
        }
        SetMessagePresenter([](const TkxMessageRequest& r) {
            return r.buttons == mbYesNoCancelYesToAll ? mrYesToAll : mrOk;
        });
        if (args.size() == 5) {
            const int parada = args[4].toInt();
            TkxTrace::MonitorFactory() = [&connection, parada](TkxTrace*) { return new TParada(connection, parada); };
            SQLTrace().SetActive(true);
        }
        extracto.ConciliarPorDocumento();
        if (args.size() == 5) {
            std::fprintf(stderr, "never stopped\n");
            return 1;
        }
        std::printf("done\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
