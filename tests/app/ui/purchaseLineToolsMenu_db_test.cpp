// The tools of a purchase order's lines as a new user reaches them, through
// the menus, keys and clicks only, on a new database whose first company
// the program made, with a supplier, his tariff, a polo shirt in three
// sizes, a sales agent, a project and two earlier delivery notes of the
// supplier written beforehand, in "Compras > Pedidos > Entrar" ("Pedido
// Compra"): a buyer who is no agent is refused and an agent accepted; the
// button of the polo's "Cantidad" (F2) opens "Selector de Variantes",
// where the sizes typed become a line each; the button of a line's
// "Precio" opens "Precios Históricos", whose row double clicked gives the
// line its price and discounts; a supplier's reference that no product has,
// typed on a new line and confirmed, becomes a new product of the line; the
// button of a description opens the text editor, whose text accepted goes
// into the line; the project's pop-up "Ficha" (Ctrl+Space) opens the
// project window, which is
// not in this program yet (the factory's class-not-found message).
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/variantSelectorWalkSupport.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV202.h"
#include "purchases/ui/qzPV302H.h"
#include "support/ui/kxTestShots.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPointer>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PurchaseLineToolsMenu : public KxDatedMenuWalk {
protected:
    PurchaseLineToolsMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // Supplier 7 with his tariff for the screws TOR (0.15 less 10 %) and
    // the polo PV (4) in sizes S, M and L; the agent V1; the project OBRA1;
    // his notes AC1 (January: TOR at 0.14) and AC2 (February: TOR at 0.12
    // less 5 % and 2 % by quantity); the orders' counter of series 1.
    void Datos()
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("GrupoContableNego"), QStringLiteral("General"));
        masters::LoadActiveCompanySettings(form->Connection());
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, RegimenIVA, FormaPago) VALUES (%1, 7, 'Papeles del Norte', 0, "
                            "'Contado')")
                 .arg(e));
        Productos({{"TOR", "Tornillo 6 mm", "Normal", "0.30"}, {"PV", "Polo", "Normal", "9"}});
        Exec(QStringLiteral("UPDATE Productos SET DimVariantes = 1 WHERE Empresa = %1 AND Codigo = 'PV'").arg(e));
        for (const char* talla : {"S", "M", "L"})
            Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (%1, 'PV', 1, '%2')")
                     .arg(e)
                     .arg(QLatin1String(talla)));
        Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, TCDto1, TCDto2) VALUES "
                            "(%1, 'TOR', 7, 0.15, 10, 0), (%1, 'PV', 7, 4, 0, 0)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (%1, 'V1', 'Ana Compras')").arg(e));
        Exec(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion) VALUES (%1, 'OBRA1', 'Obra del puerto')").arg(e));
        const struct {
            const char *Numero, *Precio, *Dto1, *DtoCantidad;
            QDate Fecha;
        } notas[] = {{"AC1", "0.14", "0", "0", QDate(2026, 1, 10)}, {"AC2", "0.12", "5", "2", QDate(2026, 2, 20)}};
        for (const auto& n : notas) {
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, ComProveedor, FrarProveedor, ComNombre, "
                                "Almacen, FormaPago, Centro) VALUES (%1, '%2', 1, %3, 7, 7, 'Papeles del Norte', 'Central', 'Contado', '%4')")
                     .arg(e)
                     .arg(QLatin1String(n.Numero), Fecha(n.Fecha), Session().CurrentCentre));
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, "
                                "Cantidad, CantAFacturar, PrecioCompra, DtoLinea1, DtoLinea2, DtoCantidad, TipoIVA, GrupoContable) "
                                "VALUES (%1, '%2', 10000, 'TOR', 'Tornillo 6 mm', 'Central', 50, 50, 50, %3, %4, 0, %5, 'Normal', "
                                "'General')")
                     .arg(e)
                     .arg(QLatin1String(n.Numero), QLatin1String(n.Precio), QLatin1String(n.Dto1), QLatin1String(n.DtoCantidad)));
        }
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 4, 1, %2, 'PC0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
    }
    QStringList Lineas(const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM DocumentosComprasLin WHERE Empresa = %2 AND TipoDoc = 2 ORDER BY Linea")
                        .arg(QLatin1String(campos))
                        .arg(e));
    }
    // A new line after the last one: a click on the grid's current (last)
    // row, Down for a new line, the texts of the columns titled so with Tab
    // between them, Down storing it, Esc dropping the next, empty one.
    static void LineaNueva(TkxBaseDBGrid* grid, const QStringList& columnas, const QStringList& textos)
    {
        ClicActual(grid);
        Tecla(Qt::Key_Down);
        for (int i = 0; i < columnas.size(); ++i) {
            TabHasta(grid, columnas[i]);
            Teclear(textos.value(i));
        }
        Tecla(Qt::Key_Down);
        Tecla(Qt::Key_Escape);
    }
    // The grid's row of the product, its cell of the column clicked and
    // the cell's editor opened (F2), as KxBotonCelda reaches a cell.
    static void EditorCelda(TkxBaseDBGrid* grid, const QString& producto, const QString& columna)
    {
        const int fila = ClicFila(grid, QStringLiteral("Producto"), producto);
        ASSERT_GE(fila, 0) << producto.toStdString();
        ClicCelda(grid, fila, columna);
        for (int i = 0; i < 3 && !grid->EditorMode(); ++i) Tecla(Qt::Key_F2);
    }
};

TEST_F(PurchaseLineToolsMenu, TheBuyerVariantsEarlierPricesNewProductAndProjectOfTheLines)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    // The user answers "Sí" when asked to make the product.
    SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        if (r.message.contains(QString::fromUtf8("¿Desea crearlo?"))) return int(mrYes);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });
    messages.clear();

    auto* w = dynamic_cast<purchases::TqzPV202*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Pedidos"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    TkxMaskDBEdit* proveedor = Campo(w, QStringLiteral("ComProveedor"));
    ASSERT_NE(proveedor, nullptr);
    Clic(proveedor->Editor());
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("ComProveedor"), QStringLiteral("7"));

    // ---- The buyer: ZZ is no agent, V1 is.
    Escribir(w, QStringLiteral("Comprador"), QStringLiteral("ZZ"));
    EXPECT_TRUE(Esperar([this] { return messages.join(u'|').contains(QStringLiteral("La clave \"ZZ\" no existe")); })) << J(messages);
    Escribir(w, QStringLiteral("Comprador"), QStringLiteral("V1"));

    // ---- The polo typed, then the button of its quantity: 2 on S, 1 on L.
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("PV"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    QStringList tallas;
    KxWhenShown<products::TqzPR002VU>(form.get(),
                                      [&](products::TqzPR002VU* v) { tallas = KxTeclearVariantes(v, {{"S", "2"}, {"L", "1"}}); });
    KxBotonCelda(grid, QStringLiteral("Cantidad"));
    EXPECT_TRUE(Esperar([&] { return Lineas("Producto").size() == 2; })) << J(tallas) << J(messages);
    // In the selector's order of the sizes.
    QStringList polos = Lineas("Producto, Atributo1, Cantidad, PrecioCompra, Importe");
    polos.sort();
    EXPECT_EQ(J(polos), "PV|L|1|4|4|PV|S|2|4|8") << J(messages);
    // The empty line the selector left: Esc drops it.
    Tecla(Qt::Key_Escape);

    // ---- 10 screws of the project OBRA1, priced from the tariff; the
    // button of their "Precio": the supplier's earlier lines, newest first.
    LineaNueva(grid, {QStringLiteral("Producto"), QStringLiteral("Cantidad"), QStringLiteral("Proyecto")},
               {QStringLiteral("TOR"), QStringLiteral("10"), QStringLiteral("OBRA1")});
    EXPECT_EQ(J(Lineas("Producto, PrecioCompra, DtoLinea1, Proyecto")), "PV|4|0|<null>|PV|4|0|<null>|TOR|0.15|10|OBRA1") << J(messages);
    QStringList historicos;
    QString titulo;
    KxWhenShown<purchases::TqzPV302H>(form.get(), [&](purchases::TqzPV302H* h) {
        TkxBaseDBGrid* g = nullptr;
        Esperar([&] { return (g = Rejilla(h, QStringLiteral("Precio"))) && g->model() && g->model()->rowCount() == 2; });
        ASSERT_NE(g, nullptr);
        titulo = h->Title();
        historicos = KxFilasRejilla(g, {QString::fromUtf8("Nº Albarán"), QStringLiteral("Precio"), QStringLiteral("% Dto. 1")});
        h->resize(1200, 300);
        KxSaveShot(h, "VURaru_precios_historicos_PV302H.png");
        DobleClicFila(g, QString::fromUtf8("Nº Albarán"), QStringLiteral("AC2"));
    });
    const int tornillos = ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("TOR"));
    ASSERT_GE(tornillos, 0);
    KxBotonCelda(grid, QStringLiteral("Precio"), tornillos);
    EXPECT_TRUE(Esperar([&] { return !historicos.isEmpty(); })) << J(messages);
    EXPECT_EQ(titulo, QString::fromUtf8("7/TOR - Precios Históricos"));
    ASSERT_EQ(historicos.size(), 2) << J(historicos);
    EXPECT_TRUE(historicos.at(0).startsWith(QStringLiteral("AC2|0,12"))) << J(historicos);
    EXPECT_TRUE(historicos.at(1).startsWith(QStringLiteral("AC1|0,14"))) << J(historicos);
    // Down stores the line.
    Tecla(Qt::Key_Down);
    EXPECT_TRUE(Esperar([&] { return J(Lineas("PrecioCompra, DtoLinea1, DtoCantidad")).find("0.12|5|2") != std::string::npos; }))
        << J(Lineas("Producto, PrecioCompra, DtoLinea1, DtoCantidad")) << J(messages);
    Tecla(Qt::Key_Escape);

    // ---- A reference no product has, on a new line: the question answered
    // "Sí" makes the product (the first code of the products' counter),
    // which the line takes.
    messages.clear();
    LineaNueva(grid, {QString::fromUtf8("Referencia Proveedor"), QStringLiteral("Cantidad")}, {QStringLiteral("CAJ-9"), QStringLiteral("3")});
    EXPECT_TRUE(messages.contains(QString::fromUtf8("¿No existe ningun producto de este Proveedor con la Referencia: CAJ-9\r\n¿Desea crearlo?")))
        << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, Referencia, PreveedorHabitual FROM Productos WHERE Empresa = %1 AND "
                                  "Referencia = 'CAJ-9'")
                       .arg(e)),
              QStringList{"00001|CAJ-9|CAJ-9|7"});
    EXPECT_TRUE(Lineas("Producto, Referencia, Cantidad").contains(QStringLiteral("00001|CAJ-9|3"))) << J(Lineas("Producto, Referencia"))
                                                                                                      << J(messages);

    // ---- The button of the screws' description: the text editor, " zincado"
    // typed at its end, its OK button; Down stores the line (and goes to the
    // next one).
    QString editado;
    KxWhenShown<QInputDialog>(form.get(), [&](QInputDialog* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        Tecla(Qt::Key_End, Qt::ControlModifier);
        Teclear(QStringLiteral(" zincado"));
        editado = d->textValue();
        auto* botones = d->findChild<QDialogButtonBox*>();
        QAbstractButton* ok = botones ? botones->button(QDialogButtonBox::Ok) : nullptr;
        ASSERT_NE(ok, nullptr);
        Clic(ok);
    });
    KxBotonCelda(grid, QString::fromUtf8("Descripción"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("TOR")));
    EXPECT_TRUE(Esperar([&] { return !editado.isEmpty(); })) << J(messages);
    Tecla(Qt::Key_Down);
    EXPECT_TRUE(Esperar([&] { return Lineas("Descripcion").contains(QStringLiteral("Tornillo 6 mm zincado")); }))
        << editado.toStdString() << J(Lineas("Descripcion"));

    // ---- The project's pop-up on the screws' line: "Ficha" (Ctrl+Space).
    messages.clear();
    EditorCelda(grid, QStringLiteral("TOR"), QStringLiteral("Proyecto"));
    Tecla(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(Esperar([this] { return messages.join(u'|').contains(QStringLiteral("TqzPY002")); })) << J(messages);
    Tecla(Qt::Key_Escape);

    EXPECT_EQ(Rows(QStringLiteral("SELECT Comprador FROM DocumentosComprasCab WHERE Empresa = %1").arg(e)), QStringList{"V1"});
}

} // namespace
