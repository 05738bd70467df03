// The prints of purchase delivery notes on both backends, as the note
// window and its line window open them (by class name, with their
// filters): "Imprimir Albarán de Compra" (PV302I) prints the note's lines
// in line order and the sum of their amounts, worked out by hand, read back
// from the PDF with pdftotext, in the copies asked ("Copias" 0 or 101 print
// one, 100 print 100); "Imprimir Línea" (PV302DI) a line with its analyses
// in analysis order and the product's name in the supplier's language;
// "Etiquetas Compras" (PV302E) the lines' labels (3.6 units give 4, a line
// without description or with -2 units none), each with "Calculados" of
// its line (product and batch, with the expiry date as ddmmyy; the
// product's allergens) and the product's stock row in the line's
// warehouse; a note or line deleted meanwhile prints nothing. The designs
// the program ships (data/designs/PV302I.xml, PV302DI.xml, PV302E.xml,
// written with KX_WRITE_DESIGNS=1). A label page is saved as a picture
// through pdftoppm.
#include "purchases/ui/qzPV302DI.h"
#include "purchases/ui/qzPV302E.h"
#include "purchases/ui/qzPV302I.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/data/kxClass.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchasesWindowsFixture.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxShippedReportDesign.h"
#include "support/ui/kxTestShots.h"
#include "sales/salesSchema.h"
#include "stock/dmMovimientos.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>

using namespace purchases;

namespace {

class ImpresionesAlbaranCompra : public PurchasesWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        PurchasesWindows::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
        // The pending figures of the product's stock row, whose views read
        // the sales documents too once sales is registered.
        CreateTables(c, sales::SalesTables());
        CreateViews(c, {stock::View(QStringLiteral("VistaProductosPdtServir")), stock::View(QStringLiteral("VistaProductosPdtRecibir"))});
    }
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" ImpresionesAlbaranCompra"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the reports of their own connection
        saved = QueryPageReportHooks();
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00;-#,##0.00; ");
        for (const char* fila :
             {"INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A1')", "INSERT INTO Idiomas (Codigo) VALUES ('EN')",
              "INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES (1, 'T1', 'Transportes Rápidos')",
              "INSERT INTO Proveedores (Empresa, Codigo, Nombre, Idioma) VALUES (1, 7, 'Harinas del Norte', 'EN')",
              "INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Trigo'), (1, 'P2', 'Cebada')",
              "INSERT INTO ProductosTraducciones (Empresa, Codigo, Idioma, Nombre) VALUES (1, 'P1', 'EN', 'Wheat')",
              "INSERT INTO ProductosAlergenos (Empresa, Producto, Alergeno) VALUES (1, 'P1', 'GLUTEN'), (1, 'P1', 'APIO')",
              "INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion) VALUES (1, 'P1', 'A1', 'PASILLO 3')",
              "INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (1, 'PROTEINA', 1), (1, 'HUMEDAD', 2)",
              "INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, ComNombre, ProvAlbaran, Transportista, Cotizacion) "
              "VALUES (1, 'AC1', 7, 'Harinas del Norte', 'HN-77', 'T1', 1), (1, 'AC2', 7, 'Harinas del Norte', 'HN-78', 'T1', 1)"})
            Exec(QString::fromUtf8(fila));
        // AC1: its lines written out of order; 3.6 sacks of wheat with their
        // batch and expiry date, 2 of barley, a comment, a returned line.
        KxExecWithDates(*conn, QString::fromUtf8(
                                   "INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, "
                                   "Cantidad, PrecioCompra, Importe, NumeroSerie, FechaCaducidad) VALUES "
                                   "(1, 'AC1', 2, 'P2', 'Cebada', 'A1', 2, 2, 30, 60, NULL, NULL), "
                                   "(1, 'AC1', 1, 'P1', 'Trigo', 'A1', 3.6, 3.6, 25, 90, 'L7', '2025-03-31 00:00:00'), "
                                   "(1, 'AC1', 3, NULL, NULL, 'A1', 5, 0, 0, 0, NULL, NULL), "
                                   "(1, 'AC1', 4, 'P2', 'Devolución', 'A1', -2, -2, 30, -60, NULL, NULL), "
                                   "(1, 'AC2', 1, 'P2', 'Otra nota', 'A1', 1, 1, 999, 999, NULL, NULL)"));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLinAnalisis (Empresa, AlbaranNumero, AlbaranLinea, Analisis, Valor) VALUES "
                            "(1, 'AC1', 2, 'PROTEINA', 12.5), (1, 'AC1', 2, 'HUMEDAD', 14)"));
    }
    void TearDown() override
    {
        QueryPageReportHooks() = saved;
        PurchasesWindows::TearDown();
    }
    // The window as its caller opens it, its filters given.
    template <class W>
    W* Ventana(const char* clase, std::initializer_list<std::tuple<const char*, const char*, const char*>> filtros)
    {
        auto* w = dynamic_cast<W*>(CreateModule(QString::fromLatin1(clase)));
        if (!w) return nullptr;
        for (const auto& [tabla, campo, valor] : filtros)
            w->GetFieldFilters().Add(QString::fromLatin1(tabla), QString::fromLatin1(campo), QString::fromLatin1(valor));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The page report printed in `copias` copies into a PDF: its text,
    // blanks folded.
    QString Imprimir(TkxModulePageBase* w, TkxQueryPageReport* report, int copias)
    {
        QString texto = KxTextoImpresoEnCopias(w, report, copias, dir.filePath(QStringLiteral("impreso.pdf")));
        return texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
    }
    TkxQueryPageReportHooks saved;
    QTemporaryDir dir;
};

TEST_F(ImpresionesAlbaranCompra, TheNoteIsPrintedWithItsLinesAndTotalInTheCopiesAsked)
{
    for (const auto& [copias, veces] : {std::pair{1, 1}, std::pair{0, 1}, std::pair{101, 1}, std::pair{100, 100}}) {
        SCOPED_TRACE(copias);
        auto* w = Ventana<TqzPV302I>("TqzPV302I", {{"AlbaranesComprasCab", "Numero", "AC1"}});
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8("Imprimir Albarán de Compra"));
        const QString texto = Imprimir(w, w->report, copias);
        ASSERT_FALSE(texto.isEmpty()) << asked.join(u'|').toStdString();
        EXPECT_EQ(texto.count(QString::fromUtf8("ALBARÁN DE COMPRA")), veces);
        if (copias == 1) {
            // The lines in line order; 90 + 60 + 0 - 60 = 90 in all.
            const qsizetype trigo = texto.indexOf(QStringLiteral("P1 Trigo 3,6"));
            const qsizetype cebada = texto.indexOf(QStringLiteral("P2 Cebada 2"));
            const qsizetype devolucion = texto.indexOf(QString::fromUtf8("P2 Devolución -2"));
            EXPECT_TRUE(trigo >= 0 && cebada > trigo && devolucion > cebada) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("Suma Importes: 90,00"))) << texto.toStdString();
            for (const char* t : {"AC1", "Harinas del Norte", "HN-77", "Transportes Rápidos"})
                EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("Otra nota"))) << texto.toStdString();
        }
        w->close();
        FlushDeletes();
    }
    // A note deleted once the window was open prints nothing.
    auto* w = Ventana<TqzPV302I>("TqzPV302I", {{"AlbaranesComprasCab", "Numero", "AC2"}});
    ASSERT_NE(w, nullptr);
    bool omitido = false;
    w->report->CollectRecords();
    Exec(QStringLiteral("DELETE FROM AlbaranesComprasLin WHERE Numero = 'AC2'"));
    Exec(QStringLiteral("DELETE FROM AlbaranesComprasCab WHERE Numero = 'AC2'"));
    int copias = 1;
    w->report->AcceptRecord(Variant(QStringLiteral("AC2")), 1, copias, omitido);
    EXPECT_TRUE(omitido);
    w->close();
    FlushDeletes();
}

// Each line printed selects its product and the product's stock row in
// the line's warehouse.
TEST_F(ImpresionesAlbaranCompra, EachLinePrintedSelectsItsProductAndStock)
{
    qzPV302I::TqrReport informe(nullptr, conn.get());
    int copias = 1;
    bool omitido = true;
    informe.AcceptRecord(Variant(QStringLiteral("AC1")), 1, copias, omitido);
    ASSERT_FALSE(omitido);
    TDataSet* lin = informe.dcLineas->Query();
    QStringList vistas;
    for (lin->First(); !lin->Eof(); lin->Next())
        vistas << lin->FieldByName(QStringLiteral("Linea"))->AsString() + u':' +
                      informe.dcProductos->FieldByName(QStringLiteral("Nombre"))->AsString() + u'/' +
                      informe.dcStocks->FieldByName(QStringLiteral("Ubicacion"))->AsString();
    EXPECT_EQ(vistas, (QStringList{"1:Trigo/PASILLO 3", "2:Cebada/", "3:/", "4:Cebada/"}));
    EXPECT_EQ(informe.Totales->DataSet()->FieldByName(QStringLiteral("SumaImportes"))->AsCurrency(), Money::FromInt(90));
}

TEST_F(ImpresionesAlbaranCompra, TheLineIsPrintedWithItsAnalysesAndTheSuppliersName)
{
    for (const auto& [copias, veces] : {std::pair{2, 2}, std::pair{0, 1}}) {
        SCOPED_TRACE(copias);
        auto* w = Ventana<TqzPV302DI>("TqzPV302DI", {{"AlbaranesComprasLin", "Numero", "AC1"}, {"AlbaranesComprasLin", "Linea", "2"}});
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8("Imprimir Línea"));
        const QString texto = Imprimir(w, w->report, copias);
        ASSERT_FALSE(texto.isEmpty()) << asked.join(u'|').toStdString();
        EXPECT_EQ(texto.count(QString::fromUtf8("LÍNEA DE ALBARÁN DE COMPRA")), veces) << texto.toStdString();
        // HUMEDAD before PROTEINA; the line's product, not another line's.
        const qsizetype humedad = texto.indexOf(QStringLiteral("HUMEDAD 14"));
        EXPECT_TRUE(humedad >= 0 && texto.indexOf(QStringLiteral("PROTEINA 12,5")) > humedad) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("P2 Cebada"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Trigo"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Harinas del Norte"))) << texto.toStdString();
        w->close();
        FlushDeletes();
    }
    // Line 1's product in the supplier's language.
    qzPV302DI::TqrReport informe(nullptr, conn.get());
    int copias = 1;
    bool omitido = true;
    informe.AcceptRecord(VarArrayOf({Variant(QStringLiteral("AC1")), Variant(1)}), 1, copias, omitido);
    ASSERT_FALSE(omitido);
    EXPECT_EQ(informe.dcTraducciones->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Wheat"));
    EXPECT_TRUE(informe.dcAnalisis->DataSet()->IsEmpty());
    // A line gone prints nothing.
    informe.AcceptRecord(VarArrayOf({Variant(QStringLiteral("AC1")), Variant(9)}), 1, copias, omitido);
    EXPECT_TRUE(omitido);
}

TEST_F(ImpresionesAlbaranCompra, TheLinesLabelsAndWhatEachLabelPrints)
{
    auto* w = Ventana<TqzPV302E>("TqzPV302E", {{"AlbaranesComprasLin", "Numero", "AC1"}});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Etiquetas Compras"));
    // 3.6 units give 4 labels, 2 give 2; the comment and the returned line none.
    QStringList registros;
    const TkxRecordToPrintCollection& r = w->report->RecordsToPrint;
    for (int i = 0; i < r.Count(); ++i)
        registros << QStringLiteral("%1 %2 %3").arg(r.GetItem(i)->Text.ToString()).arg(r.GetItem(i)->Copies()).arg(r.GetItem(i)->Selected());
    EXPECT_EQ(registros, (QStringList{"Trigo 4 1", "Cebada 2 1", " 0 0", QString::fromUtf8("Devolución 0 0")}));
    EXPECT_EQ(w->TotalCopies(), 6);

    // The sheet printed: 4 labels of wheat with its batch and expiry date,
    // 2 of barley, each with the note's number.
    const QString pdf = dir.filePath(QStringLiteral("etiquetas.pdf"));
    const QString texto = KxTextoImpreso(pdf, [w] { w->btnPrint->click(); }, asked);
    EXPECT_EQ(texto.count(QStringLiteral("P1 L7 310325")), 4) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Cebada")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("AC1")), 6) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QString::fromUtf8("Devolución"))) << texto.toStdString();
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                     pdf, KxTestFilePath(QStringLiteral("qzPV302E_etiqueta"))})
                  .Code,
              0);
    FlushDeletes();

    // "Calculados" and the stock row of each line's label.
    qzPV302E::TqrLiniaEtiquetas informe(nullptr);
    const struct {
        int linea;
        const char *productoYLote, *conFecha, *alergenos, *ubicacion;
    } casos[] = {{1, "P1 L7", "P1 L7 310325", "APIO, GLUTEN", "PASILLO 3"}, {2, "P2", "P2", "", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        int copias = 1;
        bool omitido = true;
        informe.AcceptRecord(VarArrayOf({Variant(QStringLiteral("AC1")), Variant(c.linea)}), 1, copias, omitido);
        ASSERT_FALSE(omitido);
        TDataSet* calc = informe.Calculados->DataSet();
        EXPECT_EQ(calc->RecordCount(), 1);
        EXPECT_EQ(calc->FieldByName(QStringLiteral("ProductoYLote"))->AsString(), QString::fromLatin1(c.productoYLote));
        EXPECT_EQ(calc->FieldByName(QStringLiteral("ProductoLoteYFechaCaducidad"))->AsString(), QString::fromLatin1(c.conFecha));
        EXPECT_EQ(calc->FieldByName(QStringLiteral("Alergenos"))->AsString(), QString::fromLatin1(c.alergenos));
        EXPECT_EQ(informe.dcStocks->FieldByName(QStringLiteral("Ubicacion"))->AsString(), QString::fromLatin1(c.ubicacion));
    }
    EXPECT_EQ(informe.Calculados->DataSet()->FieldByName(QStringLiteral("ProductoYLote"))->DisplayLabel(), QStringLiteral("Producto y Lote"));
}

// The designs the program ships are the prints' own.
TEST_F(ImpresionesAlbaranCompra, TheShippedDesignsAreThePrintsOwn)
{
    qzPV302I::TqrReport albaran(nullptr, conn.get());
    qzPV302DI::TqrReport linea(nullptr, conn.get());
    qzPV302E::TqrLiniaEtiquetas etiquetas(nullptr);
    const struct {
        TkxQueryPageReport* informe;
        const char *ventana, *titulo, *archivo, *contiene;
    } casos[] = {{&albaran, "TqzPV302I", "Imprimir Albarán de Compra", "PV302I.xml", "TotalesAlbaran"},
                 {&linea, "TqzPV302DI", "Imprimir Línea", "PV302DI.xml", "dcAlbaranesComprasLinAnalisis"},
                 {&etiquetas, "TqzPV302E", "Etiquetas Compras", "PV302E.xml", "ProductoLoteYFechaCaducidad"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.archivo);
        TkxDCFormStore::Design importado;
        KxShippedReportDesign(*conn, *c.informe, QString::fromLatin1(c.ventana), QString::fromUtf8(c.titulo), QString::fromLatin1(c.archivo),
                              dir, importado);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(importado.Object.contains(QString::fromLatin1(c.contiene)));
    }
}

} // namespace
