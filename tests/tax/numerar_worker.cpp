// Records received invoices of 2026 of company 1 one after another, each
// numbered from the year's counter as its header is written, as a desktop
// recording invoices in "Factura Recibida" does; the numbering tests run
// several of these at once on one database.
//
//   numerar_worker sqlite|postgresql <file or schema> <count>
//
// Writes the number of each invoice recorded, one a line. PostgreSQL takes
// the server from libpq's environment.
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "support/kxWorkerDatabase.h"
#include "tax/pcFacturaLibroIVA.h"
#include "tax/taxLibrary.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: numerar_worker sqlite|postgresql <file or schema> <count>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&tax::Library()});
        KxWorkerCompanyRecord();
        std::unique_ptr<accounting::TdcZEVFacturasCab> cab(
            CreateDataComponent<accounting::TdcZEVFacturasCab>(nullptr, &connection));
        cab->SetEmitidas(false);
        tax::TpcFacturaLibroIVA reglas(cab.get());
        cab->SelectAll();
        QByteArray out;
        for (int i = 0; i < args[3].toInt(); ++i) {
            cab->Append();
            cab->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 5, 12), QTime(0, 0)));
            cab->FieldByName(QStringLiteral("Documento"))->SetAsString(QStringLiteral("W-%1").arg(i));
            cab->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Proveedor"));
            reglas.AntesDeGrabar(true);
            cab->Post();
            out += QByteArray::number(cab->FieldByName(QStringLiteral("Numero"))->AsInteger()) + '\n';
        }
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
