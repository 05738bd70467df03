// Another company's sales delivery notes copied as purchase delivery notes
// as a new user copies them, through the menus, keys and clicks only, on a
// new database whose first company the program made, with a second company
// of the database ("Distribuciones Sur") that sells to it written
// beforehand: two of its notes, one of a product the first company lacks.
// "Compras > Utilidades > Importar Albaranes Venta" (PV330) opens the
// wizard; "Empresa Origen" and "Proveedor Destino" are typed into its
// sheet; "Siguiente >" lists the second company's notes with their
// amounts; "Todo" ticks them and "Finalizar" copies them: "Documentos
// Generados" lists the purchase notes made, closed with Esc. The notes, the
// product copied and the stock they brought are read back; the pictures of
// the wizard and of the list are saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/sellingCompanyWalkSupport.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/ui/qzPV330.h"
#include "support/ui/kxTestShots.h"

#include <QStackedWidget>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PurchaseImportSalesNotesMenu : public KxSellingCompanyMenuWalk {
protected:
    PurchaseImportSalesNotesMenu() : KxSellingCompanyMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    // Company `o` with notes S-1 (2 x "TOR" at 1.50, 10 x "ARA" at 0.20)
    // and S-2 (5 x "TOR" at 1.50) of 2026-03-09; "ARA" is its own product.
    // Supplier 3 "Distribuciones Sur" of the walk's company and its
    // purchase-note counter.
    void Datos(int o)
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("GrupoContableNego"), QStringLiteral("General"));
        masters::LoadActiveCompanySettings(form->Connection());
        Productos({{"TOR", "Tornillo", "Normal", "2"}});
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago, FacturarA) VALUES "
                            "(%1, 3, 'Distribuciones Sur', 'Contado', 3)")
                 .arg(e));
        Exec(QStringLiteral("DELETE FROM Contadores WHERE Empresa = %1 AND Codigo = 5").arg(e));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 5, 1, %2, 'AC0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
        EmpresaQueVende(o, "Distribuciones Sur", {{"TOR", "Tornillo"}, {"ARA", "Arandela"}}, {"S-1", "S-2"},
                        {{"S-1", "TOR", "2", "1.5", "3", 10000}, {"S-1", "ARA", "10", "0.2", "2", 20000}, {"S-2", "TOR", "5", "1.5", "7.5", 10000}},
                        QDate(2026, 3, 9));
    }
};

TEST_F(PurchaseImportSalesNotesMenu, AnotherCompanysSalesNotesAreCopiedAsPurchaseNotes)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    const int o = e + 1;
    Datos(o);

    auto* w = dynamic_cast<sales::TqzPV330*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Utilidades"),
                                                  QStringLiteral("Importar Albaranes Venta")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Importar Albaranes de Ventas a Albaranes de Compra"));
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* empresa = FilaTitulada(w, QStringLiteral("Empresa Origen"), &hoja);
    ASSERT_NE(empresa, nullptr);
    EscribirFila(hoja, empresa, QString::number(o));
    EscribirFila(hoja, FilaTitulada(w, QStringLiteral("Proveedor Destino")), QStringLiteral("3"));
    KxSaveShot(form.get(), "VURaru_importar_albaranes_PV330_filtros.png");

    // "Siguiente >": the other company's notes with the sums of their lines.
    Clic(Boton(w, QStringLiteral("Siguiente >")));
    EXPECT_EQ(J(KxFilasRejilla(Rejilla(w, QStringLiteral("Importe")), {QStringLiteral("Importe")})), "5,00|7,50") << J(messages);
    Clic(Boton(w, QStringLiteral("Todo")));
    KxSaveShot(form.get(), "VURaru_importar_albaranes_PV330_seleccion.png");

    QStringList generados;
    QString titulo;
    KxWhenShown<sales::TqzPV330A>(form.get(), [&](sales::TqzPV330A* l) {
        titulo = l->Title();
        EXPECT_TRUE(Esperar([l] { return DelanteConTeclado(l); }, 20000));
        generados = KxFilasRejilla(Rejilla(l), {QString::fromUtf8("Número")});
        KxSaveShot(l, "VURaru_importar_albaranes_documentos_generados.png");
        Tecla(Qt::Key_Escape);
    });
    Clic(Boton(w, QStringLiteral("Finalizar")));
    QApplication::processEvents();

    EXPECT_EQ(titulo, QStringLiteral("Documentos Generados")) << J(messages);
    EXPECT_EQ(J(generados), "AC0001|AC0002");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, ProvAlbaran, ComProveedor, ComNombre FROM AlbaranesComprasCab WHERE Empresa = %1 "
                                    "ORDER BY Numero")
                         .arg(e))),
              "AC0001|S-1|3|Distribuciones Sur|AC0002|S-2|3|Distribuciones Sur");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, Linea, Producto, Cantidad, PrecioCompra, Importe FROM AlbaranesComprasLin WHERE "
                                    "Empresa = %1 ORDER BY Numero, Linea")
                         .arg(e))),
              "AC0001|10000|TOR|2|1.5|3|AC0001|20000|ARA|10|0.2|2|AC0002|10000|TOR|5|1.5|7.5");
    // "ARA" copied into the walk's company; the stock of the two products.
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Empresa = %1 AND Codigo = 'ARA'").arg(e))), "Arandela");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Producto, SUM(Unidades) FROM Movimientos WHERE Empresa = %1 GROUP BY Producto ORDER BY Producto")
                         .arg(e))),
              "ARA|10|TOR|7");
    // The wizard is back on its filters page.
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
}

} // namespace
