// A customs deposit as a user works it, through the menus, keys and clicks
// only, on a new database whose first company the program made:
// "Almacén > Depositos Aduana > Entrar" opens "Depositos Aduana"; F6 starts
// a deposit of customer 1 whose number Ctrl+Space ("Asignar Automático")
// draws from counter 26, two batches are entered (one still to inspect,
// then inspected) and the panel beside the lines shows the sum of the
// amounts and the edited line's product figures; the number's pop-up
// offers "Asignar Automático" no more and opens "Contadores..."; the
// "Cliente" and "Producto" menus open the customer's and the product's
// cards (a window the program lacks named in its message), and so does
// Ctrl+Space in the customer's field and the line's product; an exit beyond
// its batch's stock is refused and one within it accepted; "Facturar..." shows "Facturar Deposito" with the
// storage of 45 days (3 fortnights) and writes the delivery note with the
// deposit charges and the storage; closing is refused while a batch holds
// stock and accepted once it is empty; "Buscar" finds the deposit. Each
// window's picture is checked and saved.
#include "app/ui/stockWalkSupport.h"
#include "customs/ui/qzPR601.h"
#include "customs/ui/qzPR601A.h"
#include "customs/ui/qzPR601C.h"
#include "customs/ui/qzPR601E.h"
#include "framework/data/kxDCForms.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "customs/ui/qzPR610.h"
#include "customs/ui/qzPR652.h"
#include "masters/ui/qzGN031.h"
#include "products/ui/qzPR002.h"
#include "sales/ui/qzVE002.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulFind.h"
#include "support/ui/kxTestShots.h"

#include <QLineEdit>
#include <QPointer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRadioButton>

using namespace kxpaseo;
using customs::TFacturacionDeposito;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class CustomsDepositMenu : public KxStockMenuWalk {
protected:
    void SetUp() override
    {
        KxStockMenuWalk::SetUp();
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }
    QStringList Lineas(const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM DepositoAlmacenLin WHERE Empresa = %2 ORDER BY Linea").arg(QLatin1String(campos)).arg(e));
    }
    // The next question with options answered with the option that reads
    // `opcion`, clicked, then "Aceptar"; its message kept.
    void Responder(const QString& opcion)
    {
        Cuando<QDialog>(
            form.get(), [](QDialog* d) { return d->findChild<QRadioButton*>(QStringLiteral("rbt0")) != nullptr; },
            [this, opcion](QDialog* d) {
                QTest::qWait(50);
                auto* label = d->findChild<QLabel*>(QStringLiteral("Message"));
                preguntas << (label ? label->text() : QString());
                // From the option checked as it opens to the one wanted, with the arrow keys.
                int marcada = -1, buscada = -1;
                for (int i = 0; QRadioButton* b = d->findChild<QRadioButton*>(QStringLiteral("rbt%1").arg(i)); ++i) {
                    if (b->isChecked()) marcada = i;
                    if (b->text().remove(u'&').trimmed() == opcion) buscada = i;
                }
                for (; marcada >= 0 && buscada >= 0 && marcada != buscada; marcada += marcada < buscada ? 1 : -1)
                    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, marcada < buscada ? Qt::Key_Down : Qt::Key_Up);
                for (QPushButton* ok : d->findChildren<QPushButton*>())
                    if (ok->text().remove(u'&') == QLatin1String("Aceptar")) {
                        Clic(ok);
                        return;
                    }
            });
    }
    // A line typed in the grid: the columns' texts in order, then Down.
    void Linea(QWidget* w, const QList<std::pair<const char*, QString>>& celdas)
    {
        ASSERT_TRUE(vivo) << "la ventana se cerró; " << J(messages) << " " << J(Lineas("Linea, Partida"));
        for (const auto& [columna, texto] : celdas) {
            TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Partida"));
            ASSERT_NE(grid, nullptr);
            TabHasta(grid, QString::fromUtf8(columna));
            Teclear(texto);
        }
        Tecla(Qt::Key_Down);
        QTest::qWait(100);
    }
    void Visualizar(TkxModuleLinesReport* w) { VisualizarInforme(form.get(), w); }
    void Opcion(TkxModuleLinesReport* w, const char* caption, const QString& texto) { OpcionInforme(w, caption, texto); }
    QString Pdf(TkxModuleLinesReport* w, const QString& pdf) { return PdfInforme(form.get(), w, pdf); }
    QStringList preguntas;
    QPointer<QWidget> vivo;
};

TEST_F(CustomsDepositMenu, ADepositEnteredInspectedInvoicedWithStorageAndClosed)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    ClienteContado("Aduanas del Sur", 0);
    Productos({{"CAF", "Cafe en grano", "Normal", "0"}, {"DEP", "Gastos deposito", "Normal", "0"},
               {"ALQ", "Almacenaje quincena", "Normal", "0"}});
    // The coffee's reference, category and comment; 150 of it at P-12 in
    // every warehouse of the company (its general stock, not the deposit's).
    Exec(QStringLiteral("UPDATE Productos SET Referencia = 'REF-CAF', Categoria = 'GRANO', Comentario = 'Cafe de Colombia' "
                        "WHERE Empresa = %1 AND Codigo = 'CAF'")
             .arg(e));
    for (const QString& almacen : Rows(QStringLiteral("SELECT Codigo FROM Almacenes WHERE Empresa = %1").arg(e))) {
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion) VALUES (%1, 'CAF', '%2', 'P-12')")
                 .arg(e)
                 .arg(almacen));
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen, Recalcular) "
                            "VALUES (%1, 'CAF', '%2', 0, 150, 150, 0, 1)")
                 .arg(e)
                 .arg(almacen));
    }

    auto* w = dynamic_cast<customs::TqzPR601*>(
        Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Depositos Aduana"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Depositos Aduana"));
    vivo = w;
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("VenCliente"), QStringLiteral("1"));
    EXPECT_EQ(Muestra(w, QStringLiteral("VenNombre")), QStringLiteral("Aduanas del Sur"));
    // Ctrl+Space in the number: "Asignar Automático" draws it.
    Clic(Campo(w, QStringLiteral("Numero"))->Editor());
    Tecla(Qt::Key_Space, Qt::ControlModifier);
    const QString asignado = Muestra(w, QStringLiteral("Numero"));
    EXPECT_FALSE(asignado.isEmpty()) << J(messages);
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Partida"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));
    // Two batches entered 45 days before today: C1 still to inspect.
    Linea(w, {{"Fecha", QStringLiteral("24/01/2026")}, {"Producto", QStringLiteral("CAF")}, {"Partida", QStringLiteral("C1")},
                 {"Situación", QStringLiteral("Pdte. Revisar")}, {"Cantidad", QStringLiteral("120")}});
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    ASSERT_FALSE(numero.isEmpty()) << J(messages);
    // The deposit was saved with the number drawn, the one number counter
    // 26 gave.
    EXPECT_EQ(numero, asignado);
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero FROM DepositoAlmacenCab WHERE Empresa = %1").arg(e))), numero.toStdString());
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = %1 AND Codigo = 26").arg(e))), numero.toStdString());
    // C2's 30 declared at 2,00: an amount of 60,00.
    Linea(w, {{"Fecha", QStringLiteral("24/01/2026")}, {"Producto", QStringLiteral("CAF")}, {"Partida", QStringLiteral("C2")},
                 {"Situación", QStringLiteral("Revisado")}, {"Cantidad", QStringLiteral("30")}, {"Cantidad DUA", QStringLiteral("30")},
                 {"Precio", QStringLiteral("2")}});
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(J(Lineas("Linea, TipoMov, Partida, Situacion, Unidades, Importe")), "10000|0|C1|1|120|0|20000|0|C2|3|30|60") << J(messages);
    // C1 inspected.
    ClicFila(Rejilla(w, QStringLiteral("Partida")), QStringLiteral("Partida"), QStringLiteral("C1"));
    Linea(w, {{"Situación", QStringLiteral("Revisado")}});
    EXPECT_EQ(J(Lineas("Situacion")), "3|3") << J(messages);
    // Beside the lines: the sum of the amounts, and the figures of C1's
    // coffee in the deposit's warehouse as its edit began.
    const QStringList variables{QStringLiteral("SumaImportes"), QStringLiteral("StockActual"), QStringLiteral("Ubicacion"),
                                QStringLiteral("ReferenciaProducto"), QStringLiteral("CategoriaProducto"), QStringLiteral("ComentarioProducto")};
    QStringList panel;
    for (const QString& campo : variables) panel << Muestra(w, campo);
    EXPECT_EQ(J(panel), "60,00|150|P-12|REF-CAF|GRANO|Cafe de Colombia");

    // The number's pop-up on the saved deposit: "Asignar Automático"
    // greyed; "Contadores..." opens the counters.
    bool gris = false;
    EXPECT_FALSE(MenuCampo(w, QStringLiteral("Numero"), QString::fromUtf8("Asignar Automático"), &gris));
    EXPECT_TRUE(gris);
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), numero);
    EXPECT_EQ(TituloAlAbrir<masters::TqzGN031>(form.get(), [w] { EXPECT_TRUE(MenuCampo(w, QStringLiteral("Numero"), QStringLiteral("Contadores..."))); }),
              QStringLiteral("Contadores"))
        << J(messages);
    ActivarVentana(form.get(), w);
    // "Cliente > Ficha": the customer's card on customer 1; "Producto >
    // Ficha" on the current line's coffee; "Cliente > Consumo Ventas" names
    // the window the program lacks.
    MenuVentanaDe(w, QStringLiteral("Cliente"), QStringLiteral("Ficha"));
    auto* cliente = dynamic_cast<sales::TqzVE002*>(Activa(form.get()));
    ASSERT_NE(cliente, nullptr) << J(messages);
    EXPECT_EQ(Muestra(cliente, QStringLiteral("Nombre")), QStringLiteral("Aduanas del Sur"));
    CerrarVentana(form.get(), cliente);
    ActivarVentana(form.get(), w);
    MenuVentanaDe(w, QStringLiteral("Producto"), QStringLiteral("Ficha"));
    auto* producto = dynamic_cast<products::TqzPR002*>(Activa(form.get()));
    ASSERT_NE(producto, nullptr) << J(messages);
    EXPECT_EQ(Muestra(producto, QStringLiteral("Nombre")), QStringLiteral("Cafe en grano"));
    CerrarVentana(form.get(), producto);
    ActivarVentana(form.get(), w);
    messages.clear();
    MenuVentanaDe(w, QStringLiteral("Cliente"), QStringLiteral("Consumo Ventas"));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "No se encontró la Clase TqzVE002C");
    ActivarVentana(form.get(), w);
    // The fields' pop-ups hold the same items: Ctrl+Space ("Ficha", their
    // default) in the customer's field and in the line's product cell.
    Clic(Campo(w, QStringLiteral("VenCliente"))->Editor());
    Tecla(Qt::Key_Space, Qt::ControlModifier);
    cliente = dynamic_cast<sales::TqzVE002*>(Activa(form.get()));
    ASSERT_NE(cliente, nullptr) << J(messages);
    EXPECT_EQ(Muestra(cliente, QStringLiteral("Nombre")), QStringLiteral("Aduanas del Sur"));
    CerrarVentana(form.get(), cliente);
    ActivarVentana(form.get(), w);
    ClicFila(Rejilla(w, QStringLiteral("Partida")), QStringLiteral("Partida"), QStringLiteral("C2"));
    TabHasta(Rejilla(w, QStringLiteral("Partida")), QStringLiteral("Producto"));
    Tecla(Qt::Key_Space, Qt::ControlModifier);
    producto = dynamic_cast<products::TqzPR002*>(Activa(form.get()));
    ASSERT_NE(producto, nullptr) << J(messages);
    EXPECT_EQ(Muestra(producto, QStringLiteral("Nombre")), QStringLiteral("Cafe en grano"));
    CerrarVentana(form.get(), producto);
    ActivarVentana(form.get(), w);

    // An exit of 150 of C1, which holds 120: refused, nothing kept.
    messages.clear();
    ClicFila(Rejilla(w, QStringLiteral("Partida")), QStringLiteral("Partida"), QStringLiteral("C2"));
    Tecla(Qt::Key_Down);
    Linea(w, {{"Tipo Mov.", QStringLiteral("Salida")}, {"Producto", QStringLiteral("CAF")}, {"Partida", QStringLiteral("C1")},
                 {"Cantidad", QStringLiteral("150")}, {"Destinatario", QStringLiteral("7")}});
    EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("Stock Insuficiente para la salida de la Partida: C1"))) << J(messages);
    Tecla(Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(Lineas("Linea").size(), 2) << J(messages);
    Tecla(Qt::Key_Down);
    // 120 of C1 go out, typed positive, kept negative.
    messages.clear();
    Linea(w, {{"Tipo Mov.", QStringLiteral("Salida")}, {"Producto", QStringLiteral("CAF")}, {"Partida", QStringLiteral("C1")},
                 {"Cantidad", QStringLiteral("120")}, {"Destinatario", QStringLiteral("7")}});
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(J(Lineas("TipoMov, Partida, Unidades")), "0|C1|120|0|C2|30|1|C1|-120") << J(messages);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr601_walk_deposito.png")),
                      {QStringLiteral("Aduanas del Sur"), QStringLiteral("Cafe en grano"), QStringLiteral("Salida"), QStringLiteral("Suma Importes"),
                       QStringLiteral("60,00"), QStringLiteral("REF-CAF")});

    // "Facturar..." on the exit: "Facturar Deposito" proposes the deposit
    // charges (the batch's first exit) and 3 fortnights of 120 units; the
    // products typed, "Aceptar".
    ClicFila(Rejilla(w, QStringLiteral("Partida")), QStringLiteral("Tipo Mov."), QStringLiteral("Salida"));
    QStringList propuesta;
    Cuando<customs::TqzPR601A>(form.get(), [](customs::TqzPR601A*) { return true; }, [&](customs::TqzPR601A* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        const TFacturacionDeposito p = d->Datos();
        propuesta << p.AlmacenajeCant.ToSqlText() << p.AlmacenajeQuincenas.ToSqlText() << p.AlmacenajePrecio.ToSqlText()
                  << (p.FacturarGastos ? QStringLiteral("gastos") : QStringLiteral("sin gastos"));
        EscribirFila(d->OptionSheet, d->OptionSheet->NodeByName(QStringLiteral("DepositoCodigo")), QStringLiteral("DEP"));
        EscribirFila(d->OptionSheet, d->OptionSheet->NodeByName(QStringLiteral("AlmacenajeCodigo")), QStringLiteral("ALQ"));
        KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("pr601a_walk_facturar.png")),
                          {QStringLiteral("Gastos Deposito"), QStringLiteral("Gastos Almacenaje"), QStringLiteral("Quincenas")});
        Pulsar(d, QStringLiteral("Aceptar"));
    });
    MenuVentana(w, QStringLiteral("Facturar..."));
    Esperar([&] { return !Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin WHERE Empresa = %1").arg(e)).contains(QStringLiteral("0")); });
    QTest::qWait(200);
    EXPECT_EQ(J(propuesta), "120|3|2.7|gastos");
    const QStringList notas = Rows(QStringLiteral("SELECT Numero, NumPedido, SuReferencia FROM AlbaranesVentasCab WHERE Empresa = %1").arg(e));
    ASSERT_EQ(notas.size(), 1) << J(messages);
    const QString albaran = notas.first().section(u'|', 0, 0);
    EXPECT_EQ(notas.first().section(u'|', 1), numero + QStringLiteral("|C1"));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Producto, Descripcion, Unidades, PrecioVenta FROM AlbaranesVentasLin WHERE Empresa = %1 "
                                    "AND Producto IS NOT NULL ORDER BY Linea")
                         .arg(e))),
              "DEP|Gastos deposito|120|0.01|ALQ|Almacenaje quincena|120|8.1");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Descripcion FROM AlbaranesVentasLin WHERE Empresa = %1 AND Descripcion LIKE '%%days%%'").arg(e))),
              "2,7 * 3 (15 days) = 8,10");
    EXPECT_EQ(J(Lineas("Albaran")), (albaran + "|<null>|" + albaran).toStdString());
    // The delivery-note window opened on it is closed.
    if (QWidget* nota = Activa(form.get()); nota && nota != w) CerrarVentana(form.get(), nota);
    ActivarVentana(form.get(), w);

    // Closing while C2 holds 30: refused naming it; after its exit, closed.
    messages.clear();
    Responder(QStringLiteral("Si"));
    MenuVentana(w, QStringLiteral("Cerrar..."));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "No es posible cerrar este deposito porque el stock de la partida: C2 no es cero.")
        << J(preguntas) << " activa: " << (Activa(form.get()) ? Activa(form.get())->windowTitle().toStdString() : "-");
    EXPECT_EQ(J(preguntas), "¿Confirma el Cierre del Deposito?");
    grid = Rejilla(w, QStringLiteral("Partida"));
    ClicFila(Rejilla(w, QStringLiteral("Partida")), QStringLiteral("Tipo Mov."), QStringLiteral("Salida"));
    Tecla(Qt::Key_Down);
    Linea(w, {{"Tipo Mov.", QStringLiteral("Salida")}, {"Producto", QStringLiteral("CAF")}, {"Partida", QStringLiteral("C2")},
                 {"Cantidad", QStringLiteral("30")}, {"Destinatario", QStringLiteral("7")}});
    Tecla(Qt::Key_Escape);
    messages.clear();
    Responder(QStringLiteral("Si"));
    MenuVentana(w, QStringLiteral("Cerrar..."));
    Esperar([&] { return Rows(QStringLiteral("SELECT Estado FROM DepositoAlmacenCab WHERE Empresa = %1").arg(e)).value(0) == QLatin1String("1"); });
    EXPECT_EQ(J(messages), "") << J(messages);
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QStringLiteral("Cerrado"));

    // "Buscar" finds it by its customer's name.
    auto* b = dynamic_cast<customs::TqzPR610*>(
        Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Depositos Aduana"), QStringLiteral("Buscar")));
    ASSERT_NE(b, nullptr) << J(messages);
    EXPECT_EQ(b->Title(), QStringLiteral("Buscar Depositos Aduana"));
    Teclear(QStringLiteral("Sur"));
    Tecla(Qt::Key_Return);
    TkxBaseDBGrid* resultados = Rejilla(b);
    ASSERT_NE(resultados, nullptr);
    Esperar([&] { return resultados->model() && resultados->model()->rowCount() > 0; });
    KxSaveCheckedShot(b, KxTestFilePath(QStringLiteral("pr610_walk_buscar.png")), {numero, QStringLiteral("Aduanas del Sur")});
}

// The deposits' inventory and movements, on deposits written as rows: a
// batch C1 in and out (0 left), C2 of 30 reviewed at 100,00 in a deposit at
// rate 1,1, C3 of 5 still to inspect, and a batch of another company; then
// the deposit window on a database that holds its first design.
TEST_F(CustomsDepositMenu, TheInventoryAndTheMovementsOfTheDeposits)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    ClienteContado("Aduanas del Sur", 0);
    Productos({{"CAF", "Cafe en grano", "Normal", "0"}});
    for (int empresa : {e, e + 1})
        Exec(QStringLiteral("INSERT INTO DepositoAlmacenCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, Cotizacion) "
                            "VALUES (%1, 'D1', 1, %2, 0, 1, 'Aduanas del Sur', 1.1)")
                 .arg(empresa)
                 .arg(Fecha(QDate(2026, 3, 2))));
    const struct {
        int empresa, linea, tipo, situacion;
        const char *partida, *unidades, *importe;
    } lineas[] = {{e, 10000, 0, 3, "C1", "120", "0"},   {e, 20000, 1, 0, "C1", "-120", "0"}, {e, 30000, 0, 3, "C2", "30", "100"},
                  {e, 40000, 0, 1, "C3", "5", "0"},     {e + 1, 10000, 0, 3, "X9", "7", "0"}};
    for (const auto& l : lineas)
        Exec(QStringLiteral("INSERT INTO DepositoAlmacenLin (Empresa, Numero, Linea, TipoMov, Fecha, Producto, Almacen, Partida, "
                            "Situacion, Cantidad, Unidades, CantidadDUA, Precio, Importe) VALUES (%1, 'D1', %2, %3, %4, 'CAF', 'ALM', '%5', "
                            "%6, %7, %7, %7, 0, %8)")
                 .arg(l.empresa)
                 .arg(l.linea)
                 .arg(l.tipo)
                 .arg(Fecha(QDate(2026, 3, 2)))
                 .arg(QLatin1String(l.partida))
                 .arg(l.situacion)
                 .arg(QLatin1String(l.unidades), QLatin1String(l.importe)));

    auto* w = dynamic_cast<customs::TqzPR652*>(
        Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Depositos Aduana"), QStringLiteral("Inventario")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Inventario Depositos"));
    Visualizar(w);
    const QStringList columnas{QStringLiteral("Inventario_Partida"), QStringLiteral("Inventario_Unidades"), QStringLiteral("Inventario_Importe")};
    EXPECT_EQ(J(LineasInforme(w->report, columnas)), "D|C2|30|100|D|C3|5|0|T||35|100") << J(messages);
    auto* vista = qobject_cast<QWidget*>(w->report->Preview());
    ASSERT_NE(vista, nullptr);
    if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
    EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr652_walk_inventario.png")), {QStringLiteral("Cafe en grano")}));
    CerrarVista(w->report->Preview());
    // "Mostrar Sin Stock": C1 with 0 too.
    Opcion(w, "Mostrar Sin Stock", QStringLiteral("Si"));
    Visualizar(w);
    EXPECT_EQ(J(LineasInforme(w->report, columnas)), "D|C1|0|0|D|C2|30|100|D|C3|5|0|T||35|100") << J(messages);
    CerrarVista(w->report->Preview());
    Opcion(w, "Mostrar Sin Stock", QStringLiteral("No"));
    // "Situación" Revisado: only the lines reviewed (the exit of C1 has none).
    Opcion(w, "Situación", QStringLiteral("Revisado"));
    Visualizar(w);
    EXPECT_EQ(J(LineasInforme(w->report, columnas)), "D|C1|120|0|D|C2|30|100|T||150|100") << J(messages);
    CerrarVista(w->report->Preview());
    QTemporaryDir dir;
    const QString texto = Pdf(w, dir.filePath(QStringLiteral("inventario.pdf")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Inventario Depositos"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cafe en grano"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("100,00"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("X9"))) << texto.toStdString();
    CerrarVentana(form.get(), w);

    // The movements: "Importe (DL)" is the amount at the deposit's rate.
    auto* m = dynamic_cast<customs::TqzPR631*>(
        Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Depositos Aduana"), QStringLiteral("Movimientos")));
    ASSERT_NE(m, nullptr) << J(messages);
    EXPECT_EQ(m->Title(), QStringLiteral("Movimientos de Depositos"));
    Visualizar(m);
    EXPECT_EQ(J(LineasInforme(m->report, {QStringLiteral("DepositoAlmacenLin_Partida"), QStringLiteral("_ImporteDL")})),
              "D|C1|0|D|C1|0|D|C2|110|D|C3|0|T||110")
        << J(messages);
    CerrarVista(m->report->Preview());
    CerrarVentana(form.get(), m);

    // The labels of deposit D2 (an entry of 3,4 units, one of none and an
    // exit of 2): its number typed in a new deposit loads it; Ctrl+I lists
    // 3 labels of the first line and none of the others; "PDF" writes them.
    Exec(QStringLiteral("INSERT INTO DepositoAlmacenCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, Cotizacion) "
                        "VALUES (%1, 'D2', 1, %2, 0, 1, 'Aduanas del Sur', 1)")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 2))));
    for (const auto& [linea, tipo, situacion, unidades, descripcion] :
         {std::tuple{10000, 0, 3, "3.4", "Cafe verde"}, std::tuple{20000, 0, 3, "0", "Sin unidades"}, std::tuple{30000, 1, 0, "-2", "Salida cafe"}})
        Exec(QStringLiteral("INSERT INTO DepositoAlmacenLin (Empresa, Numero, Linea, TipoMov, Fecha, Producto, Descripcion, Almacen, Partida, "
                            "Situacion, Cantidad, Unidades) VALUES (%1, 'D2', %2, %3, %4, 'CAF', '%5', 'ALM', 'C7', %6, %7, %7)")
                 .arg(e)
                 .arg(linea)
                 .arg(tipo)
                 .arg(Fecha(QDate(2026, 3, 2)))
                 .arg(QLatin1String(descripcion))
                 .arg(situacion)
                 .arg(QLatin1String(unidades)));
    // The database holds the window's first design, without the panel
    // beside the lines: changed by its user it stays as it is; as it was
    // shipped, the window opens with the panel.
    const QString inicial = customs::DisenoDepositoInicial(form->Connection());
    TkxDCFormStore disenos(form->Connection());
    disenos.Initialize();
    const auto diseno = [&disenos] {
        TkxDCFormStore::Design guardado;
        disenos.ReadDesign(QStringLiteral("TqzPR601"), QStringLiteral("Form"), 1, guardado);
        return guardado.Object;
    };
    const auto entrar = [&] {
        return dynamic_cast<customs::TqzPR601*>(
            Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Depositos Aduana"), QStringLiteral("Entrar")));
    };
    const QString cambiado = QString(inicial).replace(QStringLiteral("Width = 1100"), QStringLiteral("Width = 1000"));
    ASSERT_NE(cambiado, inicial);
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqzPR601"), QStringLiteral("Form"), cambiado, 1)) << disenos.LastError().toStdString();
    customs::TqzPR601* d = entrar();
    ASSERT_NE(d, nullptr) << J(messages);
    EXPECT_EQ(Campo(d, QStringLiteral("SumaImportes")), nullptr);
    EXPECT_TRUE(diseno() == cambiado) << "the changed design was replaced";
    CerrarVentana(form.get(), d);
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqzPR601"), QStringLiteral("Form"), inicial, 1)) << disenos.LastError().toStdString();
    d = entrar();
    ASSERT_NE(d, nullptr) << J(messages);
    EXPECT_NE(Campo(d, QStringLiteral("SumaImportes")), nullptr);
    EXPECT_TRUE(diseno() != inicial) << "the first design was kept";
    Tecla(Qt::Key_F6);
    Escribir(d, QStringLiteral("Numero"), QStringLiteral("D2"));
    EXPECT_EQ(Muestra(d, QStringLiteral("VenNombre")), QStringLiteral("Aduanas del Sur"));
    const QString etiquetas = KxTestFilePath(QStringLiteral("pr601e_walk_etiquetas.pdf"));
    QFile::remove(etiquetas);
    QStringList filas;
    KxWhenShown<customs::TqzPR601E>(form.get(), [&](customs::TqzPR601E* p) {
        Esperar([p] { return DelanteConTeclado(p); });
        if (TkxDataSheetNode* lineas = p->OptionSheet->FindNode(TkxModulePageLabels::MasterNodeName))
            for (int i = 0; i < lineas->ChildCount(); ++i)
                filas << lineas->Child(i)->GetCaption().trimmed() + u'=' + lineas->Child(i)->GetValue().ToString();
        KxSaveCheckedShot(p, KxTestFilePath(QStringLiteral("pr601e_walk_etiquetas.png")), {QStringLiteral("Cafe verde")});
        GuardarPdfComo(p, etiquetas);
        KxWhenShown<TkxPDFOptionsEmailReport>(p, [](TkxPDFOptionsEmailReport* m) {
            Esperar([m] { return DelanteConTeclado(m); });
            Tecla(Qt::Key_Escape);
        });
        Clic(Boton(p, QStringLiteral("PDF")));
        Esperar([&] { return QFileInfo::exists(etiquetas) || !messages.isEmpty(); }, 20000);
        QPointer<customs::TqzPR601E> guard(p);
        Esperar([p] { return DelanteConTeclado(p); });
        Tecla(Qt::Key_Escape);
        Esperar([&guard] { return !guard || !guard->isVisible(); });
        if (guard && guard->isVisible()) guard->close();
    });
    ActivarVentana(form.get(), d);
    messages.clear();
    Tecla(Qt::Key_I, Qt::ControlModifier);
    Esperar([&] { return QFileInfo::exists(etiquetas); }, 20000);
    EXPECT_EQ(J(filas), "Cafe verde=3") << J(messages);
    ASSERT_TRUE(QFileInfo::exists(etiquetas)) << J(messages);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), etiquetas, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString textoEtiquetas = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("Cafe verde")), 3) << textoEtiquetas.toStdString();
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("Salida cafe")), 0) << textoEtiquetas.toStdString();
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("Sin unidades")), 0) << textoEtiquetas.toStdString();

    // Ctrl+T on the first line: "Cartas" with "Copias" 0 prints one letter
    // of that line to a PDF.
    const QString carta = KxTestFilePath(QStringLiteral("pr601c_walk_carta.pdf"));
    QFile::remove(carta);
    ClicFila(Rejilla(d, QStringLiteral("Partida")), QString::fromUtf8("Descripción"), QStringLiteral("Cafe verde"));
    KxWhenShown<customs::TqzPR601C>(form.get(), [&](customs::TqzPR601C* p) {
        Esperar([p] { return DelanteConTeclado(p); });
        EXPECT_EQ(p->Title(), QStringLiteral("Cartas"));
        EscribirFila(p->OptionSheet, p->OptionSheet->NodeByName(QStringLiteral("Copias")), QStringLiteral("0"));
        GuardarPdfComo(p, carta);
        KxWhenShown<TkxPDFOptionsEmailReport>(p, [](TkxPDFOptionsEmailReport* m) {
            Esperar([m] { return DelanteConTeclado(m); });
            Tecla(Qt::Key_Escape);
        });
        QPointer<customs::TqzPR601C> guard(p);
        Pulsar(p, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
        Esperar([&] { return QFileInfo::exists(carta) || !messages.isEmpty(); }, 20000);
        Esperar([&guard] { return !guard || !guard->isVisible(); });
        if (guard && guard->isVisible()) guard->close();
    });
    ActivarVentana(form.get(), d);
    messages.clear();
    Tecla(Qt::Key_T, Qt::ControlModifier);
    Esperar([&] { return QFileInfo::exists(carta); }, 20000);
    ASSERT_TRUE(QFileInfo::exists(carta)) << J(messages);
    QProcess cartaTexto;
    cartaTexto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), carta, QStringLiteral("-")});
    cartaTexto.waitForFinished(60000);
    const QString textoCarta = QString::fromUtf8(cartaTexto.readAllStandardOutput());
    EXPECT_EQ(textoCarta.count(QStringLiteral("Cafe verde")), 1) << textoCarta.toStdString();
    EXPECT_EQ(textoCarta.count(QStringLiteral("Aduanas del Sur")), 1) << textoCarta.toStdString();
    EXPECT_FALSE(textoCarta.contains(QStringLiteral("Salida cafe"))) << textoCarta.toStdString();
}

} // namespace
