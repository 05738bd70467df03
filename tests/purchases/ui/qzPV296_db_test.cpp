// "Crear comp Pedido de Venta en Empresa" (PV296) on both backends,
// offscreen, as the order window opens it (Mostrar with the order's
// number): the sales order made in another company with its header, lines
// and the purchase order's link; the question when the order is already
// linked; the refusal of a company the user's group may not enter; a
// failure half way rolls everything back and gives the company back.
#include "purchases/ui/qzPV296.h"
#include "purchasesWindowsFixture.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

using namespace purchases;

namespace {

class PedidoVentaEmpresa : public PurchasesWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        PurchasesWindows::MoreTables(c);
        CreateTables(c, sales::SalesTables());
        CreateTables(c, app::AdministrationTables());
    }
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" PedidoVentaEmpresa"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        // app keeps the groups' rights on companies (its first registration
        // installs their check for the process).
        RegisterLibraries({&app::Library(), &sales::Library()});
        masters::RegistroEmpresaActiva().GrupoContableNego = QStringLiteral("NAC");
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B22222222"));
        for (int empresa : {1, 2}) {
            const QString e = QString::number(empresa);
            Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (%1, 'G21', 21, 5.2)").arg(e));
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (%1, 'ALM', 'Central'), (%1, 'NOR', 'Norte')")
                     .arg(e));
            Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (%1, 'CEN', 'Central', 'ALM', 1)")
                     .arg(e));
            Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (%1, 'CON', 'Contado')").arg(e));
            Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo) VALUES (%1, 'NAC')").arg(e));
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (%1, 'P21', 'Tornillo', 'G21')").arg(e));
        }
        // The customer 40 of company 2 is company 1 buying; company 2
        // numbers its orders (counter 8) of series B from E00070.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(2, 40, 'Empresa Uno', 40, 'CON', 0)"));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (2, 8, 2, %1, 'E00070')")
                 .arg(Fecha(2000, 1, 1)));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 40, 'Empresa Dos')"));
        // Order "PC-1" of supplier 40 in series B: a product line and a
        // text line with a price.
        Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Serie, Fecha, FechaEntrega, Centro, ComProveedor, "
                            "FrarProveedor, Almacen, FormaPago, GrupoContable, Moneda, Cotizacion, MonedaDecimales, Comentario, Estado) "
                            "VALUES (1, 2, 'PC-1', 2, %1, %2, 'CEN', 40, 40, 'NOR', 'CON', 'NAC', NULL, 1, 2, 'Urgente', 0)")
                 .arg(Fecha(2026, 4, 1), Fecha(2026, 4, 20)));
        Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Unidades, Cantidad, "
                            "CantAFacturar, PrecioCompra, FechaEntrega) VALUES "
                            "(1, 2, 'PC-1', 10000, 'P21', 'Tornillo', 6, 6, 6, 2.5, %1), "
                            "(1, 2, 'PC-1', 20000, NULL, 'Montaje', 1, 1, 1, 30, %2)")
                 .arg(Fecha(2026, 4, 21), Fecha(2026, 4, 22)));
    }
    QString Fecha(int y, int m, int d) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0))); }

    // The window as the order window opens it, on order "PC-1": the
    // options set as `opciones` does and "Aceptar" pressed once it shows
    // (at most once); whether it closed with OK.
    bool Crear(int empresa, const std::function<void(TqzPV296*)>& opciones = {})
    {
        auto* w = dynamic_cast<TqzPV296*>(CreateModule(QStringLiteral("TqzPV296")));
        if (!w) return false;
        mostrada = false;
        clientePropuesto = 0;
        almacenPropuesto.clear();
        seriePropuesta = 0;
        QTimer::singleShot(0, [this, ventana = QPointer<TqzPV296>(w), empresa, opciones] {
            TqzPV296* w = ventana.data();
            if (!w || !w->isVisible()) return;
            mostrada = true;
            clientePropuesto = w->Cliente();
            almacenPropuesto = w->Almacen();
            seriePropuesta = w->Serie();
            w->OptionSheet->NodeByName(QStringLiteral("EmpresaDestino"))->SetValue(Variant(empresa));
            w->OptionSheet->NodeByName(QStringLiteral("Fecha"))->SetValue(Variant(QDateTime(QDate(2026, 4, 8), QTime(0, 0))));
            if (opciones) opciones(w);
            w->RunButton(w->btnOk);
            if (w->isVisible()) w->SetModalResult(mrCancel);
        });
        const bool ok = w->Mostrar(QStringLiteral("PC-1"));
        creado = w->PedidoVenta();
        FreeModule(w);
        FlushDeletes();
        return ok;
    }
    QStringList Ventas() { return Rows(QStringLiteral("SELECT Empresa, TipoDoc, Numero FROM DocumentosVentasCab")); }
    QStringList Vinculo() { return Rows(QStringLiteral("SELECT NReferencia FROM DocumentosComprasCab WHERE Numero = 'PC-1'")); }

    bool mostrada = false;
    int clientePropuesto = 0;
    QString almacenPropuesto;
    int seriePropuesta = 0;
    QString creado;
};

TEST_F(PedidoVentaEmpresa, TheSalesOrderOfAnotherCompanyTakesTheOrdersHeaderAndLinesAndIsLinked)
{
    bool guardada = false;
    EXPECT_TRUE(Crear(2, [&guardada](TqzPV296* w) {
        QWidget* marco = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
        guardada = marco->grab().save(KxScreenshotPath(QStringLiteral("pv296_pedido_venta.png")), "PNG");
    }));
    EXPECT_TRUE(guardada);
    EXPECT_TRUE(mostrada);
    // The empty options take the order's supplier, warehouse and series.
    EXPECT_EQ(clientePropuesto, 40);
    EXPECT_EQ(almacenPropuesto, QStringLiteral("NOR"));
    EXPECT_EQ(seriePropuesta, 2);
    EXPECT_EQ(creado, QStringLiteral("E00071"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Se ha creado el Pedido de Venta: E00071 en la empresa 2"))) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Session().CurrentCompany, 1);
    // The dates compared in SQL: each backend writes them its own way.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, TipoDoc, Numero, Serie, VenCliente, Centro, Almacen, Comentario, SuReferencia, "
                                  "CASE WHEN Fecha = %1 AND FechaEntrega = %2 THEN 'fechas' END FROM DocumentosVentasCab")
                       .arg(Fecha(2026, 4, 8), Fecha(2026, 4, 20))),
              QStringList{QStringLiteral("2|2|E00071|2|40|CEN|NOR|Urgente|PC-1|fechas")});
    // A line per purchase line, in the chosen warehouse, with the purchase
    // line's delivery date; the text line sold at its purchase price.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, Cantidad, CantAFacturar, "
                                  "CASE WHEN FechaEntrega = %1 OR (Linea = 20000 AND FechaEntrega = %2) THEN 'fecha' END "
                                  "FROM DocumentosVentasLin ORDER BY Linea")
                       .arg(Fecha(2026, 4, 21), Fecha(2026, 4, 22))),
              (QStringList{QStringLiteral("2|E00071|10000|P21|Tornillo|NOR|6|6|6|fecha"),
                           QStringLiteral("2|E00071|20000||Montaje|NOR|1|1|1|fecha")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioVenta, Importe FROM DocumentosVentasLin WHERE Linea = 20000")),
              QStringList{QStringLiteral("30|30")});
    EXPECT_EQ(Vinculo(), QStringList{QStringLiteral("E00071")});
}

TEST_F(PedidoVentaEmpresa, AnOrderAlreadyLinkedAsksBeforeTheWindowShows)
{
    Exec(QStringLiteral("UPDATE DocumentosComprasCab SET NReferencia = 'E00003' WHERE Numero = 'PC-1'"));
    const QString pregunta = QStringLiteral("Este Pedido de compra ya esta vinculado con el Pedido de Venta: E00003. ¿Desea continuar?");
    answers = {mrNo};
    EXPECT_FALSE(Crear(2));
    EXPECT_FALSE(mostrada);
    EXPECT_TRUE(asked.contains(pregunta)) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(Ventas().isEmpty());
    EXPECT_EQ(Vinculo(), QStringList{QStringLiteral("E00003")});

    asked.clear();
    answers = {mrYes};
    EXPECT_TRUE(Crear(2));
    EXPECT_TRUE(asked.contains(pregunta));
    EXPECT_EQ(Ventas(), QStringList{QStringLiteral("2|2|E00071")});
    EXPECT_EQ(Vinculo(), QStringList{QStringLiteral("E00071")});
}

TEST_F(PedidoVentaEmpresa, ACompanyTheUsersGroupMayNotEnterIsRefusedByNameAndNothingIsWritten)
{
    Session().UserLoggedIn = true;
    Session().CurrentUserGroup = QStringLiteral("COMPRAS");
    Exec(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('COMPRAS')"));
    Exec(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('COMPRAS', 2)"));
    EXPECT_FALSE(Crear(2));
    EXPECT_TRUE(asked.contains(QStringLiteral("No tiene permiso para acceder a la empresa: 2 Empresa Dos"))) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(Ventas().isEmpty());
    EXPECT_EQ(Vinculo(), QStringList{QString()});
    // A company the group may enter is not refused.
    Exec(QStringLiteral("DELETE FROM UsuariosGruposEmpresa"));
    EXPECT_TRUE(Crear(2));
    EXPECT_EQ(Ventas(), QStringList{QStringLiteral("2|2|E00071")});
}

TEST_F(PedidoVentaEmpresa, AFailureHalfWayRollsEverythingBackAndGivesTheCompanyBack)
{
    // The second line's product is missing in company 2: the header and
    // the first line were written when it fails.
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'P99', 'Arandela', 'G21')"));
    Exec(QStringLiteral("UPDATE DocumentosComprasLin SET Producto = 'P99' WHERE Linea = 20000"));
    EXPECT_FALSE(Crear(2));
    EXPECT_TRUE(asked.join(u'\n').contains(QStringLiteral("P99"))) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Session().CurrentCompany, 1);
    EXPECT_TRUE(Ventas().isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Numero FROM DocumentosVentasLin")).isEmpty());
    EXPECT_EQ(Vinculo(), QStringList{QString()});
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 2 AND Codigo = 8")),
              QStringList{QStringLiteral("E00070")});
    // Without a customer nothing is tried.
    asked.clear();
    EXPECT_FALSE(Crear(2, [](TqzPV296* w) { w->OptionSheet->NodeByName(QStringLiteral("Cliente"))->SetValue(Variant(0)); }));
    EXPECT_TRUE(asked.contains(QStringLiteral("Debe llenar el campo Cliente"))) << asked.join(u'\n').toStdString();
}

} // namespace
