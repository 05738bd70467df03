// The purchase quotes and orders as a new user types them, through the
// menus, keys and clicks only, on a new database whose first company the
// program made, with a supplier, two products and the supplier's tariff
// written beforehand: "Compras > Presupuestos > Entrar" ("Presupuesto
// Compra") takes a quote of the supplier with two lines typed by code,
// priced from the tariff, its sum shown under the lines;
// "Compras > Pedidos > Entrar" ("Pedido Compra") takes an order, passed to
// history from its menu (its header then refuses a change) and stepped back
// with Alt+F9; its "Imprimir..." (Ctrl+I) opens "Imprimir Pedido" on it,
// whose "Visualizar" shows the order's pages (read back with pdftotext
// from a PDF of them) and marks it printed. The pictures of both windows
// with their lines and sums are saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV102.h"
#include "purchases/ui/qzPV202.h"
#include "purchases/ui/qzPV202B.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"

#include <QAction>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PurchaseOrdersMenu : public KxDatedMenuWalk {
protected:
    PurchaseOrdersMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // Supplier 7 and the products TOR (his tariff 0.15 less 10 %) and BRO
    // (4); the quotes' (3) and orders' (4) counters of series 1.
    void Datos()
    {
        e = Session().CurrentCompany;
        // An order needs a payment method and a business group.
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("GrupoContableNego"), QStringLiteral("General"));
        masters::LoadActiveCompanySettings(form->Connection());
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, RegimenIVA, FormaPago) VALUES (%1, 7, 'Papeles del Norte', 0, "
                            "'Contado')")
                 .arg(e));
        Productos({{"TOR", "Tornillo 6 mm", "Normal", "0.30"}, {"BRO", "Broca 8 mm", "Normal", "6"}});
        Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, TCDto1, TCDto2) VALUES "
                            "(%1, 'TOR', 7, 0.15, 10, 0), (%1, 'BRO', 7, 4, 0, 0)")
                 .arg(e));
        for (int clase : {3, 4})
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, %2, 1, %3, '%4')")
                     .arg(e)
                     .arg(clase)
                     .arg(Fecha(QDate(2000, 1, 1)), clase == 3 ? QStringLiteral("PR0000") : QStringLiteral("PC0000")));
    }
    // A new document typed in the window: a click in the supplier's edit,
    // F6, supplier 7 typed, then each line's product and quantity typed in
    // the grid. Its number.
    QString Nuevo(purchases::TqzPV200Docs* w, std::initializer_list<std::pair<const char*, const char*>> lineas)
    {
        TkxMaskDBEdit* proveedor = Campo(w, QStringLiteral("ComProveedor"));
        if (!proveedor) return QString();
        Clic(proveedor->Editor());
        Tecla(Qt::Key_F6);
        Escribir(w, QStringLiteral("ComProveedor"), QStringLiteral("7"));
        QList<QStringList> filas;
        for (const auto& [producto, cantidad] : lineas) filas << QStringList{QString::fromLatin1(producto), QString::fromLatin1(cantidad)};
        TeclearLineas(Rejilla(w, QStringLiteral("Producto")), {QStringLiteral("Producto"), QStringLiteral("Cantidad")}, filas);
        return w->Numero();
    }
    QStringList Lineas(int tipo, const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Producto, Cantidad, PrecioCompra, DtoLinea1, Importe FROM DocumentosComprasLin "
                                   "WHERE Empresa = %1 AND TipoDoc = %2 AND Numero = '%3' ORDER BY Linea")
                        .arg(e)
                        .arg(tipo)
                        .arg(numero));
    }
    static void Foto(purchases::TqzPV200Docs* w, const char* nombre)
    {
        if (auto* sub = w->SubWindow()) sub->resize(1200, 620);
        QApplication::processEvents();
        KxSaveShot(w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : static_cast<QWidget*>(w), nombre);
    }
};

TEST_F(PurchaseOrdersMenu, AQuoteAndAnOrderAreTypedPricedFromTheTariffAndTheOrderGoesToHistoryAndBack)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    Datos();
    messages.clear();

    // ---- The quote: 100 TOR at 0.15 less 10 % and 3 BRO at 4.
    auto* presupuestos = dynamic_cast<purchases::TqzPV102*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Presupuestos"), QStringLiteral("Entrar")));
    ASSERT_NE(presupuestos, nullptr) << J(messages);
    EXPECT_EQ(presupuestos->Title(), QStringLiteral("Presupuesto Compra"));
    const QString presupuesto = Nuevo(presupuestos, {{"TOR", "100"}, {"BRO", "3"}});
    EXPECT_EQ(presupuesto, QStringLiteral("PR0001")) << J(messages);
    EXPECT_EQ(Lineas(1, presupuesto), (QStringList{"TOR|100|0.15|10|13.5", "BRO|3|4|0|12"}));
    EXPECT_EQ(Muestra(presupuestos, QStringLiteral("ComNombre")), QStringLiteral("Papeles del Norte"));
    EXPECT_EQ(Muestra(presupuestos, QStringLiteral("SumaImportes")), QStringLiteral("25,50"));
    Foto(presupuestos, "VURaru_presupuesto_compra_PV102.png");

    // ---- The order: 40 TOR.
    auto* pedidos = dynamic_cast<purchases::TqzPV202*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Pedidos"), QStringLiteral("Entrar")));
    ASSERT_NE(pedidos, nullptr) << J(messages);
    EXPECT_EQ(pedidos->Title(), QStringLiteral("Pedido Compra"));
    const QString pedido = Nuevo(pedidos, {{"TOR", "40"}, {"BRO", "1"}});
    EXPECT_EQ(pedido, QStringLiteral("PC0001")) << J(messages);
    EXPECT_EQ(Lineas(2, pedido), (QStringList{"TOR|40|0.15|10|5.4", "BRO|1|4|0|4"}));
    EXPECT_EQ(Muestra(pedidos, QStringLiteral("SumaImportes")), QStringLiteral("9,40"));
    Foto(pedidos, "VURaru_pedido_compra_PV202.png");

    // ---- To history from the order's menu (the question answered Yes):
    // "Insertar" goes grey and "Retroceder..." lights up.
    const auto estado = [&] {
        return Rows(QStringLiteral("SELECT Estado FROM DocumentosComprasCab WHERE Empresa = %1 AND TipoDoc = 2 AND Numero = '%2'")
                        .arg(e)
                        .arg(pedido));
    };
    messages.clear();
    MenuVentana(pedidos, QString::fromUtf8("Pasar a Histórico..."));
    EXPECT_TRUE(Esperar([&] { return estado() == QStringList{"2"}; })) << J(messages);
    EXPECT_TRUE(messages.contains(QString::fromUtf8("¿Confirma el paso a Histórico?"))) << J(messages);
    EXPECT_FALSE(pedidos->actInsertar->isEnabled());
    EXPECT_TRUE(pedidos->actRetroceder->isEnabled());
    // A reference typed now is refused: the order keeps none.
    Escribir(pedidos, QStringLiteral("NReferencia"), QStringLiteral("OBRA 12"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosComprasCab WHERE Empresa = %1 AND NReferencia IS NOT NULL").arg(e)),
              QStringList{"0"});
    // ---- Back with Alt+F9 from the header.
    Clic(Campo(pedidos, QStringLiteral("ComNombre"))->Editor());
    messages.clear();
    Tecla(Qt::Key_F9, Qt::AltModifier);
    EXPECT_TRUE(Esperar([&] { return estado() == QStringList{"0"}; })) << J(messages);
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Confirma Retroceso?"))) << J(messages);
    EXPECT_TRUE(pedidos->actInsertar->isEnabled());

    // ---- "Imprimir..." (Ctrl+I): "Imprimir Pedido" on the order in the
    // standard format; "Visualizar" shows its pages and marks it printed.
    QString opciones;
    KxWhenShown<purchases::TqzPV202B>(form.get(), [&](purchases::TqzPV202B* d) {
        opciones = d->Title() + u'|' + d->Numero() + u'|' + d->Formato();
        Clic(Boton(d, QStringLiteral("Visualizar")));
    });
    Clic(Campo(pedidos, QStringLiteral("ComNombre"))->Editor());
    messages.clear();
    Tecla(Qt::Key_I, Qt::ControlModifier);
    TkxModulePReportPreview* paginas = nullptr;
    Esperar([&] {
        for (QWidget* v : QApplication::allWidgets())
            if (auto* p = dynamic_cast<TkxModulePReportPreview*>(v); p && p->isVisible()) paginas = p;
        return paginas != nullptr;
    });
    EXPECT_EQ(opciones, QStringLiteral("Imprimir Pedido|") + pedido + QStringLiteral("|Estandard")) << J(messages);
    ASSERT_NE(paginas, nullptr) << J(messages);
    ASSERT_NE(paginas->QRPrinter(), nullptr);
    // The pages shown: the order, its lines and their sum (5,40 + 4 = 9,40).
    const QString pdf = KxTestFilePath(QStringLiteral("VURaru_pedido_compra_PV202B.pdf"));
    ExportPagesToPDF(pdf, paginas->QRPrinter());
    const QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    for (const QString& t : {pedido, QStringLiteral("Tornillo 6 mm"), QStringLiteral("Broca 8 mm"), QStringLiteral("9,40")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    EXPECT_TRUE(Esperar([&] { return estado() == QStringList{"1"}; })) << J(messages);
    CerrarVentana(form.get(), paginas);
}

} // namespace
