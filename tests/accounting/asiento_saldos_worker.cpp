// Posts journal entries of company 1 through accounting::TNURAsiento into
// the same few accounts and months as the other copies of it, for the
// balance-summary tests, which run several at once on one database; or
// rebuilds the summary while another copy posts.
//
//   asiento_saldos_worker sqlite|postgresql <file or schema> <program> <count> run|lote|entry [pause]
//   asiento_saldos_worker sqlite|postgresql <file or schema> rebuild
//
// Entry i of program p (i from 0) is dated the 10th of month 1 + i % 3 of
// 2026 and has three lines: 43000001 + (i + p) % 4 debit, 70000000 credit
// and 47700021 credit: the base of Base(p, i) cents and 21 % of it (whole
// cents, rounded down), written in the opposite order on every other
// entry; entries with i % 3 == 0 go through the entry check to
// the journal, the others stay drafts with centre "NORTE" on the sales
// line of odd ones. "run" posts them all in one transaction, "lote" the
// same as the engine's run (EmpezarLote to TerminarLote: the balance sums
// kept aside and applied at its end), "entry" one transaction each. With "pause" the run stops after half of its entries,
// inside its transaction, writes "half" on its output and waits for a line
// on its input before it goes on. "rebuild" runs RegenerarVistasSaldos.
// PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "accounting/accountingLibrary.h"
#include "accounting/qzAsiento.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Net amount of entry i of program p, in cents, and its VAT (21 %, cents
// rounded down): the test sums the same formula.
int64_t Base(int p, int i) { return int64_t(p) * 100000 + int64_t(i) * 100 + 37; }

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool rebuild = args.size() == 4 && args[3] == QLatin1String("rebuild");
    if (!rebuild && args.size() != 6 && args.size() != 7) {
        std::fprintf(stderr, "usage: asiento_saldos_worker sqlite|postgresql <file or schema> <program> <count> run|lote|entry [pause]\n"
                             "       asiento_saldos_worker sqlite|postgresql <file or schema> rebuild\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&accounting::Library()});
        KxWorkerCompanyRecord();
        if (rebuild) {
            accounting::RegenerarVistasSaldos(connection);
            return 0;
        }

        const int p = args[3].toInt();
        const int count = args[4].toInt();
        const bool lote = args[5] == QLatin1String("lote");
        const bool run = lote || args[5] == QLatin1String("run");
        const bool pause = args.size() == 7;
        accounting::TNURAsiento engine(nullptr, &connection);
        const auto post = [&](int i) {
            accounting::TAsiento a;
            a.SetFecha(QDate(2026, 1 + i % 3, 10));
            const Money base = Money::FromUnits(Base(p, i) * 100);
            const Money iva = Money::FromUnits(Base(p, i) * 21 / 100 * 100);
            const auto linea = [&](QChar signo, const QString& cuenta, Money importe, const QString& centro) {
                accounting::TLineaAsiento* l = a.AddLinea();
                l->Signo = signo;
                l->Cuenta = cuenta;
                l->Importe = importe;
                l->Centro = centro;
            };
            const QString cliente = QStringLiteral("4300000%1").arg(1 + (i + p) % 4);
            const QString centro = i % 3 != 0 && i % 2 == 1 ? QStringLiteral("NORTE") : QString();
            if (i % 2 == 0) {
                linea(u'D', cliente, base + iva, {});
                linea(u'H', QStringLiteral("70000000"), base, centro);
                linea(u'H', QStringLiteral("47700021"), iva, {});
            } else {
                linea(u'H', QStringLiteral("47700021"), iva, {});
                linea(u'H', QStringLiteral("70000000"), base, centro);
                linea(u'D', cliente, base + iva, {});
            }
            accounting::TAsientoContabilizado r;
            const QString documento = QStringLiteral("P%1-%2").arg(p).arg(i);
            if (i % 3 == 0) engine.ContabilizarYDiagnosticar(1, a, 0, documento, r);
            else engine.Contabilizar(a, 0, documento, r);
        };
        if (run) {
            RunInTransaction(connection, [&] {
                if (lote) engine.EmpezarLote();
                for (int i = 0; i < count; ++i) {
                    if (pause && i == count / 2) {
                        std::printf("half\n");
                        std::fflush(stdout);
                        char line[16];
                        if (!std::fgets(line, sizeof line, stdin)) throw std::runtime_error("no go-on line");
                    }
                    post(i);
                }
                if (lote) engine.TerminarLote();
            });
        } else {
            for (int i = 0; i < count; ++i) RunInTransaction(connection, [&] { post(i); });
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
