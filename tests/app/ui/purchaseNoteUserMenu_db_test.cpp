// A purchase delivery note from its first line to the documents made from
// it, as a new user goes through the menus, keys and clicks only, on a new
// database whose first company the program made, with the company's weight
// barcodes (prefix "21", five code digits, five weight digits, three
// decimals), a supplier with his tariff and his reference of a product, a
// second warehouse and a customer written beforehand: "Compras > Albaranes >
// Entrar" ("Albarán Compra"), "Nuevo" (F6), the supplier; a weight barcode
// typed in the product is a line of 1.25 stored at once; the supplier's
// reference names his product; eight more lines by code, "Suma Importes"
// following them; the line window ("Detalle") takes an analysis; "Impimir
// Albarán..." (Ctrl+I) and "Impimir Etiquetas..." (Ctrl+E) show their pages,
// read back with pdftotext; "Cambiar la Serie..." moves the whole note to
// series B.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302D.h"
#include "purchases/ui/qzPV302E.h"
#include "purchases/ui/qzPV302I.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QPointer>
#include <QRegularExpression>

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

class PurchaseNoteUserMenu : public KxDatedMenuWalk {
protected:
    PurchaseNoteUserMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // The company's weight barcodes; supplier 7 with his tariff: the cheese
    // 12345 bought by weight (no package size) at 8, the folios P01 (his reference "FOL-80")
    // at 2.5 and the eight others; the
    // notes' counters of series A and B; the analysis PROTEINA.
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

};

TEST_F(PurchaseNoteUserMenu, ANoteIsTypedWithAWeightBarcodePrintedAndMovedToAnotherSeries)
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
    EXPECT_EQ(Contar("AlbaranesComprasLin", "Numero", numeroB), QStringLiteral("10"));
    EXPECT_EQ(Contar("AlbaranesComprasLinAnalisis", "AlbaranNumero", numeroB), QStringLiteral("1"));
    EXPECT_TRUE(Esperar([&] { return w->Numero() == numeroB; })) << w->Numero().toStdString() << J(messages);

}

} // namespace
