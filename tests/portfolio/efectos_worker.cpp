// Creates bills of company 1 through portfolio::TdcEfectos, one save each,
// as a desktop adding bills in the bills window does; the bill-numbering
// test runs eight of these at once on one database.
//
//   efectos_worker sqlite|postgresql <file or schema> <count> <document>
//
// Each bill gets the document "<document>-<n>" (n from 1) and is written as
// a line "<document>-<n> <bill number>" once saved. PostgreSQL takes the
// server from libpq's environment. Any error is written to the error output
// and ends the program with exit code 1.
#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: efectos_worker sqlite|postgresql <file or schema> <count> <document>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&portfolio::Library()});
        std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, &connection));
        efectos->SelectByPK(Variant(0));
        const int cuantos = args[3].toInt();
        for (int n = 1; n <= cuantos; ++n) {
            const QString documento = args[4] + u'-' + QString::number(n);
            efectos->Append();
            efectos->FieldByName(QStringLiteral("Documento"))->SetAsString(documento);
            efectos->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("43000001"));
            efectos->FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(Money::FromInt(n));
            for (const char* fecha : {"FechaFra", "FechaVto"})
                efectos->FieldByName(QString::fromLatin1(fecha))->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            efectos->Post();
            std::printf("%s %d\n", documento.toUtf8().constData(), efectos->FieldByName(QStringLiteral("Numero"))->AsInteger());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
