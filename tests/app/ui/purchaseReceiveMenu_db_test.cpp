// Pending purchase order lines received as a new user receives them,
// through the menus, keys and clicks only, on a new database whose first
// company the program made, with two orders of a supplier written
// beforehand: "Compras > Pedidos > Crear Albarán" (PV291) asks the
// supplier, his note's number and date, the warehouse and the series;
// "Siguiente >" opens "Productos en Pedidos Pendientes" with the lines of
// both orders, where the quantities received are typed and "  OK  " makes
// one delivery note of both, on which the delivery-note window then
// opens. The note's lines, the orders left and the stock are read back;
// the picture of the picker is checked and saved. A second walk takes one purchase from the
// quote to its second delivery note.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxMoney.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV102.h"
#include "purchases/ui/qzPV202.h"
#include "purchases/ui/qzPV202C.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302P.h"
#include "stock/qmStock.h"
#include "support/ui/kxTestShots.h"

#include <QToolButton>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PurchaseReceiveMenu : public KxDatedMenuWalk {
protected:
    PurchaseReceiveMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    // Supplier 7 with orders PC-1 (100 folios, 20 ink cartridges) and PC-2
    // (10 envelope boxes), in the warehouse the program made; the counter
    // of the purchase delivery notes of series A; the company's business
    // group.
    void Datos()
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("GrupoContableNego"), QStringLiteral("General"));
        masters::LoadActiveCompanySettings(form->Connection());
        Productos({{"P1", "Folios A4", "Normal", "9"}, {"P2", "Sobres", "Normal", "4"}, {"P3", "Tinta", "Normal", "30"}});
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago, FacturarA) VALUES "
                            "(%1, 7, 'Papeles del Norte', 'Contado', 7)")
                 .arg(e));
        Exec(QStringLiteral("DELETE FROM Contadores WHERE Empresa = %1 AND Codigo = 5").arg(e));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 5, 1, %2, 'AC0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
        for (const char* pedido : {"PC-1", "PC-2"})
            Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Serie, Numero, Fecha, Estado, Conforme, ComProveedor, "
                                "FrarProveedor, ComNombre, Almacen, FormaPago, GrupoContable, Centro) VALUES (%1, 2, 1, '%2', %3, 0, 1, 7, 7, "
                                "'Papeles del Norte', 'Central', 'Contado', 'General', '%4')")
                     .arg(e)
                     .arg(QLatin1String(pedido), Fecha(QDate(2026, 3, 2)), Session().CurrentCentre));
        const struct {
            const char *Pedido, *Producto, *Descripcion, *Cantidad, *Precio;
            int Linea;
        } lineas[] = {{"PC-1", "P1", "Folios A4", "100", "2", 10000},
                      {"PC-1", "P3", "Tinta", "20", "15", 20000},
                      {"PC-2", "P2", "Sobres", "10", "3", 10000}};
        for (const auto& l : lineas)
            Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Almacen, "
                                "Unidades, Cantidad, Envases, UnidadesRecibidas, CantRecibida, EnvasesRecibidos, CantAFacturar, "
                                "TotUnidadesRecibidas, TotCantRecibida, TotEnvasesRecibidos, PrecioCompra, CantPorEnvase, TipoIVA, "
                                "GrupoContable) VALUES (%1, 2, '%2', %3, '%4', '%5', 'Central', %6, %6, %6, 0, 0, 0, 0, 0, 0, 0, %7, "
                                "1, 'Normal', 'General')")
                     .arg(e)
                     .arg(QLatin1String(l.Pedido))
                     .arg(l.Linea)
                     .arg(QLatin1String(l.Producto), QLatin1String(l.Descripcion), QLatin1String(l.Cantidad), QLatin1String(l.Precio)));
    }
    // A row's quantity received typed in the picker's grid, Enter ending
    // the typing (it accepts nothing: the picker stays open).
    static void Recibir(TkxBaseDBGrid* grid, const char* descripcion, const char* cantidad)
    {
        const int fila = ClicFila(grid, QString::fromUtf8("Descripción"), QLatin1String(descripcion));
        ASSERT_GE(fila, 0) << descripcion;
        ClicCelda(grid, fila, QStringLiteral("Cant. Recibida"));
        Teclear(QLatin1String(cantidad));
        Tecla(Qt::Key_Return);
    }
    // The number of the note the delivery-note window in front shows; empty
    // when that window is not in front.
    QString NotaAbierta()
    {
        auto* nota = dynamic_cast<purchases::TqzPV302*>(Activa(form.get()));
        return nota ? nota->Numero() : QString();
    }
    // "Compras > Pedidos > Crear Albarán" (PV291): its window.
    purchases::TqzPV291* CrearAlbaran()
    {
        return dynamic_cast<purchases::TqzPV291*>(
            Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Pedidos"), QString::fromUtf8("Crear Albarán")));
    }
    // Its rows typed: supplier 7, his note `albaran` of 10 March, the
    // warehouse Central and the series A.
    static void Rellenar(purchases::TqzPV291* w, const char* albaran)
    {
        const std::pair<const char*, const char*> filas[] = {
            {"Proveedor", "7"}, {"Nº Albarán Proveedor", albaran}, {"Fecha Albarán", "10-03-2026"}, {"Almacen", "Central"}, {"Serie", "A"}};
        for (const auto& [caption, texto] : filas) {
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* n = FilaTitulada(w, QString::fromUtf8(caption), &hoja);
            ASSERT_NE(n, nullptr) << caption;
            EscribirFila(hoja, n, QString::fromUtf8(texto));
        }
    }
    // "Siguiente >": in "Productos en Pedidos Pendientes", once its
    // `filas` rows show, the quantities received typed, its picture saved
    // as `foto` (showing the descriptions received) and "  OK  ". The rows
    // it listed (description and quantity pending).
    QStringList Seleccionar(purchases::TqzPV291* w, int filas, std::initializer_list<std::pair<const char*, const char*>> recibir,
                            const char* foto)
    {
        QStringList vistas;
        KxWhenShown<purchases::TqzPV302P>(form.get(), [&](purchases::TqzPV302P* p) {
            TkxBaseDBGrid* grid = nullptr;
            Esperar([&] { return (grid = Rejilla(p, QStringLiteral("Cant. Recibida"))) && grid->model() && grid->model()->rowCount() == filas; });
            ASSERT_NE(grid, nullptr);
            vistas = KxFilasRejilla(grid, {QString::fromUtf8("Descripción"), QStringLiteral("Cant. Pdte.")});
            QStringList recibidas;
            for (const auto& [descripcion, cantidad] : recibir) {
                Recibir(grid, descripcion, cantidad);
                recibidas << QString::fromUtf8(descripcion);
            }
            p->resize(1000, p->height());
            EXPECT_TRUE(KxSaveCheckedShot(p, KxTestFilePath(QString::fromLatin1(foto)), recibidas));
            // "  OK  " in the window's bar.
            QToolButton* ok = nullptr;
            Esperar([&] {
                for (QToolButton* b : p->findChildren<QToolButton*>(QStringLiteral("OkMenuItem")))
                    if (b->isVisible()) ok = b;
                return ok != nullptr;
            });
            ASSERT_NE(ok, nullptr);
            Clic(ok);
        });
        Clic(Boton(w, QStringLiteral("Siguiente >")));
        return vistas;
    }
};

TEST_F(PurchaseReceiveMenu, PendingLinesOfTwoOrdersAreReceivedIntoOneNote)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    auto* w = CrearAlbaran();
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Crear Albarán a partir de Pedidos"));
    // Nothing typed: the first row missing is named.
    Clic(Boton(w, QStringLiteral("Siguiente >")));
    EXPECT_TRUE(Esperar([this] { return messages.join(u'|').contains(QString::fromUtf8("Debe rellenar el campo Fecha Albarán")); }))
        << J(messages);
    Rellenar(w, "F-77");
    messages.clear();

    // 60 of the folios, all the envelopes of the other order.
    const QStringList filas =
        Seleccionar(w, 3, {{"Folios A4", "60"}, {"Sobres", "10"}}, "VURaru_productos_pedidos_pendientes_PV302P.png");
    EXPECT_EQ(filas, (QStringList{"Folios A4|100", "Sobres|10", "Tinta|20"}));
    // The note is made, and its window opens on it.
    EXPECT_TRUE(Esperar([this] { return NotaAbierta() == QStringLiteral("AC0001"); })) << J(messages);
    CerrarVentana(form.get(), Activa(form.get()));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, ProvAlbaran, ComProveedor, Almacen FROM AlbaranesComprasCab")),
              QStringList{"AC0001|F-77|7|Central"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, PedidoCompraNumero, Producto FROM AlbaranesComprasLin ORDER BY Linea")),
              (QStringList{"10000|PC-1|P1", "20000|PC-2|P2"}));
    // PC-2 was received whole; PC-1 keeps 40 folios and the ink.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM DocumentosComprasCab WHERE Empresa = %1").arg(e)), QStringList{"PC-1"});
    stock::TqzGetStock lector(nullptr, form->Connection());
    EXPECT_EQ(lector.Execute(e, QStringLiteral("P1"), QStringLiteral("Central")).ToSqlText(), Money::FromInt(60).ToSqlText());
    EXPECT_EQ(lector.Execute(e, QStringLiteral("P2"), QStringLiteral("Central")).ToSqlText(), Money::FromInt(10).ToSqlText());
    // The date and the supplier's number are emptied for the next note.
    EXPECT_TRUE(FilaTitulada(w, QString::fromUtf8("Nº Albarán Proveedor"))->GetValue().ToString().isEmpty());

    // Opened again, the window proposes the user's last supplier, warehouse
    // and series.
    CerrarVentana(form.get(), w);
    w = CrearAlbaran();
    ASSERT_NE(w, nullptr) << J(messages);
    QStringList propuestos;
    for (const char* fila : {"Proveedor", "Almacen", "Serie", "Fecha Albarán"})
        propuestos << FilaTitulada(w, QString::fromUtf8(fila))->GetDisplayText();
    EXPECT_EQ(propuestos, (QStringList{"7", "Central", "A", ""}));
}

// A purchase from the quote to the last delivery note: a quote typed in
// "Presupuesto Compra" becomes an order with "Crear Pedido..." (the quote
// kept); in "Pedido Compra" the folios' quantity received is typed down
// to 60 and "Crear Albarán..." receives the order into a note of the
// supplier's number and date, the rest of the folios left on the order;
// the order goes to history and back from its menu; then "Crear Albarán"
// (PV291) and its picker receive the 40 folios left with the envelopes of
// the supplier's other order into a second note, and both orders, received
// whole, are gone.
TEST_F(PurchaseReceiveMenu, AQuoteBecomesAnOrderReceivedInTwoPartsTheSecondWithAnotherOrdersLineThroughThePicker)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Exec(QStringLiteral("DELETE FROM DocumentosComprasLin WHERE Empresa = %1 AND Numero = 'PC-1'").arg(e));
    Exec(QStringLiteral("DELETE FROM DocumentosComprasCab WHERE Empresa = %1 AND Numero = 'PC-1'").arg(e));
    for (int clase : {3, 4})
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, %2, 1, %3, '%4')")
                 .arg(e)
                 .arg(clase)
                 .arg(Fecha(QDate(2000, 1, 1)), clase == 3 ? QStringLiteral("PR0000") : QStringLiteral("PC0000")));
    messages.clear();

    // ---- The quote: 100 folios and 20 ink cartridges of supplier 7.
    auto* presupuestos = dynamic_cast<purchases::TqzPV102*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Presupuestos"), QStringLiteral("Entrar")));
    ASSERT_NE(presupuestos, nullptr) << J(messages);
    TkxMaskDBEdit* proveedor = Campo(presupuestos, QStringLiteral("ComProveedor"));
    ASSERT_NE(proveedor, nullptr);
    Clic(proveedor->Editor());
    Tecla(Qt::Key_F6);
    Escribir(presupuestos, QStringLiteral("ComProveedor"), QStringLiteral("7"));
    TeclearLineas(Rejilla(presupuestos, QStringLiteral("Producto")), {QStringLiteral("Producto"), QStringLiteral("Cantidad")},
                  {{QStringLiteral("P1"), QStringLiteral("100")}, {QStringLiteral("P3"), QStringLiteral("20")}});
    EXPECT_EQ(presupuestos->Numero(), QStringLiteral("PR0001")) << J(messages);

    // ---- "Crear Pedido...": "¿Conservar el Presupuesto?" answered with its
    // proposed "&Si"; the order window opens on the new order.
    MenuVentana(presupuestos, QStringLiteral("Crear Pedido..."));
    purchases::TqzPV202* pedidos = nullptr;
    EXPECT_TRUE(Esperar([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = dynamic_cast<purchases::TqzPV202*>(w); p && p->isVisible() && p->Numero() == QStringLiteral("PC0001"))
                pedidos = p;
        return pedidos != nullptr;
    })) << J(messages);
    ASSERT_NE(pedidos, nullptr) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, NumAlbaran FROM DocumentosComprasCab WHERE Empresa = %1 AND TipoDoc = 1").arg(e)),
              QStringList{"2|PC0001"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Cantidad, CantRecibida FROM DocumentosComprasLin WHERE Empresa = %1 AND TipoDoc = 2 "
                                  "AND Numero = 'PC0001' ORDER BY Linea")
                       .arg(e)),
              (QStringList{"P1|100|100", "P3|20|20"}));

    // ---- 60 of the folios this time, then "Crear Albarán...": the
    // supplier's note F-80 of 10 March.
    TkxBaseDBGrid* grid = Rejilla(pedidos, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    const int fila = ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P1"));
    ASSERT_GE(fila, 0);
    ClicCelda(grid, fila, QStringLiteral("Cant. Recibida"));
    Teclear(QStringLiteral("60"));
    Tecla(Qt::Key_Return);
    KxWhenShown<purchases::TqzPV202C>(form.get(), [&](purchases::TqzPV202C* d) {
        for (const auto& [caption, texto] : {std::pair<const char*, const char*>{"Nº Albarán Proveedor", "F-80"}, {"Fecha Albarán", "10-03-2026"}}) {
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* n = FilaTitulada(d, QString::fromUtf8(caption), &hoja);
            ASSERT_NE(n, nullptr) << caption;
            EscribirFila(hoja, n, QLatin1String(texto));
        }
        KxSaveShot(d, "VURaru_recibir_pedido_PV202C.png");
        Clic(Boton(d, QStringLiteral("Aceptar")));
    });
    messages.clear();
    MenuVentana(pedidos, QString::fromUtf8("Crear Albarán..."));
    // The note is made; its window opens on it.
    EXPECT_TRUE(Esperar([this] { return NotaAbierta() == QStringLiteral("AC0001"); })) << J(messages);
    CerrarVentana(form.get(), Activa(form.get()));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, ProvAlbaran FROM AlbaranesComprasCab")), QStringList{"AC0001|F-80"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Cantidad FROM AlbaranesComprasLin ORDER BY Linea")),
              (QStringList{"P1|60", "P3|20"}));
    // The order keeps 40 folios to receive.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Cantidad, TotCantRecibida FROM DocumentosComprasLin WHERE Empresa = %1 AND "
                                  "TipoDoc = 2 AND Numero = 'PC0001' ORDER BY Linea")
                       .arg(e)),
              QStringList{"P1|40|60"});

    stock::TqzGetStock lector(nullptr, form->Connection());
    EXPECT_EQ(lector.Execute(e, QStringLiteral("P1"), QStringLiteral("Central")).ToSqlText(), Money::FromInt(60).ToSqlText());

    // ---- "Pasar a Histórico..." (its question answered with the proposed
    // Yes): "Crear Albarán..." goes grey with "Insertar"; "Retroceder..."
    // brings it back.
    const auto estado = [&] {
        return Rows(QStringLiteral("SELECT Estado FROM DocumentosComprasCab WHERE Empresa = %1 AND TipoDoc = 2 AND Numero = 'PC0001'").arg(e));
    };
    messages.clear();
    MenuVentana(pedidos, QString::fromUtf8("Pasar a Histórico..."));
    EXPECT_TRUE(Esperar([&] { return estado() == QStringList{"2"}; })) << J(messages);
    EXPECT_FALSE(pedidos->actInsertar->isEnabled());
    MenuVentana(pedidos, QStringLiteral("Retroceder..."));
    EXPECT_TRUE(Esperar([&] { return estado() == QStringList{"0"}; })) << J(messages);
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Confirma Retroceso?"))) << J(messages);
    EXPECT_TRUE(pedidos->actInsertar->isEnabled());

    // ---- The second part through the picker: the 40 folios of PC0001
    // with the envelopes of PC-2, the supplier's note F-81.
    auto* w = CrearAlbaran();
    ASSERT_NE(w, nullptr) << J(messages);
    Rellenar(w, "F-81");
    messages.clear();
    const QStringList filas = Seleccionar(w, 2, {{"Folios A4", "40"}, {"Sobres", "10"}}, "VURaru_segunda_recepcion_PV302P.png");
    EXPECT_EQ(filas, (QStringList{"Folios A4|40", "Sobres|10"}));
    EXPECT_TRUE(Esperar([this] { return NotaAbierta() == QStringLiteral("AC0002"); })) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, ProvAlbaran FROM AlbaranesComprasCab ORDER BY Numero")),
              (QStringList{"AC0001|F-80", "AC0002|F-81"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT PedidoCompraNumero, Producto, Cantidad FROM AlbaranesComprasLin WHERE Numero = 'AC0002' "
                                  "ORDER BY Linea")),
              (QStringList{"PC0001|P1|40", "PC-2|P2|10"}));
    // Both orders were received whole; the quote stays in history.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Numero, Estado FROM DocumentosComprasCab WHERE Empresa = %1").arg(e)),
              QStringList{"1|PR0001|2"});
    EXPECT_EQ(lector.Execute(e, QStringLiteral("P1"), QStringLiteral("Central")).ToSqlText(), Money::FromInt(100).ToSqlText());
    EXPECT_EQ(lector.Execute(e, QStringLiteral("P2"), QStringLiteral("Central")).ToSqlText(), Money::FromInt(10).ToSqlText());
}

} // namespace
