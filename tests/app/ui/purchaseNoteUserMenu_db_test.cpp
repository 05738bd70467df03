// A purchase delivery note from its first line to the documents made from
// it, as a new user goes through the menus, keys and clicks only, on a new
// database whose first company the program made, with the company's weight
// barcodes (prefix "21", five code digits, five weight digits, three
// decimals), a supplier with his tariff, his reference of a product and his
// order of notebooks, a second warehouse and a customer written beforehand:
// "Compras > Albaranes > Entrar" ("Albarán Compra"), "Nuevo" (F6), the
// supplier; a weight barcode typed in the product is a line of 1.25 stored
// at once; the supplier's reference names his product; eight more lines by
// code, "Suma Importes" following them; a line's unit changed to boxes of
// six keeps its units; "Crear desde Pedidos Pendientes..." receives part of
// the order; the line window ("Detalle") takes an analysis; "Impimir
// Albarán..." (Ctrl+I) and "Impimir Etiquetas..." (Ctrl+E) show their pages,
// read back with pdftotext; "Cambiar la Serie..." moves the whole note to
// series B; "Crear Traspaso..." and "Crear Albarán de Venta..." pass its
// lines on to a transfer and a sales note. Last, "Compras > Utilidades >
// Importar Albaranes Venta" copies a sales note of a second company of the
// database (written beforehand) as the supplier's purchase note.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/sellingCompanyWalkSupport.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxUMFInc.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302D.h"
#include "purchases/ui/qzPV302E.h"
#include "purchases/ui/qzPV302I.h"
#include "purchases/ui/qzPV302P.h"
#include "purchases/ui/qzPV302T.h"
#include "sales/ui/qzPV302AV.h"
#include "sales/ui/qzPV330.h"
#include "sales/ui/qzVE302.h"
#include "stock/ui/qzPR335.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }
Money M(const QString& texto) { return Money::FromSqlText(texto).value_or(Money()); }

// The eight products typed by code: code, name, the supplier's price and
// the quantity typed.
struct TProductoNota {
    const char *Codigo, *Nombre, *Precio, *Cantidad;
};
const TProductoNota kPorCodigo[] = {
    {"P02", "Sobres", "0.75", "10"},       {"P03", "Grapas", "1.2", "5"}, {"P04", "Carpetas", "3.1", "2"},
    {"P05", "Rotuladores", "0.95", "12"}, {"P06", "Tinta negra", "18", "1"}, {"P07", "Cinta adhesiva", "1.35", "3"},
    {"P08", "Clips", "0.4", "20"},        {"P09", "Archivadores", "4.25", "2"},
};

class PurchaseNoteUserMenu : public KxSellingCompanyMenuWalk {
protected:
    PurchaseNoteUserMenu() : KxSellingCompanyMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // The company's weight barcodes; supplier 7 with his tariff: the cheese
    // 12345 bought by weight (no package size) at 8, the folios P01 (his reference "FOL-80")
    // at 2.5 and the eight others; the
    // notes' counters of series A and B; the analysis PROTEINA; the
    // markers P05 also in boxes of six; his order PC-1 of 30 notebooks P10
    // at 1.6 in the centre's warehouse; the warehouse NORTE; customer 1.
    void Datos()
    {
        for (const auto& [clave, valor] : {std::pair{"GrupoContableNego", "General"}, std::pair{"EANPesoDigitosPrefijo", "21"},
                                           std::pair{"EANPesoCodigoLong", "5"}, std::pair{"EANPesoPesoLong", "5"},
                                           std::pair{"EANPesoPesoPosDecimales", "3"}})
            masters::SetParametroEmpresa(form->Connection(), e, QString::fromLatin1(clave), QString::fromLatin1(valor));
        masters::LoadActiveCompanySettings(form->Connection());
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, RegimenIVA, FormaPago, FacturarA) VALUES "
                            "(%1, 7, 'Papeles del Norte', 0, 'Contado', 7)")
                 .arg(e));
        Productos({{"12345", "Queso curado", "Normal", "15"}, {"P01", "Folios A4", "Normal", "9"}});
        Exec(QStringLiteral("UPDATE Productos SET UnidadMedidaBase = 'KG', CantPorEnvase = 0 WHERE Empresa = %1 AND Codigo = '12345'").arg(e));
        Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, TCDto1, TCDto2, Referencia) "
                            "VALUES (%1, '12345', 7, 8, 0, 0, NULL), (%1, 'P01', 7, 2.5, 0, 0, 'FOL-80')")
                 .arg(e));
        for (const TProductoNota& p : kPorCodigo) {
            Productos({{p.Codigo, p.Nombre, "Normal", "9"}});
            Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, TCDto1, TCDto2) VALUES "
                                "(%1, '%2', 7, %3, 0, 0)")
                     .arg(e)
                     .arg(QLatin1String(p.Codigo), QLatin1String(p.Precio)));
        }
        Exec(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (%1, 'PROTEINA', 1)").arg(e));
        Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (%1, 'P05', 'CAJA6', 6)")
                 .arg(e));
        almacen = Rows(QStringLiteral("SELECT Almacen FROM Centros WHERE Empresa = %1").arg(e)).value(0);
        Productos({{"P10", "Cuadernos", "Normal", "3"}});
        Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Serie, Numero, Fecha, Estado, Conforme, ComProveedor, "
                            "FrarProveedor, ComNombre, Almacen, FormaPago, GrupoContable, Centro) VALUES (%1, 2, 1, 'PC-1', %2, 0, 1, 7, 7, "
                            "'Papeles del Norte', '%3', 'Contado', 'General', '%4')")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 3, 2)), almacen, Session().CurrentCentre));
        Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Almacen, Unidades, "
                            "Cantidad, Envases, UnidadesRecibidas, CantRecibida, EnvasesRecibidos, CantAFacturar, TotUnidadesRecibidas, "
                            "TotCantRecibida, TotEnvasesRecibidos, PrecioCompra, CantPorEnvase, TipoIVA, GrupoContable) VALUES (%1, 2, "
                            "'PC-1', 10000, 'P10', 'Cuadernos', '%2', 30, 30, 30, 0, 0, 0, 0, 0, 0, 0, 1.6, 1, 'Normal', 'General')")
                 .arg(e)
                 .arg(almacen));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'NORTE', 'Norte', 1)").arg(e));
        ClienteContado("Papeles Centro", 0);
        Exec(QStringLiteral("DELETE FROM Contadores WHERE Empresa = %1 AND Codigo = 5").arg(e));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 5, 1, %2, 'AC0000'), "
                            "(%1, 5, 2, %2, 'BC0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
    }
    QStringList Lineas(const QString& numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM AlbaranesComprasLin WHERE Empresa = %2 AND Numero = '%3' ORDER BY Linea")
                        .arg(QLatin1String(campos))
                        .arg(e)
                        .arg(numero));
    }
    QString Contar(const char* tabla, const char* campo, const QString& numero)
    {
        return Rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Empresa = %2 AND %3 = '%4'")
                        .arg(QLatin1String(tabla))
                        .arg(e)
                        .arg(QLatin1String(campo), numero))
            .value(0);
    }
    // The print window T that the keys open: its "Visualizar" shows the
    // pages, which are written into a PDF under the build folder and read
    // back with pdftotext (blanks folded); the preview is closed.
    template <class T>
    QString Paginas(purchases::TqzPV302* w, Qt::Key tecla, const char* pdf, QString& titulo)
    {
        QString texto;
        // The print window is modal: its pages are read while it shows.
        KxWhenShown<T>(form.get(), [&](T* d) {
            titulo = d->Title();
            Clic(Boton(d, QStringLiteral("Visualizar")));
            TkxModulePReportPreview* paginas = nullptr;
            Esperar([&] {
                for (QWidget* v : QApplication::allWidgets())
                    if (auto* p = dynamic_cast<TkxModulePReportPreview*>(v); p && p->isVisible()) paginas = p;
                return paginas != nullptr;
            });
            if (paginas && paginas->QRPrinter()) {
                const QString fichero = KxTestFilePath(QString::fromLatin1(pdf));
                ExportPagesToPDF(fichero, paginas->QRPrinter());
                texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fichero, QStringLiteral("-")}).Output;
                CerrarVentana(form.get(), paginas);
            }
            if (d->isVisible()) d->close();
        });
        Clic(Campo(w, QStringLiteral("ComNombre"))->Editor());
        Tecla(tecla, Qt::ControlModifier);
        Esperar([&] { return !titulo.isEmpty(); });
        return texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
    }
    // The row of the dialog so titled typed.
    static void Fila(QWidget* d, const char* caption, const QString& texto)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* n = FilaTitulada(d, QString::fromUtf8(caption), &hoja);
        ASSERT_NE(n, nullptr) << caption;
        EscribirFila(hoja, n, texto);
    }
    // The rows a statement reads, joined.
    std::string Filas(const QString& sql) { return J(Rows(sql)); }

    QString almacen;
};

TEST_F(PurchaseNoteUserMenu, ANoteIsTypedFromItsWeightBarcodeToTheDocumentsMadeFromItAndACopiedSalesNote)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    // Asked whether to review a product's sale price, the user answers
    // "No"; asked the new series, "B".
    const TkxOptionsPresenter opciones = SetOptionsPresenter([this](const TkxOptionsRequest& r) {
        messages << r.message;
        if (r.message.contains(QStringLiteral("Seleccione la nueva serie"))) return 1;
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

    // ---- "Nuevo" (F6), the date and the supplier.
    TkxMaskDBEdit* proveedor = Campo(w, QStringLiteral("ComProveedor"));
    ASSERT_NE(proveedor, nullptr);
    Clic(proveedor->Editor());
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Fecha"), QStringLiteral("10-03-2026"));
    Escribir(w, QStringLiteral("ComProveedor"), QStringLiteral("7"));
    EXPECT_EQ(Muestra(w, QStringLiteral("ComNombre")), QStringLiteral("Papeles del Norte")) << J(messages);

    // ---- The weight barcode 21 12345 01250 6 (its check digit as
    // python3-stdnum's ean gives it) typed in the product: one piece of
    // 1.25 kg, stored at once, at 8 the kilo.
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("2112345012506"));
    Tecla(Qt::Key_Tab);
    EXPECT_TRUE(Esperar([&] { return !w->Numero().isEmpty() && !Lineas(w->Numero(), "Linea").isEmpty(); })) << J(messages);
    const QString numero = w->Numero();
    EXPECT_EQ(numero, QStringLiteral("AC0001")) << J(messages);
    EXPECT_EQ(J(Lineas(numero, "Producto, CodEAN, Unidades, Cantidad, PrecioCompra, Importe")), "12345|2112345012506|1|1.25|8|10")
        << J(messages);

    // ---- The supplier's reference FOL-80 names his folios: 4 of them.
    TabHasta(grid, QString::fromUtf8("Referencia Proveedor"));
    Teclear(QStringLiteral("FOL-80"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("4"));
    Tecla(Qt::Key_Down);
    EXPECT_TRUE(Esperar([&] { return Lineas(numero, "Producto").size() == 2; })) << J(Lineas(numero, "Producto")) << J(messages);
    EXPECT_EQ(Lineas(numero, "Producto, Referencia, Cantidad, PrecioCompra, Importe").value(1), QStringLiteral("P01|FOL-80|4|2.5|10"))
        << J(messages);

    // ---- Eight lines by code, "Suma Importes" following each one.
    Money suma = M(QStringLiteral("20"));
    for (const TProductoNota& p : kPorCodigo) {
        TabHasta(grid, QStringLiteral("Producto"));
        Teclear(QLatin1String(p.Codigo));
        TabHasta(grid, QStringLiteral("Cantidad"));
        Teclear(QLatin1String(p.Cantidad));
        Tecla(Qt::Key_Down);
        suma += M(QLatin1String(p.Precio)) * M(QLatin1String(p.Cantidad));
        EXPECT_TRUE(Esperar([&] { return Muestra(w, QStringLiteral("SumaImportes")) == suma.Format(2); }))
            << p.Codigo << " " << Muestra(w, QStringLiteral("SumaImportes")).toStdString() << " " << J(messages);
    }
    Tecla(Qt::Key_Escape);
    ASSERT_EQ(Lineas(numero, "Linea").size(), 10) << J(Lineas(numero, "Producto")) << J(messages);
    // The stored sum, as plain SQL adds the lines.
    EXPECT_EQ(M(Rows(QStringLiteral("SELECT SUM(Importe) FROM AlbaranesComprasLin WHERE Empresa = %1 AND Numero = '%2'").arg(e).arg(numero))
                    .value(0)),
              suma);
    if (auto* sub = w->SubWindow()) sub->resize(1200, 640);
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w,
                                  KxTestFilePath(QStringLiteral("VURaru_albaran_compra_usuario_PV302.png")),
                                  {QStringLiteral("Papeles del Norte"), QStringLiteral("Archivadores"), suma.Format(2)}));

    // ---- The markers' unit typed in "Und. Medida": boxes of six. The 12
    // units stay, 2 boxes at 6 x 0.95, the amount as it was.
    const int rotuladores = ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P05"));
    ASSERT_GE(rotuladores, 0);
    ClicCelda(grid, rotuladores, QStringLiteral("Und. Medida"));
    Teclear(QStringLiteral("CAJA6"));
    Tecla(Qt::Key_Down);
    const char* unidad = "Producto, UnidadMedida, CantPorUnidadMedida, Cantidad, Unidades, PrecioCompra, Importe";
    EXPECT_TRUE(Esperar([&] { return Lineas(numero, unidad).contains(QStringLiteral("P05|CAJA6|6|2|12|5.7|11.4")); }))
        << J(Lineas(numero, unidad)) << J(messages);
    EXPECT_EQ(Muestra(w, QStringLiteral("SumaImportes")), suma.Format(2));

    // ---- "Crear desde Pedidos Pendientes...": the supplier's order of 30
    // notebooks is offered; 20 arrive, at the order's price, on a new
    // line; the order keeps 10.
    QStringList pendientes;
    KxWhenShown<purchases::TqzPV302P>(form.get(), [&](purchases::TqzPV302P* p) {
        TkxBaseDBGrid* g = nullptr;
        Esperar([&] { return (g = Rejilla(p, QStringLiteral("Cant. Recibida"))) && g->model() && g->model()->rowCount() == 1; });
        ASSERT_NE(g, nullptr);
        pendientes = KxFilasRejilla(g, {QString::fromUtf8("Descripción"), QStringLiteral("Cant. Pdte.")});
        ClicCelda(g, ClicFila(g, QString::fromUtf8("Descripción"), QStringLiteral("Cuadernos")), QStringLiteral("Cant. Recibida"));
        Teclear(QStringLiteral("20"));
        Tecla(Qt::Key_Return);
        QToolButton* ok = nullptr;
        Esperar([&] {
            for (QToolButton* b : p->findChildren<QToolButton*>(QStringLiteral("OkMenuItem")))
                if (b->isVisible()) ok = b;
            return ok != nullptr;
        });
        ASSERT_NE(ok, nullptr);
        Clic(ok);
    });
    MenuVentana(w, QStringLiteral("Crear desde Pedidos Pendientes..."));
    EXPECT_EQ(J(pendientes), "Cuadernos|30") << J(messages);
    EXPECT_TRUE(Esperar([&] { return Lineas(numero, "Linea").size() == 11; })) << J(messages);
    EXPECT_EQ(Lineas(numero, "PedidoCompraNumero, Producto, Cantidad, PrecioCompra, Importe").value(10), QStringLiteral("PC-1|P10|20|1.6|32"))
        << J(messages);
    EXPECT_EQ(Filas(QStringLiteral("SELECT Producto, Cantidad, TotCantRecibida FROM DocumentosComprasLin WHERE Empresa = %1 AND "
                                   "Numero = 'PC-1'")
                        .arg(e)),
              "P10|10|20");
    suma += M(QStringLiteral("32"));
    EXPECT_TRUE(Esperar([&] { return Muestra(w, QStringLiteral("SumaImportes")) == suma.Format(2); }))
        << Muestra(w, QStringLiteral("SumaImportes")).toStdString();

    // ---- The folios' "Detalle": the line window, an analysis typed.
    QString linea;
    KxWhenShown<purchases::TqzPV302D>(form.get(), [&](purchases::TqzPV302D* d) {
        linea = d->Title();
        TkxBaseDBGrid* analisis = Rejilla(d, QString::fromUtf8("Análisis"));
        ASSERT_NE(analisis, nullptr);
        TeclearLineas(analisis, {QString::fromUtf8("Análisis"), QStringLiteral("Valor")}, {{QStringLiteral("PROTEINA"), QStringLiteral("11,5")}});
        Tecla(Qt::Key_Escape);
        if (d->isVisible()) d->close();
    });
    KxBotonCelda(grid, QStringLiteral("Detalle"), ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P01")));
    EXPECT_TRUE(Esperar([&] { return !linea.isEmpty(); })) << J(messages);
    EXPECT_TRUE(Esperar([&] { return Contar("AlbaranesComprasLinAnalisis", "AlbaranNumero", numero) == QStringLiteral("1"); }))
        << J(messages);
    ASSERT_FALSE(ventana.isNull());

    // ---- Ctrl+I: the note's pages with its lines and total; Ctrl+E: its
    // labels, one a unit (the cheese's one piece, 4 folios, ...).
    QString titulo;
    const QString impreso = Paginas<purchases::TqzPV302I>(w, Qt::Key_I, "VURaru_albaran_compra_usuario_PV302I.pdf", titulo);
    EXPECT_EQ(titulo, QString::fromUtf8("Imprimir Albarán de Compra")) << J(messages);
    for (const QString& t : {numero, QStringLiteral("12345 Queso curado 1,25"), QStringLiteral("P01 Folios A4 4"),
                             QStringLiteral("P09 Archivadores 2"), QStringLiteral("Suma Importes: ") + suma.Format(2)})
        EXPECT_TRUE(impreso.contains(t)) << t.toStdString() << "\n" << impreso.toStdString();
    ASSERT_FALSE(ventana.isNull());
    const QString etiquetas = Paginas<purchases::TqzPV302E>(w, Qt::Key_E, "VURaru_etiquetas_usuario_PV302E.pdf", titulo);
    EXPECT_EQ(titulo, QStringLiteral("Etiquetas Compras")) << J(messages);
    // Units of the lines: 1 + 4 + 10 + 5 + 2 + 12 + 1 + 3 + 20 + 2.
    EXPECT_EQ(etiquetas.count(QStringLiteral("Clips")), 20) << etiquetas.toStdString();
    EXPECT_EQ(etiquetas.count(QStringLiteral("Queso curado")), 1) << etiquetas.toStdString();
    // Its first page as a picture.
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                         KxTestFilePath(QStringLiteral("VURaru_etiquetas_usuario_PV302E.pdf")),
                         KxTestFilePath(QStringLiteral("VURaru_etiquetas_usuario_PV302E"))})
                  .Code,
              0);
    ASSERT_FALSE(ventana.isNull());

    // ---- "Cambiar la Serie...", series B: the whole note under its new
    // number, nothing under the old one.
    messages.clear();
    MenuVentana(w, QStringLiteral("Cambiar la Serie..."));
    EXPECT_TRUE(Esperar([&] { return Contar("AlbaranesComprasCab", "Numero", numero) == QStringLiteral("0"); })) << J(messages);
    const QStringList nueva = Rows(QStringLiteral("SELECT Numero FROM AlbaranesComprasCab WHERE Empresa = %1 AND Serie = 2").arg(e));
    ASSERT_EQ(nueva.size(), 1) << J(messages);
    const QString numeroB = nueva[0];
    EXPECT_EQ(Contar("AlbaranesComprasLin", "Numero", numero), QStringLiteral("0"));
    EXPECT_EQ(Contar("AlbaranesComprasLinAnalisis", "AlbaranNumero", numero), QStringLiteral("0"));
    EXPECT_EQ(Contar("AlbaranesComprasLin", "Numero", numeroB), QStringLiteral("11"));
    EXPECT_EQ(Contar("AlbaranesComprasLinAnalisis", "AlbaranNumero", numeroB), QStringLiteral("1"));
    EXPECT_TRUE(Esperar([&] { return w->Numero() == numeroB; })) << w->Numero().toStdString() << J(messages);

    // ---- "Crear Traspaso..." to NORTE: the transfer's window opens on it
    // and is left with Esc; its lines are the note's, with the products'
    // names, at their net prices.
    QString traspaso;
    KxWhenShown<purchases::TqzPV302T>(form.get(), [&](purchases::TqzPV302T* d) {
        QPointer<purchases::TqzPV302T> dialogo(d);
        Fila(d, "Almacen Destino", QStringLiteral("NORTE"));
        Clic(Boton(d, QStringLiteral("Aceptar")));
        // Refused, the dialog would stay: it is left, the walk goes on.
        if (!Esperar([&] { return dialogo.isNull() || !dialogo->isVisible(); }, 10000)) Clic(Boton(d, QStringLiteral("Cancelar")));
    });
    KxWhenShown<stock::TqzPR335>(form.get(), [&](stock::TqzPR335* t) {
        Esperar([t] { return !t->Numero().isEmpty(); });
        traspaso = t->Numero();
        EXPECT_TRUE(CerrarConEsc(t));
    });
    MenuVentana(w, QStringLiteral("Crear Traspaso..."));
    EXPECT_TRUE(Esperar([&] { return !traspaso.isEmpty(); }, 20000)) << J(messages);
    ASSERT_FALSE(ventana.isNull());
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, AlmacenOrigen, AlmacenDestino, DocumentoExterno FROM TraspasosProductosCab WHERE "
                                   "Empresa = %1")
                        .arg(e)),
              J({traspaso, almacen, QStringLiteral("NORTE"), numeroB}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Producto, Descripcion, Cantidad, Precio FROM TraspasosProductosLin WHERE Empresa = %1 ORDER BY "
                                   "Linea")
                        .arg(e)),
              Filas(QStringLiteral("SELECT l.Producto, p.Nombre, l.Cantidad, l.PrecioNetoDL FROM AlbaranesComprasLin l JOIN Productos p ON "
                                   "p.Empresa = l.Empresa AND p.Codigo = l.Producto WHERE l.Empresa = %1 AND l.Numero = '%2' ORDER BY "
                                   "l.Linea")
                        .arg(e)
                        .arg(numeroB)));

    // ---- "Crear Albarán de Venta..." (asked first, the note being
    // linked to the transfer; Enter answers Yes) for customer 1: the
    // prices warning, the sales note's window left with Esc; the note's
    // products and quantities on its lines.
    messages.clear();
    bool venta = false;
    KxWhenShown<sales::TqzPV302AV>(form.get(), [&](sales::TqzPV302AV* d) {
        QPointer<sales::TqzPV302AV> dialogo(d);
        Fila(d, "Cliente", QStringLiteral("1"));
        Clic(Boton(d, QStringLiteral("Aceptar")));
        if (!Esperar([&] { return dialogo.isNull() || !dialogo->isVisible(); }, 10000)) Clic(Boton(d, QStringLiteral("Cancelar")));
    });
    KxWhenShown<sales::TqzVE302>(form.get(), [&](sales::TqzVE302* v) {
        venta = true;
        EXPECT_TRUE(CerrarConEsc(v));
    });
    MenuVentana(w, QString::fromUtf8("Crear Albarán de Venta..."));
    EXPECT_TRUE(Esperar([&] { return venta; }, 20000)) << J(messages);
    EXPECT_TRUE(messages.contains(sales::kRevisarPreciosAlbaranVenta)) << J(messages);
    const QStringList ventas = Rows(QStringLiteral("SELECT Numero, VenCliente, LibreTexto2 FROM AlbaranesVentasCab WHERE Empresa = %1").arg(e));
    ASSERT_EQ(ventas.size(), 1) << J(messages);
    EXPECT_EQ(ventas[0].section(u'|', 1), QStringLiteral("1|") + numeroB);
    // The same products and units; the markers bought in boxes are sold as
    // their 12 units.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Producto, Unidades FROM AlbaranesVentasLin WHERE Empresa = %1 ORDER BY Linea").arg(e)),
              Filas(QStringLiteral("SELECT Producto, Unidades FROM AlbaranesComprasLin WHERE Empresa = %1 AND Numero = '%2' ORDER BY Linea")
                        .arg(e)
                        .arg(numeroB)));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Cantidad, PrecioVenta, Importe FROM AlbaranesVentasLin WHERE Empresa = %1 AND Producto = 'P05'")
                        .arg(e)),
              "12|9|108");
    EXPECT_EQ(Filas(QStringLiteral("SELECT DestinoTipoDoc, DestinoNumDoc FROM AlbaranesComprasCab WHERE Empresa = %1").arg(e)),
              J({QStringLiteral("5"), ventas[0].section(u'|', 0, 0)}));

    // ---- "Importar Albaranes Venta": company o's note S-1 of the day (4 "Tacos" at
    // 2.5, a product this company lacks) copied as supplier 7's purchase
    // note, listed in "Documentos Generados"; the product comes along.
    const int o = e + 1;
    EmpresaQueVende(o, "Distribuciones Sur", {{"TAC", "Tacos"}}, {"S-1"}, {{"S-1", "TAC", "4", "2.5", "10", 10000}}, QDate(2026, 3, 10));
    auto* copia = dynamic_cast<sales::TqzPV330*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Utilidades"),
                                                      QStringLiteral("Importar Albaranes Venta")));
    ASSERT_NE(copia, nullptr) << J(messages);
    Fila(copia, "Empresa Origen", QString::number(o));
    Fila(copia, "Proveedor Destino", QStringLiteral("7"));
    Clic(Boton(copia, QStringLiteral("Siguiente >")));
    Clic(Boton(copia, QStringLiteral("Todo")));
    QStringList generados;
    KxWhenShown<sales::TqzPV330A>(form.get(), [&](sales::TqzPV330A* l) {
        EXPECT_TRUE(Esperar([l] { return DelanteConTeclado(l); }, 20000));
        generados = KxFilasRejilla(Rejilla(l), {QString::fromUtf8("Número")});
        Tecla(Qt::Key_Escape);
    });
    // Any incidence of the run read and left.
    QStringList incidencias;
    KxWhenShown<TkxIncidencesForm>(form.get(), [&](TkxIncidencesForm* v) {
        if (v->Memo()) incidencias << v->Memo()->toPlainText();
        EXPECT_TRUE(CerrarConEsc(v));
    });
    Clic(Boton(copia, QStringLiteral("Finalizar")));
    EXPECT_TRUE(Esperar([&] { return !generados.isEmpty(); }, 20000)) << J(messages) << J(incidencias);
    EXPECT_EQ(J(generados), "AC0002");
    EXPECT_EQ(Filas(QStringLiteral("SELECT c.ProvAlbaran, c.ComProveedor, l.Producto, l.Cantidad, l.PrecioCompra, l.Importe FROM "
                                   "AlbaranesComprasCab c JOIN AlbaranesComprasLin l ON l.Empresa = c.Empresa AND l.Numero = c.Numero "
                                   "WHERE c.Empresa = %1 AND c.Numero = 'AC0002'")
                        .arg(e)),
              "S-1|7|TAC|4|2.5|10");
    EXPECT_EQ(Filas(QStringLiteral("SELECT Nombre FROM Productos WHERE Empresa = %1 AND Codigo = 'TAC'").arg(e)), "Tacos");
}

} // namespace
