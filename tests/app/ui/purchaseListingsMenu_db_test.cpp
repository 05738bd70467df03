// The purchase listings, journals and statistics as a new user meets them,
// through the menus, keys and clicks only, on a new database whose first
// company the program made, with invoices, notes and a quote written
// beforehand: "Compras > Facturas > Diario Facturación" (PV420) shows the
// invoice with 15 withheld at its total before the withholding (100 + 21
// - 2 + 5 = 124); "Diario IVA" (PV421) lists the invoice without VAT rows
// once, its total 0; "Compras > Análisis > Estadís. por Productos" (PV505),
// with "Periodo" typed as 2023, shows each month of 2023 beside the same
// month of 2022 and a deviation of 100 for the product new in 2023 ((15 -
// 4) x 100 / 4 = 275 for the other); "Compras > Presupuestos > Listado"
// (PV120) lists the quote's line. The pictures of the journal and of the
// statistics are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "purchases/ui/qrEstadistica.h"
#include "purchases/ui/qzPV120.h"
#include "purchases/ui/qzPV505.h"
#include "support/ui/kxTestShots.h"

#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'\n').toStdString(); }

class PurchaseListingsMenu : public KxDatedMenuWalk {
protected:
    PurchaseListingsMenu() : KxDatedMenuWalk(QDateTime(QDate(2024, 2, 10), QTime(10, 0))) {}
    void Datos()
    {
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (%1, 7, 'Harinas del Norte'), (%1, 8, 'Sacos Sur')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'P1', 'Trigo'), (%1, 'P2', 'Centeno')").arg(e));
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (%1, 'W21', 21)").arg(e));
        // FC-1 with 15 withheld, 2 of financing and 5 of outlays; FC-2
        // without VAT rows.
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, FechaFra, Proveedor, Nombre, ImporteNeto, ImporteIVA, "
                            "ImporteIRPF, ImporteFinan, ImporteSuplidos, Cotizacion, TotalFactura) VALUES "
                            "(%1, 'FC-1', %2, 7, 'Harinas del Norte', 100, 21, 15, 2, 5, 1, 109), "
                            "(%1, 'FC-2', %3, 8, 'Sacos Sur', 50, 0, 0, 0, 0, 1, 50)")
                 .arg(e)
                 .arg(Fecha(QDate(2024, 1, 15)), Fecha(QDate(2024, 1, 20))));
        Exec(QStringLiteral("INSERT INTO FacturasComprasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA) VALUES (%1, 'FC-1', 'W21', 100, 21, 21)")
                 .arg(e));
        // P1 10 in January and 5 in February 2023, 4 in January 2022; P2 7
        // in March 2023.
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                            "(%1, 'AC-1', %2, 7, 1), (%1, 'AC-2', %3, 7, 1), (%1, 'AC-3', %4, 8, 1), (%1, 'AC-4', %5, 8, 1)")
                 .arg(e)
                 .arg(Fecha(QDate(2023, 1, 10)), Fecha(QDate(2023, 2, 20)), Fecha(QDate(2022, 1, 5)), Fecha(QDate(2023, 3, 1))));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Unidades, Cantidad, Importe) VALUES "
                            "(%1, 'AC-1', 10000, 'P1', 'Trigo', 10, 10, 100), (%1, 'AC-2', 10000, 'P1', 'Trigo', 5, 5, 50), "
                            "(%1, 'AC-3', 10000, 'P1', 'Trigo', 4, 4, 40), (%1, 'AC-4', 10000, 'P2', 'Centeno', 7, 7, 70)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                            "(%1, 1, 'PC-1', %2, 7, 1)")
                 .arg(e)
                 .arg(Fecha(QDate(2024, 2, 1))));
        Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Cantidad, Importe) "
                            "VALUES (%1, 1, 'PC-1', 10000, 'P2', 'Centeno molido', 3, 36)")
                 .arg(e));
    }
    // "Visualizar" of the list window: the preview, and its lines whose
    // cells hold the text, the cells that show text joined by "|".
    QStringList Visualizar(QWidget* listado, const QString& texto, const QString& picture, const QString& visto)
    {
        Esperar([listado] { return DelanteConTeclado(listado); });
        Clic(Boton(listado, QStringLiteral("Visualizar")));
        preview = nullptr;
        Esperar([&] { return (preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()))) || !messages.isEmpty(); });
        EXPECT_TRUE(preview && preview->Viewer()) << J(messages);
        if (!preview || !preview->Viewer()) return {};
        const QStringList lines = FilasConTexto(preview->Viewer()->Model(), texto);
        if (!picture.isEmpty()) {
            QWidget* marco = preview->parentWidget() ? preview->parentWidget() : preview;
            marco->resize(1180, 380);
            QApplication::processEvents();
            EXPECT_TRUE(KxSaveCheckedShot(preview, KxScreenshotPath(picture), {visto}));
        }
        return lines;
    }
    void CerrarVista()
    {
        if (!preview) return;
        ActivarVentana(form.get(), preview);
        CerrarVentana(form.get(), preview);
        preview = nullptr;
    }
    QPointer<TkxModuleLReportPreview> preview;
};

TEST_F(PurchaseListingsMenu, TheJournalsTheStatisticsOfTwoYearsAndTheQuotesListing)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    const QString backend = form->Connection()->Dialect().Name();

    // The invoicing journal: FC-1 at 124, before the withholding.
    auto* diario = dynamic_cast<purchases::TqzPV420*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Facturas"), QString::fromUtf8("Diario Facturación")));
    ASSERT_NE(diario, nullptr) << J(messages);
    EXPECT_EQ(diario->Title(), QString::fromUtf8("Diario de Facturación Compras"));
    const QStringList facturas = Visualizar(diario, QStringLiteral("FC-"), QStringLiteral("pv420_diario_facturacion_") + backend + QStringLiteral(".png"),
                                            QStringLiteral("Harinas del Norte"));
    ASSERT_EQ(facturas.size(), 2) << J(facturas);
    EXPECT_TRUE(facturas[0].startsWith(QStringLiteral("FC-1|15-01-2024|7|Harinas del Norte|"))) << J(facturas);
    EXPECT_TRUE(facturas[0].endsWith(QStringLiteral("|100,00|21,00|15,00|124,00"))) << J(facturas);
    EXPECT_TRUE(facturas[1].endsWith(QStringLiteral("|50,00|50,00"))) << J(facturas);
    CerrarVista();
    CerrarVentana(form.get(), diario);

    // The VAT journal: FC-2 once, without VAT, its total 0.
    auto* iva = dynamic_cast<purchases::TqzPV421*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Facturas"), QStringLiteral("Diario IVA")));
    ASSERT_NE(iva, nullptr) << J(messages);
    EXPECT_EQ(iva->Title(), QStringLiteral("Diario de IVA"));
    const QStringList cuotas = Visualizar(iva, QStringLiteral("FC-"), QStringLiteral("pv421_diario_iva_menu_") + backend + QStringLiteral(".png"),
                                          QStringLiteral("Sacos Sur"));
    ASSERT_EQ(cuotas.size(), 2) << J(cuotas);
    EXPECT_TRUE(cuotas[0].startsWith(QStringLiteral("FC-1|"))) << J(cuotas);
    EXPECT_TRUE(cuotas[0].endsWith(QStringLiteral("|W21|100,00|21,00|21,00|121,00"))) << J(cuotas);
    EXPECT_TRUE(cuotas[1].startsWith(QStringLiteral("FC-2|"))) << J(cuotas);
    EXPECT_FALSE(cuotas[1].contains(QStringLiteral("W21"))) << J(cuotas);
    // Its amounts are zeros, which the company's money format leaves blank.
    EXPECT_TRUE(cuotas[1].endsWith(QStringLiteral("|Sacos Sur"))) << J(cuotas);
    CerrarVista();
    CerrarVentana(form.get(), iva);

    // The statistics of 2023 against 2022 by month.
    auto* estadistica = dynamic_cast<purchases::TqzPV505*>(
        Menu(form.get(), QStringLiteral("Compras"), QString::fromUtf8("Análisis"), QString::fromUtf8("Estadís. por Productos")));
    ASSERT_NE(estadistica, nullptr) << J(messages);
    EXPECT_EQ(estadistica->Title(), QString::fromUtf8("Estadística Compras Productos"));
    TkxDataSheet* sheet = nullptr;
    TkxDataSheetNode* periodo = FilaTitulada(estadistica, QStringLiteral("Periodo"), &sheet);
    ASSERT_NE(periodo, nullptr);
    EscribirFila(sheet, periodo, QStringLiteral("01-01-2023..31-12-2023"));
    const QStringList productos = Visualizar(estadistica, QStringLiteral("P"),
                                             QStringLiteral("pv505_estadistica_menu_") + backend + QStringLiteral(".png"), QStringLiteral("Trigo"));
    // Total, (Ant) Total, % Desvio, then 2023/ 1, 2022/ 1, 2023/ 2,
    // 2022/ 2, 2023/ 3, 2022/ 3; the company's money format writes no
    // zeros.
    ASSERT_EQ(productos.size(), 2) << J(productos);
    EXPECT_EQ(productos[0], QStringLiteral("P1|Trigo|15,00|4,00|275,00%|10,00|4,00|5,00")) << J(productos);
    EXPECT_EQ(productos[1], QStringLiteral("P2|Centeno|7,00|100,00%|7,00")) << J(productos);
    if (TLineReport* motor = estadistica->report->Engine()) {
        QStringList columnas;
        for (TLineReportCol* c : motor->VisibleColumns()) columnas << c->Name;
        EXPECT_EQ(columnas.mid(5), (QStringList{"2023/ 1", "2022/ 1", "2023/ 2", "2022/ 2", "2023/ 3", "2022/ 3"}));
    } else {
        ADD_FAILURE() << "no run";
    }
    CerrarVista();
    CerrarVentana(form.get(), estadistica);

    // The quotes line by line.
    auto* presupuestos = dynamic_cast<purchases::TqzPV120*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Presupuestos"), QStringLiteral("Listado")));
    ASSERT_NE(presupuestos, nullptr) << J(messages);
    EXPECT_EQ(presupuestos->Title(), QStringLiteral("Listado Presupuestos Compra"));
    const QStringList lineas = Visualizar(presupuestos, QStringLiteral("PC-1"), QString(), QString());
    ASSERT_EQ(lineas.size(), 1) << J(lineas);
    EXPECT_EQ(lineas[0], QStringLiteral("PC-1|01-02-2024|7|Harinas del Norte|P2|Centeno molido|3|36,00|36,00|0")) << J(lineas);
    CerrarVista();
    CerrarVentana(form.get(), presupuestos);
}

} // namespace
