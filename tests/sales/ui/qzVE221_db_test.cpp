// The material needs of pending orders and quotes, once per backend: the
// list report's lines as the engine generates them (per product and
// warehouse the pending units and quantity, the stock, the shortage in
// red), the windows the order and quote windows open filtered on their
// document, the PDF output read back with pdftotext, and the list on the
// screen with a shortage (a screenshot).
#include "sales/ui/qrNecesidadesPedidos.h"
#include "sales/ui/qzVE102.h"
#include "sales/ui/qzVE202.h"
#include "sales/ui/qzVE221.h"

#include "documentosVentasWindows.h"
#include "framework/data/kxClass.h"
#include "framework/reports/ReportEngine.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxTestShots.h"

#include <QRegularExpression>
#include <QTimer>

using namespace sales;

namespace {

class NecesidadesPedidos : public VentanaDocumentoVentas {
protected:
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        masters::RegistroEmpresaActiva().FmtCantidad = QStringLiteral("#,##0.00");
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'NOR', 'Norte')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'A', 'Arandela', 'G21'), "
                            "(1, 'B', 'Bisagra', 'G21'), (1, 'C', 'Cable', 'G21'), (1, 'D', 'Destornillador', 'G21'), "
                            "(1, 'E', 'Escuadra', 'G21')"));
        // E has no row in any warehouse.
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) VALUES (1, 'A', 'ALM'), (1, 'B', 'ALM'), "
                            "(1, 'C', 'ALM'), (1, 'C', 'NOR'), (1, 'D', 'ALM')"));
        // Stock: A 5, B 12 - 2 = 10, C 1 in ALM and 20 in NOR.
        Movimiento("A", "ALM", 0, 5);
        Movimiento("B", "ALM", 0, 12);
        Movimiento("B", "ALM", 1, 2);
        Movimiento("C", "ALM", 0, 1);
        Movimiento("C", "NOR", 0, 20);
        Documento(2, "P1", 0);
        Documento(2, "P2", 0);
        Documento(2, "P3", 1); // in history
        Documento(1, "Q1", 0);
        Documento(1, "Q2", 1); // in history
        // A boxed product: 2 boxes of 4 units.
        Linea(2, "P1", 10000, "A", "Arandela (caja)", "ALM", "2", "8");
        Linea(2, "P1", 20000, "B", "Bisagra", "ALM", "8", "8");
        Linea(2, "P1", 30000, "C", "Cable", "ALM", "3", "3");
        Linea(2, "P1", 40000, "D", "Destornillador", "ALM", "0", "0");
        // Another description: a group of its own, adjacent to P1's.
        Linea(2, "P2", 10000, "C", "Cable rojo", "ALM", "2", "2");
        Linea(2, "P2", 20000, "C", "Cable", "NOR", "1", "1");
        Linea(2, "P2", 30000, "E", "Escuadra", "ALM", "4", "4");
        Linea(2, "P3", 10000, "A", "Arandela", "ALM", "50", "50");
        Linea(1, "Q1", 10000, "A", "Arandela (caja)", "ALM", "25", "100");
        Linea(1, "Q2", 10000, "B", "Bisagra", "ALM", "7", "7");
    }
    void Movimiento(const char* producto, const char* almacen, int tipo, int unidades)
    {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen, Recalcular) "
                            "VALUES (1, '%1', '%2', %3, %4, %4, 0, 1)")
                 .arg(QLatin1String(producto), QLatin1String(almacen))
                 .arg(tipo)
                 .arg(unidades));
    }
    void Linea(int tipo, const char* numero, int linea, const char* producto, const char* descripcion, const char* almacen,
               const char* cantidad, const char* unidades)
    {
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Almacen, "
                            "Cantidad, Unidades, TipoIVA, IVA, GrupoContable) VALUES (1, %1, '%2', %3, '%4', '%5', '%6', %7, %8, "
                            "'G21', 21, 'GC')")
                 .arg(tipo)
                 .arg(QLatin1String(numero))
                 .arg(linea)
                 .arg(QLatin1String(producto), QString::fromUtf8(descripcion), QLatin1String(almacen), QLatin1String(cantidad),
                      QLatin1String(unidades)));
    }
    // The report's lines as the engine generated them: product, warehouse,
    // "Unidades Pdtes.", "Cantidad Pdte.", "Stock Actual" (empty when
    // none), "Faltas", and "rojo" when the shortage shows red; or product,
    // warehouse and the columns named.
    static QStringList Filas(TkxQueryLineReport& report, const QStringList& figuras = {})
    {
        TLineReport* e = report.Engine();
        if (!e || !e->DataTable()) return {QStringLiteral("<no report>")};
        TLineReportTable* t = e->DataTable();
        const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
        const bool conFaltas = figuras.isEmpty();
        const QStringList nombres = QStringList{"DocumentosVentasLin_Producto", "DocumentosVentasLin_Almacen"} +
                                    (conFaltas ? QStringList{"_TotalUnidades", "_TotalCantidad", "_StockActual", "_Faltas"} : figuras);
        QList<TLineReportCol*> cols;
        for (const QString& name : nombres)
            for (TLineReportCol* c : e->VisibleColumns())
                if (c->Name.compare(name, Qt::CaseInsensitive) == 0) cols << c;
        if (cols.size() != nombres.size()) return {QStringLiteral("<columns missing>")};
        QStringList out;
        for (int r = 0; r < t->RecordCount(); ++r) {
            const TRowValues& row = t->RecordValues(r);
            if (row.at(kind).ToInt64() != 0) continue;
            QStringList cells;
            for (int i = 0; i < cols.size(); ++i) {
                const Variant& v = row.at(t->FieldByName(cols[i]->DataFieldName())->Index());
                cells << (v.IsEmpty() ? QString() : i < 2 ? v.ToString() : v.ToMoney().ToSqlText());
            }
            if (conFaltas && cols.last()->IsRedValue(row.at(t->FieldByName(cols.last()->DataFieldName())->Index()))) cells << QStringLiteral("rojo");
            out << cells.join(u'|');
        }
        return out;
    }
    // The report run to the screen: its lines; the preview closed again.
    static QStringList EnPantalla(TkxQueryLineReport& report)
    {
        report.Output = TkxLineReportOutput::lroScreen;
        report.Execute();
        const QStringList filas = Filas(report);
        delete report.Preview();
        return filas;
    }
    template <class W>
    static W* Visible(const char* clase)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* w : top->findChildren<W*>())
                if (w->isVisible() && w->ClassName() == QLatin1String(clase)) return w;
        return nullptr;
    }
    QTemporaryDir dir;
};

// Per product and warehouse, the pending units and quantity of the pending
// documents of the report's kind, the stock and the units it lacks (red
// when not 0): A lacks 8 - 5 = 3 units although its 2 boxes are below the
// stock; C's lines of two orders and two descriptions make one line; a
// line with nothing pending, an order in history and the quotes are not
// counted; E, without its row in the warehouse, has no stock shown and
// lacks all its units. The quotes' report reads the same stock.
TEST_F(NecesidadesPedidos, PendingUnitsAgainstTheStockPerProductAndWarehouse)
{
    const struct {
        int tipo;
        QStringList filas;
    } casos[] = {
        {2,
         {"A|ALM|8|2|5|3|rojo", "B|ALM|8|8|10|0", "C|ALM|5|5|1|4|rojo", "C|NOR|1|1|20|0", "E|ALM|4|4||4|rojo"}},
        {1, {"A|ALM|100|25|5|95|rojo"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        TqrNecesidadesSegunPedidos report(nullptr, conn.get());
        report.SetTipoDoc(c.tipo);
        const QStringList filas = EnPantalla(report);
        EXPECT_EQ(filas, c.filas) << filas.join(u' ').toStdString();
    }
}

// With a stock of 10 the same 8 units lack nothing.
TEST_F(NecesidadesPedidos, EnoughStockLacksNothing)
{
    Movimiento("A", "ALM", 0, 5);
    TqrNecesidadesSegunPedidos report(nullptr, conn.get());
    report.SetTipoDoc(2);
    EXPECT_EQ(EnPantalla(report).first(), QStringLiteral("A|ALM|8|2|10|0"));
}

// "Total Pdte. Servir": the units of the open orders of the product in the
// warehouse (A: 8, the 50 of the order in history not counted; C: 3 + 2);
// "Total Pdte. Recibir": the units still to receive on the open purchase
// orders (A: 6; B: 10 ordered, 4 received), the order in history and the
// quote not counted. E, without its row in the warehouse, shows neither.
TEST_F(NecesidadesPedidos, PendingToServeAndToReceivePerProductAndWarehouse)
{
    // The views as the registered libraries give them (the stage may have
    // made them before the first registration).
    for (const char* view : {"VistaProductosPdtServir", "VistaProductosPdtRecibir"})
        RebuildView(*conn, stock::View(QString::fromLatin1(view)));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Estado) VALUES (1, 2, 'PC1', 0), "
                        "(1, 2, 'PC2', 1), (1, 1, 'PC3', 0)"));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen, Unidades, "
                        "UnidadesRecibidas) VALUES (1, 2, 'PC1', 10000, 'A', 'ALM', 6, 0), (1, 2, 'PC1', 20000, 'B', 'ALM', 10, 4), "
                        "(1, 2, 'PC2', 10000, 'A', 'ALM', 9, 0), (1, 1, 'PC3', 10000, 'C', 'ALM', 7, 0)"));
    TqrNecesidadesSegunPedidos report(nullptr, conn.get());
    report.SetTipoDoc(2);
    report.Output = TkxLineReportOutput::lroScreen;
    report.Execute();
    const QStringList filas = Filas(report, {"_TotalPdtServir", "_TotalPdtRecibir"});
    delete report.Preview();
    EXPECT_EQ(filas, (QStringList{"A|ALM|8|6", "B|ALM|8|6", "C|ALM|5|0", "C|NOR|1|0", "E|ALM||"})) << filas.join(u' ').toStdString();
}

// "Calculo Necesidades" of the order and of the quote window opens its
// needs window filtered on the document's number, the user's filter value
// bound: a value written as SQL finds nothing.
TEST_F(NecesidadesPedidos, TheDocumentWindowsOpenTheirNeedsFilteredOnTheirNumber)
{
    const struct {
        const char* ventana;
        int tipo;
        const char* numero;
        const char* clase;
        const char* titulo;
        QStringList filas;
    } casos[] = {
        {"TqzVE202", 2, "P2", "TqzVE221D", "Calculo Necesidad Pedido", {"C|ALM|2|2|1|1|rojo", "C|NOR|1|1|20|0", "E|ALM|4|4||4|rojo"}},
        {"TqzVE102", 1, "Q1", "TqzVE221P", "Calculo Necesidad Presupuesto", {"A|ALM|100|25|5|95|rojo"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clase);
        auto* documento = Ventana<TqzVE200Docs>(QString::fromLatin1(c.ventana), c.tipo, QString::fromLatin1(c.numero));
        ASSERT_NE(documento, nullptr);
        QString titulo, filtro;
        QStringList filas, inyectado;
        QTimer::singleShot(0, [&] {
            TqzVE221* w = Visible<TqzVE221>(c.clase);
            if (!w) return;
            titulo = w->windowTitle();
            if (w->GetFieldFilters().Count() == 1) {
                const TkxFieldFilter* f = w->GetFieldFilters()[0];
                filtro = f->TableName + u'.' + f->FieldName + u'=' + f->Expression;
            }
            w->StartRun(int(TkxLineReportOutput::lroScreen));
            filas = Filas(*w->report);
            delete w->report->Preview();
            // The same filter with SQL in its value.
            TkxQueryFilter* numero = w->report->Filters.Find(QStringLiteral("DocumentosVentasCab"), QStringLiteral("Numero"));
            if (numero) {
                numero->Expression = QString::fromLatin1(c.numero) + QStringLiteral("' OR '1'='1");
                w->report->Execute();
                inyectado = Filas(*w->report);
                delete w->report->Preview();
            }
            w->SetModalResult(mrOk);
        });
        documento->actCalculoNecesidades->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(titulo.startsWith(QString::fromUtf8(c.titulo))) << titulo.toStdString();
        EXPECT_EQ(filtro, QStringLiteral("DocumentosVentasCab.Numero=") + QString::fromLatin1(c.numero));
        EXPECT_EQ(filas, c.filas) << filas.join(u' ').toStdString();
        EXPECT_EQ(inyectado, QStringList());
        documento->close();
        FlushDeletes();
    }
}

// The PDF: each caption over its own sum, the units before the boxes of A.
TEST_F(NecesidadesPedidos, ThePdfShowsEachCaptionOverItsValue)
{
    TqrNecesidadesSegunPedidos report(nullptr, conn.get());
    report.SetTipoDoc(2);
    // The design a new user starts from, less the columns not read here.
    const QStringList leidas{"Producto", "_TotalUnidades", "_TotalCantidad", "_Faltas"};
    for (int i = report.DesignColumns.Count() - 1; i >= 0; --i)
        if (!leidas.contains(report.DesignColumns.GetItem(i)->FieldName)) report.DesignColumns.Delete(i);
        else report.DesignColumns.GetItem(i)->Width = 120; // each caption on one line
    const QString pdf = dir.filePath(QStringLiteral("necesidades.pdf"));
    report.Output = TkxLineReportOutput::lroPDF;
    report.ExportFileName = pdf;
    report.Execute();
    const TkxToolRun texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QStringList lineas = texto.Output.split(u'\n');
    const auto linea = [&](const QRegularExpression& re) {
        for (const QString& l : lineas)
            if (re.match(l).hasMatch()) return true;
        return false;
    };
    EXPECT_TRUE(linea(QRegularExpression(QStringLiteral("Producto\\s+Unidades Pdtes\\.\\s+Cantidad Pdte\\.\\s+Faltas")))) << texto.Output.toStdString();
    EXPECT_TRUE(linea(QRegularExpression(QStringLiteral("^\\s*A\\s+8[.,]00\\s+2[.,]00\\s+3[.,]00\\s*$")))) << texto.Output.toStdString();
    EXPECT_TRUE(linea(QRegularExpression(QStringLiteral("^\\s*E\\s+4[.,]00\\s+4[.,]00\\s+4[.,]00\\s*$")))) << texto.Output.toStdString();
}

// "Calculo Necesidades Pedidos" from the menu run to the screen: the needs
// of every pending order with the shortages in red.
TEST_F(NecesidadesPedidos, TheNeedsOnTheScreen)
{
    auto* w = dynamic_cast<TqzVE221*>(CreateModule(QStringLiteral("TqzVE221")));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Calculo Necesidades Pedidos")));
    EXPECT_EQ(w->report->TipoDoc(), 2);
    w->StartRun(int(TkxLineReportOutput::lroScreen));
    QApplication::processEvents();
    EXPECT_EQ(Filas(*w->report).value(0), QStringLiteral("A|ALM|8|2|5|3|rojo"));
    auto* preview = qobject_cast<QWidget*>(w->report->Preview());
    ASSERT_NE(preview, nullptr);
    QWidget* marco = preview->parentWidget() ? preview->parentWidget() : preview;
    marco->resize(1180, 320);
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(marco,
        KxScreenshotPath(QStringLiteral("ve221_necesidades_") + Backend() + QStringLiteral(".png"))));
    delete w->report->Preview();
    w->close();
    FlushDeletes();
}

} // namespace
