// Makes the purchase orders of a replenishment run of company 1, as "Crear
// Pedido Compra (Automático)" of "Stock a Reponer" does: one line of 5 units
// for each product R01 to R<products>. Two of these order from the same run
// at once, or one is killed half way.
//
//   reponer_worker sqlite|postgresql <file or schema> dos <products>
//   reponer_worker sqlite|postgresql <file or schema> matar <products> <signal>
//
// "dos": the program reads what each product has to receive, as the run
// does beside its figures, writes "ready" and waits for a line on its
// input; then it orders the lines and writes "done <lines ordered> <lines
// left out as ordered since>". "matar": once <signal> order lines are
// written, inside the run's transaction, the program writes "posted
// <signal>" and waits for the test to kill it.
// PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/qzPV295.h"
#include "stock/pcStockAReponer.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool dos = args.size() == 5 && args[3] == QLatin1String("dos");
    const bool matar = args.size() == 6 && args[3] == QLatin1String("matar");
    if (!dos && !matar) {
        std::fprintf(stderr, "usage: reponer_worker sqlite|postgresql <file or schema> dos|matar <products> [<signal>]\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&purchases::Library()});
        Session().CurrentCentre = QStringLiteral("CEN");
        KxWorkerCompanyRecord().GrupoContableNego = QStringLiteral("NAC");
        const int productos = args[4].toInt();
        QList<stock::TLineaPedidoReposicion> lineas;
        const QHash<QString, Money> leidos = stock::PendienteRecibirProductos(connection);
        for (int i = 1; i <= productos; ++i) {
            const QString producto = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
            lineas << stock::TLineaPedidoReposicion{i, producto, Money::FromInt(5), leidos.value(producto)};
        }
        if (matar) {
            const int senal = args[5].toInt();
            stock::RegisterPedidosCompraReposicion([senal](QObject* owner, TkxConnection* c) -> stock::TAnadirLineaPedidoCompra {
                auto* pv = new purchases::TqzPV295(owner, c);
                auto escritas = std::make_shared<int>(0);
                return [pv, senal, escritas](const QString& pedido, int proveedor, const QString& producto, Money unidades) {
                    const QDate hoy = CurrentDate();
                    const QString numero = pv->AddLineaPedido(pedido, proveedor, QString(), QString(), unidades, nullptr, producto,
                                                              QString(), Session().CurrentCentre, QString(),
                                                              QDateTime(hoy, QTime(0, 0)), hoy, -1);
                    if (++*escritas == senal) KxHoldUntilKilled(QStringLiteral("posted %1\n").arg(senal));
                    return numero;
                };
            });
        } else {
            std::printf("ready\n");
            std::fflush(stdout);
            while (std::getchar() != '\n') {
            }
        }
        stock::TpcPedidosStockAReponer pedidos(nullptr, &connection);
        const stock::TPedidosReposicion r = pedidos.Ejecutar(lineas);
        if (matar) return KxWorkerDone(true);
        std::printf("done %d %d\n", static_cast<int>(r.Pedidas.size()), static_cast<int>(r.YaPedidos.size()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
