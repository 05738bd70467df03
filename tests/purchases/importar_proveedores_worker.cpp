// Imports suppliers of company 1 from a text file through a structure file,
// as "Importar Proveedores" does; the import test kills it half way.
//
//   importar_proveedores_worker sqlite|postgresql <file or schema> <text file> <structure> <signal>
//
// Once <signal> rows of the file are read (inside the import's
// transaction, those before them posted and most of them written) the program writes "imported <signal>" on its output and
// waits for its input to close, for the test to kill it there. PostgreSQL
// takes the server from libpq's environment. Any error is written to the
// error output and ends the program with exit code 1.
#include "framework/data/kxUtils.h"
#include "purchases/puImportarProveedores.h"
#include "purchases/purchasesLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: importar_proveedores_worker sqlite|postgresql <file or schema> <text file> <structure> <signal>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&purchases::Library()});
        const int signal = args[5].toInt();
        int escritas = 0;
        purchases::ImportarFicheroProveedores(&connection, purchases::TImportacionProveedores::Proveedores, args[3], args[4],
                                              [&](const QString&) {
                                                  if (++escritas != signal) return;
                                                  std::printf("imported %d\n", signal);
                                                  std::fflush(stdout);
                                                  // Held here, inside the import's transaction, until killed.
                                                  while (std::getchar() != EOF) {
                                                  }
                                                  std::fprintf(stderr, "not killed\n");
                                                  std::exit(3);
                                              });
        std::fprintf(stderr, "the import ended before the signal\n");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
