// Draws numbers from one counter and writes each on a line of its output;
// the counter test runs several of these at once on one database.
//
//   contadores_worker sqlite|postgresql <file or schema> <count> <date yyyy-MM-dd> <kind> <series>
//
// PostgreSQL takes the server from libpq's environment. Any error is written
// to the error output and ends the program with exit code 1.
#include "masters/dmContadores.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <exception>
#include <limits>

using namespace masters;

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: contadores_worker sqlite|postgresql <file or schema> <count> <date> <kind> <series>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxSetWorkerDatabase(connection, args[1], args[2]);
        connection.Open();
        Session().CurrentCompany = 1;
        const int count = args[3].toInt();
        const QDate date = QDate::fromString(args[4], Qt::ISODate);
        const auto kind = static_cast<uint8_t>(args[5].toInt());
        const int series = args[6].toInt();

        TdcContadores counters(nullptr, &connection);
        // The test bounds the work, not the time: a loaded machine only
        // makes the queue of draws slower.
        counters.ConflictTimeLimit = std::numeric_limits<int>::max();
        QByteArray out;
        for (int i = 0; i < count; ++i) {
            out += counters.GetNextNumber(kind, series, date).toUtf8();
            out += '\n';
        }
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
