// The tax declarations' checks as a user meets them, through the menus,
// keys and clicks only, on a new database whose first company the program
// made: "Impuestos > Declaración > Cuadre y Resumen IRPF" opens empty,
// takes "Trimestre 2" typed in its period and shows the received
// invoices' withholdings per kind and supplier beside the withholding
// accounts' journal movements; a double click on a total row says to
// click on a row with an account. The window's picture is checked and
// saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "support/ui/kxTestShots.h"

#include <QMdiSubWindow>
#include <QPointer>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class VatSettlementMenu : public KxDatedMenuWalk {
protected:
    VatSettlementMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 7, 10), QTime(10, 0))) {}

    // Two professionals (kind 1) and a landlord (kind 2) with withholdings
    // in the second quarter, one professional's invoice of July, and the
    // withholdings posted to 4751 (a draft entry left out).
    void Datos()
    {
        EjercicioNatural(2026);
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, LibreEntero1) VALUES "
                            "(%1, '41000001', 'ABOGADOS RUIZ', 0, 'B-12.345.678', 1), "
                            "(%1, '41000002', 'ALQUILERES SOL', 0, '12345678-Z', 2), "
                            "(%1, '41000004', 'ASESORES PEREZ', 0, 'B87654321', 1), "
                            "(%1, '47510001', 'H.P. RET. PROFESIONALES', 0, NULL, 0), "
                            "(%1, '47510002', 'H.P. RET. ALQUILERES', 0, NULL, 0)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, "
                            "Cuenta, Nombre, Documento, ImporteFactura, IRPFBase, IRPFImporte) VALUES "
                            "(%1, 2026, 0, 1, %2, %2, 0, '41000001', 'ABOGADOS RUIZ', 'A-1', 1060, 1000, 150), "
                            "(%1, 2026, 0, 2, %3, %3, 0, '41000002', 'ALQUILERES SOL', 'R-5', 816, 800, 152), "
                            "(%1, 2026, 0, 3, %3, %3, 0, '41000004', 'ASESORES PEREZ', 'P-9', 530, 500, 75), "
                            "(%1, 2026, 0, 4, %4, %4, 0, '41000001', 'ABOGADOS RUIZ', 'A-2', 212, 200, 30)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 4, 10)), Fecha(QDate(2026, 5, 12)), Fecha(QDate(2026, 7, 1))));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES "
                            "(%1, 2026, 1, 1, %2), (%1, 2026, 2, 1, %3), (%1, 2026, 3, 0, %3)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 4, 10)), Fecha(QDate(2026, 5, 12))));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
                            "(%1, 2026, 1, 1, '47510001', 'H', 150), (%1, 2026, 2, 1, '47510002', 'H', 152), "
                            "(%1, 2026, 2, 2, '47510001', 'H', 75), (%1, 2026, 3, 1, '47510001', 'H', 999)")
                 .arg(e));
    }
};

TEST_F(VatSettlementMenu, WithholdingsOfAQuarterBesideTheirAccounts)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"),
                      QStringLiteral("Cuadre y Resumen IRPF"));
    ASSERT_NE(w, nullptr) << J(messages);
    auto* ventana = dynamic_cast<TkxModuleForm*>(w);
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->ClassName(), QStringLiteral("TqzZEV564"));
    TkxBaseDBGrid* facturas = nullptr;
    TkxBaseDBGrid* cuentas = nullptr;
    QPointer<QWidget> abierta(w);
    const auto rejillas = [&] {
        if (!abierta) return false;
        facturas = Rejilla(w, QStringLiteral("Importe IRPF"));
        cuentas = Rejilla(w, QStringLiteral("Debe"));
        return facturas && cuentas && facturas->model() && cuentas->model();
    };
    Esperar(rejillas);
    ASSERT_TRUE(rejillas()) << J(messages) << (abierta ? " open" : " closed");
    // No period remembered: both grids empty.
    EXPECT_EQ(facturas->model()->rowCount(), 0);
    EXPECT_EQ(cuentas->model()->rowCount(), 0);

    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("Trimestre 2"));
    Esperar([&] { return rejillas() && facturas->model()->rowCount() > 0; });
    ASSERT_TRUE(rejillas()) << J(messages) << (abierta ? " open" : " closed");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cuadre y Resumen IRPF - 01-04-2026..30-06-2026"));
    const QStringList columnasF = {QStringLiteral("Tipo"), QStringLiteral("Cuenta"), QStringLiteral("Nombre"), QStringLiteral("NIF"),
                                   QStringLiteral("Base Imponible"), QStringLiteral("Importe IRPF"), QStringLiteral("Total"),
                                   QString::fromUtf8("Nº Total Registros")};
    EXPECT_EQ(KxFilasRejilla(facturas, columnasF),
              (QStringList{"Profesionales|41000001|ABOGADOS RUIZ|B12345678|1.000,00|150,00|1.150,00|1",
                           "Profesionales|41000004|ASESORES PEREZ|B87654321|500,00|75,00|575,00|1",
                           "|||||||",
                           "||TOTAL Profesionales||1.500,00|225,00|1.725,00|2",
                           "|||||||",
                           "Alquileres|41000002|ALQUILERES SOL|12345678Z|800,00|152,00|952,00|1",
                           "|||||||",
                           "||TOTAL Alquileres||800,00|152,00|952,00|1",
                           "|||||||"}));
    EXPECT_EQ(KxFilasRejilla(cuentas, {QStringLiteral("Cuenta"), QStringLiteral("Titulo"), QStringLiteral("Debe"),
                                       QStringLiteral("Haber"), QStringLiteral("Saldo"), QString::fromUtf8("Nº Total Registros")}),
              (QStringList{"47510001|H.P. RET. PROFESIONALES|0,00|225,00|-225,00|2",
                           "47510002|H.P. RET. ALQUILERES|0,00|152,00|-152,00|1", "|||||",
                           "|T O T A L E S|0,00|377,00|-377,00|3"}));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ZEV564_cuadre_irpf.png")),
                      {QStringLiteral("TOTAL Profesionales"), QStringLiteral("T O T A L E S")});

    // A double click on a total row: the message, nothing opened.
    messages.clear();
    const int subventanas = form->MdiArea()->subWindowList().size();
    DobleClicFila(facturas, QStringLiteral("Nombre"), QStringLiteral("TOTAL Profesionales"));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "Haga Doble clic sobre una línea con número de cuenta");
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), subventanas);
}

} // namespace
