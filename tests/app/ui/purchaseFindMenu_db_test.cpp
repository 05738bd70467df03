// The purchase quote and order find windows as a new user meets them,
// through the menus, keys and clicks only, on a new database whose first
// company the program made, with orders and a quote written beforehand:
// "Compras > Pedidos > Buscar" (PV201) finds the orders by the digits of
// their number, their supplier's name or their supplier's code, with each
// order's amount and line count, and by two words; a double click on an
// order opens the order window "Pedido Compra" on it. "Compras > Presupuestos > Buscar"
// (PV101) lists the quotes only. "Compras > Proveedores > Histórico"
// (PV031) lists the delivery-note lines with "Importe (DL)" at each note's
// rate, and only the totals with "Solo Totales". The pictures of "Buscar
// Pedidos Compras" and "Histórico Proveedores" are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "purchases/ui/qzPV031.h"
#include "purchases/ui/qzPV200Base.h"
#include "purchases/ui/qzPV202.h"
#include "support/ui/kxTestShots.h"

using namespace app;
using namespace kxpaseo;

namespace {

class PurchaseFindMenu : public KxDatedMenuWalk {
protected:
    PurchaseFindMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    // Three orders and a quote of the walk's company, one order of another.
    void Documentos()
    {
        e = Session().CurrentCompany;
        // The suppliers and products the documents name.
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (%1, 7, 'Papeles del Norte'), (%1, 8, 'Maderas'), "
                            "(%1, 2026, 'Hierros del Sur'), (%2, 2026, 'Otro')")
                 .arg(e)
                 .arg(e + 1));
        ProductosDeLineas(e);
        Exec(QStringLiteral(
                 "INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Fecha, ComProveedor, ComNombre, Estado) VALUES "
                 "(%1, 2, '2026/0001', %2, 7, 'Papeles del Norte', 0), (%1, 2, 'A-12', %3, 2026, 'Hierros del Sur', 1), "
                 "(%1, 2, 'A-13', %4, 8, '2026 Maderas', 0), (%1, 2, 'A-14', %4, 8, 'Tornillos Ruiz', 0), "
                 "(%1, 1, '2026-P1', %4, 2026, 'Hierros del Sur', 0), (%5, 2, '2026/0009', %4, 2026, 'Otro', 0)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 3, 1)), Fecha(QDate(2026, 3, 2)), Fecha(QDate(2026, 3, 3)))
                 .arg(e + 1));
        Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Importe) VALUES "
                            "(%1, 2, '2026/0001', 10000, 'P1', 100.25), (%1, 2, '2026/0001', 20000, 'P2', 20), "
                            "(%1, 2, 'A-12', 10000, 'P1', 1500), (%1, 1, '2026-P1', 10000, 'P1', 30)")
                 .arg(e));
    }
    void ProductosDeLineas(int empresa)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'P1', 'Folio'), (%1, 'P2', 'Sobre')").arg(empresa));
    }
    // The words typed into the search and Enter; the rows it shows.
    QStringList Buscar(QWidget* ventana, const QString& texto, const QStringList& columnas)
    {
        EXPECT_TRUE(Esperar([ventana] { return DelanteConTeclado(ventana); }));
        Tecla(Qt::Key_A, Qt::ControlModifier);
        Teclear(texto);
        Tecla(Qt::Key_Return);
        TkxBaseDBGrid* grid = nullptr;
        Esperar([&] { return (grid = Rejilla(ventana)) && grid->model() && grid->model()->rowCount() > 0; });
        return grid ? KxFilasRejilla(grid, columnas) : QStringList();
    }
};

TEST_F(PurchaseFindMenu, OrdersAndQuotesAreFoundWithTheirTotals)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Documentos();
    messages.clear();

    auto* pedidos = dynamic_cast<purchases::TqzPV201*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Pedidos"), QStringLiteral("Buscar")));
    ASSERT_NE(pedidos, nullptr);
    EXPECT_EQ(pedidos->Title(), QStringLiteral("Buscar Pedidos Compras"));
    const QStringList columnas{QString::fromUtf8("Nº Pedido"), QStringLiteral("Nombre Proveedor"), QStringLiteral("Suma Importes"),
                               QString::fromUtf8("Nº de Líneas")};
    // "2026": the number, the name and the supplier 2026; newest first.
    EXPECT_EQ(Buscar(pedidos, QStringLiteral("2026"), columnas),
              (QStringList{"A-13|2026 Maderas||", "A-12|Hierros del Sur|1.500,00|1", "2026/0001|Papeles del Norte|120,25|2"}));
    EXPECT_TRUE(KxSaveCheckedShot(pedidos, KxTestFilePath(QStringLiteral("VURaru_buscar_pedidos_compras_PV201.png")),
                                  {QStringLiteral("Hierros del Sur"), QStringLiteral("1.500,00")}));
    // Two words: the name begins with the first and holds the second.
    EXPECT_EQ(Buscar(pedidos, QStringLiteral("torn ruiz"), columnas), (QStringList{"A-14|Tornillos Ruiz||"}));

    // A double click opens "Pedido Compra" on the order.
    Buscar(pedidos, QStringLiteral("A-12"), columnas);
    messages.clear();
    ASSERT_GE(DobleClicFila(Rejilla(pedidos), QString::fromUtf8("Nº Pedido"), QStringLiteral("A-12")), 0);
    purchases::TqzPV202* pedido = nullptr;
    EXPECT_TRUE(Esperar([&] { return (pedido = dynamic_cast<purchases::TqzPV202*>(Activa(form.get()))) != nullptr; }))
        << messages.join(u'|').toStdString();
    if (pedido) {
        EXPECT_EQ(pedido->Numero(), QStringLiteral("A-12"));
        EXPECT_EQ(Muestra(pedido, QStringLiteral("ComNombre")), QStringLiteral("Hierros del Sur"));
        CerrarVentana(form.get(), pedido);
    }

    auto* presupuestos = dynamic_cast<purchases::TqzPV101*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Presupuestos"), QStringLiteral("Buscar")));
    ASSERT_NE(presupuestos, nullptr);
    EXPECT_EQ(presupuestos->Title(), QStringLiteral("Buscar Presupuestos"));
    EXPECT_EQ(Buscar(presupuestos, QStringLiteral("2026"), {QStringLiteral("Nombre Proveedor"), QStringLiteral("Suma Importes")}),
              QStringList{"Hierros del Sur|30,00"});
}

TEST_F(PurchaseFindMenu, TheSuppliersHistoryListsTheNoteLinesAtTheirNotesRate)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    e = Session().CurrentCompany;
    Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (%1, 7, 'Papeles del Norte'), "
                        "(%1, 8, 'Hierros del Sur')")
             .arg(e));
    ProductosDeLineas(e);
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                        "(%1, 'AC-1', %2, 7, 1.5), (%1, 'AC-2', %3, 8, 1)")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 1)), Fecha(QDate(2026, 3, 2))));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe) VALUES "
                        "(%1, 'AC-1', 10000, 'P1', 4, 100), (%1, 'AC-2', 10000, 'P2', 2, 30.5)")
             .arg(e));
    messages.clear();

    auto* historico = dynamic_cast<purchases::TqzPV031*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QString::fromUtf8("Histórico")));
    ASSERT_NE(historico, nullptr);
    EXPECT_EQ(historico->Title(), QString::fromUtf8("Histórico Proveedores"));
    EXPECT_TRUE(KxSaveCheckedShot(historico, KxTestFilePath(QStringLiteral("VURaru_historico_proveedores_PV031.png")),
                                  {QStringLiteral("Solo Totales")}));
    // "Visualizar": the lines of the notes that name them.
    const auto visualizar = [&](const QString& picture) {
        Clic(Boton(historico, QStringLiteral("Visualizar")));
        auto* preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()));
        EXPECT_TRUE(preview && preview->Viewer()) << messages.join(u'|').toStdString();
        if (!preview || !preview->Viewer()) return QStringList();
        const QStringList lines = FilasConTexto(preview->Viewer()->Model(), QStringLiteral("AC-"));
        if (!picture.isEmpty()) EXPECT_TRUE(KxSaveCheckedShot(preview, KxTestFilePath(picture), {QStringLiteral("Hierros del Sur")}));
        CerrarVentana(form.get(), preview);
        return lines;
    };
    // 100 at 1.5 is 150; 30.5 at 1 stays.
    EXPECT_EQ(visualizar(QStringLiteral("VURaru_historico_proveedores_PV031_lineas.png")),
              (QStringList{"AC-1|01-03-2026|7|Papeles del Norte|P1|4|100,00|150,00", "AC-2|02-03-2026|8|Hierros del Sur|P2|2|30,50|30,50"}));
    // "Solo Totales": no note line is printed.
    TkxDataSheet* sheet = nullptr;
    TkxDataSheetNode* fila = FilaTitulada(historico, QStringLiteral("Solo Totales"), &sheet);
    ASSERT_NE(fila, nullptr);
    EscribirFila(sheet, fila, QStringLiteral("Si"));
    EXPECT_EQ(visualizar(QString()), QStringList());
}

} // namespace
