// Types lines into a purchase delivery note of company 1 through the note
// rules (TpcEdicionAlbaranesCompras), as the note window does, or moves the
// note to another series and is killed before the move is committed, for
// the tests of two users at once and of a series change killed half way.
//
//   albaranes_worker sqlite|postgresql <file or schema> teclear <note> <lines> <products>
//   albaranes_worker sqlite|postgresql <file or schema> serie <note>
//
// teclear: opens the note, writes "ready" and waits for a line on its
// input; then types <lines> lines of i units, of product P1 (i odd) or P2
// (i even) when <products> is "P1P2", else all of product <products>;
// every third line is changed to i + 1 units once posted, every fifth is
// deleted. A line another user took the number of meanwhile is posted
// again (as a user would). It writes "done <lines it left>".
// serie: begins a transaction, moves the note to series 2 inside it (the
// copy of header, lines and analyses and the delete of the old note
// written, not committed), writes "held" and waits to be killed.
// Every question is answered yes. Any error is written to the error output
// and ends the program with exit code 1.
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "products/productsOptions.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcEdicionAlbaranesCompras.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesOptions.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool teclear = args.size() == 7 && args[3] == QLatin1String("teclear");
    const bool serie = args.size() == 5 && args[3] == QLatin1String("serie");
    if (!teclear && !serie) {
        std::fprintf(stderr, "usage: albaranes_worker sqlite|postgresql <file or schema> teclear <note> <lines> <products> | serie <note>\n");
        return 2;
    }
    QString paso;
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&purchases::Library()});
        Session().CurrentCentre = QStringLiteral("CEN");
        masters::TqzRegistroEmpresaActiva& registro = KxWorkerCompanyRecord();
        registro.GrupoContableNego = QStringLiteral("NAC");
        registro.GrupoContableProd = QStringLiteral("MER");
        registro.TipoIVA = QStringLiteral("GEN");
        products::ProductsOptions().AlmacenCentral = QStringLiteral("A1");
        purchases::PurchasesOptions().ComprasActualizarTarifasProveedores = false;
        SetCurrentDateTime(QDateTime(QDate(2026, 4, 8), QTime(11, 0)));
        SetMessagePresenter([](const TkxMessageRequest&) { return int(mrYes); });
        SetOptionsPresenter([](const TkxOptionsRequest& r) { return r.optionIndex; });
        const QString albaran = args[4];

        purchases::TpcEdicionAlbaranesCompras comp(nullptr, &connection);
        comp.AbrirAlbaran(Variant(albaran));
        if (serie) {
            connection.BeginTrans();
            comp.CambiarSerieA(2);
            std::printf("held\n");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            return KxWorkerDone(true);
        }
        const int lineas = args[5].toInt();
        const QString productos = args[6];
        TkxDataComponent* lin = comp.Lin();
        const auto campo = [&](const char* nombre) { return lin->FieldByName(QString::fromLatin1(nombre)); };
        // A post refused because another user stored a line of that number
        // between the numbering and the insert is posted again.
        const auto guardar = [&] {
            for (int intento = 0;; ++intento) {
                try {
                    lin->Post();
                    return;
                } catch (const EDBDuplicateKey&) {
                    if (intento >= 20) throw;
                }
            }
        };
        std::printf("ready\n");
        std::fflush(stdout);
        while (std::getchar() != '\n') {
        }
        for (int i = 1; i <= lineas; ++i) {
            paso = QStringLiteral("line %1 typed").arg(i);
            lin->Append();
            campo("Producto")->SetAsString(productos == QLatin1String("P1P2") ? (i % 2 ? QStringLiteral("P1") : QStringLiteral("P2")) : productos);
            campo("Cantidad")->SetAsCurrency(Money::FromInt(i));
            guardar();
            if (i % 3 == 0) {
                paso = QStringLiteral("line %1 changed").arg(i);
                lin->Edit();
                campo("Cantidad")->SetAsCurrency(Money::FromInt(i + 1));
                lin->Post();
            }
            if (i % 5 == 0) {
                paso = QStringLiteral("line %1 deleted").arg(i);
                lin->Delete();
            }
        }
        std::printf("done %d\n", lin->DataSet()->RecordCount());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(paso), qPrintable(KxExceptionMessage(e)));
        return 1;
    }
}
