// Types lines into a purchase order of company 1 through the order rules
// (TpcEdicionDocumentosCompras), as the order window does, for the test of
// four programs typing lines of different orders at once.
//
//   teclear_worker sqlite|postgresql <file or schema> <order> <lines>
//
// The program opens the order, writes "ready" and waits for a line on its
// input. Then it types <lines> lines, line i of product P1 (i odd) or P2
// (i even) and i units; every third line is changed to i + 1 units once
// posted, every fifth is deleted once posted. After each post and delete
// it compares the order's kept totals with a GROUP BY over its lines read
// on its own connection, and a difference is an error. At the end it
// writes "done <lines left in the order>". Every question is answered yes.
// PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "framework/data/kxClock.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "products/productsOptions.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesOptions.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

// The order's rows of one statement, each "a|b|..." as text.
QStringList Filas(TkxConnection& c, const QString& sql, const QString& pedido)
{
    QStringList out;
    for (const VariantList& fila : KxPreparedRows(c, sql, {{QStringLiteral("N"), Variant(pedido)}})) {
        QStringList campos;
        for (const Variant& v : fila) campos << v.ToString();
        out << campos.join(u'|');
    }
    return out;
}

// The kept totals of the order against the sums of its lines, both summed
// alike (one kept row a rate) so that they read in one form.
void Comparar(TkxConnection& c, const QString& pedido, const QString& paso)
{
    const TkxDialect& d = c.Dialect();
    const QStringList guardadas =
        Filas(c, QStringLiteral("SELECT IVA, RE, %1, %2, SUM(NumMovi) FROM VistaDocumentosComprasTotales WHERE Empresa = 1 AND "
                                "TipoDoc = 2 AND Numero = :N GROUP BY IVA, RE ORDER BY IVA, RE")
                     .arg(d.SumMoney(QStringLiteral("Importe")), d.SumMoney(QStringLiteral("ImporteConIVA"))),
              pedido);
    const QStringList agrupadas =
        Filas(c, QStringLiteral("SELECT IVA, RE, %1, %2, COUNT(*) FROM DocumentosComprasLin WHERE Empresa = 1 AND TipoDoc = 2 "
                                "AND Numero = :N GROUP BY IVA, RE ORDER BY IVA, RE")
                     .arg(d.SumMoney(QStringLiteral("Importe")), d.SumMoney(QStringLiteral("ImporteConIVA"))),
              pedido);
    if (guardadas != agrupadas)
        throw std::runtime_error(QStringLiteral("%1: kept %2, lines %3").arg(paso, guardadas.join(u';'), agrupadas.join(u';')).toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: teclear_worker sqlite|postgresql <file or schema> <order> <lines>\n");
        return 2;
    }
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
        purchases::PurchasesOptions().ComprasAvisarPedidosDuplicados = false;
        purchases::PurchasesOptions().AvisaMargenMinimo = false;
        SetCurrentDateTime(QDateTime(QDate(2026, 4, 8), QTime(11, 0)));
        SetMessagePresenter([](const TkxMessageRequest&) { return int(mrYes); });
        SetOptionsPresenter([](const TkxOptionsRequest& r) { return r.optionIndex; });
        const QString pedido = args[3];
        const int lineas = args[4].toInt();

        purchases::TpcEdicionDocumentosCompras comp(nullptr, &connection);
        comp.Cab()->SetTipoDoc(2);
        comp.IrADocumento(VariantList{Variant(2), Variant(pedido)});
        TkxDataComponent* lin = comp.Lin();
        const auto campo = [&](const char* nombre) { return lin->FieldByName(QString::fromLatin1(nombre)); };
        std::printf("ready\n");
        std::fflush(stdout);
        while (std::getchar() != '\n') {
        }
        for (int i = 1; i <= lineas; ++i) {
            lin->Append();
            campo("Producto")->SetAsString(i % 2 ? QStringLiteral("P1") : QStringLiteral("P2"));
            campo("Cantidad")->SetAsCurrency(Money::FromInt(i));
            lin->Post();
            Comparar(connection, pedido, QStringLiteral("line %1 typed").arg(i));
            if (i % 3 == 0) {
                lin->Edit();
                campo("Cantidad")->SetAsCurrency(Money::FromInt(i + 1));
                lin->Post();
                Comparar(connection, pedido, QStringLiteral("line %1 changed").arg(i));
            }
            if (i % 5 == 0) {
                lin->Delete();
                Comparar(connection, pedido, QStringLiteral("line %1 deleted").arg(i));
            }
        }
        const QByteArray cuenta = "SELECT COUNT(*) FROM DocumentosComprasLin WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = '" +
                                  pedido.toLatin1() + "'";
        std::printf("done %s\n", qPrintable(KxWorkerValue(connection, cuenta.constData())));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(KxExceptionMessage(e)));
        return 1;
    }
}
