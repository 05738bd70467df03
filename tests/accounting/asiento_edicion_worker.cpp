// Types journal entries of company 1 through the entry-editing rules
// (TpcEdicionAsientos), as the entry window does, into the fiscal year 2024
// that other copies of it type into at the same time: the numbering tests
// run two at once on one database.
//
//   asiento_edicion_worker sqlite|postgresql <file or schema> <program> <count>
//
// Entry i of program p (i from 0) is a new header; when i % 5 == 4 it is
// cancelled before its first save, otherwise it gets two lines, 43000001
// debit and 70000001 credit of p * 1000 + i, with the document "P<p>-<i>".
// PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "accounting/accountingLibrary.h"
#include "accounting/qzAsientosEdicion.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxUtils.h"
#include "accounting/dmZEVAsientos.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: asiento_edicion_worker sqlite|postgresql <file or schema> <program> <count>\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&accounting::Library()});
        KxWorkerCompanyRecord();
        SetCurrentDateTime(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));

        const int p = args[3].toInt();
        const int count = args[4].toInt();
        accounting::TpcEdicionAsientos ed(nullptr, &connection);
        ed.AbrirAsiento(0, 0);
        TDataSet* cab = ed.Cabecera()->DataSet();
        TDataSet* lin = ed.Lineas()->DataSet();
        const auto linea = [&](const QString& cuenta, const char* columna, int importe, const QString& documento) {
            lin->Append();
            lin->FieldByName(QStringLiteral("Cuenta"))->SetText(cuenta);
            lin->FieldByName(QStringLiteral("Documento"))->SetText(documento);
            lin->FieldByName(QString::fromLatin1(columna))->SetText(QString::number(importe));
            lin->Post();
        };
        for (int i = 0; i < count; ++i) {
            cab->Append();
            if (i % 5 == 4) {
                cab->Cancel();
                continue;
            }
            const QString documento = QStringLiteral("P%1-%2").arg(p).arg(i);
            linea(QStringLiteral("43000001"), "CALDebe", p * 1000 + i, documento);
            linea(QStringLiteral("70000001"), "CALHaber", p * 1000 + i, documento);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
