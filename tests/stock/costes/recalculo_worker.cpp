// A program that recalculates the costs of company 1 of a test database
// and, when it has applied <movements> movements of the all-movements pass,
// says "half" and waits there (a product's transaction still open) until it
// is killed. Used by the cost recalculation's test of a run killed half way.
#include "stock/qzRecalcularCostes.h"
#include "stock/stockLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: recalculo_worker sqlite|postgresql <file or schema> <movements>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&stock::Library()});
        stock::TqzRecalcularCostes recalculo(nullptr, &connection);
        recalculo.DebugLogPath = QDir::tempPath() + QStringLiteral("/Debug Recalculo Worker.Log");
        // Each product in a transaction of its own: those before the one it
        // stops in are written.
        recalculo.ProductosPorLote = 1;
        const int parar = args[3].toInt();
        int pasos = 0;
        recalculo.Progreso.Paso = [&] {
            if (++pasos <= parar) return;
            std::printf("half\n");
            std::fflush(stdout);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        };
        recalculo.Execute(1, true);
        std::printf("done\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
