// The pickers a delivery-note line opens, offscreen, once per backend: the
// ship-to search of one customer, the price history handing a row back, the
// consumed-products picker with the document's products drawn grey and its
// one or several marks. Each window is photographed (under the build
// folder).
#include "sales/ui/qzVE004B.h"
#include "sales/ui/qzVE302K.h"
#include "sales/ui/qzVE508.h"
#include "sales/ui/qzVE302DC.h"
#include "sales/ui/qzVE302D.h"
#include "products/dmAlmacenes.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcComponentesAlbaran.h"
#include "sales/pcEdicionAlbaranesVentas.h"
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

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimer>

using namespace sales;

namespace {

// Opens the windows reached from a delivery-note line against a test database and checks the
// values they hand back. A test inserts its own rows, creates a window by class name with
// CreateModule, gives it its input through Link, setters or a calling data component, shows it and
// then reads its dataset and its result. The fixture supplies the tables, the libraries, the
// number formats and customers 1 and 2. Input goes in before the window is shown, and windows are
// closed and flushed before the data components they were given go out of scope.
class LinePickers : public MastersWindows {
protected:
    LinePickers() { MainWindowSize = QSize(1400, 700); }
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, SalesTables());
    }
    // The name grows together with the table set, so this larger set does not go by the base's
    // name.
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" LinePickers"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        // The tests create windows from their class names as text, so the libraries are registered
        // before any test body runs.
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // The active company's record is shared, so the windows read these formats without being
        // handed them. The sale price keeps two decimals and shows up to four: 8.5 as 8.50, 1.2345
        // in full.
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
        masters::RegistroEmpresaActiva().FmtPrecioVenta = QStringLiteral("#,##0.00##");
        masters::RegistroEmpresaActiva().FmtDtos = QStringLiteral("#,##0.00");
        masters::RegistroEmpresaActiva().FmtCantidad = QStringLiteral("#,##0.00");
        // Customer 2 is there to own rows that must stay out of customer 1's lists.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, 1, 'Uno'), (1, 2, 'Dos')"));
    }
    // A window's picture, saved under the build folder.
    void Foto(QWidget* w, const QString& nombre)
    {
        // Pending layout and paint events run first, or the picture could show the window as it
        // was before the last change.
        QApplication::processEvents();
        const QImage shot = w->grab().toImage();
        // ASSERT_TRUE leaves only this helper: a picture that can't be saved marks the test as
        // failed, but the caller goes on.
        ASSERT_TRUE(shot.save(KxTestFilePath(nombre + QStringLiteral(".png")), "PNG"));
    }
    // Walks the whole dataset and returns one text per row, with the fields named in campos (split
    // at ';') joined by '|'. The cursor is left at the end, so a caller that needs a certain row
    // must move to it afterwards.
    static QStringList Filas(TDataSet* ds, const char* campos)
    {
        QStringList filas;
        // A null or closed dataset gives the same empty list as one without rows.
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
    // The codes overlap on purpose: 12 starts 120, sits inside 312 and also starts 125, which
    // belongs to customer 2. One name holds % and _, which are wildcards in an SQL LIKE.
    Exec(QStringLiteral("INSERT INTO ClientesDirEnvio (Empresa, Cliente, Codigo, Nombre, Poblacion, Direccion1, Transportista, "
                        "HorarioReparto) VALUES "
                        "(1, 1, '12', 'Almacén Norte', 'Madrid', 'Calle Mayor 1', 'SEUR', '8-14'), "
                        "(1, 1, '120', 'Tienda Centro', 'Madrid', 'Gran Vía 20', 'MRW', '10-20'), "
                        "(1, 1, '312', 'Oferta 50%_x', 'Toledo', 'Plaza 3', '', ''), "
                        "(1, 2, '125', 'Norte Madrid', 'Madrid', 'Otra 5', '', '')"));
    auto* w = dynamic_cast<TqzVE004B*>(CreateModule(QStringLiteral("TqzVE004B")));
    // The cast gives null when the class name yields no window or one of another type, and the
    // test stops here instead of using it.
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = Variant(1);
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Cliente(), 1);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Dirección Envío"));
    // Runs one search as a user would and returns the codes found, in grid order with blanks
    // between them: "12 120" for two rows.
    const auto buscar = [w](const char* texto) {
        w->SetSearchMode(true);
        w->edtTexto->setText(QString::fromUtf8(texto));
        w->Search();
        QApplication::processEvents();
        return Filas(w->gridQuery->DataSet(), "Codigo").join(u' ').toStdString();
    };
    // A code matches from its start: 312 has 12 only at its end and stays out, and 125 is the
    // other customer's.
    EXPECT_EQ(buscar("12"), "12 120");
    // The text is matched as one phrase. Address 12 has "Norte" in its name and "Madrid" in its
    // town, which is not enough, and the row named "Norte Madrid" is customer 2's.
    EXPECT_EQ(buscar("norte madrid"), "");
    // Lower case finds "Almacén Norte", accent included, on each backend.
    EXPECT_EQ(buscar("almacén norte"), "12");
    EXPECT_EQ(buscar("madrid"), "12 120");
    // The match falls in the middle of "Oferta 50%_x", so names, unlike codes, are searched inside
    // too.
    EXPECT_EQ(buscar("50%_"), "312");
    // The apostrophe has to reach the query as plain text: the search finds nothing instead of
    // ending in an SQL error.
    EXPECT_EQ(buscar("x'"), "");
    // Without text the customer's three addresses are listed, still without 125.
    EXPECT_EQ(buscar(""), "12 120 312");
    // Brings the grid back to the two rows 12 and 120, so that the last one is 120.
    buscar("madrid");
    w->parentWidget()->showMaximized();
    Foto(w, QStringLiteral("qzVE004B_direcciones"));
    // The second row picked: its code goes back.
    w->gridQuery->DataSet()->Last();
    // Takes the row under the dataset's cursor. The window was not shown modally, so its modal
    // result is read from the window itself.
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString().toStdString(), "120");
    EXPECT_EQ(w->ModalResult(), mrOk);
    // Opened with the customer and the text typed in the note: that search.
    auto* v = dynamic_cast<TqzVE004B*>(CreateModule(QStringLiteral("TqzVE004B")));
    ASSERT_NE(v, nullptr);
    // With two values in the input the search runs on opening: Search() is not called here, yet
    // only "Tienda Centro" is listed.
    v->Link().InputValue = VarArrayOf({Variant(1), Variant(QStringLiteral("tienda"))});
    v->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(v->Cliente(), 1);
    EXPECT_EQ(Filas(v->gridQuery->DataSet(), "Codigo").join(u' ').toStdString(), "120");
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
    // Fila counts from 0 in the order of the grid: 0 the customer's special price, 1 the standard
    // one, 2 rate T1, 3 the note line. The numbers are texts that are turned into doubles when
    // compared.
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
        // As the note window gives them: customer, product and date.
        w->Link().InputValue = VarArrayOf({Variant(1), Variant(QStringLiteral("P")), Variant(QDate(2026, 3, 10))});
        QStringList filas;
        QString titulo;
        int intentos = 0;
        // ShowModuleModal blocks until the window closes, so the choice is made by this function
        // from a timer inside the modal loop. It is a named std::function because it queues itself
        // again, and it must live until the modal call returns.
        std::function<void()> elegir = [&] {
            TDataSet* ds = w->GetGridDataSet();
            // Tries again every 10 ms until the dataset is open and the window visible. The
            // counter rises only while they are not ready, and after 49 retries, about half a
            // second, the waiting ends.
            if ((!ds->Active() || !w->isVisible()) && ++intentos < 50) {
                QTimer::singleShot(10, w, elegir);
                return;
            }
            // The rows are read before the choice, because Filas leaves the cursor at the end;
            // First and c.Fila steps then put it on the wanted row.
            filas = Filas(ds, "TARIFA;Precio;ALBARAN");
            titulo = w->windowTitle();
            if (c.Fila == 2) Foto(w->window(), QStringLiteral("qzVE302K_precios"));
            ds->First();
            for (int i = 0; i < c.Fila; ++i) ds->Next();
            // The "OK" entry of the menu bar is itself a QMenu, so its menuAction is triggered to
            // stand for the click.
            auto* ok = w->findChild<QMenu*>(QStringLiteral("OkMenuItem"));
            ASSERT_NE(ok, nullptr);
            ok->menuAction()->trigger();
        };
        QTimer::singleShot(0, w, elegir);
        // Returns once the menu entry has closed the window; only then are filas and titulo
        // filled.
        const int resultado = w->ShowModuleModal();
        // Columns a source does not have come out empty: only the last row carries a note number,
        // A-1.
        EXPECT_EQ(filas.join(u' ').toStdString(), "Especial Cliente|9| Estandard|12| T1|11| Albarán|8.5|A-1");
        EXPECT_TRUE(titulo.startsWith(QStringLiteral("1/P - Precios Cliente/Producto"))) << titulo.toStdString();
        EXPECT_EQ(resultado == mrOk, c.Ok);
        EXPECT_EQ(w->Elegido().Precio.ToDouble(), QString::fromLatin1(c.Precio).toDouble());
        EXPECT_EQ(w->Elegido().Dto1.ToDouble(), QString::fromLatin1(c.Dto1).toDouble());
        EXPECT_EQ(w->Elegido().UnidadMedida.toStdString(), c.Unidad);
        // The result is a list of seven values. The positions checked are 0 for the price, 1 for
        // the first discount and 6 for the unit, and they must agree with Elegido().
        const VariantList r = w->Link().ResultValue.Elements();
        ASSERT_EQ(r.size(), 7);
        EXPECT_EQ(r.at(0).ToDouble(), QString::fromLatin1(c.Precio).toDouble());
        EXPECT_EQ(r.at(1).ToDouble(), QString::fromLatin1(c.Dto1).toDouble());
        EXPECT_EQ(r.at(6).ToString().toStdString(), c.Unidad);
        FreeModule(w);
        // Runs the deferred deletes now, so the next case starts without the previous window.
        FlushDeletes();
    }
    // A product with no rows: "  OK  " closes without a choice.
    auto* w = dynamic_cast<TqzVE302K*>(CreateModule(QStringLiteral("TqzVE302K")));
    w->SetCliente(QStringLiteral("1"));
    w->SetProducto(QStringLiteral("NADA"));
    // The timer is set before the modal call, which would otherwise never return to this code.
    QTimer::singleShot(50, w, [w] { w->findChild<QMenu*>(QStringLiteral("OkMenuItem"))->menuAction()->trigger(); });
    EXPECT_NE(w->ShowModuleModal(), mrOk);
    FreeModule(w);
    FlushDeletes();
}

// Two notes of one customer are added up per product. P1 is in both, with a different Cotizacion
// in each header, so a sum that left out the header's factor would give 17.50 instead of 25.00.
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
    // The user may not see restricted products. PR has 9 units, more than the others, so it would
    // head the list if it were let in.
    Session().UserRestrictedAreaAccess = false;
    auto* w = dynamic_cast<TqzVE508*>(CreateModule(QStringLiteral("TqzVE508")));
    ASSERT_NE(w, nullptr);
    // The document's products are given out of order and with P2 twice; ProductosDocumento() gives
    // them back sorted and without the repeat.
    w->SetCliente(1, {QStringLiteral("P3"), QStringLiteral("P2"), QStringLiteral("P2")});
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
    // FilaGris takes a row number counted from 0, so fila moves on together with the cursor.
    for (ds->First(); !ds->Eof(); ds->Next(), ++fila) {
        // Fixed to two decimals, so the comparison doesn't depend on how a backend returns its
        // sums.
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
    // Marks the row under the cursor, which is why the cursor moves between the two calls. These
    // marks on P1 and P2 also serve the checks after the picture.
    w->gridQuery->SelectedRows().SetCurrentRowSelected(true);
    ds->Next();
    w->gridQuery->SelectedRows().SetCurrentRowSelected(true);
    w->gridQuery->viewport()->update();
    Foto(w, QStringLiteral("qzVE508_consumo"));
    Screenshot(QStringLiteral("qzVE508"));
    // A double click picks nothing.
    w->GridDoubleClick();
    EXPECT_NE(w->ModalResult(), mrOk);
    EXPECT_TRUE(w->Link().ResultValue.IsEmpty());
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
    // The cursor still stands on P3, but the current row does not count as a choice: without a
    // mark Conforme throws and nothing is picked.
    EXPECT_THROW(w->Conforme(), EStop);
    // Given the customer's number alone: that customer's products, none grey.
    auto* v = dynamic_cast<TqzVE508*>(CreateModule(QStringLiteral("TqzVE508")));
    ASSERT_NE(v, nullptr);
    // Here the customer comes through the link and SetCliente is not called, so there is no
    // product list to grey rows by.
    v->Link().InputValue = Variant(1);
    v->ShowModule();
    QApplication::processEvents();
    v->SetSearchMode(false);
    v->Search();
    QApplication::processEvents();
    EXPECT_TRUE(v->ProductosDocumento().isEmpty());
    EXPECT_EQ(Filas(v->gridQuery->DataSet(), "Codigo").join(u' ').toStdString(), "P1 P2 P3");
}

TEST_F(LinePickers, KitComponentsOfTheCallersLine)
{
    masters::RegistroEmpresaActiva().Decimales = 2;
    // With this option at 2 the margin expected below is taken over the sale; over the cost the
    // same figures would give 11.40 / 12 = 95 %.
    products::ProductsOptions().TipoCalculoMArgen = 2;
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TVTarifaVenta, TCCosteEstandard) VALUES "
                        "(1, 'KIT', 'Mesa completa', 0, 0), (1, 'C1', 'Tablero', 9, 4), (1, 'C2', 'Pata', 5, 2)"));
    // C2 costs 5 in the product's record and 4 less 10 % for customer 1, so the saved line shows
    // which price was used.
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
    // Read from the table and not from the grid's dataset, so it proves what was saved.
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
    // 11.40 / 23.40 is an endless fraction, 48.7179…, so it is compared with a tolerance, which
    // also admits the value rounded to 48.72.
    EXPECT_NEAR(t.Margen.ToDouble(), 48.7179, 0.005);
    w->parentWidget()->showMaximized();
    Foto(w, QStringLiteral("qzVE302DC_componentes"));
    Screenshot(QStringLiteral("qzVE302DC"));
    // Emptied so that the first message found afterwards is the one MostrarTotales shows.
    asked.clear();
    w->MostrarTotales();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Total Líneas Importe Venta: "))) << asked.first().toStdString();
    w->close();
    FlushDeletes();
    // Opened by the note's editing component: the components of its line.
    TpcEdicionAlbaranesVentas edicion(nullptr, conn.get());
    // This time the caller is the whole editing component, and its own line dataset is the one
    // that must stand on the line.
    ASSERT_TRUE(edicion.Lin()->SelectByPK(VariantList{Variant(QStringLiteral("A-1")), Variant(10000)}));
    auto* e = dynamic_cast<TqzVE302DC*>(CreateModule(QStringLiteral("TqzVE302DC"), &edicion));
    ASSERT_NE(e, nullptr);
    e->ShowModule();
    QApplication::processEvents();
    // The second row is the one added through the first window.
    EXPECT_EQ(Filas(e->GetGridDataSet(), "LineaComponente;Producto").join(u' ').toStdString(), "10000|C1 20000|C2");
    // Its components are the editing component's; closed, the window takes
    // its rules away with it.
    EXPECT_EQ(e->GetGridDataSet(), edicion.GetComponentes()->DataSet());
    e->close();
    FlushDeletes();
    // The editing component lives on after the window, so the link to the master and the handlers
    // must be gone: one left behind would call into rules that no longer exist.
    EXPECT_EQ(edicion.GetComponentes()->MasterDataSet(), nullptr);
    EXPECT_FALSE(edicion.GetComponentes()->DataSet()->BeforeInsert);
    EXPECT_FALSE(edicion.GetComponentes()->FieldByName(QStringLiteral("Producto"))->OnChange);
}

TEST_F(LinePickers, LineDetailWithTheInspectionAndItsPrint)
{
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Silo'), (1, 'B', 'Puerto')"));
    // ALM has one inspection before and one after the note's date of 5 March, and B has one before
    // it, so both the date and the warehouse decide which one is shown.
    Exec(QStringLiteral("INSERT INTO AlmacenesInspecciones (Empresa, Almacen, Fecha, PorcHumedad, PorcAcidez, PorcImpurezas) VALUES "
                        "(1, 'ALM', '2026-03-01 00:00:00.000', 11.5, 0.75, 1.25), (1, 'ALM', '2026-03-10 00:00:00.000', 14, 1, 2), "
                        "(1, 'B', '2026-03-04 00:00:00.000', 9.5, 0.5, 0.25)"));
    Exec(QStringLiteral("INSERT INTO AlmacenesInspeccionesAnalisis (Empresa, Almacen, Fecha, Analisis, Valor) VALUES "
                        "(1, 'ALM', '2026-03-01 00:00:00.000', 'PROTEINA', 12.5)"));
    // The customer's language makes the print look up the product's translation, "Soft wheat".
    Exec(QStringLiteral("UPDATE Clientes SET Idioma = 'EN' WHERE Codigo = 1"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'TRIGO', 'Trigo blando')"));
    Exec(QStringLiteral("INSERT INTO ProductosTraducciones (Empresa, Codigo, Idioma, Nombre) VALUES (1, 'TRIGO', 'EN', 'Soft wheat')"));
    Exec(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES (1, 'T1', 'Camiones Norte')"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Transportista, Estado) VALUES "
                        "(1, 'A-7', '2026-03-05 00:00:00', 1, 'T1', 0)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Cantidad) VALUES "
                        "(1, 'A-7', 10000, 'TRIGO', 'Trigo blando', 'ALM', 24000)"));
    std::unique_ptr<TdcAlbaranesVentasCab> cab(CreateDataComponent<TdcAlbaranesVentasCab>(nullptr, conn.get()));
    std::unique_ptr<TdcAlbaranesVentasLin> lin(CreateDataComponent<TdcAlbaranesVentasLin>(nullptr, conn.get()));
    cab->SelectByPK(Variant(QStringLiteral("A-7")));
    lin->SelectByPK(VariantList{Variant(QStringLiteral("A-7")), Variant(10000)});
    auto* w = dynamic_cast<TqzVE302D*>(CreateModule(QStringLiteral("TqzVE302D"), lin.get()));
    ASSERT_NE(w, nullptr);
    // The header is handed over before the window is shown, since the note's date, which picks the
    // inspection, is not in the line.
    w->SetCabecera(cab.get());
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Línea"));
    // Gives warehouse and date of the inspection on show as one text, or an empty one when the
    // dataset is closed or has no rows.
    const auto inspeccion = [w] {
        TDataSet* ds = w->dcInspecciones->DataSet();
        return ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("Almacen"))->AsString() + u' ' +
                                                    ds->FieldByName(QStringLiteral("Fecha"))->AsDateTime().toString(QStringLiteral("dd-MM-yyyy"))
                                              : QString();
    };
    // The note of 5 March: the inspection of 1 March, not the one of 10 March.
    EXPECT_EQ(inspeccion().toStdString(), "ALM 01-03-2026");
    w->parentWidget()->showMaximized();
    Foto(w, QStringLiteral("qzVE302D_linea"));
    Screenshot(QStringLiteral("qzVE302D"));
    // Another warehouse typed: its inspection at once.
    lin->DataSet()->Edit();
    // The change is not posted: the inspection follows the field as soon as it is set, without
    // waiting for events.
    lin->FieldByName(QStringLiteral("Almacen"))->SetAsString(QStringLiteral("B"));
    EXPECT_EQ(inspeccion().toStdString(), "B 04-03-2026");
    // Cancel puts ALM back in the line, and the inspection has to return with it.
    lin->DataSet()->Cancel();
    QApplication::processEvents();
    EXPECT_EQ(inspeccion().toStdString(), "ALM 01-03-2026");

    // The print: copies outside 1 to 100 print one.
    auto* p = dynamic_cast<TqzVE302DI*>(CreateModule(QStringLiteral("TqzVE302DI")));
    ASSERT_NE(p, nullptr);
    // The print window gets no calling component. These two filters, note number and line, tell it
    // what to print.
    p->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasLin"), QStringLiteral("Numero"), QStringLiteral("A-7"));
    p->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasLin"), QStringLiteral("Linea"), QStringLiteral("10000"));
    p->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(p->Title(), QStringLiteral("Imprimir Línea"));
    // Pairs of copies asked for and copies expected. 0 and 101 fall just outside the range and
    // become 1, while 100 is still allowed.
    for (const auto& [pedidas, copias] : {std::pair{0, 1}, std::pair{101, 1}, std::pair{100, 100}, std::pair{2, 2}}) {
        p->report->Options.FindByName(QStringLiteral("Copias"))->SetValue(Variant(pedidas));
        // Called directly, because the number of copies is worked out here from the option;
        // nothing is printed.
        p->report->BeforeExecute();
        EXPECT_EQ(p->report->GetCopies(), copias) << pedidas;
    }
    // The loop left the option at 2.
    p->report->Options.FindByName(QStringLiteral("Copias"))->SetValue(Variant(1));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("linea.pdf"));
    auto previous = QueryPageReportHooks().PrintPages;
    // The hook is shared by all page reports. While it is replaced, the prepared pages go to a PDF
    // file instead of a printer.
    QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(pdf, &pages); };
    p->AskPrinter = false;
    p->StartRun(0);
    QApplication::processEvents();
    // Put back before the next ASSERT, which may leave the test: the replacement refers to the
    // local pdf and must not outlive it.
    QueryPageReportHooks().PrintPages = previous;
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    QProcess tool;
    // pdftotext writes the text to its standard output because of the "-". If the tool is not
    // installed the text is empty and the checks below fail.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(60000);
    const QString texto = QString::fromUtf8(tool.readAllStandardOutput());
    // The texts come from different tables: note, customer, carrier, line, translation, analysis
    // and inspection. "11" is the start of the humidity 11.5, so it matches whatever the decimal
    // sign.
    for (const char* esperado : {"A-7", "Uno", "Camiones Norte", "Trigo blando", "Soft wheat", "PROTEINA", "11", "ALM"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    QProcess png;
    // Turns only the first page into a picture, at 80 dots per inch.
    png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                         dir.filePath(QStringLiteral("linea"))});
    png.waitForFinished(60000);
    const QString destino = KxTestFilePath(QStringLiteral("qzVE302DI_impresion.png"));
    // QFile::copy does not overwrite, so a picture from an earlier run would make the copy fail.
    QFile::remove(destino);
    // pdftoppm adds the page number to the name it is given, so "linea" becomes linea-1.png.
    EXPECT_TRUE(QFile::copy(dir.filePath(QStringLiteral("linea-1.png")), destino));
    p->close();
    w->close();
    // Both windows are really gone after this, before lin and cab are destroyed at the end of the
    // test.
    FlushDeletes();
}

} // namespace
