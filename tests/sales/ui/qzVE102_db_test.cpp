// "Presupuesto Venta" (VE102) on both backends, offscreen, as a user meets
// it: the menus in their order with their shortcuts, the component's
// customer and product entries copied without shortcuts and the fields'
// pop-up menus with them; the actions enabled by the quote's state; "Nuevo"
// always a new header; a key with a line placing the grid on that line;
// the quote this user saw last; the price question of a duplicate asked
// once; the windows opened by class name; the shipped design
// (data/designs/VE102.xml, written with KX_WRITE_DESIGNS=1); a picture of
// a quote of ten lines with its totals.
#include "sales/ui/qzVE102.h"

#include "documentosVentasWindows.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/windows/kxModulViews.h"

#include "sales/dmDocumentosVentas.h"


using namespace sales;

namespace {

class VentanaPresupuesto : public VentanaDocumentoVentas {
protected:
    TqzVE102* Presupuesto(const QString& numero, const Variant& linea = Variant(), const QString& campo = QString())
    {
        return Ventana<TqzVE102>(QStringLiteral("TqzVE102"), 1, numero, linea, campo);
    }
};

// The menus "&Cliente" (the component's customer entries, then CRM),
// "&Producto" (the component's product entries, no shortcuts), "&Líneas",
// "&Presupuesto" and "&Imprimir" in that order, each entry with its
// shortcut; "Buscar... " (Ctrl+B) and "Ir a... " on; no two visible
// actions share a shortcut.
TEST_F(VentanaPresupuesto, TheMenusCarryTheirEntriesAndShortcuts)
{
    Documento(1, "Q1", 0);
    TqzVE102* w = Presupuesto(QStringLiteral("Q1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Presupuesto Venta"));
    EXPECT_EQ(w->Edicion->TipoDoc(), 1);
    const auto menu = [w](const char* nombre) { return w->findChild<QMenu*>(QString::fromLatin1(nombre)); };
    const QStringList cliente = Items(w->Edicion->MenuCliente(), false) + QStringList{"-", "CRM"};
    EXPECT_EQ(Textos(menu("maCliente")), cliente);
    EXPECT_EQ(Textos(menu("maProducto")), Items(w->Edicion->MenuProducto(), false));
    const struct {
        const char* nombre;
        const char* entradas;
    } menus[] = {
        {"maCRM", "Actividades Cliente...\n-\nActividades Proyecto...\nActividades Presupuesto..."},
        {"maLineas", "-\nInsertar Línea Ctrl+Ins\nSubir Línea Ctrl+1\nBajar Línea Ctrl+9\n-\nImportar de otro Presupuesto...\n"
                     "Pegar desde Excel... Ctrl+Shift+V\n-\nComponentes Conjunto"},
        {"maPresupuesto", "Nuevo F6\n-\nDuplicar Ctrl+D\n-\nConvertir a Pedido... Ctrl+F\nVer Pedido Destino\n-\n"
                          "Archivos Vinculados  Alt+F6\nVer Albaranes\n-\nCalculo Necesidades\n-\n-\nPasar a Histórico...\n"
                          "Retroceder... Alt+F9"},
        {"maImprimir", "Presupuesto... F9"},
    };
    for (const auto& m : menus) EXPECT_EQ(Textos(menu(m.nombre)).join(u'\n').toStdString(), m.entradas) << m.nombre;
    EXPECT_EQ(OrdenMenus(w), (QStringList{"maCliente", "maProducto", "maLineas", "maPresupuesto", "maImprimir"}));
    EXPECT_EQ(w->actFind->text(), QStringLiteral("Buscar... "));
    EXPECT_EQ(w->actFind->shortcut().toString(), QStringLiteral("Ctrl+B"));
    EXPECT_TRUE(w->actFind->isEnabled());
    EXPECT_EQ(w->actGoTo->text(), QStringLiteral("Ir a... "));
    EXPECT_TRUE(w->actGoTo->isEnabled());
    EXPECT_EQ(AtajosRepetidos(w), QStringList());
    // The fields' pop-up menus are the component's, shortcuts included.
    TDataSet* cab = w->Edicion->Cab()->Query();
    TDataSet* lin = w->Edicion->Lin()->Query();
    const struct {
        TDataSet* ds;
        const char* campo;
        QList<TItemMenuDocumento> items;
    } popups[] = {
        {cab, "Numero", w->Edicion->MenuNumero()},        {cab, "VenCliente", w->Edicion->MenuCliente()},
        {cab, "Proyecto", w->Edicion->MenuProyecto()},    {lin, "Producto", w->Edicion->MenuProducto()},
        {lin, "Cantidad", w->Edicion->MenuCantidades()},  {lin, "UnidadesAEnviar", w->Edicion->MenuCantidades()},
        {lin, "PrecioVenta", w->Edicion->MenuPrecio()},
    };
    for (const auto& p : popups) {
        const auto* popup = qobject_cast<QMenu*>(GetFieldAnnex(p.ds->FieldByName(QString::fromLatin1(p.campo)))->PopupMenu);
        EXPECT_EQ(Textos(popup), Items(p.items, true)) << p.campo;
    }
    // The production features of a line are the order's.
    EXPECT_FALSE(lin->FieldByName(QStringLiteral("NumeroOP"))->Visible());
    EXPECT_FALSE(lin->FieldByName(QStringLiteral("PedidoCompraNumero"))->Visible());
}

// The actions by the quote's state: history (any Estado but 0) disables
// every edit and enables "Retroceder..." and "Ver Albaranes"; "Ver Pedido
// Destino" once the quote names its order.
TEST_F(VentanaPresupuesto, TheActionsFollowTheQuotesState)
{
    Documento(1, "Q0", 0);
    Documento(1, "Q1", 1, "PresupuestoOrigen='P-7'");
    Documento(1, "Q2", 2);
    TqzVE102* w = Presupuesto(QStringLiteral("Q0"));
    ASSERT_NE(w, nullptr);
    // Retroceder, Ver Albaranes, Pasar a Histórico, the five line commands,
    // Convertir, Ver Pedido Destino, kit components, needs.
    ComprobarAcciones(w,
                      {w->actRetroceder, w->actVerAlbaranes, w->actPasarAHistorico, w->actImportarDeOtro, w->actInsertar,
                       w->actPegarDesdeExcel, w->actSubirLinea, w->actBajarLinea, w->actConvertirAPedido, w->actVerPedidoDestino,
                       w->actComponentesConjunto, w->actCalculoNecesidades},
                      {{"Q0", "001111111011"}, {"Q1", "110000000110"}, {"Q2", "110000000010"}, {"Q0", "001111111011"}});
}

// "Nuevo" (F6) appends a quote header even with the focus in the lines.
TEST_F(VentanaPresupuesto, NewAlwaysAppendsAHeader)
{
    Documento(1, "Q1", 0);
    Linea(1, "Q1", 10000, QStringLiteral("Uno"), 1);
    TqzVE102* w = Presupuesto(QStringLiteral("Q1"));
    ASSERT_NE(w, nullptr);
    ComprobarNuevo(w);
}

// Opened on [1, number, line] the window shows that quote with the grid on
// that line's product; opened without a key it shows the quote this user
// saw last.
TEST_F(VentanaPresupuesto, AKeyWithALinePlacesTheGridAndTheLastQuoteComesBack)
{
    Documento(1, "Q0", 0);
    Documento(1, "Q1", 0);
    Documento(2, "Q1", 0); // an order of the same number is not shown
    for (int i = 1; i <= 3; ++i) Linea(1, "Q1", i * 10000, QStringLiteral("Línea %1").arg(i), i);
    ComprobarClaveConLinea<TqzVE102>(QStringLiteral("TqzVE102"), 1, QStringLiteral("Q1"), 20000);
}

// A duplicate opened with "RecalcularTarifas" asks once about new prices
// (as it shows, when it was activated before its quote was read, or at
// its first activation); without the command nothing is asked.
TEST_F(VentanaPresupuesto, ADuplicateAsksOnceAboutNewPrices)
{
    Documento(1, "Q0", 0);
    const QString pregunta = QStringLiteral("¿Desea actualizar los precios en las líneas?");
    answers = {mrNo};
    asked.clear();
    TqzVE102* copia = Presupuesto(QStringLiteral("Q0"), Variant(), QStringLiteral("RecalcularTarifas"));
    ASSERT_NE(copia, nullptr);
    copia->FirstActivate();
    copia->FirstActivate();
    EXPECT_EQ(asked.count(pregunta), 1);
    asked.clear();
    TqzVE102* normal = Presupuesto(QStringLiteral("Q0"));
    ASSERT_NE(normal, nullptr);
    normal->FirstActivate();
    EXPECT_EQ(asked.count(pregunta), 0);
}

// The commands whose windows the program does not have yet open them by
// class name: the factory's error names the class.
TEST_F(VentanaPresupuesto, CommandsOpenTheirWindowsByClassName)
{
    Documento(1, "Q0", 0);
    TqzVE102* w = Presupuesto(QStringLiteral("Q0"));
    ASSERT_NE(w, nullptr);
    ComprobarClases(w, {{"actActividadesDocumento", "TqzCRM008"},
                        {"actActividadesCliente", "TqzCRM002"}});
    // Without a project the project's activities open nothing.
    EXPECT_EQ(ErrorDe(w->findChild<QAction*>(QStringLiteral("actActividadesProyecto"))), QString());
    // The linked files: the quote's folder, offered to be made when missing.
    asked.clear();
    answer = mrNo;
    w->actArchivosVinculados->trigger();
    EXPECT_EQ(asked, QStringList{LinkedFolderMissingQuestion(QStringLiteral("Presupuestos Ventas\\Q0"))});
}

// "Ver Albaranes" opens the delivery-note finder on the notes made from
// the quote; the customer window's new quote is a new header for the
// customer.
TEST_F(VentanaPresupuesto, SeeNotesAndNewForACustomer)
{
    Documento(1, "Q1", 1);
    TqzVE102* w = Presupuesto(QStringLiteral("Q1"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->actVerAlbaranes->isEnabled());
    w->actVerAlbaranes->trigger();
    QApplication::processEvents();
    TkxModuleViewsForm* notas = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (TkxModuleViewsForm* c : top->findChildren<TkxModuleViewsForm*>())
            if (c->isVisible() && c->ClassName() == QLatin1String("TqzVE301")) notas = c;
    ASSERT_NE(notas, nullptr);
    ASSERT_EQ(notas->GetFieldFilters().Count(), 1);
    const TkxFieldFilter* filtro = notas->GetFieldFilters()[0];
    EXPECT_EQ(QStringList({filtro->TableName, filtro->FieldName, filtro->Expression}),
              (QStringList{"AlbaranesVentasCab", "NumPresupuesto", "Q1"}));
    notas->close();
    FlushDeletes();

    w->NuevoParaCliente(1);
    EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Insert);
    EXPECT_EQ(w->Edicion->Cab()->FieldByName(QStringLiteral("VenCliente"))->AsInteger(), 1);
    EXPECT_EQ(w->Edicion->Cab()->FieldByName(QStringLiteral("TipoDoc"))->AsInteger(), 1);
    w->Edicion->Cab()->Cancel();
}

// "Presupuesto Venta" with ten lines and its totals panel filled.
TEST_F(VentanaPresupuesto, AQuoteOfTenLinesShowsItsTotals)
{
    Documento(1, "Q10", 0, "SuReferencia='Obra Calle Mayor'");
    for (int i = 1; i <= 10; ++i) Linea(1, "Q10", i * 10000, QStringLiteral("Tornillo %1 mm").arg(i * 5), i);
    TqzVE102* w = Presupuesto(QStringLiteral("Q10"));
    ASSERT_NE(w, nullptr);
    ComprobarDiezLineas(w, QStringLiteral("ve102_presupuesto_diez_lineas"), {"VenNombre", "Numero", "SuReferencia"});
}

// data/designs/VE102.xml is the design the window ships.
TEST_F(VentanaPresupuesto, TheShippedDesignFileIsTheWindowsDesign)
{
    Documento(1, "Q0", 0);
    TqzVE102* w = Presupuesto(QStringLiteral("Q0"));
    ASSERT_NE(w, nullptr);
    ComprobarDisenoEnviado(w, QStringLiteral("VE102.xml"), QStringLiteral("Presupuesto Venta"), {"PresupuestoOrigen", "SuReferencia"});
}

// Navigating past the last quote keeps it (an order of a later number is
// not the next quote).
TEST_F(VentanaPresupuesto, NavigatingPastTheLastQuoteKeepsIt)
{
    Documento(1, "Q0", 0);
    Documento(1, "Q1", 0);
    Documento(2, "Q2", 0);
    TqzVE102* w = Presupuesto(QStringLiteral("Q1"));
    ASSERT_NE(w, nullptr);
    Cargar(w, QStringLiteral("Q1"));
    w->Navigate(2);
    EXPECT_EQ(w->Numero(), QStringLiteral("Q1"));
    w->Navigate(1);
    EXPECT_EQ(w->Numero(), QStringLiteral("Q0"));
}

} // namespace
