// The stock journals as a user works them, through the menus, keys and
// clicks only, on a new database whose first company the program made:
// "Almacén > Entradas/Salidas > Entrar" opens "Diario de Entradas/Salidas";
// F6 starts a journal of the user's centre, its reason is typed and its
// lines: an entry of 10, an exit of 15 that the stock warning offers to
// refuse or go on with ("&Cancelar" keeps it unsaved, then "&Continuar con
// la salida"), a weight barcode typed as the product, a batch given by
// "Asignar Automático" (Ctrl+Space in its cell); the kinds and the state
// show as their texts ("Entrada", "Salida", "Edición"). "Imprimir >
// Documento..." writes the journal to a PDF, "Imprimir > Etiquetas..." its
// labels (one per unit, halves to even), both read back with pdftotext;
// "Duplicar" asks a date and opens the copy; "Buscar" lists the journals.
// "Almacén > Regularizaciones > Entrar": a regularisation whose products
// the wizard adds, counted, valued at the last cost and finalised as the
// window closes, then found in "Buscar". Each window's picture is checked
// and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/stockWalkSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "masters/qzParametrosEmpresa.h"
#include "stock/ui/qzPR310.h"
#include "stock/ui/qzPR320.h"
#include "stock/ui/qzPR320R.h"
#include "framework/windows/kxDSheet.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "stock/ui/qzPR305.h"
#include "stock/ui/qzPR312.h"
#include "stock/ui/qzPR320M.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// The text of a PDF, its runs of blanks made one.
QString TextoPdf(const QString& pdf)
{
    QString t = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    return t.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
}

// The window of the main menu's entry, its search run with "Buscar >": its
// rows (the columns titled so), its picture checked for the texts and saved.
QStringList Buscar(app::TqzMainForm* form, const QString& subArea, const QStringList& columnas, const QStringList& textos,
                   const char* foto)
{
    QWidget* b = kxpaseo::Menu(form, QString::fromUtf8("Almacén"), subArea, QStringLiteral("Buscar"));
    if (!b) return {QStringLiteral("<no window>")};
    kxpaseo::Esperar([b] { return kxpaseo::DelanteConTeclado(b); });
    kxpaseo::Pulsar(b, QStringLiteral("Buscar >"));
    TkxBaseDBGrid* g = nullptr;
    kxpaseo::Esperar([&] { return (g = kxpaseo::Rejilla(b)) && g->model() && g->model()->rowCount() > 0; });
    const QStringList filas = KxFilasRejilla(g, columnas);
    KxSaveCheckedShot(b, KxTestFilePath(QString::fromLatin1(foto)), textos);
    // Esc in the rows goes back to the filters, Esc again closes.
    kxpaseo::Tecla(Qt::Key_Escape);
    kxpaseo::CerrarVentana(form, b);
    return filas;
}

class StockJournalsMenu : public KxStockMenuWalk {
protected:
    void SetUp() override
    {
        KxStockMenuWalk::SetUp();
        m_prefijo = WeightBarcodePrefix();
        // A PDF made is not opened in the desktop's viewer.
        m_informes = QueryPageReportHooks();
        QueryPageReportHooks().OpenFile = [](const QString&) {};
    }
    void TearDown() override
    {
        QueryPageReportHooks() = m_informes;
        SetWeightBarcodePrefix(m_prefijo);
        KxStockMenuWalk::TearDown();
    }
    // What the user has before: products P1 (last cost 2.5) and 12345 (sold
    // by weight), the weight barcodes of prefix 21 (product 5 digits,
    // weight 5 with 3 decimals), the counters of journals and batches.
    void Datos()
    {
        for (const auto& [clave, valor] : {std::pair{"EANPesoDigitosPrefijo", "21"}, std::pair{"EANPesoCodigoLong", "5"},
                                           std::pair{"EANPesoPesoLong", "5"}, std::pair{"EANPesoPesoPosDecimales", "3"}})
            masters::SetParametroEmpresa(form->Connection(), e, QString::fromLatin1(clave), QString::fromLatin1(valor));
        masters::LoadActiveCompanySettings(form->Connection());
        SetWeightBarcodePrefix(QStringLiteral("21"));
        Productos({{"P1", "Tornillos", "Normal", "1"}, {"12345", "Queso al peso", "Normal", "9"}});
        Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 2.5, CantPorEnvase = 1 WHERE Empresa = %1").arg(e));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                            "(%1, 13, 1, %2, 'E0000'), (%1, 14, 1, %2, 'R0000'), (%1, 23, 1, %2, 'L0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
    }
    QStringList Lineas(int cod, const QString& numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM DiarioMovProductosLin WHERE Empresa = %2 AND CodDiario = %3 AND Numero = '%4' "
                                   "ORDER BY Linea")
                        .arg(QLatin1String(campos))
                        .arg(e)
                        .arg(cod)
                        .arg(numero));
    }

private:
    TkxQueryPageReportHooks m_informes;
    QString m_prefijo;
};

TEST_F(StockJournalsMenu, EntriesAndExitsTypedThroughTheMenu)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();

    auto* w = dynamic_cast<stock::TqzPR310*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Entradas/Salidas"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Motivo"), QStringLiteral("Compra en mercado"));
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    KxSaveShot(w, "pr310_walk_nuevo.png");
    Clic(grid->viewport(), QPoint(30, 10));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P1"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("10"));
    Tecla(Qt::Key_Down);
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    EXPECT_EQ(numero, QStringLiteral("E0001")) << J(messages);
    EXPECT_EQ(J(Lineas(0, numero, "Producto, Tipo, Cantidad, Unidades")), "P1|0|10|10") << J(messages);

    // An exit of 15 with 10 in stock: the warning offers its three
    // choices; "&Cancelar" keeps the line unsaved, Down again and
    // "&Continuar con la salida" saves it.
    QStringList aviso;
    ResponderOpciones(form.get(), QStringLiteral("&Cancelar"), aviso, "pr310_walk_aviso_stock.png");
    TabHasta(grid, QStringLiteral("Tipo Mov."));
    Teclear(QStringLiteral("Salida"));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P1"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("15"));
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    ASSERT_GE(aviso.size(), 4) << J(aviso) << J(messages);
    EXPECT_TRUE(aviso[0].contains(QStringLiteral("Stock"))) << J(aviso);
    EXPECT_EQ(J(aviso.mid(1)), "&Ver Stocks|&Cancelar|&Continuar con la salida");
    EXPECT_EQ(J(Lineas(0, numero, "Producto, Tipo, Cantidad")), "P1|0|10") << J(messages);
    QStringList otra;
    ResponderOpciones(form.get(), QStringLiteral("&Continuar con la salida"), otra);
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    EXPECT_EQ(J(Lineas(0, numero, "Producto, Tipo, Cantidad")), "P1|0|10|P1|1|15") << J(messages) << J(otra);

    // A weight barcode typed as the product: 1,250 of 12345, the line
    // saved and a new one started.
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("2112345012506"));
    Tecla(Qt::Key_Tab);
    QTest::qWait(100);
    EXPECT_EQ(J(Lineas(0, numero, "Producto, Tipo, Cantidad").mid(2)), "12345|0|1.25") << J(messages);

    // The batch of the entry: Ctrl+Space in its cell ("Asignar
    // Automático"), the batch counter's next number.
    ClicFila(grid, QStringLiteral("Cantidad"), QStringLiteral("10"));
    TabHasta(grid, QStringLiteral("Lote"));
    Tecla(Qt::Key_F2);
    Tecla(Qt::Key_Space, Qt::ControlModifier);
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    EXPECT_EQ(Lineas(0, numero, "NumeroSerie").value(0), QStringLiteral("L0001")) << J(messages);

    // The kinds and the state read as their texts.
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QString::fromUtf8("Edición"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Serie")), QStringLiteral("A"));
    EXPECT_EQ(J(KxFilasRejilla(grid, {QStringLiteral("Tipo Mov."), QStringLiteral("Producto"), QStringLiteral("Lote")})),
              "Entrada|P1|L0001|Salida|P1||Entrada|12345|");
    // Quantities, prices and amounts in the company's formats: the amount
    // of 1,25 at 2,50 keeps its third decimal (money shows 2 to 4).
    EXPECT_EQ(J(KxFilasRejilla(grid, {QStringLiteral("Cantidad"), QStringLiteral("Precio Coste Medio"), QStringLiteral("Importe")})),
              "10|2,50|25,00|15|2,50|37,50|1,25|2,50|3,125");
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr310_walk_diario.png")),
                      {QStringLiteral("Tornillos"), QStringLiteral("Entrada"), QStringLiteral("Salida"), QString::fromUtf8("Edición")});

    // "Imprimir > Documento...": the journal's listing, "Imprimir > PDF",
    // the file's name typed in its save dialog.
    const QString documento = KxTestFilePath(QStringLiteral("pr310_walk_documento.pdf"));
    QFile::remove(documento);
    MenuVentana(w, QStringLiteral("Documento..."));
    auto* impreso = dynamic_cast<stock::TqzPR310I*>(Activa(form.get()));
    ASSERT_NE(impreso, nullptr) << J(messages);
    Esperar([impreso] { return DelanteConTeclado(impreso); });
    GuardarPdfComo(form.get(), documento);
    Pulsar(impreso, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
    Esperar([&documento] { return QFileInfo::exists(documento); }, 20000);
    ASSERT_TRUE(QFileInfo::exists(documento)) << J(messages);
    const QString textoDocumento = TextoPdf(documento);
    // Each line: the journal, the product, its kind, units, price at the
    // last cost (2,50) and amount.
    for (const char* fila : {"E0001 10-03-2026 P1 Tornillos Central Entrada 10 2,50 25,00",
                             "E0001 10-03-2026 P1 Tornillos Central Salida 15 2,50 37,50",
                             "E0001 10-03-2026 12345 Queso al peso Central Entrada 1,25 2,50 3,125"})
        EXPECT_TRUE(textoDocumento.contains(QString::fromUtf8(fila))) << fila << "\n" << textoDocumento.toStdString();
    CerrarVentana(form.get(), impreso);

    // "Imprimir > Etiquetas...": the label window lists the lines with
    // their labels (10 units 10, 15 units 15, 1,25 units 1); "PDF" writes
    // them, the file's name typed; the offer to send it by e-mail closed
    // with Esc; Esc closes the window.
    const QString etiquetas = KxTestFilePath(QStringLiteral("pr310_walk_etiquetas.pdf"));
    QFile::remove(etiquetas);
    QStringList filasEtiquetas;
    QString enviar;
    bool etiquetasCerrada = false;
    KxWhenShown<stock::TqzPR305>(form.get(), [&](stock::TqzPR305* p) {
        Esperar([p] { return DelanteConTeclado(p); });
        if (TkxDataSheetNode* lineas = p->OptionSheet->FindNode(TkxModulePageLabels::MasterNodeName))
            for (int i = 0; i < lineas->ChildCount(); ++i)
                filasEtiquetas << lineas->Child(i)->GetCaption().trimmed() + u'=' + lineas->Child(i)->GetValue().ToString();
        KxSaveCheckedShot(p, KxTestFilePath(QStringLiteral("pr305_walk_etiquetas.png")), {QStringLiteral("Tornillos")});
        GuardarPdfComo(p, etiquetas);
        KxWhenShown<TkxPDFOptionsEmailReport>(p, [&enviar](TkxPDFOptionsEmailReport* d) {
            Esperar([d] { return DelanteConTeclado(d); });
            enviar = d->windowTitle();
            Tecla(Qt::Key_Escape);
        });
        Clic(Boton(p, QStringLiteral("PDF")));
        Esperar([&] { return QFileInfo::exists(etiquetas) && !enviar.isEmpty(); }, 20000);
        QPointer<stock::TqzPR305> guard(p);
        Esperar([p] { return DelanteConTeclado(p); });
        Tecla(Qt::Key_Escape);
        Esperar([&guard] { return !guard || !guard->isVisible(); });
        etiquetasCerrada = !guard || !guard->isVisible();
        // A window Esc left open would hold the walk for ever.
        if (guard && guard->isVisible()) guard->close();
    });
    MenuVentana(w, QStringLiteral("Etiquetas..."));
    EXPECT_TRUE(etiquetasCerrada);
    EXPECT_EQ(J(filasEtiquetas), "Tornillos=10|Tornillos=15|Queso al peso=1") << J(messages);
    EXPECT_EQ(enviar.toStdString(), "Enviar PDF");
    ASSERT_TRUE(QFileInfo::exists(etiquetas)) << J(messages);
    const QString textoEtiquetas = TextoPdf(etiquetas);
    // A label: the description, the product and batch (twice: without an
    // expiry date the second text is the same) and the journal.
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("Tornillos")), 25) << textoEtiquetas.toStdString();
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("P1 L0001")), 20) << textoEtiquetas.toStdString();
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("Queso al peso")), 1) << textoEtiquetas.toStdString();
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("12345")), 2) << textoEtiquetas.toStdString();
    EXPECT_EQ(textoEtiquetas.count(QStringLiteral("E0001")), 26) << textoEtiquetas.toStdString();

    // "Duplicar": "Fecha" typed in its dialog, "Aceptar"; the copy opens
    // in its own window, of the next number, at that date, with the lines'
    // products and kinds and neither quantities nor batches.
    QString tituloDuplicar;
    KxWhenShown<stock::TqzPR320M>(form.get(), [&](stock::TqzPR320M* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        tituloDuplicar = d->Title();
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(d, QStringLiteral("Fecha"), &hoja);
        if (fila) EscribirFila(hoja, fila, QStringLiteral("15-03-2026"));
        KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("pr320m_walk_duplicar.png")), {QStringLiteral("15-03-2026")});
        Clic(Boton(d, QStringLiteral("Aceptar")));
        // A dialog the click left open would hold the walk for ever.
        if (d->isVisible()) {
            ADD_FAILURE() << "\"Aceptar\" left \"Duplicar\" open";
            d->close();
        }
    });
    MenuVentana(w, QStringLiteral("Duplicar"));
    stock::TqzPR310* copia = nullptr;
    Esperar([&] { return (copia = dynamic_cast<stock::TqzPR310*>(Activa(form.get()))) && copia != w; }, 20000);
    EXPECT_EQ(tituloDuplicar, QStringLiteral("Duplicar"));
    ASSERT_TRUE(copia && copia != w) << J(messages);
    Esperar([copia] { return DelanteConTeclado(copia); });
    EXPECT_EQ(Muestra(copia, QStringLiteral("Numero")), QStringLiteral("E0002"));
    EXPECT_EQ(Muestra(copia, QStringLiteral("Fecha")), QStringLiteral("15-03-2026"));
    EXPECT_EQ(Muestra(copia, QStringLiteral("Motivo")), QStringLiteral("Compra en mercado"));
    EXPECT_EQ(J(KxFilasRejilla(Rejilla(copia, QStringLiteral("Producto")),
                               {QStringLiteral("Tipo Mov."), QStringLiteral("Producto"), QString::fromUtf8("Descripción"),
                                QStringLiteral("Lote"), QStringLiteral("Cantidad")})),
              "Entrada|P1|Tornillos|||Salida|P1|Tornillos|||Entrada|12345|Queso al peso||");
    EXPECT_EQ(J(Lineas(0, QStringLiteral("E0002"), "Producto, Tipo, Cantidad, Unidades")), "P1|0|0|0|P1|1|0|0|12345|0|0|0");
    KxSaveCheckedShot(copia, KxTestFilePath(QStringLiteral("pr310_walk_duplicado.png")),
                      {QStringLiteral("E0002"), QStringLiteral("15-03-2026"), QStringLiteral("Tornillos")});

    // "Almacén > Entradas/Salidas > Buscar": both journals.
    EXPECT_EQ(J(Buscar(form.get(), QStringLiteral("Entradas/Salidas"), {QString::fromUtf8("Número"), QStringLiteral("Estado")},
                       {QStringLiteral("E0001"), QStringLiteral("E0002"), QStringLiteral("Compra en mercado")}, "pr311_walk_buscar.png")),
              "E0002|Edición|E0001|Edición")
        << J(messages);
}

// A regularisation: "Almacén > Regularizaciones > Entrar", F6 ("Nueva"),
// "Agregar Grupo Productos...": the wizard of the warehouse's products
// with movements ("Solo Con Movimiento"), the rows ticked, "Finalizar";
// the counted 7 typed in "Stock Físico (Cant.)" makes the line an exit of
// 3; "Cambiar Precio de Valoración..." at "&Ultimo Coste"; Esc closes the
// window and its question finalises the regularisation.
TEST_F(StockJournalsMenu, RegularisationBuiltWithTheWizardAndFinalised)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    const QString almacen = Rows(QStringLiteral("SELECT Almacen FROM Centros WHERE Empresa = %1").arg(e)).value(0);
    ASSERT_FALSE(almacen.isEmpty());
    // 10 of P1 came in on the 2nd.
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Fecha) VALUES (%1, 'P1', '%2', 0, 10, %3)")
             .arg(e)
             .arg(almacen, Fecha(QDate(2026, 3, 2))));

    auto* w = dynamic_cast<stock::TqzPR320*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Regularizaciones"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    QStringList productos;
    KxWhenShown<stock::TqzPR320R>(form.get(), [&](stock::TqzPR320R* r) {
        QTest::qWait(50);
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(r, QStringLiteral("Almacen"), &hoja);
        if (!fila) return;
        EscribirFila(hoja, fila, almacen);
        KxSaveCheckedShot(r, KxTestFilePath(QStringLiteral("pr320r_walk_asistente.png")), {QStringLiteral("Solo Con Movimiento")});
        Pulsar(r, QStringLiteral("Siguiente >"));
        QTest::qWait(100);
        TkxBaseDBGrid* g = Rejilla(r);
        productos = KxFilasRejilla(g, {QStringLiteral("Código Producto"), QStringLiteral("Stock")});
        Clic(r->chkAll);
        Pulsar(r, QStringLiteral("Finalizar"));
    });
    MenuVentana(w, QStringLiteral("Agregar Grupo Productos..."));
    QTest::qWait(100);
    EXPECT_EQ(J(productos), "P1|10") << J(messages);
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    ASSERT_FALSE(numero.isEmpty()) << J(messages);
    EXPECT_EQ(J(Lineas(1, numero, "Producto, UnidStockCalculadas, UnidStockFisico, Tipo, Cantidad")), "P1|10|0|1|10") << J(messages);

    // The count: 7.
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P1"));
    TabHasta(grid, QString::fromUtf8("Stock Físico (Cant.)"));
    Teclear(QStringLiteral("7"));
    // Up stores the line without starting another.
    Tecla(Qt::Key_Up);
    QTest::qWait(100);
    EXPECT_EQ(J(Lineas(1, numero, "Producto, UnidStockFisico, Tipo, Cantidad, Unidades")), "P1|7|1|3|3") << J(messages);

    // Valued at the last cost: 2.5 a unit.
    QStringList valoracion;
    ResponderOpciones(form.get(), QStringLiteral("&Ultimo Coste"), valoracion);
    MenuVentana(w, QString::fromUtf8("Cambiar Precio de Valoración..."));
    QTest::qWait(100);
    EXPECT_EQ(J(valoracion.mid(1)), "&Ultimo Coste|&Coste Neto Actual");
    EXPECT_EQ(J(Lineas(1, numero, "Precio, Importe")), "2.5|7.5") << J(messages);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr320_walk_regularizacion.png")), {QStringLiteral("Tornillos")});

    // Closed: the question of the finalisation, answered Yes.
    const qsizetype antes = messages.size();
    CerrarVentana(form.get(), w);
    EXPECT_EQ(J(messages.mid(antes)), "¿Confirma que desea Finalizar esta Regularización?");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM DiarioMovProductosCab WHERE Empresa = %1 AND CodDiario = 1").arg(e)),
              QStringList{QStringLiteral("1")});

    // "Almacén > Regularizaciones > Buscar": the regularisation, finalised.
    EXPECT_EQ(J(Buscar(form.get(), QStringLiteral("Regularizaciones"), {QString::fromUtf8("Número"), QStringLiteral("Estado")},
                       {numero, QStringLiteral("Finalizado")}, "pr321_walk_buscar.png")),
              (numero + QStringLiteral("|Finalizado")).toStdString())
        << J(messages);
}

} // namespace
