// "Etiquetas Líneas" of an order (VE202E) on both backends: the labels
// each line of the order starts with (units rounded to the nearest whole
// number, halves to even; none for zero units; a line without description
// unselected), only the lines of that order and kind, the labels printed
// to a PDF and read back with pdftotext, the data sets the label design
// sees, a line or order gone after the list was made, the shipped design
// (data/designs/VE202E.xml, written with KX_WRITE_DESIGNS=1) that a
// database without views takes from the program's file, and the window as
// the order's "Etiquetas..." opens it.
#include "sales/ui/qzVE202E.h"
#include "sales/ui/qzVE202.h"

#include "documentosVentasWindows.h"
#include "support/ui/kxShippedReportDesign.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"

#include <QPushButton>
#include <QTimer>

using namespace sales;

namespace {

class EtiquetasPedido : public VentanaDocumentoVentas {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        VentanaDocumentoVentas::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return VentanaDocumentoVentas::MoreTablesName() + QStringLiteral(" EtiquetasPedido"); }
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        savedHooks = QueryPageReportHooks();
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P22', 'Tuerca')"));
        Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (1, 'V1', 'Ana Ruiz')"));
        Exec(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES (1, 'T1', 'Rápidos Norte')"));
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        VentanaDocumentoVentas::TearDown();
    }
    // An order (2) or quote (1) of customer 1 with its agent and carrier.
    void Doc(int tipo, const char* numero) { Documento(tipo, numero, 0, "Vendedor='V1';Transportista='T1'"); }
    void LineaEtiqueta(int tipo, const char* numero, int linea, const char* producto, const char* descripcion, const char* unidades)
    {
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Unidades) "
                            "VALUES (1, %1, '%2', %3, '%4', '%5', %6)")
                 .arg(tipo)
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromUtf8(producto), QString::fromUtf8(descripcion), QString::fromLatin1(unidades)));
    }
    // The window as the order opens it: its lines filtered by kind and number.
    TqzVE202E* Etiquetas(int tipo, const char* numero)
    {
        auto* w = dynamic_cast<TqzVE202E*>(CreateModule(QStringLiteral("TqzVE202E")));
        if (!w) return nullptr;
        w->GetFieldFilters().Add(QStringLiteral("DocumentosVentasLin"), QStringLiteral("TipoDoc"), QString::number(tipo));
        w->GetFieldFilters().Add(QStringLiteral("DocumentosVentasLin"), QStringLiteral("Numero"), QString::fromLatin1(numero));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The window's labels printed into a PDF; its text.
    QString Imprimir(TqzVE202E* w)
    {
        return KxTextoImpreso(dir.filePath(QStringLiteral("etiquetas.pdf")), [w] { w->btnPrint->click(); }, asked);
    }
    // "kind/number/line: selected/copies text" of each record to print.
    static QStringList Registros(const TqzVE202E* w)
    {
        QStringList l;
        const TkxRecordToPrintCollection& r = w->report->RecordsToPrint;
        for (int i = 0; i < r.Count(); ++i) {
            const TkxRecordToPrint* e = r.GetItem(i);
            const auto& k = e->KeyValues.ToArray();
            l << QStringLiteral("%1/%2/%3: %4/%5 %6")
                     .arg(k.value(0).ToString(), k.value(1).ToString().trimmed(), k.value(2).ToString(),
                          e->Selected() ? QStringLiteral("sí") : QStringLiteral("no"))
                     .arg(e->Copies())
                     .arg(e->Text.ToString());
        }
        return l;
    }
    TkxQueryPageReportHooks savedHooks;
};

// Each line of the order starts with its units as labels, halves to even:
// 2.5 units give 2 labels, 3.5 give 4, 0 give none (the line stays in the
// list, selected); a line without description is unselected. The quote of
// the same number and another order are not listed. The printed sheet
// holds each line's labels with the customer and the order's number.
TEST_F(EtiquetasPedido, TheOrdersLinesStartWithTheirUnitsAsLabels)
{
    Doc(2, "P1");
    Doc(1, "P1");
    Doc(2, "P2");
    const struct {
        int linea;
        const char* descripcion;
        const char* unidades;
        const char* registro;
        int impresas;
    } lineas[] = {
        {10000, "Clavo", "2.5", "2/P1/10000: sí/2 Clavo", 2},
        {20000, "Perno", "3.5", "2/P1/20000: sí/4 Perno", 4},
        {30000, "Muestra", "0", "2/P1/30000: sí/0 Muestra", 0},
        {40000, "", "3", "2/P1/40000: no/0 ", 0},
    };
    QStringList esperados;
    for (const auto& l : lineas) {
        LineaEtiqueta(2, "P1", l.linea, "P21", l.descripcion, l.unidades);
        esperados << QString::fromUtf8(l.registro);
    }
    LineaEtiqueta(1, "P1", 10000, "P22", "Presupuestada", "5");
    LineaEtiqueta(2, "P2", 10000, "P22", "Otro pedido", "1");
    TqzVE202E* w = Etiquetas(2, "P1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Etiquetas Líneas"));
    EXPECT_EQ(w->report->ReportName, QString::fromUtf8("Etiquetas Líneas"));
    EXPECT_FALSE(w->AskPrinter);
    EXPECT_EQ(Registros(w), esperados);
    EXPECT_EQ(w->TotalCopies(), 6);
    const QString texto = Imprimir(w);
    for (const auto& l : lineas) {
        if (*l.descripcion) {
            EXPECT_EQ(texto.count(QString::fromUtf8(l.descripcion)), l.impresas) << l.descripcion << "\n" << texto.toStdString();
        }
    }
    EXPECT_EQ(texto.count(QStringLiteral("Presupuestada")), 0);
    EXPECT_EQ(texto.count(QStringLiteral("Otro pedido")), 0);
    EXPECT_EQ(texto.count(QString::fromUtf8("Ferretería Sol")), 6) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("P1\n")), 6) << texto.toStdString();
    FlushDeletes();
}

// The design sees, in this order after the working values: the line, its
// order, product, customer, payment method, sales agent and carrier, each
// on the printed line's rows; a line deleted after the list was made is
// skipped, a line whose order is gone raises.
TEST_F(EtiquetasPedido, TheDesignSeesTheLineAndWhatItsOrderNames)
{
    Doc(2, "P1");
    LineaEtiqueta(2, "P1", 10000, "P21", "Tornillo", "1");
    LineaEtiqueta(2, "P1", 20000, "P22", "Tuerca", "2");
    TqzVE202E* w = Etiquetas(2, "P1");
    ASSERT_NE(w, nullptr);
    qzVE202E::TqrLiniaEtiquetas* r = w->report;
    QStringList nombres;
    for (int i = 0; i < r->DataSets.Count(); ++i) nombres << ComponentName(r->DataSets.GetItem(i)->Component());
    EXPECT_EQ(nombres, (QStringList{"VarsDataSet", "dcDocumentosVentasLin", "dcDocumentosVentasCab", "dcProductos", "dcClientes",
                                    "dcFormasPago", "dcVendedores", "dcTransportistas"}));

    const auto clave = [](int linea) { return VarArrayOf({Variant(2), Variant(QStringLiteral("P1")), Variant(linea)}); };
    int copias = 1;
    bool saltar = true;
    r->AcceptRecord(clave(20000), 1, copias, saltar);
    EXPECT_FALSE(saltar);
    const struct {
        const char* dataSet;
        const char* campo;
        const char* valor;
    } vistos[] = {{"dcDocumentosVentasLin", "Descripcion", "Tuerca"}, {"dcDocumentosVentasCab", "Numero", "P1"},
                  {"dcProductos", "Nombre", "Tuerca"},                 {"dcClientes", "Nombre", "Ferretería Sol"},
                  {"dcFormasPago", "Descripcion", "Contado"},         {"dcVendedores", "Nombre", "Ana Ruiz"},
                  {"dcTransportistas", "Descripcion", "Rápidos Norte"}};
    for (const auto& v : vistos) {
        TDataSet* d = r->DataSets.FindDataSet(QString::fromLatin1(v.dataSet));
        ASSERT_NE(d, nullptr) << v.dataSet;
        EXPECT_EQ(d->FieldByName(QString::fromLatin1(v.campo))->AsString().trimmed(), QString::fromUtf8(v.valor)) << v.dataSet;
    }

    // The order gone: an error; the line gone: skipped.
    Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Numero = 'P9' WHERE Numero = 'P1'"));
    EXPECT_THROW(r->AcceptRecord(clave(20000), 1, copias, saltar), EkxDCRecordNotFound);
    Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Numero = 'P1' WHERE Numero = 'P9'"));
    Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Numero = 'P1' AND Linea = 10000"));
    saltar = false;
    r->AcceptRecord(clave(10000), 1, copias, saltar);
    EXPECT_TRUE(saltar);
    const QString texto = Imprimir(w);
    EXPECT_EQ(texto.count(QStringLiteral("Tornillo")), 0) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Tuerca")), 2) << texto.toStdString();
    FlushDeletes();
}

// data/designs/VE202E.xml is the window's standard design; a database
// without views takes it from the program's file, and the labels print
// with it.
TEST_F(EtiquetasPedido, TheShippedDesignIsTheWindowsAndANewDatabaseTakesIt)
{
    qzVE202E::TqrLiniaEtiquetas informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqzVE202E"), QString::fromUtf8("Etiquetas Líneas"), QStringLiteral("VE202E.xml"), dir,
                          estandard);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(estandard.Object.contains(QStringLiteral("dcDocumentosVentasLin")));

    // The stored design is the one that prints: its customer's name
    // replaced by the carrier's.
    const QString propio = KxDisenoConOtroCampo(estandard.Object, QStringLiteral("dcClientes"), QStringLiteral("Nombre"),
                                                QStringLiteral("dcTransportistas"), QStringLiteral("Descripcion"));
    ASSERT_NE(propio, estandard.Object);
    TkxDCFormStore disenos(conn.get());
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqzVE202E"), QStringLiteral("Estandard"), propio, kPageReportViewType));
    Doc(2, "P1");
    LineaEtiqueta(2, "P1", 10000, "P21", "Tornillo", "2");
    TqzVE202E* w = Etiquetas(2, "P1");
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w);
    EXPECT_EQ(texto.count(QString::fromUtf8("Rápidos Norte")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QString::fromUtf8("Ferretería Sol")), 0) << texto.toStdString();
    FlushDeletes();
}

// "Etiquetas..." of the order window opens the labels of that order's
// lines only; printing closes it.
TEST_F(EtiquetasPedido, EtiquetasOfTheOrderOpensOnItsLines)
{
    Doc(2, "P1");
    Doc(1, "P1");
    LineaEtiqueta(2, "P1", 10000, "P21", "Tornillo", "2");
    LineaEtiqueta(2, "P1", 20000, "P22", "Tuerca", "1.5");
    LineaEtiqueta(1, "P1", 10000, "P21", "Presupuestada", "3");
    auto* pedido = Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, QStringLiteral("P1"));
    ASSERT_NE(pedido, nullptr);
    ASSERT_EQ(pedido->Numero(), QStringLiteral("P1"));
    QStringList vistos;
    QString texto;
    bool abierta = false;
    QTimer::singleShot(0, [&] {
        TqzVE202E* e = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* t = qobject_cast<TqzVE202E*>(w); t && t->isVisible()) e = t;
        if (!e) return;
        abierta = true;
        vistos = Registros(e);
        texto = Imprimir(e);
    });
    pedido->findChild<QAction*>(QStringLiteral("actEtiquetas"))->trigger();
    ASSERT_TRUE(abierta);
    EXPECT_EQ(vistos, (QStringList{"2/P1/10000: sí/2 Tornillo", "2/P1/20000: sí/2 Tuerca"}));
    EXPECT_EQ(texto.count(QStringLiteral("Tornillo")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Tuerca")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Presupuestada")), 0) << texto.toStdString();
    FlushDeletes();
}

} // namespace
