// The lines of a delivery note typed as a user types them, through the
// menus, the cells' buttons and the keys only, on a new database whose
// first company the program itself made: "Ventas > Albaranes > Entrar"
// opens "Albarán Venta", F6 starts a note and the customer is typed; the
// columns the walk needs are shown with "Mostrar Columna..." of a title's
// menu. In a cell, F2 opens it and F2 again presses its button:
// - "Producto": the product search, two products picked at once (Shift+Down,
//   Enter), one line each;
// - "Cantidad" of a product in sizes: the variant picker, a quantity typed
//   for two sizes, F4 ("Guardar y Cerrar"), one line each;
// - "Lote": "Stocks por Lotes", the batch picked with its expiry date;
// - "Referencia del Cliente": the customer's special prices and references,
//   the row opened with Enter;
// - "Detalle": the line with its warehouse's inspection ("Línea");
// - "Memo": the memo typed in its window, stored with the line by F4
//   (Esc asks whether to drop it);
// - "Precio con IVA": the product's tariffs, one picked;
// - "Precio": the price history, a tariff with its unit picked.
// Each window's picture is checked and saved.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulFind.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/ui/qzPR002F.h"
#include "products/ui/qzPR002VU.h"
#include "sales/ui/qzVE007.h"
#include "sales/ui/qzVE302.h"
#include "sales/ui/qzVE302D.h"
#include "sales/ui/qzVE302I.h"
#include "sales/ui/qzVE302K.h"
#include "sales/ui/qzVE302M.h"
#include "support/ui/kxTestShots.h"
#include "framework/windows/kxDBEdit.h"

#include <QLineEdit>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// A row picked in a list window's grid: its rows read (the cells of the
// columns titled so), its picture checked and saved, then Down to the row
// that reads `fila` and Enter. The rows read.
QStringList ElegirFila(QWidget* ventana, const QStringList& columnas, const QString& fila, const char* foto)
{
    QTest::qWait(100);
    TkxBaseDBGrid* g = Rejilla(ventana, columnas.first());
    const QStringList filas = KxFilasRejilla(g, columnas);
    KxSaveCheckedShot(ventana, KxTestFilePath(QString::fromLatin1(foto)), {fila.section(u'|', -1)});
    if (!g) return filas;
    kxpaseo::ClicActual(g);
    for (int i = g->currentIndex().row(); i < filas.indexOf(fila); ++i) QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Return);
    return filas;
}

class DeliveryNoteLinesMenu : public KxDatedMenuWalk {
protected:
    DeliveryNoteLinesMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // What the user has before: customer 1; coffee CA1 (special price 3.50
    // and the customer's reference CAFE-BAR), cocoa CA2 (tariffs A 40.00 a
    // box of 12 and B 45.00), the polo shirt PV in sizes S, M and L; two
    // batches of CA1 in the warehouse; the counters of the notes.
    void Datos()
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("AvisaStockNegativo"), QStringLiteral("0"));
        masters::LoadActiveCompanySettings(form->Connection());
        ClienteContado("Bar Centro", 0);
        Productos({{"CA1", "Cafe natural", "Normal", "4"}, {"CA2", "Cacao soluble", "Normal", "5"}, {"PV", "Polo", "Normal", "9"}});
        Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio, ReferenciaCliente) "
                            "VALUES (%1, 1, 'CA1', 3.5, 'CAFE-BAR')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (%1, 'CA2', 'CAJA', 12)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Unidad, PrecioVenta) VALUES (%1, 'CA2', 'A', 'CAJA', 40)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (%1, 'CA2', 'B', 45)").arg(e));
        Exec(QStringLiteral("UPDATE Productos SET DimVariantes = 1 WHERE Empresa = %1 AND Codigo = 'PV'").arg(e));
        for (const char* talla : {"S", "M", "L"})
            Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (%1, 'PV', 1, '%2')")
                     .arg(e)
                     .arg(QLatin1String(talla)));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 9, 1, %2, 'A0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
    }
    void Lotes(const QString& almacen)
    {
        const struct {
            const char *Lote, *Caducidad, *Unidades;
        } lotes[] = {{"L1", "2026-06-30", "10"}, {"L2", "2026-09-15", "5"}};
        for (const auto& l : lotes)
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, NumeroSerie, FechaCaducidad, Unidades) "
                                "VALUES (%1, 'CA1', '%2', 0, '%3', %4, %5)")
                     .arg(e)
                     .arg(almacen, QLatin1String(l.Lote), Fecha(QDate::fromString(QString::fromLatin1(l.Caducidad), Qt::ISODate)),
                          QLatin1String(l.Unidades)));
    }
    // Two inspections of the warehouse, one before the note's date and
    // one after it.
    void Inspecciones(const QString& almacen)
    {
        const struct {
            QDate Fecha;
            const char *Humedad, *Comentario;
        } inspecciones[] = {{QDate(2026, 3, 1), "12.5", "Primera del mes"}, {QDate(2026, 3, 20), "9", "Tras el albaran"}};
        for (const auto& i : inspecciones)
            Exec(QStringLiteral("INSERT INTO AlmacenesInspecciones (Empresa, Almacen, Fecha, PorcHumedad, Comentario) "
                                "VALUES (%1, '%2', %3, %4, '%5')")
                     .arg(e)
                     .arg(almacen, Fecha(i.Fecha), QLatin1String(i.Humedad), QLatin1String(i.Comentario)));
    }
    QStringList Lineas(const QString& numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM AlbaranesVentasLin WHERE Empresa = %2 AND Numero = '%3' ORDER BY Linea")
                        .arg(QLatin1String(campos))
                        .arg(e)
                        .arg(numero));
    }
};

TEST_F(DeliveryNoteLinesMenu, LinesTypedWithTheButtonsOfTheirCells)
{
    TGestorVentanas gestor;
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();

    sales::TqzVE302* w = KxNuevoAlbaranVenta(form.get(), QStringLiteral("1"));
    ASSERT_NE(w, nullptr) << J(messages);
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    KxMostrarColumnas(form.get(), grid,
                    {QStringLiteral("Lote"), QStringLiteral("Fecha Caducidad"), QStringLiteral("Referencia del Cliente"),
                     QStringLiteral("Detalle"), QStringLiteral("Memo"), QStringLiteral("Precio con IVA"), QStringLiteral("Und. Medida")});

    // The product search: "CA" typed and searched, the first two rows
    // picked at once.
    QStringList encontrados;
    KxWhenShown<TkxModuleFind>(form.get(), [&](TkxModuleFind* buscar) {
        Clic(buscar->edtTexto);
        Teclear(QStringLiteral("CA"));
        Tecla(Qt::Key_Return);
        QTest::qWait(100);
        TkxBaseDBGrid* g = Rejilla(buscar);
        encontrados = KxFilasRejilla(g, {QStringLiteral("Código Producto")});
        Clic(g->viewport(), g->visualRect(g->model()->index(0, 0)).center());
        Tecla(Qt::Key_Down, Qt::ShiftModifier);
        Tecla(Qt::Key_Return);
    });
    Clic(grid->viewport(), QPoint(30, 10));
    KxBotonCelda(grid, QStringLiteral("Producto"));
    EXPECT_EQ(J(encontrados), "CA1|CA2");
    Tecla(Qt::Key_Escape);
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(J(Lineas(numero, "Producto, Cantidad, PrecioVenta")), "CA1|1|3.5|CA2|1|5") << J(messages);
    const QString almacen = Lineas(numero, "Almacen").value(0);
    ASSERT_FALSE(almacen.isEmpty());
    Lotes(almacen);

    // The polo shirt in sizes: the product typed on a new line, the button
    // of its quantity; 2 of the first size, 1 of the second; F4 ("Guardar y Cerrar").
    QStringList tallas;
    KxWhenShown<products::TqzPR002VU>(form.get(), [&](products::TqzPR002VU* v) {
        QTest::qWait(50);
        TkxBaseDBGrid* g = Rejilla(v, QStringLiteral("Unidades"));
        tallas = KxFilasRejilla(g, {QStringLiteral("Variante")});
        kxpaseo::ClicActual(g);
        Teclear(QStringLiteral("2"));
        Tecla(Qt::Key_Down);
        Teclear(QStringLiteral("1"));
        Tecla(Qt::Key_Down);
        Tecla(Qt::Key_F4);
    });
    ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA2"));
    Tecla(Qt::Key_Down);
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("PV"));
    KxBotonCelda(grid, QStringLiteral("Cantidad"));
    Tecla(Qt::Key_Escape);
    ASSERT_EQ(tallas.size(), 3) << J(tallas);
    EXPECT_EQ(J(Lineas(numero, "Producto, Atributo1, Cantidad")),
              J({QStringLiteral("CA1|<null>|1"), QStringLiteral("CA2|<null>|1"), QStringLiteral("PV|%1|2").arg(tallas[0]),
                 QStringLiteral("PV|%1|1").arg(tallas[1])}))
        << J(messages);

    // The batch of the coffee: "Stocks por Lotes" lists the stock without
    // a batch (the note's own line took 1) and the two batches; Down to L2,
    // Enter.
    QStringList lotes;
    KxWhenShown<products::TqzPR002F>(form.get(), [&](products::TqzPR002F* picker) {
        QTest::qWait(50);
        TkxBaseDBGrid* g = picker->findChild<TkxBaseDBGrid*>();
        lotes = KxFilasRejilla(g, {QStringLiteral("Lote"), QStringLiteral("Stock")});
        kxpaseo::ClicActual(g);
        const int desde = g->currentIndex().row();
        for (int i = desde; i < lotes.indexOf(QStringLiteral("L2|5")); ++i) QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Return);
    });
    ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA1"));
    KxBotonCelda(grid, QStringLiteral("Lote"));
    Tecla(Qt::Key_Down);
    // The row without a batch stands first or last as the database orders
    // an empty batch.
    lotes.sort();
    EXPECT_EQ(J(lotes), "L1|10|L2|5||-1");
    EXPECT_EQ(Lineas(numero, "NumeroSerie, FechaCaducidad").value(0).left(13), QStringLiteral("L2|15-09-2026"));

    // The customer's reference of the coffee: "Precios/Descuentos por
    // Producto" of the customer lists his one special price; Enter on it
    // gives the line its reference.
    QStringList precios;
    KxWhenShown<sales::TqzVE007>(form.get(), [&](sales::TqzVE007* v) {
        precios = ElegirFila(v, {QStringLiteral("Producto"), QStringLiteral("Precio"), QStringLiteral("ReferenciaCliente")},
                             QStringLiteral("CA1|3,50|CAFE-BAR"), "ve302_walk_referencias.png");
    });
    KxBotonCelda(grid, QStringLiteral("Referencia del Cliente"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA1")));
    Tecla(Qt::Key_Down);
    ASSERT_EQ(J(precios), "CA1|3,50|CAFE-BAR") << J(messages);
    EXPECT_EQ(Lineas(numero, "CodigoClienteProducto").value(0), QStringLiteral("CAFE-BAR")) << J(messages);

    // The line's detail ("Línea"): the coffee's line with the inspection
    // of its warehouse of 1 March, the last one on or before the note's
    // date (10 March); Esc closes it.
    Inspecciones(almacen);
    QStringList detalle;
    QString tituloDetalle;
    KxWhenShown<sales::TqzVE302D>(form.get(), [&](sales::TqzVE302D* d) {
        QTest::qWait(100);
        tituloDetalle = d->windowTitle();
        for (const char* campo : {"Producto", "Descripcion", "Almacen", "Fecha", "PorcHumedad", "Comentario"})
            detalle << Muestra(d, QString::fromLatin1(campo));
        KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("ve302_walk_detalle.png")), {QStringLiteral("Primera del mes")});
        Tecla(Qt::Key_Escape);
    });
    KxBotonCelda(grid, QStringLiteral("Detalle"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA1")));
    EXPECT_TRUE(tituloDetalle.startsWith(QStringLiteral("Línea"))) << tituloDetalle.toStdString();
    EXPECT_EQ(J(detalle), QStringLiteral("CA1|Cafe natural|%1|01-03-2026|12,5|Primera del mes").arg(almacen).toStdString());

    // The memo of the coffee's line ("Memo"): typed in its window. Esc
    // would drop it: the window asks "¿Cancelar Cambios?", No keeps it
    // open with the text; F4 ("Guardar y Cerrar") stores it with the line.
    QString tituloMemo;
    bool abiertoTrasEsc = false;
    KxWhenShown<sales::TqzVE302M>(form.get(), [&](sales::TqzVE302M* m) {
        QTest::qWait(50);
        tituloMemo = m->windowTitle();
        Clic(m->DBMemo()->Editor());
        Teclear(QStringLiteral("Entregar por la tarde"));
        KxSaveCheckedShot(m, KxTestFilePath(QStringLiteral("ve302_walk_memo.png")), {QStringLiteral("Entregar por la tarde")});
        const TkxMessagePresenter antes = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return r.message == QStringLiteral("¿Cancelar Cambios?") ? int(mrNo) : DefaultAnswer(r.buttons, r.defaultButton);
        });
        Tecla(Qt::Key_Escape);
        QTest::qWait(50);
        SetMessagePresenter(antes);
        abiertoTrasEsc = m->isVisible() && m->DBMemo()->Text() == QStringLiteral("Entregar por la tarde");
        Tecla(Qt::Key_F4);
    });
    const qsizetype preguntas = messages.size();
    KxBotonCelda(grid, QStringLiteral("Memo"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA1")));
    Tecla(Qt::Key_Down);
    EXPECT_EQ(J(messages.mid(preguntas)), "¿Cancelar Cambios?");
    EXPECT_TRUE(abiertoTrasEsc);
    EXPECT_TRUE(tituloMemo.startsWith(QStringLiteral("Memo"))) << tituloMemo.toStdString();
    EXPECT_TRUE(tituloMemo.contains(QStringLiteral("CA1"))) << tituloMemo.toStdString();
    EXPECT_EQ(Lineas(numero, "Memo").value(0), QStringLiteral("Entregar por la tarde")) << J(messages);

    // The cocoa's tariffs ("Tarifas Producto") on the button of its
    // VAT-inclusive price: A before B; Down to B, Enter: the price of B.
    QStringList tarifas;
    KxWhenShown<sales::TqzVE302I>(form.get(), [&](sales::TqzVE302I* t) {
        tarifas = ElegirFila(t, {QStringLiteral("Tarifa"), QStringLiteral("PrecioVenta")}, QStringLiteral("B|45,00"),
                             "ve302_walk_tarifas.png");
    });
    KxBotonCelda(grid, QStringLiteral("Precio con IVA"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA2")));
    Tecla(Qt::Key_Down);
    EXPECT_EQ(J(tarifas), "A|40,00|B|45,00");
    EXPECT_EQ(Lineas(numero, "Producto, UnidadMedida, Cantidad, PrecioVenta, Importe").value(1), QStringLiteral("CA2|<null>|1|45|45"))
        << J(messages);

    // The cocoa's price history on the button of its price: the standard
    // price, the tariffs and this note's own line; Enter on tariff A gives
    // the line its price and its unit, the box of 12; 2 boxes typed.
    QStringList historia;
    KxWhenShown<sales::TqzVE302K>(form.get(), [&](sales::TqzVE302K* k) {
        historia = ElegirFila(k, {QStringLiteral("Tarifa"), QStringLiteral("Precio")}, QStringLiteral("A|40,00"),
                              "ve302_walk_historia_precios.png");
    });
    KxBotonCelda(grid, QStringLiteral("Precio"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA2")));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("2"));
    Tecla(Qt::Key_Down);
    EXPECT_EQ(J(historia), "Estandard|5,00|A|40,00|B|45,00|Albarán|45,00");
    // 2 boxes of 12 at 40.00 a box: 24 units, 80.00.
    EXPECT_EQ(Lineas(numero, "Producto, UnidadMedida, Cantidad, Unidades, PrecioVenta, Importe").value(1),
              QStringLiteral("CA2|CAJA|2|24|40|80"))
        << J(messages);
    // The grid shows each amount in its field's format, as the totals.
    const int cacao = ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("CA2"));
    EXPECT_EQ(J(KxFilasRejilla(grid, {QStringLiteral("Producto"), QStringLiteral("Und. Medida"), QStringLiteral("Precio"),
                                      QStringLiteral("Importe")})
                    .mid(cacao, 1)),
              "CA2|CAJA|40,00|80,00");
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ve302_walk_lineas.png")), {QStringLiteral("40,00"), QStringLiteral("80,00")});
}

} // namespace
