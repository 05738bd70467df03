// "Crear Orden de Producción" (VE202OP) on both backends, offscreen, as the
// order's window opens it: the production date today and the order's
// warehouse; "Aceptar" makes the production order of a kit line and then
// opens the production order's window, which this program does not have
// yet (the factory's message); a line with nothing to produce says so; the
// order's "Crear Orden Producción" opens it on the current line and, once
// the line has its production order, opens that order instead. A picture
// of the window is saved under the build folder.
#include "sales/ui/qzVE202OP.h"
#include "salesWindowsStage.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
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
#include <QPushButton>
#include <QTimer>

using namespace sales;

namespace {

// The tests meet this text in two ways: in the recorded messages when the creation window runs,
// and as an exception when the order's command opens the production order directly.
const QString kSinClasePR550 = QString::fromUtf8("No se encontró la Clase TqzPR550");

// Each test starts from sales order PV1 with two lines: 10000, a kit with components, and 20000, a
// loose product without any. Expected numbers, dates and warehouses in the tests come from the
// rows inserted here, so a change to this data must be followed there.
class CrearOrdenProduccionVentana : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, production::ProductionTables());
        CreateTables(c, purchases::PurchasesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CrearOrdenProduccionVentana"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        // The clock is fixed so that the proposed production date can be compared with a constant,
        // 5 March 2026.
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Central'), (1, 'PROD', 'Taller')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'KIT', 'Mesa'), (1, 'PATA', 'Pata'), "
                            "(1, 'TABLERO', 'Tablero'), (1, 'SUELTO', 'Tornillo')"));
        // The counter's last used number is OP0041, so the first production order made must be
        // OP0042. Its series is the one of the sales order below.
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 20, 1, %1, 'OP0041')")
                 .arg(Fecha(2026, 1, 1)));
        Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, "
                            "Almacen, Cotizacion, MonedaDecimales) VALUES (1, 2, 'PV1', 1, %1, 0, 10, 'Muebles Ruiz', 'ALM', 1, 2)")
                 .arg(Fecha(2026, 3, 1)));
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Unidades, Cantidad) "
                            "VALUES (1, 2, 'PV1', 10000, 'KIT', 'Mesa', 3, 3), (1, 2, 'PV1', 20000, 'SUELTO', 'Tornillo', 2, 2)"));
        for (const auto& [linea, producto, cantidad] : {std::tuple{10000, "TABLERO", "1"}, std::tuple{20000, "PATA", "4"}})
            Exec(QStringLiteral("INSERT INTO DocumentosVentasLinComponentes (Empresa, TipoDoc, Numero, Linea, LineaComponente, Producto, "
                                "Cantidad) VALUES (1, 2, 'PV1', 10000, %1, '%2', %3)")
                     .arg(linea)
                     .arg(QString::fromLatin1(producto), QString::fromLatin1(cantidad)));
    }
    void TearDown() override
    {
        MastersWindows::TearDown();
        // An invalid date replaces the fixed one, so 5 March 2026 does not carry over into later
        // tests.
        SetCurrentDateTime(QDateTime());
    }
    // The literal comes from the connection's dialect, so the same INSERT text serves both
    // backends; it goes into the SQL without added quotes.
    QString Fecha(int y, int m, int d) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0))); }

    // The window opened as the order's window opens it, on a line of "PV1".
    TqzVE202OP* Ventana(int linea)
    {
        auto* w = dynamic_cast<TqzVE202OP*>(CreateModule(QStringLiteral("TqzVE202OP")));
        if (!w) return nullptr;
        // The input must be in place before ShowModule: order number, line and warehouse, in that
        // order.
        w->Link().InputValue = VarArrayOf({Variant(QStringLiteral("PV1")), Variant(linea), Variant(QStringLiteral("ALM"))});
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static TkxDataSheetNode* Fila(TqzVE202OP* w, const char* nombre) { return w->OptionSheet->NodeByName(QString::fromLatin1(nombre)); }
    // Runs the OK button and then carries out pending deletions. The window may be gone on return,
    // so callers must not use the pointer afterwards.
    void Aceptar(TqzVE202OP* w)
    {
        w->RunButton(w->btnOk);
        FlushDeletes();
    }
};

TEST_F(CrearOrdenProduccionVentana, AKitLineBecomesAProductionOrderWhoseWindowOpensNext)
{
    TqzVE202OP* w = Ventana(10000);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Crear Orden de Producción"));
    EXPECT_EQ(w->NumeroPedido, QStringLiteral("PV1"));
    EXPECT_EQ(w->Linea, 10000);
    EXPECT_EQ(w->FechaOP(), QDate(2026, 3, 5));
    EXPECT_EQ(w->Almacen(), QStringLiteral("ALM"));
    // Changed from the proposed ALM to PROD, so the stored row shows that the warehouse chosen in
    // the window is the one used.
    Fila(w, "Almacen")->SetValue(Variant(QStringLiteral("PROD")));
    if (auto* sub = w->SubWindow()) sub->resize(440, 220);
    QApplication::processEvents();
    QWidget* marco = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : static_cast<QWidget*>(w);
    EXPECT_TRUE(KxSaveCheckedShot(marco, KxScreenshotPath(QStringLiteral("ve202op_crear_orden_produccion.png"))));

    // Taken before accepting, because only a guarded pointer can tell afterwards that the window
    // was destroyed.
    QPointer<TqzVE202OP> vigilada(w);
    Aceptar(w);
    EXPECT_EQ(asked, QStringList{kSinClasePR550});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, AlmacenProduccion FROM OrdenesProduccionCab")), QStringList{"OP0042|PROD"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto FROM OrdenesProduccionCabComponentes ORDER BY LineaComponente")),
              (QStringList{"TABLERO", "PATA"}));
    // The sales line keeps the number of its production order, which later decides what the
    // order's command opens.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumeroOP FROM DocumentosVentasLin WHERE Linea = 10000")), QStringList{"OP0042"});
    EXPECT_TRUE(vigilada.isNull());
}

TEST_F(CrearOrdenProduccionVentana, ALineWithNothingToProduceSaysSo)
{
    TqzVE202OP* w = Ventana(20000);
    ASSERT_NE(w, nullptr);
    Aceptar(w);
    EXPECT_EQ(asked, QStringList{QStringLiteral("No hay Conjuntos Pendientes de Producir para esta OP")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM OrdenesProduccionCab")), QStringList{"0"});
}

// The order's "Crear Orden Producción" on a kit line opens this window on
// the line; the second time the line has its order, and its window opens.
TEST_F(CrearOrdenProduccionVentana, TheOrdersCommandOpensItOnTheCurrentLineAndThenTheProductionOrder)
{
    auto* pedido = dynamic_cast<TqzVE202*>(CreateModule(QStringLiteral("TqzVE202")));
    ASSERT_NE(pedido, nullptr);
    pedido->Link().InputValue = VarArrayOf({Variant(2), Variant(QStringLiteral("PV1")), Variant(10000)});
    pedido->ShowModule();
    QApplication::processEvents();
    // CrearOrdenProduccion takes no line argument and works on the current one, so the starting
    // position is checked first.
    ASSERT_EQ(pedido->Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger(), 10000);
    QString entrada;
    // Queued before the command because the call below does not return until the window is
    // answered; the timer fires while it waits. The input is read before pressing OK, and if no
    // window is found entrada stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* w = dynamic_cast<TqzVE202OP*>(widget)) {
                entrada = w->NumeroPedido + u'|' + QString::number(w->Linea) + u'|' + w->Almacen();
                w->RunButton(w->btnOk);
            }
    });
    pedido->Edicion->CrearOrdenProduccion();
    FlushDeletes();
    EXPECT_EQ(entrada, QStringLiteral("PV1|10000|ALM"));
    EXPECT_EQ(asked, QStringList{kSinClasePR550});
    // Read from the order window's own dataset, so it also proves the line on screen shows the new
    // number.
    EXPECT_EQ(pedido->Edicion->Lin()->FieldByName(QStringLiteral("NumeroOP"))->AsString(), QStringLiteral("OP0042"));

    asked.clear();
    try {
        // No timer is needed now: NumeroOP is filled, so no creation window waits for an answer
        // and the factory's error reaches the caller.
        pedido->Edicion->CrearOrdenProduccion();
        ADD_FAILURE() << "the production order's window opened";
    } catch (const std::exception& e) {
        EXPECT_EQ(KxExceptionMessage(e), kSinClasePR550);
    }
    // Still one row: the second call opened the existing order and made no other.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM OrdenesProduccionCab")), QStringList{"1"});
}

} // namespace
