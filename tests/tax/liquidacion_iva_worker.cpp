// The VAT settlement's work of one desktop on company 1, run by the tests
// that close the declared period from two programs at once and that kill
// the settlement entry's posting half way.
//
//   liquidacion_iva_worker sqlite|postgresql <file or schema> cerrar <numero> <dd-mm-yyyy>
//   liquidacion_iva_worker sqlite|postgresql <file or schema> asiento [parar]
//
// "cerrar" keeps a new form 340 declaration (number and last day) over no
// stored date and writes "done" or "refused <message>". "asiento" posts
// the settlement entry of A 310.00, D 210.00 and a balance of 30.00 to
// compensate, dated 01-04-2026, and writes "done <number>"; with "parar"
// it holds once the entry's header is written (its number drawn), writes
// "held" and the headers its transaction holds, and waits to be killed.
// PostgreSQL takes the server from libpq's environment.
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBTrace.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"
#include "tax/pcLiquidacionIVA.h"
#include "tax/taxLibrary.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

// Holds at the statement after the entry's header is written (the
// counter stepped, the lines still to come).
struct TParadaCabecera : TkxTrace::Monitor {
    TkxConnection* Conexion = nullptr;
    bool Cabecera = false;
    bool Leyendo = false;
    void AddLine(const QString& line) override
    {
        const QString l = line.trimmed();
        if (Leyendo) return;
        if (!Cabecera) {
            Cabecera = l.startsWith(QLatin1String("INSERT INTO ZEVAsientosCab"), Qt::CaseInsensitive);
            return;
        }
        Leyendo = true;
        KxHoldUntilKilled(QStringLiteral("held %1\n").arg(KxWorkerValue(*Conexion, "SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1")));
    }
    void Show() override {}
};

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: liquidacion_iva_worker sqlite|postgresql <file or schema> cerrar|asiento ...\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&tax::Library()});
        KxWorkerCompanyRecord();
        if (args[3] == QLatin1String("cerrar")) {
            const QDate fecha = QDate::fromString(args.value(5), QStringLiteral("dd-MM-yyyy"));
            try {
                tax::GuardarDeclaracion340(connection, tax::TModoDeclaracion340::Nueva, QDate(), args.value(4).toInt(), fecha);
            } catch (const EStop& e) {
                std::printf("refused %s\n", e.Message().toUtf8().constData());
                return 0;
            }
            std::printf("done\n");
            return 0;
        }
        const bool parar = args.value(4) == QLatin1String("parar");
        if (parar) {
            TkxTrace::MonitorFactory() = [&connection](TkxTrace*) {
                auto* m = new TParadaCabecera;
                m->Conexion = &connection;
                return m;
            };
            SQLTrace().SetActive(true);
        }
        const accounting::TAsientoContabilizado hecho = tax::ContabilizarLiquidacionIVA(
            connection, QDate(2026, 4, 1), tax::TCuentasLiquidacionIVA(), M("310"), M("210"), M("30"),
            QStringLiteral("IVA 1T-2026"));
        if (parar) {
            std::fprintf(stderr, "never stopped\n");
            return 1;
        }
        std::printf("done %d\n", hecho.Numero);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
