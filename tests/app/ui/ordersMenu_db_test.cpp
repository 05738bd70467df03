// The sales orders as a new user works them, through the menus only, on a
// new database whose first company the program itself made: the user sets
// up the customer, the products, a carrier, the suppliers, a kit and the
// counters, and types the orders in "Pedido Venta" ("Ventas > Pedidos >
// Entrar"). Every window is reached with F12, clicks, the windows' keys
// and menus; every value is typed in its field, cell or row.
// - "Ventas > Pedidos > Crear Albaranes" serves two approved orders in one
//   run on the date and carrier of its last page; "Albaranes Generados"
//   lists the notes the database then holds.
// - "Ventas > Pedidos > Copiar" ("Copiar Pedidos") copies a third order to
//   tomorrow ("M") with the tariffs updated; "Documentos Generados" lists
//   the copy, whose line carries what the customer bought, returned and
//   specially ordered at the point of sale on the source order's day.
// - In "Pedido Venta": "Duplicar" into a second company, named in an
//   information box; "Componentes Conjunto" takes the kit's definition and
//   "Crear Orden Producción" makes the production order of the kit line;
//   "Crear Pedido Compra" puts another line on a new purchase order of the
//   proposed supplier; "Cambiar Estado en Web eCommerce" writes a new state
//   into the order and into the e-commerce service the test runs (its
//   database over TLS, support/kxTestVumo.h).
// The production-order window is not part of the program yet: the factory
// says so when the command opens it afterwards; the purchase order opens
// in "Pedido Compra".
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "exchange/exchangeOptions.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV202.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVE202.h"
#include "sales/ui/qzVE202D.h"
#include "sales/ui/qzVE202DU.h"
#include "sales/ui/qzVE202OP.h"
#include "sales/ui/qzVE202OPC.h"
#include "sales/ui/qzVE202Y.h"
#include "sales/ui/qzVE240.h"
#include "sales/ui/qzVE290.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestVumo.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>

#include <utility>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class OrdersMenu : public KxDatedMenuWalk {
protected:
    OrdersMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        // The e-commerce link's options are the open company's, kept past
        // the test: they are put back.
        savedExchange = exchange::ExchangeOptions();
        // The incidences of a process are kept in messages too.
        savedIncidences = std::exchange(IncidencesPresenter(), [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i)
                if (!list.GetItem(i).Text.isEmpty()) messages << list.GetItem(i).Text;
        });
    }
    void TearDown() override
    {
        IncidencesPresenter() = savedIncidences;
        KxDatedMenuWalk::TearDown();
        exchange::ExchangeOptions() = savedExchange;
    }

    // The program started on its first company, e, with no warnings of
    // stock (there is none).
    void Empezar()
    {
        StartForKeys(*form);
        ASSERT_TRUE(form->CompanyOpen()) << J(messages);
        e = Session().CurrentCompany;
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("AvisaStockNegativo"), QStringLiteral("0"));
        masters::LoadActiveCompanySettings(form->Connection());
        ClienteContado("Reformas Ebro", 0);
    }
    // The counter of a kind of document, series 1, of a company, with its
    // last number used.
    void Contador(int empresa, int codigo, const char* ultimo)
    {
        const QString donde = QStringLiteral("WHERE Empresa = %1 AND Codigo = %2 AND Serie = 1").arg(empresa).arg(codigo);
        if (Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores ") + donde) == QStringList{QStringLiteral("0")})
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, %2, 1, %3, '%4')")
                     .arg(empresa)
                     .arg(codigo)
                     .arg(Fecha(QDate(2000, 1, 1)), QLatin1String(ultimo)));
        else
            Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '%1' ").arg(QLatin1String(ultimo)) + donde);
    }

    // "Pedido Venta" from the menu, maximized.
    sales::TqzVE202* VentanaPedidos()
    {
        return dynamic_cast<sales::TqzVE202*>(Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Pedidos"), QStringLiteral("Entrar")));
    }
    // A new order typed in the window: a click in the customer's edit, F6,
    // customer 1 typed in its edit, then each line's product and quantity
    // typed in the grid. Its number; empty when it was refused.
    QString NuevoPedido(sales::TqzVE202* w, std::initializer_list<std::pair<const char*, const char*>> lineas)
    {
        // "Nuevo" from the header: from the lines grid, with its cell
        // editor open on the last order's line, leaving the grid would
        // write that stale text as a line of the new, still unnumbered
        // order.
        TkxMaskDBEdit* cliente = Campo(w, QStringLiteral("VenCliente"));
        if (!cliente) return QString();
        Clic(cliente->Editor());
        Tecla(Qt::Key_F6);
        // A new order shows no customer yet: the last order's stays when F6 is refused.
        auto* texto = qobject_cast<QLineEdit*>(cliente->Editor());
        if (!texto || !texto->text().trimmed().isEmpty()) return QString();
        Escribir(w, QStringLiteral("VenCliente"), QStringLiteral("1"));
        QList<QStringList> filas;
        for (const auto& [producto, cantidad] : lineas) filas << QStringList{QString::fromLatin1(producto), QString::fromLatin1(cantidad)};
        TeclearLineas(Rejilla(w, QStringLiteral("Producto")), {QStringLiteral("Producto"), QStringLiteral("Cantidad")}, filas);
        return w->Numero();
    }
    // The window's line of the product given made current with a click on
    // its row.
    static bool IrALinea(sales::TqzVE202* w, const char* producto)
    {
        return ClicFila(Rejilla(w, QStringLiteral("Producto")), QStringLiteral("Producto"), QString::fromLatin1(producto)) >= 0;
    }
    // A row of a window's options sheet typed.
    static void Opcion(TkxDataSheet* sheet, const char* nombre, const QString& texto)
    {
        EscribirFila(sheet, sheet->NodeByName(QString::fromLatin1(nombre)), texto);
    }
    // The rows of a wizard's list whose "Numero" is one of those given
    // ticked: a click on each, Space.
    static void Marcar(QWidget* wizard, const QStringList& numeros)
    {
        TkxBaseDBGrid* g = Rejilla(wizard, QStringLiteral("Numero"));
        ASSERT_NE(g, nullptr);
        for (const QString& n : numeros) {
            ASSERT_GE(ClicFila(g, QStringLiteral("Numero"), n), 0) << n.toStdString();
            Tecla(Qt::Key_Space);
        }
    }
    // Saves the picture of a window that shows in a frame of its own.
    static void Foto(TkxModuleForm* w, int ancho, int alto, const char* nombre)
    {
        if (auto* sub = w->SubWindow()) sub->resize(ancho, alto);
        QApplication::processEvents();
        KxSaveShot(w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : static_cast<QWidget*>(w), nombre);
    }

    TkxIncidencesPresenter savedIncidences;
    exchange::TExchangeOptions savedExchange;
};

// Two approved orders served from the wizard in one run; a third copied to
// tomorrow with its point-of-sale figures.
TEST_F(OrdersMenu, OrdersAreServedFromTheWizardAndCopiedWithThePointOfSaleFigures)
{
    Empezar();
    if (HasFatalFailure()) return;
    Productos({{"TOR", "Tornillo 6 mm", "Normal", "0.15"}, {"BRO", "Broca 8 mm", "Normal", "4.25"}});
    Exec(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES (%1, 'TR1', 'Transportes Ebro')").arg(e));
    Contador(e, 8, "D0000");
    Contador(e, 9, "A0000");
    messages.clear();

    // ---- Four orders of today typed in "Pedido Venta": the first sells 5
    // TOR and takes 2 back, the second sells 3 BRO, the third, to be
    // copied, 4 TOR and 1 BRO; the fourth, not approved, is a special
    // order of 3 TOR for today.
    sales::TqzVE202* pedidos = VentanaPedidos();
    ASSERT_NE(pedidos, nullptr) << J(messages);
    const QString servido1 = NuevoPedido(pedidos, {{"TOR", "5"}, {"TOR", "-2"}});
    const QString servido2 = NuevoPedido(pedidos, {{"BRO", "3"}});
    const QString copiado = NuevoPedido(pedidos, {{"TOR", "4"}, {"BRO", "1"}});
    // The special order comes as data: the order window shows neither the
    // periodicity nor the approval of an order (a new one is approved).
    const QString especial = QStringLiteral("D0004");
    Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Serie, VenCliente, Fecha, FechaEntrega, Periodicidad, "
                        "Conforme, Estado) VALUES (%1, 2, '%2', 1, 1, %3, %3, 'Especial', 0, 0)")
             .arg(e)
             .arg(especial, Fecha(QDate(2026, 3, 10))));
    Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Cantidad, Unidades) "
                        "VALUES (%1, 2, '%2', 10000, 'TOR', 3, 3)")
             .arg(e)
             .arg(especial));
    Contador(e, 8, "D0004");
    EXPECT_EQ(J(messages), "");
    ASSERT_EQ(Rows(QStringLiteral("SELECT Numero, Conforme, COALESCE(Periodicidad, '') FROM DocumentosVentasCab WHERE Empresa = %1 AND "
                                  "TipoDoc = 2 ORDER BY Numero").arg(e)),
              (QStringList{servido1 + QStringLiteral("|1|"), servido2 + QStringLiteral("|1|"), copiado + QStringLiteral("|1|"),
                           especial + QStringLiteral("|0|Especial")}));
    CerrarVentana(form.get(), pedidos);

    // ---- "Crear Albaranes": filters, the approved orders listed, the first
    // two ticked (a click and Space); the date, the carrier and the format
    // typed in their rows; "Finalizar".
    auto* servir =
        dynamic_cast<sales::TqzVE290*>(Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Pedidos"), QStringLiteral("Crear Albaranes")));
    ASSERT_NE(servir, nullptr) << J(messages);
    EXPECT_EQ(servir->Title(), QStringLiteral("Crear Albaranes"));
    EXPECT_EQ(servir->Notebook->currentIndex(), 0);
    Clic(Boton(servir, QStringLiteral("Siguiente >")));
    TDataSet* ofrecidos = servir->ResultDataSet();
    ASSERT_NE(ofrecidos, nullptr) << J(messages);
    QStringList listados;
    for (ofrecidos->First(); !ofrecidos->Eof(); ofrecidos->Next()) listados << ofrecidos->FieldByName(QStringLiteral("Numero"))->AsString();
    listados.sort();
    EXPECT_EQ(listados, (QStringList{servido1, servido2, copiado}));
    Marcar(servir, {servido1, servido2});
    EXPECT_EQ(servir->Selection().GetCount(), 2);
    KxSaveShot(form.get(), "orders_walk_crear_albaranes_seleccion.png");
    Clic(Boton(servir, QStringLiteral("Siguiente >")));
    EXPECT_EQ(servir->Notebook->currentIndex(), 2);
    QStringList opciones;
    for (const char* nombre : {"FechaAlbaranes", "Transportista", "Formato"})
        if (TkxDataSheetNode* n = servir->SheetOptions->NodeByName(QString::fromLatin1(nombre))) opciones << n->GetCaption();
    EXPECT_EQ(opciones, (QStringList{"Fecha Albaranes", "Transportista", QString::fromUtf8("Formato Impresión")}));
    Opcion(servir->SheetOptions, "FechaAlbaranes", QStringLiteral("H"));
    Opcion(servir->SheetOptions, "Transportista", QStringLiteral("TR1"));
    EXPECT_EQ(servir->Formato(), QStringLiteral("Estandard"));
    KxSaveShot(form.get(), "orders_walk_crear_albaranes_opciones.png");

    QString titulo;
    QStringList generados;
    KxWhenShown<sales::TqzVE290A>(form.get(), [&](sales::TqzVE290A* l) {
        titulo = l->Title();
        if (TDataSet* ds = l->Resultado())
            for (ds->First(); !ds->Eof(); ds->Next())
                generados << ds->FieldByName(QStringLiteral("Tipo"))->AsString() + u' ' + ds->FieldByName(QStringLiteral("NombreCliente"))->AsString();
        KxSaveShot(l, "orders_walk_albaranes_generados.png");
        Tecla(Qt::Key_Escape);
    });
    Clic(Boton(servir, QStringLiteral("Finalizar")));
    EXPECT_EQ(titulo, QStringLiteral("Albaranes Generados")) << J(messages);
    EXPECT_EQ(generados, (QStringList{"A Reformas Ebro", "A Reformas Ebro"}));
    // The notes of today, carrier TR1, with what the orders had.
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.NumPedido, c.Transportista, l.Producto, CAST(l.Unidades AS INTEGER) FROM AlbaranesVentasCab c "
                                  "JOIN AlbaranesVentasLin l ON l.Empresa = c.Empresa AND l.Numero = c.Numero WHERE c.Empresa = %1 AND "
                                  "c.Fecha = %2 ORDER BY c.NumPedido, l.Linea").arg(e).arg(Fecha(QDate(2026, 3, 10)))),
              (QStringList{servido1 + QStringLiteral("|TR1|TOR|5"), servido1 + QStringLiteral("|TR1|TOR|-2"),
                           servido2 + QStringLiteral("|TR1|BRO|3")}));
    EXPECT_EQ(J(messages), "");
    CerrarVentana(form.get(), servir);

    // ---- The tariff of TOR goes up; "Copiar Pedidos" copies the third
    // order to tomorrow with the tariffs updated.
    Exec(QStringLiteral("UPDATE Productos SET TVTarifaVenta = 0.2 WHERE Empresa = %1 AND Codigo = 'TOR'").arg(e));
    auto* copiar = dynamic_cast<sales::TqzVE240*>(Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Pedidos"), QStringLiteral("Copiar ")));
    ASSERT_NE(copiar, nullptr) << J(messages);
    EXPECT_EQ(copiar->Title(), QStringLiteral("Copiar Pedidos"));
    Opcion(copiar->Sheet, "FechaPedidos", QStringLiteral("M"));
    Opcion(copiar->Sheet, "ActualizarTarifas", QStringLiteral("Si"));
    EXPECT_TRUE(copiar->ActualizarTarifas());
    KxSaveShot(form.get(), "orders_walk_copiar_pedidos.png");
    Clic(Boton(copiar, QStringLiteral("Siguiente >")));
    EXPECT_EQ(copiar->FechaPedidos(), QDate(2026, 3, 11));
    ASSERT_NE(copiar->ResultDataSet(), nullptr) << J(messages);
    Marcar(copiar, {copiado});
    EXPECT_EQ(copiar->Selection().GetCount(), 1);
    QStringList copias;
    titulo.clear();
    KxWhenShown<sales::TqzVE240A>(form.get(), [&](sales::TqzVE240A* l) {
        titulo = l->Title();
        if (TDataSet* ds = l->Resultado())
            for (ds->First(); !ds->Eof(); ds->Next()) copias << ds->FieldByName(QStringLiteral("NumPedido"))->AsString();
        KxSaveShot(l, "orders_walk_documentos_generados.png");
        Tecla(Qt::Key_Escape);
    });
    Clic(Boton(copiar, QStringLiteral("Finalizar")));
    EXPECT_EQ(titulo, QStringLiteral("Documentos Generados")) << J(messages);
    // The run is over: the cursor is the ordinary one again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(copias.size(), 1) << J(messages);
    // The copy, of tomorrow: TOR at its new tariff; on the source's day the
    // customer bought 5 TOR, returned 2 (the note's negative line) and
    // ordered 3 specially; 3 BRO bought, nothing returned or ordered.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha FROM DocumentosVentasCab WHERE Empresa = %1 AND TipoDoc = 2 AND Numero = '%2' AND Fecha = %3")
                       .arg(e)
                       .arg(copias.first(), Fecha(QDate(2026, 3, 11))))
                  .size(),
              1);
    // Prices in cents, the figures in whole units.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, CAST(Cantidad AS INTEGER), CAST(ROUND(PrecioVenta * 100) AS INTEGER), "
                                  "CAST(TPVUniVendidas AS INTEGER), CAST(TPVUniDevueltas AS INTEGER), CAST(TPVUniEncargosEsp AS INTEGER) "
                                  "FROM DocumentosVentasLin WHERE Empresa = %1 AND TipoDoc = 2 AND Numero = '%2' ORDER BY Linea")
                       .arg(e)
                       .arg(copias.first())),
              (QStringList{"TOR|4|20|5|-2|3", "BRO|1|425|3|0|0"}));
    EXPECT_EQ(J(messages), "");
}

// One order of the e-commerce series: duplicated into a second company, its
// kit line given a production order, another line a purchase order, and
// its state in the service changed.
TEST_F(OrdersMenu, AnOrderIsDuplicatedGivenProductionAndPurchaseOrdersAndItsWebStateChanged)
{
    const TkxTestVumoService& vumo = TkxTestVumoService::Instance();
    ASSERT_TRUE(vumo.Ready()) << vumo.Error().toStdString();
    Empezar();
    if (HasFatalFailure()) return;
    Productos({{"KIT", "Mesa", "Normal", "120"}, {"TABLERO", "Tablero", "Normal", "40"}, {"PATA", "Pata", "Normal", "10"},
               {"FOL", "Folio", "Normal", "2"}});
    // The kit: a board and four legs.
    Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (%1, 'KIT', 10000, 'TABLERO', 1), "
                        "(%1, 'KIT', 20000, 'PATA', 4)").arg(e));
    // The paper's usual supplier and the last one.
    // Both paid cash (an order needs a payment method), its orders in the
    // business group "NAC".
    Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (%1, 'CON', 'Contado')").arg(e));
    Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (%1, 101, 'Papeles del Norte', 'CON'), "
                        "(%1, 102, 'Tintas Sur', 'CON')")
             .arg(e));
    Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (%1, 'NAC', 'Nacional')").arg(e));
    masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("GrupoContableNego"), QStringLiteral("NAC"));
    Exec(QStringLiteral("UPDATE Productos SET PreveedorHabitual = 101, ProveedorUltimo = 102 WHERE Empresa = %1 AND Codigo = 'FOL'").arg(e));
    // The orders of series 1 come from the shop: numbered as its orders of
    // year 15.
    Contador(e, 8, "I015000100");
    Contador(e, 20, "OP0000");
    Contador(e, 4, "PC0000");
    // The second company, which the user's group may use, with the same
    // customer, products and warehouses.
    const int otra = e + 1;
    KxAltaEmpresa(*form->Connection(), otra, QStringLiteral("Reformas Ebro Norte"), QStringLiteral("B22222222"));
    for (const char* columnas : {"Almacenes (Empresa, Codigo, Descripcion)",
                                 "Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF, NIF, RegimenIVA, GrupoContable)",
                                 "Productos (Empresa, Codigo, Nombre, TipoIVA, TVTarifaVenta, GrupoContable)"}) {
        const QString tabla = QString::fromLatin1(columnas).section(u' ', 0, 0);
        const QString otras = QString::fromLatin1(columnas).section(u'(', 1).chopped(1).section(u',', 1);
        Exec(QStringLiteral("INSERT INTO %1 SELECT %2,%3 FROM %4 WHERE Empresa = %5").arg(QLatin1String(columnas)).arg(otra).arg(otras, tabla).arg(e));
    }
    Contador(otra, 8, "E00040");
    // The link with the shop's service, as the company's options keep it;
    // its password in the password store.
    const std::pair<const char*, QString> enlace[] = {{"ConnectDatabase", vumo.Database()},
                                                      {"PedidosSerieVavaz", QStringLiteral("1")},
                                                      {"ConnectHostName", vumo.Host()},
                                                      {"ConnectPort", QString::number(vumo.DatabasePort())},
                                                      {"ConnectUser", vumo.User()},
                                                      {"ConnectCAFile", vumo.CAFile()},
                                                      {"URLWebService", QString()},
                                                      {"PedidosSerieVumo", QStringLiteral("IN")}};
    for (const auto& [nombre, valor] : enlace) masters::SetParametroEmpresa(form->Connection(), e, QString::fromLatin1(nombre), valor);
    masters::LoadActiveCompanySettings(form->Connection());
    exchange::SaveVumoPassword(vumo.Password());
    messages.clear();

    // ---- The order: 3 tables and 2 packs of paper.
    sales::TqzVE202* pedido = VentanaPedidos();
    ASSERT_NE(pedido, nullptr) << J(messages);
    const QString numero = NuevoPedido(pedido, {{"KIT", "3"}, {"FOL", "2"}});
    ASSERT_EQ(numero, QStringLiteral("I015000101")) << J(messages);
    EXPECT_EQ(J(messages), "");
    KxSaveShot(pedido, "orders_walk_pedido.png");

    // ---- "Duplicar" (Ctrl+D) into the second company: the group
    // "Destino" opened, the company typed, "Aceptar".
    QString duplicar;
    KxWhenShown<sales::TqzVE202DU>(form.get(), [&](sales::TqzVE202DU* d) {
        duplicar = d->windowTitle();
        Opcion(d->OptionSheet, "EmpresaDestino", QString::number(otra));
        Foto(d, 480, 280, "orders_walk_duplicar.png");
        Clic(d->btnOk);
    });
    Tecla(Qt::Key_D, Qt::ControlModifier);
    QTest::qWait(300);
    EXPECT_EQ(duplicar, QStringLiteral("Duplicar Documento Venta"));
    EXPECT_EQ(J(messages), J({QStringLiteral("Se ha creado el Documento: E00041 en la Empresa: %1").arg(otra)}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.VenCliente, l.Producto, CAST(l.Cantidad AS INTEGER) FROM DocumentosVentasCab c JOIN "
                                  "DocumentosVentasLin l ON l.Empresa = c.Empresa AND l.TipoDoc = c.TipoDoc AND l.Numero = c.Numero "
                                  "WHERE c.Empresa = %1 AND c.TipoDoc = 2 AND c.Numero = 'E00041' ORDER BY l.Linea").arg(otra)),
              (QStringList{"1|KIT|3", "1|FOL|2"}));
    EXPECT_EQ(pedido->Numero(), numero);
    messages.clear();

    // ---- The kit line: "Componentes Conjunto" takes the kit's definition
    // (the question answered yes), then "Crear Orden Producción".
    ASSERT_TRUE(IrALinea(pedido, "KIT"));
    const TkxMessagePresenter anterior = SetMessagePresenter([&](const TkxMessageRequest& r) {
        messages << r.message;
        return r.message.startsWith(QString::fromUtf8("¿Desea copiar los componentes")) ? mrYes : DefaultAnswer(r.buttons, r.defaultButton);
    });
    struct Restaurar {
        TkxMessagePresenter p;
        ~Restaurar() { SetMessagePresenter(p); }
    } restaurar{anterior};
    QString componentes;
    KxWhenShown<sales::TqzVE202D>(form.get(), [&](sales::TqzVE202D* d) {
        componentes = d->Title();
        Foto(d, 900, 360, "orders_walk_componentes_conjunto.png");
        Tecla(Qt::Key_Escape);
    });
    MenuVentana(pedido, QStringLiteral("Componentes Conjunto"));
    QTest::qWait(300);
    EXPECT_EQ(componentes, QStringLiteral("Componentes Conjunto"));
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Desea copiar los componentes del conjunto: KIT?"))) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, CAST(Cantidad AS INTEGER) FROM DocumentosVentasLinComponentes WHERE Empresa = %1 AND "
                                  "Numero = '%2' ORDER BY LineaComponente").arg(e).arg(numero)),
              (QStringList{"TABLERO|1", "PATA|4"}));
    messages.clear();

    ASSERT_TRUE(IrALinea(pedido, "KIT"));
    QString produccion;
    KxWhenShown<sales::TqzVE202OP>(form.get(), [&](sales::TqzVE202OP* d) {
        produccion = d->windowTitle() + u'|' + d->NumeroPedido + u'|' + QString::number(d->Linea) + u'|' + d->FechaOP().toString(Qt::ISODate);
        Foto(d, 440, 220, "orders_walk_crear_orden_produccion.png");
        Clic(d->btnOk);
    });
    MenuVentana(pedido, QStringLiteral("Crear Orden Producción"));
    QTest::qWait(300);
    EXPECT_EQ(produccion, QString::fromUtf8("Crear Orden de Producción|") + numero + QStringLiteral("|10000|2026-03-10"));
    EXPECT_EQ(J(messages), J({QString::fromUtf8("No se encontró la Clase TqzPR550")}));
    // The production order of the 3 tables with the line's components.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, CodConjunto, CAST(Cantidad AS INTEGER), Documento FROM OrdenesProduccionCab WHERE Empresa = %1")
                       .arg(e)),
              QStringList{QStringLiteral("OP0001|KIT|3|") + numero});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, CAST(Cantidad AS INTEGER) FROM OrdenesProduccionCabComponentes WHERE Empresa = %1 "
                                  "ORDER BY LineaComponente").arg(e)),
              (QStringList{"TABLERO|1", "PATA|4"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, COALESCE(NumeroOP, '') FROM DocumentosVentasLin WHERE Empresa = %1 AND Numero = '%2' "
                                  "ORDER BY Linea").arg(e).arg(numero)),
              (QStringList{"KIT|OP0001", "FOL|"}));
    messages.clear();

    // ---- The paper's line: "Crear Pedido Compra" proposes the last
    // supplier and a new purchase order.
    ASSERT_TRUE(IrALinea(pedido, "FOL"));
    QString compra;
    KxWhenShown<sales::TqzVE202OPC>(form.get(), [&](sales::TqzVE202OPC* d) {
        compra = d->windowTitle() + u'|' + d->OptionSheet->NodeByName(QStringLiteral("Proveedor"))->GetValue().ToString() + u'|' +
                 d->OptionSheet->NodeByName(QStringLiteral("PedidoCompra"))->GetValue().ToString();
        Foto(d, 500, 240, "orders_walk_crear_pedido_compra.png");
        Clic(d->btnOk);
    });
    MenuVentana(pedido, QStringLiteral("Crear Pedido Compra"));
    QTest::qWait(300);
    EXPECT_EQ(compra, QString::fromUtf8("Crear Pedido de Compra|102 Tintas Sur (Último)|NUEVO"));
    // "Pedido Compra" opens on the new purchase order.
    EXPECT_EQ(J(messages), "");
    auto* ventanaCompra = dynamic_cast<purchases::TqzPV202*>(Activa(form.get()));
    ASSERT_NE(ventanaCompra, nullptr);
    EXPECT_EQ(ventanaCompra->Numero(), QStringLiteral("PC0001"));
    CerrarVentana(form.get(), ventanaCompra);
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.Numero, c.ComProveedor, l.Producto, CAST(l.Cantidad AS INTEGER), l.PedidoVentaNumero, "
                                  "l.PedidoVentaLinea FROM DocumentosComprasCab c JOIN DocumentosComprasLin l ON l.Empresa = c.Empresa "
                                  "AND l.TipoDoc = c.TipoDoc AND l.Numero = c.Numero WHERE c.Empresa = %1").arg(e)),
              QStringList{QStringLiteral("PC0001|102|FOL|2|") + numero + QStringLiteral("|20000")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, COALESCE(PedidoCompraNumero, '') FROM DocumentosVentasLin WHERE Empresa = %1 AND "
                                  "Numero = '%2' ORDER BY Linea").arg(e).arg(numero)),
              (QStringList{"KIT|", "FOL|PC0001"}));
    messages.clear();

    // ---- "Cambiar Estado en Web eCommerce" (Ctrl+W): the service holds
    // the order IN:15:101 pending; it becomes "Facturado".
    vumo.ResetPedidos({QStringLiteral("IN|15|101|0|")});
    QString estado;
    KxWhenShown<sales::TqzVE202Y>(form.get(), [&](sales::TqzVE202Y* d) {
        estado = d->windowTitle() + u'|' + QString::number(d->NuevoEstado());
        Opcion(d->OptionSheet, "NuevoEstado", QStringLiteral("Facturado"));
        Opcion(d->OptionSheet, "Observaciones", QStringLiteral("Facturado hoy"));
        Foto(d, 480, 180, "orders_walk_estado_web.png");
        Clic(d->btnOk);
    });
    ActivarVentana(form.get(), pedido);
    Tecla(Qt::Key_W, Qt::ControlModifier);
    QTest::qWait(300);
    EXPECT_EQ(estado, QStringLiteral("Cambiar Estado en web vumo|0"));
    EXPECT_EQ(J(messages), "");
    EXPECT_EQ(Rows(QStringLiteral("SELECT WebEstatus, ComentarioCliente FROM DocumentosVentasCab WHERE Empresa = %1 AND Numero = '%2'")
                       .arg(e)
                       .arg(numero)),
              QStringList{QStringLiteral("4|Facturado hoy")});
    EXPECT_EQ(vumo.Pedido(QStringLiteral("IN"), 15, 101), QStringLiteral("4|Facturado hoy"));
    EXPECT_EQ(Muestra(pedido, QStringLiteral("WebEstatus")), QStringLiteral("Facturado"));
}

} // namespace
