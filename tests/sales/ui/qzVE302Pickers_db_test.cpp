// The pickers a delivery-note line opens, offscreen, once per backend: the
// ship-to search of one customer, the price history handing a row back, the
// consumed-products picker with the document's products drawn grey and its
// one or several marks. Each window is photographed (under the build
// folder).
#include "sales/ui/qzVE004B.h"
#include "sales/ui/qzVE302K.h"
#include "sales/ui/qzVE508.h"
#include "sales/ui/qzVE302DC.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcComponentesAlbaran.h"
#include "products/productsOptions.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"

#include <QLineEdit>
#include <QMenu>
#include <QTimer>

using namespace sales;

namespace {

class LinePickers : public MastersWindows {
protected:
    LinePickers() { MainWindowSize = QSize(1400, 700); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
        masters::RegistroEmpresaActiva().FmtPrecioVenta = QStringLiteral("#,##0.00##");
        masters::RegistroEmpresaActiva().FmtDtos = QStringLiteral("#,##0.00");
        masters::RegistroEmpresaActiva().FmtCantidad = QStringLiteral("#,##0.00");
        CreateTables(*conn, portfolio::PortfolioTables());
        CreateTables(*conn, SalesTables());
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, 1, 'Uno'), (1, 2, 'Dos')"));
    }
    // A window's picture, saved under the build folder.
    void Foto(QWidget* w, const QString& nombre)
    {
        QApplication::processEvents();
        const QImage shot = w->grab().toImage();
        ASSERT_TRUE(shot.save(KxTestFilePath(nombre + QStringLiteral(".png")), "PNG"));
    }
    static QStringList Filas(TDataSet* ds, const char* campos)
    {
        QStringList filas;
        if (!ds || !ds->Active()) return filas;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList v;
            for (const QString& f : QString::fromLatin1(campos).split(u';')) v << ds->FieldByName(f)->AsString();
            filas << v.join(u'|');
        }
        return filas;
    }
};

TEST_F(LinePickers, ShipToSearchOfOneCustomer)
{
    Exec(QStringLiteral("INSERT INTO ClientesDirEnvio (Empresa, Cliente, Codigo, Nombre, Poblacion, Direccion1, Transportista, "
                        "HorarioReparto) VALUES "
                        "(1, 1, '12', 'Almacén Norte', 'Madrid', 'Calle Mayor 1', 'SEUR', '8-14'), "
                        "(1, 1, '120', 'Tienda Centro', 'Madrid', 'Gran Vía 20', 'MRW', '10-20'), "
                        "(1, 1, '312', 'Oferta 50%_x', 'Toledo', 'Plaza 3', '', ''), "
                        "(1, 2, '125', 'Norte Madrid', 'Madrid', 'Otra 5', '', '')"));
    auto* w = dynamic_cast<TqzVE004B*>(CreateModule(QStringLiteral("TqzVE004B")));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = Variant(1);
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Cliente(), 1);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Dirección Envío"));
    const auto buscar = [w](const char* texto) {
        w->SetSearchMode(true);
        w->edtTexto->setText(QString::fromUtf8(texto));
        w->Search();
        QApplication::processEvents();
        return Filas(w->gridQuery->DataSet(), "Codigo").join(u' ').toStdString();
    };
    EXPECT_EQ(buscar("12"), "12 120");
    EXPECT_EQ(buscar("norte madrid"), "");
    EXPECT_EQ(buscar("almacén norte"), "12");
    EXPECT_EQ(buscar("madrid"), "12 120");
    EXPECT_EQ(buscar("50%_"), "312");
    EXPECT_EQ(buscar("x'"), "");
    EXPECT_EQ(buscar(""), "12 120 312");
    buscar("madrid");
    w->parentWidget()->showMaximized();
    Foto(w, QStringLiteral("qzVE004B_direcciones"));
    // The second row picked: its code goes back.
    w->gridQuery->DataSet()->Last();
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString().toStdString(), "120");
    EXPECT_EQ(w->ModalResult(), mrOk);
}

TEST_F(LinePickers, PriceHistoryHandsBackTheChosenRow)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TVTarifaVenta, UnidadMedidaVenta) VALUES "
                        "(1, 'P', 'Tornillo', 12, 'UD')"));
    Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio, Dto1) VALUES (1, 1, 'P', 9, 5)"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta, Dto, Unidad) VALUES "
                        "(1, 'P', 'T1', 11, 3, 'CAJA')"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Estado, Proyecto) VALUES "
                        "(1, 'A-1', '2026-03-01 00:00:00', 1, 0, 'OBRA')"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, PrecioVenta, DtoLinea1, Cantidad, "
                        "UnidadMedida) VALUES (1, 'A-1', 10000, 'P', 8.5, 2, 3, 'KG')"));
    const struct {
        int Fila; // the row chosen, -1: none (the window closed)
        bool Ok;
        const char* Precio;
        const char* Dto1;
        const char* Unidad;
    } cases[] = {
        {0, true, "9", "5", ""},
        {2, true, "11", "3", "CAJA"},
        {3, true, "8.5", "2", "KG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fila);
        auto* w = dynamic_cast<TqzVE302K*>(CreateModule(QStringLiteral("TqzVE302K")));
        ASSERT_NE(w, nullptr);
        w->SetCliente(QStringLiteral("1"));
        w->SetProducto(QStringLiteral("P"));
        w->SetFecha(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        QStringList filas;
        QString titulo;
        int intentos = 0;
        std::function<void()> elegir = [&] {
            TDataSet* ds = w->GetGridDataSet();
            if ((!ds->Active() || !w->isVisible()) && ++intentos < 50) {
                QTimer::singleShot(10, w, elegir);
                return;
            }
            filas = Filas(ds, "TARIFA;Precio;ALBARAN");
            titulo = w->windowTitle();
            if (c.Fila == 2) Foto(w->window(), QStringLiteral("qzVE302K_precios"));
            ds->First();
            for (int i = 0; i < c.Fila; ++i) ds->Next();
            auto* ok = w->findChild<QMenu*>(QStringLiteral("OkMenuItem"));
            ASSERT_NE(ok, nullptr);
            ok->menuAction()->trigger();
        };
        QTimer::singleShot(0, w, elegir);
        const int resultado = w->ShowModuleModal();
        EXPECT_EQ(filas.join(u' ').toStdString(), "Especial Cliente|9| Estandard|12| T1|11| Albarán|8.5|A-1");
        EXPECT_TRUE(titulo.startsWith(QStringLiteral("1/P - Precios Cliente/Producto"))) << titulo.toStdString();
        EXPECT_EQ(resultado == mrOk, c.Ok);
        EXPECT_EQ(w->Elegido().Precio.ToDouble(), QString::fromLatin1(c.Precio).toDouble());
        EXPECT_EQ(w->Elegido().Dto1.ToDouble(), QString::fromLatin1(c.Dto1).toDouble());
        EXPECT_EQ(w->Elegido().UnidadMedida.toStdString(), c.Unidad);
        FreeModule(w);
        FlushDeletes();
    }
    // A product with no rows: "  OK  " closes without a choice.
    auto* w = dynamic_cast<TqzVE302K*>(CreateModule(QStringLiteral("TqzVE302K")));
    w->SetCliente(QStringLiteral("1"));
    w->SetProducto(QStringLiteral("NADA"));
    QTimer::singleShot(50, w, [w] { w->findChild<QMenu*>(QStringLiteral("OkMenuItem"))->menuAction()->trigger(); });
    EXPECT_NE(w->ShowModuleModal(), mrOk);
    FreeModule(w);
    FlushDeletes();
}

TEST_F(LinePickers, ConsumedProductsGreyAndMarked)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Tornillo'), (1, 'P2', 'Tuerca'), "
                        "(1, 'P3', 'Arandela'), (1, 'PR', 'Reservado')"));
    Exec(QStringLiteral("UPDATE Productos SET AccesoRestringido = 1 WHERE Codigo = 'PR'"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Cotizacion) VALUES "
                        "(1, 'A-1', '2026-01-10 00:00:00', 1, 1), (1, 'A-2', '2026-02-15 00:00:00', 1, 2)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Cantidad, CantAFacturar, Unidades, Importe) "
                        "VALUES (1, 'A-1', 10000, 'P1', 2, 2, 2, 10), (1, 'A-1', 20000, 'P2', 5, 5, 5, 4), "
                        "(1, 'A-1', 30000, 'PR', 9, 9, 9, 9), (1, 'A-2', 10000, 'P1', 3, 3, 3, 7.5), "
                        "(1, 'A-2', 20000, 'P3', 1, 1, 1, 1)"));
    Session().UserRestrictedAreaAccess = false;
    auto* w = dynamic_cast<TqzVE508*>(CreateModule(QStringLiteral("TqzVE508")));
    ASSERT_NE(w, nullptr);
    w->GetFieldFilters().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QStringLiteral("1"));
    w->Link().InputValue = Variant(QStringLiteral("P2|P3|"));
    w->ShowModule();
    QApplication::processEvents();
    w->SetSearchMode(false);
    w->Search();
    QApplication::processEvents();
    EXPECT_EQ(w->ProductosDocumento().join(u',').toStdString(), "P2,P3");
    // Most bought first: P1 5 (10 + 7.50 × 2 = 25.00), P2 5 (4.00), P3 1 (1 × 2);
    // the restricted product never.
    TDataSet* ds = w->gridQuery->DataSet();
    ASSERT_NE(ds, nullptr);
    QStringList filas;
    QStringList grises;
    int fila = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++fila) {
        filas << ds->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                     QString::number(ds->FieldByName(QStringLiteral("CAL_CANTIDAD"))->AsFloat(), 'f', 2) + u'|' +
                     QString::number(ds->FieldByName(QStringLiteral("CAL_IMPORTE_NETO_DL"))->AsFloat(), 'f', 2);
        if (w->FilaGris(fila)) grises << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    }
    EXPECT_EQ(filas.join(u' ').toStdString(), "P1|5.00|25.00 P2|5.00|4.00 P3|1.00|2.00");
    EXPECT_EQ(grises.join(u',').toStdString(), "P2,P3");
    w->parentWidget()->showMaximized();
    // Two rows marked for the picture.
    ds->First();
    w->gridQuery->SelectedRows().SetCurrentRowSelected(true);
    ds->Next();
    w->gridQuery->SelectedRows().SetCurrentRowSelected(true);
    w->gridQuery->viewport()->update();
    Foto(w, QStringLiteral("qzVE508_consumo"));
    Screenshot(QStringLiteral("qzVE508"));
    // Two marks: "MS" with both codes.
    w->Conforme();
    EXPECT_EQ(w->Link().ResultKind().toStdString(), "MS");
    EXPECT_EQ(w->Link().ResultValue.ToString().toStdString(), "P1|P2");
    // One mark: "PK" with its code.
    w->gridQuery->SelectedRows().Clear();
    ds->Last();
    w->gridQuery->SelectedRows().SetCurrentRowSelected(true);
    w->Conforme();
    EXPECT_EQ(w->Link().ResultKind().toStdString(), "PK");
    EXPECT_EQ(w->Link().ResultValue.ToString().toStdString(), "P3");
    // None: refused.
    w->gridQuery->SelectedRows().Clear();
    EXPECT_THROW(w->Conforme(), EStop);
}

TEST_F(LinePickers, KitComponentsOfTheCallersLine)
{
    masters::RegistroEmpresaActiva().Decimales = 2;
    products::ProductsOptions().TipoCalculoMArgen = 2;
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TVTarifaVenta, TCCosteEstandard) VALUES "
                        "(1, 'KIT', 'Mesa completa', 0, 0), (1, 'C1', 'Tablero', 9, 4), (1, 'C2', 'Pata', 5, 2)"));
    Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio, Dto1) VALUES (1, 1, 'C2', 4, 10)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Estado) VALUES "
                        "(1, 'A-1', '2026-03-10 00:00:00', 1, 0)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, IVA) VALUES "
                        "(1, 'A-1', 10000, 'KIT', 'Mesa completa', 21)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLinComponentes (Empresa, Numero, Linea, LineaComponente, Producto, "
                        "Descripcion, Cantidad, PrecioCoste, PrecioVenta, Dto, Dto2, Dto3, Importe, AccesoRestringido) VALUES "
                        "(1, 'A-1', 10000, 10000, 'C1', 'Tablero', 1, 4, 9, 0, 0, 0, 9, 0)"));
    std::unique_ptr<TdcAlbaranesVentasLin> lin(CreateDataComponent<TdcAlbaranesVentasLin>(nullptr, conn.get()));
    lin->SelectByPK(VariantList{Variant(QStringLiteral("A-1")), Variant(10000)});
    auto* w = dynamic_cast<TqzVE302DC*>(CreateModule(QStringLiteral("TqzVE302DC"), lin.get()));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Componentes Conjunto"));
    TDataSet* ds = w->GetGridDataSet();
    EXPECT_EQ(Filas(ds, "LineaComponente;Producto;Importe").join(u' ').toStdString(), "10000|C1|9");
    // A leg typed after the top: the customer's price 4 less 10 %, 4 legs:
    // 14.40.
    ds->Last();
    ds->Append();
    ds->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(4);
    ds->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("C2"));
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT LineaComponente, Producto, PrecioVenta, Dto, Importe FROM AlbaranesVentasLinComponentes "
                                  "ORDER BY LineaComponente"))
                  .join(u' ')
                  .toStdString(),
              "10000|C1|9|0|9 20000|C2|4|10|14.4");
    // Sale 9 + 14.40 = 23.40; cost 4 + 4 × 2 = 12; margin over the sale
    // (23.40 - 12) / 23.40 = 48.72 %.
    const TTotalesComponentes t = w->Reglas()->CalcularTotales();
    EXPECT_EQ(t.Venta.ToDouble(), 23.4);
    EXPECT_EQ(t.Coste.ToDouble(), 12.0);
    EXPECT_NEAR(t.Margen.ToDouble(), 48.7179, 0.005);
    w->parentWidget()->showMaximized();
    Foto(w, QStringLiteral("qzVE302DC_componentes"));
    Screenshot(QStringLiteral("qzVE302DC"));
    asked.clear();
    w->MostrarTotales();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Total Líneas Importe Venta: "))) << asked.first().toStdString();
    w->close();
    FlushDeletes();
}

} // namespace
