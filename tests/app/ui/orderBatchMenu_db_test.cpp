// The batch of an order line picked as a user picks it, through the menus
// and keys only, on a new database whose first company the program itself
// made: "Ventas > Pedidos > Entrar" opens "Pedido Venta"; F6 starts an
// order, the customer and a line are typed; the columns "Lote" and "Fecha
// Caducidad" are shown with "Mostrar Columna..." of a title's menu. On each
// of the two cells, F2 opens the cell and F2 again presses its button:
// "Stocks por Lotes" lists the product's batches that have stock, placed on
// the first of the line's warehouse; Down and Enter (or Enter alone) pick
// one, and the line stores the batch and its expiry date (none for a batch
// without one).
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxGrids.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/ui/qzPR002F.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVE202.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace app;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// The main window: a closed dialog gives it the keys back, as the window
// system does (the offscreen one does not).
QWidget* gPrincipal = nullptr;

QWidget* Foco()
{
    if (!QApplication::focusWidget() && !QApplication::activeWindow() && !QApplication::activeModalWidget() && gPrincipal)
        QApplication::setActiveWindow(gPrincipal);
    return QApplication::focusWidget();
}

void Tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* f = Foco();
    ASSERT_NE(f, nullptr) << "no widget has the focus for key " << key;
    QTest::keyClick(f, key, mods);
    QApplication::processEvents();
}

void Teclear(const QString& texto)
{
    for (const QChar c : texto) {
        QWidget* f = Foco();
        ASSERT_NE(f, nullptr) << "no widget has the focus for " << texto.toStdString();
        QTest::keyClick(f, char(c.unicode()));
    }
    QApplication::processEvents();
}

void Clic(QWidget* w, QPoint at = QPoint(), Qt::MouseButton boton = Qt::LeftButton)
{
    ASSERT_NE(w, nullptr);
    Foco();
    QTest::mouseClick(w, boton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    QApplication::processEvents();
}


// Tab through the grid's cells until the one of the column titled so.
void TabHasta(TkxBaseDBGrid* grid, const QString& titulo)
{
    const int c = KxColumnaRejilla(grid, titulo);
    ASSERT_GE(c, 0) << "no column " << titulo.toStdString();
    for (int i = 0; i < 30 && grid->SelectedIndex() != c; ++i) Tecla(Qt::Key_Tab);
    ASSERT_EQ(grid->SelectedIndex(), c) << "Tab never reached " << titulo.toStdString();
}


class OrderBatchMenu : public KxDatedMenuWalk {
protected:
    OrderBatchMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void TearDown() override
    {
        gPrincipal = nullptr;
        KxDatedMenuWalk::TearDown();
    }
};

TEST_F(OrderBatchMenu, TheBatchButtonsOfAnOrderLinePickABatchOfTheProduct)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    gPrincipal = form.get();
    e = Session().CurrentCompany;
    masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("AvisaStockNegativo"), QStringLiteral("0"));
    masters::LoadActiveCompanySettings(form->Connection());
    ClienteContado("Reformas Ebro", 0);
    Productos({{"LEC", "Leche entera", "Normal", "1.2"}});
    if (Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores WHERE Empresa = %1 AND Codigo = 8 AND Serie = 1").arg(e)) ==
        QStringList{QStringLiteral("0")})
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 8, 1, %2, 'D0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));

    auto* w = dynamic_cast<sales::TqzVE202*>(RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Pedidos"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    QApplication::processEvents();

    // F6, the customer typed in its edit, Tab.
    Tecla(Qt::Key_F6);
    TkxMaskDBEdit* cliente = nullptr;
    for (TkxMaskDBEdit* c : w->findChildren<TkxMaskDBEdit*>())
        if (c->DataField().compare(QLatin1String("VenCliente"), Qt::CaseInsensitive) == 0 && c->isVisible()) cliente = c;
    ASSERT_NE(cliente, nullptr);
    Clic(cliente->Editor());
    Teclear(QStringLiteral("1"));
    Tecla(Qt::Key_Tab);

    TkxBaseDBGrid* grid = nullptr;
    for (TkxBaseDBGrid* g : w->findChildren<TkxBaseDBGrid*>())
        if (g->isVisible() && KxColumnaRejilla(g, QStringLiteral("Producto")) >= 0) grid = g;
    ASSERT_NE(grid, nullptr);

    // "Mostrar Columna..." of the title's menu: "Lote" and "Fecha
    // Caducidad" moved to the visible columns.
    KxMostrarColumnas(form.get(), grid, {QStringLiteral("Lote"), QStringLiteral("Fecha Caducidad")});

    // The line: a click on the grid, the product and the quantity typed,
    // Down stores it, Esc drops the new one.
    Clic(grid->viewport(), QPoint(30, 10));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("LEC"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("2"));
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Escape);
    const QString numero = w->Numero();
    ASSERT_FALSE(numero.isEmpty());
    const QStringList almacen =
        Rows(QStringLiteral("SELECT Almacen FROM DocumentosVentasLin WHERE Empresa = %1 AND TipoDoc = 2 AND Numero = '%2'").arg(e).arg(numero));
    ASSERT_EQ(almacen.size(), 1) << J(messages);
    ASSERT_FALSE(almacen.first().isEmpty());

    // The batches of the product: L1 in another warehouse without expiry,
    // L2 and L3 in the line's with theirs; L4 has none left.
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (%1, 'OTRO', 'Otro')").arg(e));
    const struct {
        const char *Almacen, *Lote, *Caducidad;
        int Tipo;
        const char* Unidades;
    } movimientos[] = {{"OTRO", "L1", nullptr, 0, "5"},  {"*", "L2", "2026-06-30", 0, "10"}, {"*", "L3", "2026-09-15", 0, "7"},
                       {"*", "L3", "2026-09-15", 1, "3"}, {"*", "L4", "2026-04-01", 0, "2"},  {"*", "L4", "2026-04-01", 1, "2"}};
    for (const auto& m : movimientos)
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, NumeroSerie, FechaCaducidad, Unidades) "
                            "VALUES (%1, 'LEC', '%2', %3, '%4', %5, %6)")
                 .arg(e)
                 .arg(QLatin1String(m.Almacen) == QLatin1String("*") ? almacen.first() : QString::fromLatin1(m.Almacen))
                 .arg(m.Tipo)
                 .arg(QLatin1String(m.Lote),
                      m.Caducidad ? Fecha(QDate::fromString(QString::fromLatin1(m.Caducidad), Qt::ISODate)) : QStringLiteral("NULL"),
                      QLatin1String(m.Unidades)));

    // On each cell: F2 opens it, F2 presses its button; in the picker the
    // keys given, then Enter. Down stores the line, Esc drops the new one.
    const struct {
        const char* Columna;
        int Bajadas;
        const char* Lote;
        const char* Caducidad;
    } casos[] = {{"Lote", 1, "L3", "15-09-2026"}, {"Fecha Caducidad", -1, "L1", "<null>"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Columna);
        QStringList lista;
        QString alEmpezar;
        KxWhenShown<products::TqzPR002F>(form.get(), [&](products::TqzPR002F* picker) {
            QTest::qWait(50);
            TkxBaseDBGrid* g = picker->findChild<TkxBaseDBGrid*>();
            lista = KxFilasRejilla(g, {QStringLiteral("Lote"), QStringLiteral("Almacén"), QStringLiteral("Stock")});
            alEmpezar = picker->Query()->FieldByName(QStringLiteral("NumeroSerie"))->AsString();
            kxpaseo::ClicActual(g);
            for (int i = 0; i < std::abs(c.Bajadas); ++i) QTest::keyClick(g, c.Bajadas > 0 ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(g, Qt::Key_Return);
        });
        Clic(grid->viewport(), QPoint(30, 10));
        TabHasta(grid, QString::fromLatin1(c.Columna));
        if (!grid->EditorMode()) Tecla(Qt::Key_F2);
        Tecla(Qt::Key_F2);
        QTest::qWait(200);
        EXPECT_EQ(J(lista), J({QStringLiteral("L1|OTRO|5"), QStringLiteral("L2|%1|10").arg(almacen.first()),
                               QStringLiteral("L3|%1|4").arg(almacen.first())}));
        EXPECT_EQ(alEmpezar, QStringLiteral("L2"));
        Tecla(Qt::Key_Down);
        Tecla(Qt::Key_Escape);
        const QStringList fila =
            Rows(QStringLiteral("SELECT NumeroSerie, FechaCaducidad FROM DocumentosVentasLin WHERE Empresa = %1 AND TipoDoc = 2 "
                                "AND Numero = '%2'")
                     .arg(e)
                     .arg(numero));
        ASSERT_EQ(fila.size(), 1) << J(fila);
        EXPECT_EQ(fila.first().section(u'|', 0, 0), QString::fromLatin1(c.Lote));
        EXPECT_EQ(fila.first().section(u'|', 1).left(10), QString::fromLatin1(c.Caducidad));
    }
}

} // namespace
