// "Crear Pedido de Compra" (VE202OPC) on both backends, offscreen, as the
// order's window opens it: the product's usual and last suppliers offered,
// the last one first, with the open purchase order it proposes (one dated
// 7 days before the program's date, not one of 8); the purchase order
// picked through its search and the supplier; no supplier refused; all
// pending lines onto one new purchase order, then nothing pending; the
// order's "Crear Pedido Compra" opens it on the current line and then the
// purchase order's window, which this program does not have yet (the
// factory's message). A picture of the window with its supplier list open
// is saved under the build folder.
#include "sales/ui/qzVE202OPC.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "salesWindowsStage.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGridEditor.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "production/productionSchema.h"
#include "purchases/purchasesSchema.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/salesLibrary.h"
#include "sales/ui/qzVE202.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

using namespace sales;

namespace {

const QString kHabitual = QStringLiteral("101 Papeles del Norte (Habitual)");
const QString kUltimo = QString::fromUtf8("102 Tintas Sur (Último)");

class CrearPedidoCompraVentana : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, production::ProductionTables());
        CreateTables(c, purchases::PurchasesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CrearPedidoCompraVentana"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // The business group a new purchase order takes.
        masters::RegistroEmpresaActiva().GrupoContableNego = QStringLiteral("NAC");
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 101, 'Papeles del Norte', 'CON'), "
                            "(1, 102, 'Tintas Sur', 'CON')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, PreveedorHabitual, ProveedorUltimo) VALUES "
                            "(1, 'P1', 'Folio', 101, 102)"));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 4, 1, %1, 'PC0009')")
                 .arg(Fecha(2026, 1, 1)));
        // The lists the purchase orders name.
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Central')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Almacen, Serie) VALUES (1, 'CEN', 'ALM', 1)"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')"));
        // Supplier 102's open order of 7 days ago, 101's of 8 days ago.
        Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Serie, Fecha, ComProveedor, FrarProveedor, "
                            "Estado, Cotizacion, Centro, FormaPago, GrupoContable, Almacen) VALUES (1, 2, 'PC0100', 1, %1, 102, 102, 0, 1, 'CEN', 'CON', "
                            "'NAC', 'ALM'), (1, 2, 'PC0200', 1, %2, 101, 101, 0, 1, 'CEN', 'CON', 'NAC', 'ALM')")
                 .arg(Fecha(2026, 3, 13), Fecha(2026, 3, 12)));
        Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, "
                            "Almacen, Cotizacion, MonedaDecimales, Centro) VALUES (1, 2, 'PV1', 1, %1, 0, 10, 'Muebles Ruiz', 'ALM', 1, 2, 'CEN')")
                 .arg(Fecha(2026, 3, 1)));
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Unidades, Cantidad, "
                            "CantPorEnvase) VALUES (1, 2, 'PV1', 10000, 'P1', 'Folio', 2, 2, 1), (1, 2, 'PV1', 20000, 'P1', 'Folio', 3, 3, 1)"));
    }
    void TearDown() override
    {
        MastersWindows::TearDown();
        SetCurrentDateTime(QDateTime());
    }
    QString Fecha(int y, int m, int d) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0))); }

    // The window opened as the order's window opens it, on line 10000.
    TqzVE202OPC* Ventana()
    {
        auto* w = dynamic_cast<TqzVE202OPC*>(CreateModule(QStringLiteral("TqzVE202OPC")));
        if (!w) return nullptr;
        w->Link().InputValue = VarArrayOf({Variant(QStringLiteral("PV1")), Variant(10000), Variant(QStringLiteral("P1"))});
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static TkxDataSheetNode* Fila(TqzVE202OPC* w, const char* nombre) { return w->OptionSheet->NodeByName(QString::fromLatin1(nombre)); }
    static QString Valor(TqzVE202OPC* w, const char* nombre)
    {
        const Variant v = Fila(w, nombre)->GetValue();
        return v.IsEmpty() ? QString() : v.ToString();
    }
};

TEST_F(CrearPedidoCompraVentana, TheLastSupplierComesFirstWithTheOpenOrderItProposes)
{
    TqzVE202OPC* w = Ventana();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Crear Pedido de Compra"));
    EXPECT_EQ(Fila(w, "LineaPedido")->GetAsInteger(), 1);
    EXPECT_EQ(Fila(w, "Proveedor")->Items(), (QStringList{kHabitual, kUltimo}));
    EXPECT_EQ(Valor(w, "Proveedor"), kUltimo);
    EXPECT_EQ(Valor(w, "PedidoCompra"), QStringLiteral("PC0100"));

    // An open order of 7 days ago is proposed, one of 8 days ago is not.
    const std::pair<QString, QString> casos[] = {{kHabitual, QStringLiteral("NUEVO")}, {kUltimo, QStringLiteral("PC0100")},
                                                 {QStringLiteral("103"), QStringLiteral("NUEVO")}};
    for (const auto& [proveedor, propuesta] : casos) {
        SCOPED_TRACE(proveedor.toStdString());
        Fila(w, "Proveedor")->SetValue(Variant(proveedor));
        EXPECT_EQ(Valor(w, "PedidoCompra"), propuesta);
    }
    Fila(w, "Proveedor")->SetValue(Variant(kUltimo));

    // The picture, with the supplier list open.
    if (auto* sub = w->SubWindow()) sub->resize(500, 240);
    QApplication::processEvents();
    QWidget* marco = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : static_cast<QWidget*>(w);
    w->OptionSheet->setFocus();
    w->OptionSheet->Select(Fila(w, "Proveedor"));
    QApplication::processEvents();
    QPixmap imagen = QPixmap::fromImage(KxCheckedShot(marco));
    if (TkxDBGridInplaceEdit* editor = w->OptionSheet->Editor()) {
        editor->DropDown();
        QApplication::processEvents();
        if (TkxDBEditPopupListBox* lista = editor->PickListBox(); lista && lista->isVisible()) {
            EXPECT_EQ(lista->count(), 2);
            QPainter pintor(&imagen);
            pintor.drawPixmap(marco->mapFromGlobal(lista->mapToGlobal(QPoint(0, 0))), QPixmap::fromImage(KxCheckedShot(lista)));
        }
        editor->CloseUp(false);
    }
    EXPECT_TRUE(imagen.save(KxScreenshotPath(QStringLiteral("ve202opc_crear_pedido_compra.png")), "PNG"));
}

// A purchase order picked through its search empties the supplier, whose
// proposal then writes "NUEVO"; with no supplier the pick stays until a
// supplier is chosen; a number typed after the supplier stays.
TEST_F(CrearPedidoCompraVentana, APickedPurchaseOrderAndTheSupplier)
{
    TqzVE202OPC* w = Ventana();
    ASSERT_NE(w, nullptr);
    TkxDataSheetNode* pedido = Fila(w, "PedidoCompra");
    pedido->SetText(QStringLiteral("2;PC0200 Papeles del Norte"));
    EXPECT_EQ(Valor(w, "PedidoCompra"), QStringLiteral("NUEVO"));
    EXPECT_EQ(Valor(w, "Proveedor"), QString());

    pedido->SetText(QStringLiteral("2;PC0200 Papeles del Norte"));
    EXPECT_EQ(Valor(w, "PedidoCompra"), QStringLiteral("PC0200"));
    Fila(w, "Proveedor")->SetValue(Variant(kUltimo));
    EXPECT_EQ(Valor(w, "PedidoCompra"), QStringLiteral("PC0100"));
    pedido->SetText(QStringLiteral("PC0300"));
    EXPECT_EQ(Valor(w, "PedidoCompra"), QStringLiteral("PC0300"));
    EXPECT_EQ(Valor(w, "Proveedor"), kUltimo);
}

TEST_F(CrearPedidoCompraVentana, WithoutASupplierTheRunIsRefusedAndTheWindowStays)
{
    TqzVE202OPC* w = Ventana();
    ASSERT_NE(w, nullptr);
    QPointer<TqzVE202OPC> vigilada(w);
    Fila(w, "Proveedor")->SetValue(Variant(QStringLiteral("  ")));
    try {
        w->RunButton(w->btnOk);
        ADD_FAILURE() << "not refused";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Debe seleccionar un Proveedor"));
    }
    FlushDeletes();
    EXPECT_FALSE(vigilada.isNull());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosComprasLin")), QStringList{"0"});
}

// "Todas las Líneas" with "NUEVO": both lines on one new purchase order and
// the window closes with OK; a second run finds nothing pending.
TEST_F(CrearPedidoCompraVentana, AllLinesGoOnOneNewOrderThenNothingIsPending)
{
    TqzVE202OPC* w = Ventana();
    ASSERT_NE(w, nullptr);
    Fila(w, "LineaPedido")->SetValue(Variant(0));
    Fila(w, "PedidoCompra")->SetValue(Variant(QStringLiteral("NUEVO")));
    w->RunButton(w->btnOk);
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->NumeroPedidoCompra(), QStringLiteral("PC0010"));
    FlushDeletes();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Linea, PedidoVentaLinea FROM DocumentosComprasLin ORDER BY Numero, Linea")),
              (QStringList{"PC0010|10000|10000", "PC0010|20000|20000"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT PedidoCompraNumero FROM DocumentosVentasLin ORDER BY Linea")), (QStringList{"PC0010", "PC0010"}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();

    TqzVE202OPC* otra = Ventana();
    ASSERT_NE(otra, nullptr);
    otra->RunButton(otra->btnOk);
    EXPECT_NE(otra->ModalResult(), mrOk);
    EXPECT_EQ(otra->NumeroPedidoCompra(), QString());
    EXPECT_EQ(asked, QStringList{QStringLiteral("No hay nada pendiente de Crear")});
    FlushDeletes();
}

// The order's "Crear Pedido Compra" opens this window on the current line,
// and the purchase order it made next.
TEST_F(CrearPedidoCompraVentana, TheOrdersCommandOpensItAndThenThePurchaseOrder)
{
    auto* pedido = dynamic_cast<TqzVE202*>(CreateModule(QStringLiteral("TqzVE202")));
    ASSERT_NE(pedido, nullptr);
    pedido->Link().InputValue = VarArrayOf({Variant(2), Variant(QStringLiteral("PV1")), Variant(20000)});
    pedido->ShowModule();
    QApplication::processEvents();
    ASSERT_EQ(pedido->Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger(), 20000);
    QString entrada;
    // Retried until the window is shown: events may be processed before.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* w = dynamic_cast<TqzVE202OPC*>(widget)) {
                answer.stop();
                entrada = w->NumeroPedido + u'|' + QString::number(w->Linea) + u'|' + Valor(w, "Proveedor") + u'|' +
                          Valor(w, "PedidoCompra");
                w->RunButton(w->btnOk);
                return;
            }
    });
    answer.start();
    try {
        pedido->Edicion->CrearPedidoCompra();
        ADD_FAILURE() << "the purchase order's window opened";
    } catch (const std::exception& e) {
        EXPECT_EQ(KxExceptionMessage(e), QString::fromUtf8("No se encontró la Clase TqzPV202"));
    }
    FlushDeletes();
    EXPECT_EQ(entrada, QStringLiteral("PV1|20000|") + kUltimo + QStringLiteral("|PC0100"));
    EXPECT_EQ(pedido->Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger(), 20000);
    EXPECT_EQ(pedido->Edicion->Lin()->FieldByName(QStringLiteral("PedidoCompraNumero"))->AsString(), QStringLiteral("PC0100"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Linea, PedidoVentaLinea FROM DocumentosComprasLin")),
              QStringList{"PC0100|10000|20000"});
}

} // namespace
