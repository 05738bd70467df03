// The purchase delivery notes as a new user types and finds them, through
// the menus, keys and clicks only, on a new database whose first company
// the program made, with a supplier, ten products priced in his tariff,
// an earlier note of his and the notes' counter written beforehand:
// "Compras > Albaranes > Entrar" ("Albarán Compra") takes a note of the
// supplier with ten lines typed by code and quantity, "Suma Importes"
// following each line stored; "Insertar" (Ctrl+Insert) puts a line between
// two; the button of a line's price opens "Precios Históricos", closed
// first without a row (the price stays) and then a row double clicked (the
// line takes its price); the button of a line's "Detalle" opens its window
// "Línea", where the humidity and impurities typed give the quality
// discount and an analysis is typed; "Facturar..." (Ctrl+F) asks the supplier's invoice
// in "Facturar Albarán Compras", invoices the note and shows the invoice in
// "Factura Compras", left without posting it; "Compras > Albaranes >
// Buscar" ("Buscar Albaranes Compras") finds the note by two words of the
// supplier's name and by the supplier's code, and its row opens the note.
// A second walk moves between three notes of different states: the actions
// follow the note shown and moving past the last one leaves it shown. The
// pictures of the windows are saved and checked.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxMoney.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV301.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302C.h"
#include "purchases/ui/qzPV302D.h"
#include "purchases/ui/qzPV302H.h"
#include "purchases/ui/qzPV402.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }
Money M(const QString& texto) { return Money::FromSqlText(texto).value_or(Money()); }

// The ten products: code, name, the supplier's price and the quantity typed.
struct TProductoNota {
    const char *Codigo, *Nombre, *Precio, *Cantidad;
};
const TProductoNota kProductos[] = {
    {"P01", "Folios A4", "2.5", "4"},      {"P02", "Sobres", "0.75", "10"},    {"P03", "Grapas", "1.2", "5"},
    {"P04", "Carpetas", "3.1", "2"},       {"P05", "Rotuladores", "0.95", "12"}, {"P06", "Tinta negra", "18", "1"},
    {"P07", "Cinta adhesiva", "1.35", "3"}, {"P08", "Clips", "0.4", "20"},      {"P09", "Archivadores", "4.25", "2"},
    {"P10", "Etiquetas", "6.6", "3"},
};

class PurchaseNotesMenu : public KxDatedMenuWalk {
protected:
    PurchaseNotesMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // Supplier 7 with the ten products in his tariff; his earlier note
    // AC-H1 (February: P01 at 2.10 less 5 %); the notes' counter of series
    // A; the company's business group.
    void Datos()
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("GrupoContableNego"), QStringLiteral("General"));
        masters::LoadActiveCompanySettings(form->Connection());
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, RegimenIVA, FormaPago, FacturarA) VALUES "
                            "(%1, 7, 'Papeles del Norte', 0, 'Contado', 7)")
                 .arg(e));
        for (const TProductoNota& p : kProductos) {
            Productos({{p.Codigo, p.Nombre, "Normal", "9"}});
            Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, TCDto1, TCDto2) VALUES "
                                "(%1, '%2', 7, %3, 0, 0)")
                     .arg(e)
                     .arg(QLatin1String(p.Codigo), QLatin1String(p.Precio)));
        }
        Exec(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (%1, 'PROTEINA', 1)").arg(e));
        Exec(QStringLiteral("DELETE FROM Contadores WHERE Empresa = %1 AND Codigo = 5").arg(e));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 5, 1, %2, 'AC0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, ComProveedor, FrarProveedor, ComNombre, "
                            "Almacen, FormaPago, Centro) VALUES (%1, 'AC-H1', 1, %2, 1, 7, 7, 'Papeles del Norte', 'Central', 'Contado', '%3')")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 2, 20)), Session().CurrentCentre));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, Cantidad, "
                            "CantAFacturar, PrecioCompra, DtoLinea1, DtoLinea2, DtoCantidad, Importe, TipoIVA, GrupoContable) VALUES "
                            "(%1, 'AC-H1', 10000, 'P01', 'Folios A4', 'Central', 50, 50, 50, 2.10, 5, 0, 0, 99.75, 'Normal', 'General')")
                 .arg(e));
    }
    QStringList Lineas(const QString& numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM AlbaranesComprasLin WHERE Empresa = %2 AND Numero = '%3' ORDER BY Linea")
                        .arg(QLatin1String(campos))
                        .arg(e)
                        .arg(numero));
    }
    // Money as the window shows it: two decimals, a decimal comma.
    static QString Dinero(const Money& m) { return m.Format(2); }
    static void Foto(QWidget* w, QMdiSubWindow* sub, const char* nombre, const QStringList& textos)
    {
        if (sub) sub->resize(1200, 640);
        QApplication::processEvents();
        EXPECT_TRUE(KxSaveCheckedShot(sub ? static_cast<QWidget*>(sub) : w, KxTestFilePath(QString::fromLatin1(nombre)), textos));
    }
};

TEST_F(PurchaseNotesMenu, ANoteOfTenLinesIsTypedItsSumFollowsEachLineAndItIsFound)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    // Asked whether to review a product's sale price after its cost
    // changed, the user answers "No".
    const TkxOptionsPresenter opciones = SetOptionsPresenter([this](const TkxOptionsRequest& r) {
        messages << r.message;
        return r.message.contains(QStringLiteral("Revisar Precio Venta")) ? 1 : r.optionIndex;
    });
    struct Reponer {
        TkxOptionsPresenter o;
        ~Reponer() { SetOptionsPresenter(o); }
    } reponer{opciones};

    auto* w = dynamic_cast<purchases::TqzPV302*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    QPointer<purchases::TqzPV302> ventana(w);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Albarán Compra"));

    // ---- F6, the note's date and the supplier.
    TkxMaskDBEdit* proveedor = Campo(w, QStringLiteral("ComProveedor"));
    ASSERT_NE(proveedor, nullptr);
    Clic(proveedor->Editor());
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Fecha"), QStringLiteral("10-03-2026"));
    Escribir(w, QStringLiteral("ComProveedor"), QStringLiteral("7"));
    EXPECT_EQ(Muestra(w, QStringLiteral("ComNombre")), QStringLiteral("Papeles del Norte")) << J(messages);

    // ---- Ten lines, each stored with Down: the sum under the lines
    // follows each one.
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));
    Money suma;
    QStringList esperadas;
    for (const TProductoNota& p : kProductos) {
        TabHasta(grid, QStringLiteral("Producto"));
        Teclear(QLatin1String(p.Codigo));
        TabHasta(grid, QStringLiteral("Cantidad"));
        Teclear(QLatin1String(p.Cantidad));
        Tecla(Qt::Key_Down);
        const Money importe = M(QLatin1String(p.Precio)) * M(QLatin1String(p.Cantidad));
        suma += importe;
        esperadas << QStringLiteral("%1|%2|%3|%4")
                         .arg(QLatin1String(p.Codigo), QLatin1String(p.Cantidad), QLatin1String(p.Precio), importe.ToSqlText());
        EXPECT_TRUE(Esperar([&] { return Muestra(w, QStringLiteral("SumaImportes")) == Dinero(suma); }))
            << p.Codigo << " " << Muestra(w, QStringLiteral("SumaImportes")).toStdString() << " " << J(messages);
    }
    Tecla(Qt::Key_Escape);
    const QString numero = w->Numero();
    EXPECT_EQ(numero, QStringLiteral("AC0001")) << J(messages);
    EXPECT_EQ(J(Lineas(numero, "Producto, Cantidad, PrecioCompra, Importe")), J(esperadas)) << J(messages);
    Foto(w, w->SubWindow(), "VURaru_albaran_compra_PV302.png", {QStringLiteral("Papeles del Norte"), QStringLiteral("Etiquetas"),
                                                                  Dinero(suma)});

    // ---- "Insertar" (Ctrl+Insert) on the second line: a line between the
    // first two, typed and stored.
    ASSERT_GE(ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P02")), 0);
    Tecla(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(Esperar([&] { return Lineas(numero, "Linea").contains(QStringLiteral("15000")); })) << J(Lineas(numero, "Linea"))
                                                                                                 << J(messages);
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P08"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("5"));
    // Down stores it and moves to the next line.
    Tecla(Qt::Key_Down);
    ASSERT_FALSE(ventana.isNull());
    suma += M(QStringLiteral("2"));
    EXPECT_TRUE(Esperar([&] { return Lineas(numero, "Producto").mid(0, 3) == QStringList{"P01", "P08", "P02"}; }))
        << J(Lineas(numero, "Linea, Producto")) << J(messages);
    EXPECT_TRUE(Esperar([&] { return Muestra(w, QStringLiteral("SumaImportes")) == Dinero(suma); })) << J(messages);

    // ---- "Precios Históricos" from the price's button: closed without a
    // row the line keeps its price; a row double clicked gives it its own.
    const int folios = ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P01"));
    ASSERT_GE(folios, 0);
    QString titulo;
    KxWhenShown<purchases::TqzPV302H>(form.get(), [&](purchases::TqzPV302H* h) {
        Esperar([&] { return Rejilla(h, QStringLiteral("Precio")) != nullptr; });
        titulo = h->Title();
        QTest::keyClick(h, Qt::Key_Escape);
        if (h->isVisible()) h->close();
    });
    KxBotonCelda(grid, QStringLiteral("Precio"), folios);
    EXPECT_TRUE(Esperar([&] { return !titulo.isEmpty(); })) << J(messages);
    EXPECT_EQ(titulo, QString::fromUtf8("7/P01 - Precios Históricos"));
    ASSERT_FALSE(ventana.isNull());
    EXPECT_EQ(Lineas(numero, "PrecioCompra, DtoLinea1").value(0), QStringLiteral("2.5|0"));
    QStringList historicos;
    KxWhenShown<purchases::TqzPV302H>(form.get(), [&](purchases::TqzPV302H* h) {
        TkxBaseDBGrid* g = nullptr;
        Esperar([&] { return (g = Rejilla(h, QStringLiteral("Precio"))) && g->model() && g->model()->rowCount() == 2; });
        ASSERT_NE(g, nullptr);
        historicos = KxFilasRejilla(g, {QString::fromUtf8("Nº Albarán"), QStringLiteral("Precio"), QStringLiteral("% Dto. 1")});
        h->resize(1200, 300);
        EXPECT_TRUE(KxSaveCheckedShot(h, KxTestFilePath(QStringLiteral("VURaru_precios_historicos_albaran_PV302H.png")),
                                      {QStringLiteral("AC-H1")}));
        DobleClicFila(g, QString::fromUtf8("Nº Albarán"), QStringLiteral("AC-H1"));
    });
    KxBotonCelda(grid, QStringLiteral("Precio"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P01")));
    EXPECT_TRUE(Esperar([&] { return !historicos.isEmpty(); })) << J(messages);
    // Newest first: this note's own line, then the earlier note's.
    ASSERT_EQ(historicos.size(), 2) << J(historicos);
    EXPECT_TRUE(historicos.value(0).startsWith(numero + QStringLiteral("|2,50"))) << J(historicos);
    EXPECT_TRUE(historicos.value(1).startsWith(QStringLiteral("AC-H1|2,10|5"))) << J(historicos);
    // Down stores the line.
    Tecla(Qt::Key_Down);
    ASSERT_FALSE(ventana.isNull());
    EXPECT_TRUE(Esperar([&] { return Lineas(numero, "PrecioCompra, DtoLinea1").value(0) == QStringLiteral("2.1|5"); }))
        << J(Lineas(numero, "Producto, PrecioCompra, DtoLinea1")) << J(messages);
    // 4 at 2.10 less 5 % instead of 4 at 2.50.
    suma += M(QStringLiteral("7.98")) - M(QStringLiteral("10"));
    EXPECT_TRUE(Esperar([&] { return Muestra(w, QStringLiteral("SumaImportes")) == Dinero(suma); })) << J(messages);

    // ---- The line window from the folios' "Detalle" button: humidity 14
    // and impurities 2 over a tolerance of 13 take 3 % off the quantity to
    // invoice; an analysis typed in its grid. Closed, the note stores it.
    QString linea;
    KxWhenShown<purchases::TqzPV302D>(form.get(), [&](purchases::TqzPV302D* d) {
        linea = d->Title();
        for (const auto& [campo, texto] : {std::pair{"Humeded", "14"}, std::pair{"Impurezas", "2"}, std::pair{"ToleranciaHumedImpur", "13"}})
            Escribir(d, QString::fromLatin1(campo), QString::fromLatin1(texto));
        TkxBaseDBGrid* analisis = Rejilla(d, QString::fromUtf8("Análisis"));
        ASSERT_NE(analisis, nullptr);
        TeclearLineas(analisis, {QString::fromUtf8("Análisis"), QStringLiteral("Valor")}, {{QStringLiteral("PROTEINA"), QStringLiteral("11,5")}});
        if (auto* sub = d->SubWindow()) sub->resize(1000, 460);
        d->resize(1000, 460);
        EXPECT_TRUE(KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("VURaru_linea_albaran_compra_PV302D.png")),
                                      {QStringLiteral("Folios A4"), QStringLiteral("PROTEINA")}));
        Tecla(Qt::Key_Escape);
        if (d->isVisible()) d->close();
    });
    KxBotonCelda(grid, QStringLiteral("Detalle"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P01")));
    EXPECT_TRUE(Esperar([&] { return !linea.isEmpty(); })) << J(messages);
    EXPECT_EQ(linea, QString::fromUtf8("Línea"));
    EXPECT_TRUE(Esperar([&] { return Lineas(numero, "PorcDtoHumedImpur").value(0) == QStringLiteral("3"); }))
        << J(Lineas(numero, "Producto, Humeded, Impurezas, ToleranciaHumedImpur, PorcDtoHumedImpur, CantAFacturar")) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT AlbaranLinea, Analisis, Valor FROM AlbaranesComprasLinAnalisis WHERE Empresa = %1 AND "
                                  "AlbaranNumero = '%2'")
                       .arg(e)
                       .arg(numero)),
              QStringList{"10000|PROTEINA|11.5"});
    suma = M(QStringLiteral("0"));
    for (const QString& importe : Lineas(numero, "Importe")) suma += M(importe);

    // ---- "Facturar..." (Ctrl+F): the supplier's invoice asked, the note
    // invoiced and "Factura Compras" shown on the new invoice; left with Esc,
    // the question whether to post it answered "No".
    messages.clear();
    const TkxMessagePresenter anterior = SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        if (r.message == QStringLiteral("¿Desea Contabilizar esta Factura?")) return int(mrNo);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });
    struct ReponerMensajes {
        TkxMessagePresenter p;
        ~ReponerMensajes() { SetMessagePresenter(p); }
    } reponerMensajes{anterior};
    QString facturar;
    KxWhenShown<purchases::TqzPV302C>(form.get(), [&](purchases::TqzPV302C* c) {
        facturar = c->Title();
        const std::pair<const char*, const char*> filas[] = {{"Numero Factura", "F-2026/31"}, {"Fecha Factura", "31-03-2026"}};
        for (const auto& [caption, texto] : filas) {
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* n = FilaTitulada(c, QString::fromLatin1(caption), &hoja);
            ASSERT_NE(n, nullptr) << caption;
            EscribirFila(hoja, n, QString::fromLatin1(texto));
        }
        Clic(Boton(c, QStringLiteral("Aceptar")));
    });
    QString factura;
    KxWhenShown<purchases::TqzPV402>(form.get(), [&](purchases::TqzPV402* f) {
        factura = f->Numero();
        CerrarConEsc(f);
    });
    Clic(Campo(w, QStringLiteral("ComNombre"))->Editor());
    Tecla(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Esperar([&] { return !facturar.isEmpty(); })) << J(messages);
    EXPECT_EQ(facturar, QString::fromUtf8("Facturar Albarán Compras"));
    EXPECT_TRUE(Esperar([&] { return !factura.isEmpty(); })) << J(messages);
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Desea Contabilizar esta Factura?"))) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, NumFactura FROM AlbaranesComprasCab WHERE Empresa = %1 AND Numero = '%2'").arg(e).arg(numero)),
              QStringList{QStringLiteral("2|") + factura});
    EXPECT_EQ(Rows(QStringLiteral("SELECT FraProveedor, Estado FROM FacturasCompras WHERE Empresa = %1 AND Numero = '%2'").arg(e).arg(factura)),
              QStringList{QStringLiteral("F-2026/31|1")});

    // ---- "Compras > Albaranes > Buscar": two words of the supplier's name,
    // then his code.
    CerrarVentana(form.get(), w);
    auto* buscar = dynamic_cast<purchases::TqzPV301*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Buscar")));
    ASSERT_NE(buscar, nullptr) << J(messages);
    EXPECT_EQ(buscar->Title(), QStringLiteral("Buscar Albaranes Compras"));
    const auto buscarTexto = [&](const QString& texto) {
        Clic(buscar->edtTexto);
        Tecla(Qt::Key_End);
        Tecla(Qt::Key_Home, Qt::ShiftModifier);
        Teclear(texto);
        Tecla(Qt::Key_Return);
        TkxBaseDBGrid* g = nullptr;
        Esperar([&] { return (g = Rejilla(buscar, QString::fromUtf8("Nº Albarán"))) && g->model() && g->model()->rowCount() > 0; });
        return g ? KxFilasRejilla(g, {QString::fromUtf8("Nº Albarán"), QStringLiteral("Suma Importes")}) : QStringList();
    };
    EXPECT_EQ(buscarTexto(QStringLiteral("papel nor")), (QStringList{numero + u'|' + Dinero(suma), QStringLiteral("AC-H1|99,75")}));
    EXPECT_EQ(buscarTexto(QStringLiteral("7")).size(), 2);
    Foto(buscar, buscar->SubWindow(), "VURaru_buscar_albaranes_compras_PV301.png", {numero, QStringLiteral("Papeles del Norte")});
    // Its row double clicked opens the note.
    TkxBaseDBGrid* filas = Rejilla(buscar, QString::fromUtf8("Nº Albarán"));
    ASSERT_NE(filas, nullptr);
    DobleClicFila(filas, QString::fromUtf8("Nº Albarán"), numero);
    EXPECT_TRUE(Esperar([&] {
        auto* abierta = dynamic_cast<purchases::TqzPV302*>(Activa(form.get()));
        return abierta && abierta->Numero() == numero;
    })) << J(messages);
}

TEST_F(PurchaseNotesMenu, TheActionsFollowTheNoteShownAndMovingPastTheLastOneKeepsIt)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    // N1 in edition, N2 edited, N3 invoiced (AC-H1 before them, edited).
    for (const auto& [numero, estado] : {std::pair{"N1", 0}, std::pair{"N2", 1}, std::pair{"N3", 2}})
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, ComProveedor, FrarProveedor, ComNombre, "
                            "Almacen, FormaPago, Centro) VALUES (%1, '%2', 1, %3, %4, 7, 7, 'Papeles del Norte', 'Central', 'Contado', '%5')")
                 .arg(e)
                 .arg(QLatin1String(numero), Fecha(QDate(2026, 3, 1)))
                 .arg(estado)
                 .arg(Session().CurrentCentre));
    messages.clear();
    auto* w = dynamic_cast<purchases::TqzPV302*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    // Ctrl+End in the number: the last note, N3.
    TkxMaskDBEdit* numero = Campo(w, QStringLiteral("Numero"));
    ASSERT_NE(numero, nullptr);
    Clic(numero->Editor());
    Tecla(Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(Esperar([&] { return w->Numero() == QStringLiteral("N3"); })) << w->Numero().toStdString() << J(messages);
    const struct {
        const char* Numero;
        bool Facturar, Insertar, CambiarSerie;
    } pasos[] = {{"N3", false, false, false}, {"N2", true, false, true}, {"N1", true, true, true}};
    for (const auto& p : pasos) {
        EXPECT_TRUE(Esperar([&] { return w->Numero() == QLatin1String(p.Numero); })) << w->Numero().toStdString();
        EXPECT_EQ(w->actFacturar->isEnabled(), p.Facturar) << p.Numero;
        EXPECT_EQ(w->actInsertar->isEnabled(), p.Insertar) << p.Numero;
        EXPECT_EQ(w->actCrearDesdePendientes->isEnabled(), p.Insertar) << p.Numero;
        EXPECT_EQ(w->actCambiarSerie->isEnabled(), p.CambiarSerie) << p.Numero;
        // PageUp: the note before.
        Clic(Campo(w, QStringLiteral("Numero"))->Editor());
        Tecla(Qt::Key_PageUp);
    }
    EXPECT_TRUE(Esperar([&] { return w->Numero() == QStringLiteral("AC-H1"); })) << w->Numero().toStdString();
    // Past the first one: it stays (a beep), and past the last one too.
    Clic(Campo(w, QStringLiteral("Numero"))->Editor());
    Tecla(Qt::Key_PageUp);
    EXPECT_EQ(w->Numero(), QStringLiteral("AC-H1"));
    Tecla(Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(Esperar([&] { return w->Numero() == QStringLiteral("N3"); })) << w->Numero().toStdString();
    Tecla(Qt::Key_PageDown);
    EXPECT_EQ(w->Numero(), QStringLiteral("N3"));
    EXPECT_TRUE(messages.isEmpty()) << J(messages);
}

} // namespace
