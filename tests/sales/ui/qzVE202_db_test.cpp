// "Pedido Venta" (VE202) on both backends, offscreen, as a user meets it:
// the menus in their order with their shortcuts, the component's customer
// and product entries copied without shortcuts; the actions enabled by the
// order's state and links; "Nuevo" always a new header; a key with a line
// placing the grid on that line; the order this user saw last; the shop's
// order page through the link opener; the windows opened by class name;
// the shipped design (data/designs/VE202.xml, written with
// KX_WRITE_DESIGNS=1); a picture of an order of ten lines with its totals.
#include "sales/ui/qzVE202.h"

#include "documentosVentasWindows.h"

#include "framework/data/kxStop.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxPasteFromExcel.h"
#include "sales/dmDocumentosVentas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace sales;

namespace {

class VentanaPedido : public VentanaDocumentoVentas {
protected:
    TqzVE202* Pedido(const QString& numero, const Variant& linea = Variant(), const QString& campo = QString())
    {
        return Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, numero, linea, campo);
    }
};

// The menus "&Cliente", "&Producto", "&Líneas", "Pedido" and "&Imprimir"
// in that order, each entry with its shortcut; the copied product entries
// carry no shortcut; no two visible actions share a shortcut.
TEST_F(VentanaPedido, TheMenusCarryTheirEntriesAndShortcuts)
{
    Documento(2, "P1", 0);
    TqzVE202* w = Pedido(QStringLiteral("P1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Pedido Venta"));
    EXPECT_EQ(w->Edicion->TipoDoc(), 2);
    const auto menu = [w](const char* nombre) { return w->findChild<QMenu*>(QString::fromLatin1(nombre)); };
    EXPECT_EQ(Textos(menu("maCliente")), Items(w->Edicion->MenuCliente(), false) + QStringList({"-", "CRM"}));
    EXPECT_EQ(Textos(menu("maProducto")), Items(w->Edicion->MenuProducto(), false));
    const struct {
        const char* nombre;
        const char* entradas;
    } menus[] = {
        {"maCRM", "Actividades Cliente...\n-\nActividades Proyecto...\nActividades Pedido..."},
        {"maLineas", "Insertar Línea Ctrl+Ins\nSubir Línea Ctrl+1\nBajar Línea Ctrl+9\n-\nImportar de otro Pedido...\n"
                     "Pegar desde Excel... Ctrl+Shift+V\n-\nComponentes Conjunto\nCrear Orden Producción\n-\nCrear Pedido Compra"},
        {"maPedido", "Nuevo F6\n-\nDuplicar Ctrl+D\n-\nCrear Albarán... Ctrl+F\n-\nVer Albaranes del Pedido\nVer Presupuesto Origen\n"
                     "Ver Pedido eCommerce Ctrl+Y\nCambiar Estado en Web eCommerce Ctrl+W\n-\nCalculo Necesidades\n-\n"
                     "Pasar a Histórico...\nRetroceder... Alt+F9"},
        {"maImprimir", "Pedido... F9\n-\nEtiquetas... Ctrl+E"},
    };
    for (const auto& m : menus) EXPECT_EQ(Textos(menu(m.nombre)).join(u'\n').toStdString(), m.entradas) << m.nombre;
    EXPECT_EQ(OrdenMenus(w), (QStringList{"maCliente", "maProducto", "maLineas", "maPedido", "maImprimir"}));
    EXPECT_TRUE(w->actFind->isEnabled());
    EXPECT_TRUE(w->actGoTo->isEnabled());
    EXPECT_EQ(AtajosRepetidos(w), QStringList());
    TDataSet* lin = w->Edicion->Lin()->Query();
    EXPECT_TRUE(lin->FieldByName(QStringLiteral("NumeroOP"))->Visible());
    // The number's button runs the window's find; the shop state's fields
    // have a button.
    TDataSet* cab = w->Edicion->Cab()->Query();
    EXPECT_TRUE(GetFieldAnnex(cab->FieldByName(QStringLiteral("Numero")))->LookupModule.isEmpty());
    for (const char* campo : {"Numero", "WebEstatus", "ComentarioCliente"})
        EXPECT_TRUE(bool(GetFieldAnnex(cab->FieldByName(QString::fromLatin1(campo)))->OnEditButton)) << campo;
}

// The component's items become the window menu's entries (captions and
// handlers, no shortcuts) and a field's pop-up menu (with its shortcuts and
// the default item); separators stay where they are.
TEST_F(VentanaPedido, TheComponentsItemsBecomeMenuEntriesAndPopups)
{
    Documento(2, "P1", 0);
    TqzVE202* w = Pedido(QStringLiteral("P1"));
    ASSERT_NE(w, nullptr);
    QStringList ejecutados;
    const auto item = [&ejecutados](const char* texto, const char* atajo, bool defecto) {
        const QString t = QString::fromUtf8(texto);
        return TItemMenuDocumento{t, QString::fromLatin1(atajo), defecto, [&ejecutados, t] { ejecutados << t; }};
    };
    const QList<TItemMenuDocumento> items{item("Ficha", "", false),  item("Explorar", "", true), item("", "", false),
                                          item("Extracto", "F3", false), item("-", "", false),   item("Pricol", "Ctrl+T", true)};
    QMenu* menu = w->AddMenu(QStringLiteral("Prueba"), QStringLiteral("maPrueba"));
    CopiarItemsDocumento(w, menu, items, QStringLiteral("actPrueba"));
    EXPECT_EQ(Textos(menu), (QStringList{"Ficha", "Explorar", "-", "Extracto", "-", "Pricol"}));
    QMenu* popup = MenuEmergenteDocumento(w, items);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Textos(popup), (QStringList{"Ficha", "Explorar", "-", "Extracto F3", "-", "Pricol Ctrl+T"}));
    ASSERT_NE(popup->defaultAction(), nullptr);
    EXPECT_EQ(popup->defaultAction()->text(), QStringLiteral("Explorar"));
    EXPECT_EQ(AtajosRepetidos(w), QStringList());
    // Both run the component's handlers.
    menu->actions().at(3)->trigger();
    popup->actions().at(5)->trigger();
    EXPECT_EQ(ejecutados, (QStringList{"Extracto", "Pricol"}));
    EXPECT_EQ(MenuEmergenteDocumento(w, {}), nullptr);
}

// The window answers the component's hooks: the information and status
// bars, the lines grid's columns (a field, the next one, the first), and
// whether the focus edits the number.
TEST_F(VentanaPedido, TheWindowAnswersTheComponentsHooks)
{
    Documento(2, "P1", 0);
    Linea(2, "P1", 10000, QStringLiteral("Uno"), 1);
    TqzVE202* w = Pedido(QStringLiteral("P1"));
    ASSERT_NE(w, nullptr);
    TpcEdicionDocumentosVentas* e = w->Edicion;
    e->MostrarInfo(QStringLiteral("PEDIDO EN HISTÓRICO"));
    EXPECT_TRUE(w->InfoBar()->isVisible());
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("PEDIDO EN HISTÓRICO"));
    e->MostrarInfo(QString());
    EXPECT_FALSE(w->InfoBar()->isVisible());
    e->MostrarEstado(QStringLiteral("Sirviendo Pedido..."));
    EXPECT_EQ(ModuleStatusBar().GetText(), QStringLiteral("Sirviendo Pedido..."));
    e->MostrarEstado(QString());
    ASSERT_NE(w->Rejilla(), nullptr);
    const auto columna = [w] { return w->Rejilla()->GetSelectedField() ? w->Rejilla()->GetSelectedField()->FieldName() : QString(); };
    const struct {
        const char* pedida;
        const char* esperada;
    } columnas[] = {{"Descripcion", "Descripcion"}, {"+", "Atributo1"}, {"", "Producto"}, {"PrecioVenta", "PrecioVenta"}};
    for (const auto& c : columnas) {
        e->EnfocarColumnaLinea(QString::fromLatin1(c.pedida));
        EXPECT_EQ(columna(), QString::fromLatin1(c.esperada)) << c.pedida;
    }
    EXPECT_FALSE(e->EditandoNumero());
    QWidget* numero = w->findChild<QWidget*>(QStringLiteral("Numero"));
    ASSERT_NE(numero, nullptr);
    numero->setFocus();
    EXPECT_TRUE(e->EditandoNumero());
}

// The paste dialog over the lines opens with the columns remembered
// preselected among the ones the rules offer; closed without accepting it
// writes nothing and leaves the columns as they were.
TEST_F(VentanaPedido, ThePasteDialogStartsFromTheColumnsRemembered)
{
    Documento(2, "P1", 0);
    TqzVE202* w = Pedido(QStringLiteral("P1"));
    ASSERT_NE(w, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("P21\tTornillo grande\t4\t4\r\nP21\tTornillo chico\t2\t2\r\n"));
    QStringList preseleccion;
    PasteFromExcelHook() = [&](TkxFormPasteFromExcel& d) {
        preseleccion = d.Columns();
        d.SetColumn(1, QStringLiteral("Descripcion"));
        return false;
    };
    const QString defecto = QStringLiteral("Producto;Descripcion;Unidades;Cantidad");
    QString columnas = QStringLiteral("Producto;;Unidades;Borrado");
    EXPECT_FALSE(w->Edicion->PegarDesdeExcelDialogo(defecto, columnas));
    EXPECT_EQ(preseleccion, (QStringList{"Producto", "", "Unidades", ""}));
    EXPECT_EQ(columnas, QStringLiteral("Producto;;Unidades;Borrado"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto FROM DocumentosVentasLin WHERE TipoDoc = 2 AND Numero = 'P1'")), QStringList());
}

// "Buscar... " and the number's button offer the orders only (never a
// quote) and open the one chosen; "Ir a... " opens the order of the number
// typed; a cancelled dialog keeps the order shown.
TEST_F(VentanaPedido, FindAndGoToOpenTheOrderChosen)
{
    Documento(1, "Q9", 0);
    Documento(2, "P0", 0);
    Documento(2, "P1", 0);
    Documento(2, "P2", 1);
    TqzVE202* w = Pedido(QStringLiteral("P0"));
    ASSERT_NE(w, nullptr);
    QStringList listadas;
    QString elegir;
    const auto responder = [&] {
        TkxModuleFind* f = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (TkxModuleFind* c : top->findChildren<TkxModuleFind*>())
                if (c->isVisible() && c->ClassName() == QLatin1String("TqzVE201")) f = c;
        if (!f) return;
        f->SetSearchMode(true);
        f->edtTexto->setText(QStringLiteral("  "));
        f->Search();
        QApplication::processEvents();
        TDataSet* filas = f->gridQuery->DataSet();
        listadas.clear();
        if (!filas) return;
        for (filas->First(); !filas->Eof(); filas->Next()) listadas << filas->FieldByName(QStringLiteral("Numero"))->AsString();
        for (filas->First(); !filas->Eof() && filas->FieldByName(QStringLiteral("Numero"))->AsString() != elegir;) filas->Next();
        f->SelectRecord();
    };
    elegir = QStringLiteral("P2");
    QTimer::singleShot(0, responder);
    w->Find();
    listadas.sort();
    EXPECT_EQ(listadas, (QStringList{"P0", "P1", "P2"}));
    EXPECT_EQ(w->Numero(), QStringLiteral("P2"));
    EXPECT_TRUE(w->actRetroceder->isEnabled());
    elegir = QStringLiteral("P1");
    QTimer::singleShot(0, responder);
    GetFieldAnnex(w->Edicion->Cab()->FieldByName(QStringLiteral("Numero")))->DoEditButton();
    EXPECT_EQ(w->Numero(), QStringLiteral("P1"));

    const auto irA = [](const QString& texto, bool aceptar) {
        QTimer::singleShot(0, [texto, aceptar] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (TkxFormGotoRecord* g : top->findChildren<TkxFormGotoRecord*>()) {
                    if (!g->isVisible()) continue;
                    g->edtRecordID->setText(texto);
                    (aceptar ? g->btnOk : g->btnCancel)->click();
                }
        });
    };
    irA(QStringLiteral("P0"), true);
    w->GoTo();
    EXPECT_EQ(w->Numero(), QStringLiteral("P0"));
    irA(QStringLiteral("P2"), false);
    w->GoTo();
    EXPECT_EQ(w->Numero(), QStringLiteral("P0"));
    irA(QStringLiteral("Q9"), true); // a quote's number is no order
    w->GoTo();
    EXPECT_EQ(w->Numero(), QString());
}

// The actions by the order's state and links: history disables the line
// commands, "Crear Albarán...", the production and purchase orders and the
// needs and enables "Retroceder..."; the source quote and the shop order
// when named.
TEST_F(VentanaPedido, TheActionsFollowTheOrdersState)
{
    Documento(2, "P0", 0);
    Documento(2, "P1", 1, "PresupuestoOrigen='Q-3'");
    Documento(2, "P2", 0, "eCommerceId=77");
    TqzVE202* w = Pedido(QStringLiteral("P0"));
    ASSERT_NE(w, nullptr);
    // Retroceder, Pasar a Histórico, the five line commands, Crear Albarán,
    // production, purchase, kit components, source quote, notes, needs,
    // shop order.
    ComprobarAcciones(w,
                      {w->actRetroceder, w->actPasarAHistorico, w->actImportarDeOtro, w->actPegarDesdeExcel, w->actSubirLinea,
                       w->actBajarLinea, w->actInsertar, w->actCrearAlbaran, w->actCrearOrdenProduccion, w->actCrearPedidoCompra,
                       w->actComponentesConjunto, w->actVerPresupuestoOrigen, w->actVerAlbaranesPedido, w->actCalculoNecesidades,
                       w->actVerPedidoECommerce},
                      {{"P0", "011111111110110"}, {"P1", "100000000011100"}, {"P2", "011111111110111"}, {"P0", "011111111110110"}});
}

// "Nuevo" (F6) appends an order header even with the focus in the lines.
TEST_F(VentanaPedido, NewAlwaysAppendsAHeader)
{
    Documento(2, "P1", 0);
    Linea(2, "P1", 10000, QStringLiteral("Uno"), 1);
    TqzVE202* w = Pedido(QStringLiteral("P1"));
    ASSERT_NE(w, nullptr);
    ComprobarNuevo(w);
}

// Opened on [2, number, line] the window shows that order with the grid on
// that line's product; without a key, the order this user saw last.
TEST_F(VentanaPedido, AKeyWithALinePlacesTheGridAndTheLastOrderComesBack)
{
    Documento(1, "P1", 0); // a quote of the same number is not shown
    Documento(2, "P0", 0);
    Documento(2, "P1", 0);
    for (int i = 1; i <= 3; ++i) Linea(2, "P1", i * 10000, QStringLiteral("Línea %1").arg(i), i);
    ComprobarClaveConLinea<TqzVE202>(QStringLiteral("TqzVE202"), 2, QStringLiteral("P1"), 30000);
}

// "Ver Pedido eCommerce": the shop's order page with its token goes to
// the link opener as one address; an order without a shop order stops.
TEST_F(VentanaPedido, TheShopOrderOpensThroughTheLinkOpener)
{
    masters::RegistroEmpresaActiva().PrestaShopParams.ShopUrl = QStringLiteral("https://tienda.example/admin123/index.php");
    masters::RegistroEmpresaActiva().PrestaShopParams.TokenPedidos = QStringLiteral("t0k&n");
    Documento(2, "P2", 0, "eCommerceId=77");
    Documento(2, "P3", 0);
    TqzVE202* w = Pedido(QStringLiteral("P2"));
    ASSERT_NE(w, nullptr);
    QStringList abiertas;
    DesktopOpenHook() = [&](const QUrl& url) {
        abiertas << url.toString(QUrl::FullyEncoded);
        return true;
    };
    w->actVerPedidoECommerce->trigger();
    EXPECT_EQ(abiertas, QStringList{QStringLiteral(
                            "https://tienda.example/admin123/index.php?controller=AdminOrders&id_order=77&vieworder&token=t0k%26n")});
    Cargar(w, QStringLiteral("P3"));
    try {
        w->VerPedidoECommerce();
        ADD_FAILURE() << "opened";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pedido no vinculado con PrestaShop"));
    }
}

// The commands whose windows the program does not have yet open them by
// class name: the factory's error names the class.
TEST_F(VentanaPedido, CommandsOpenTheirWindowsByClassName)
{
    Documento(2, "P0", 0);
    Linea(2, "P0", 10000, QStringLiteral("Uno"), 1);
    TqzVE202* w = Pedido(QStringLiteral("P0"));
    ASSERT_NE(w, nullptr);
    ComprobarClases(w, {{"actActividadesDocumento", "TqzCRM007"},
                        {"actActividadesCliente", "TqzCRM002"}});
}

// "Pedido Venta" with ten lines and its totals panel filled.
TEST_F(VentanaPedido, AnOrderOfTenLinesShowsItsTotals)
{
    Documento(2, "P10", 0, "WebEstatus=1;ComentarioCliente='Entregar por la mañana'");
    for (int i = 1; i <= 10; ++i) Linea(2, "P10", i * 10000, QStringLiteral("Tornillo %1 mm").arg(i * 5), i);
    TqzVE202* w = Pedido(QStringLiteral("P10"));
    ASSERT_NE(w, nullptr);
    ComprobarDiezLineas(w, QStringLiteral("ve202_pedido_diez_lineas"), {"VenNombre", "WebEstatus", "ComentarioCliente"});
}

// data/designs/VE202.xml is the design the window ships.
TEST_F(VentanaPedido, TheShippedDesignFileIsTheWindowsDesign)
{
    Documento(2, "P0", 0);
    TqzVE202* w = Pedido(QStringLiteral("P0"));
    ASSERT_NE(w, nullptr);
    ComprobarDisenoEnviado(w, QStringLiteral("VE202.xml"), QStringLiteral("Pedido Venta"), {"WebEstatus", "ComentarioCliente"});
}

} // namespace
