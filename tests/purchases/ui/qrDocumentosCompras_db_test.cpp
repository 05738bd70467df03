// The purchase document listings and invoice journals on both backends,
// run to the screen and read from the engine's lines as they show, their
// figures checked against plain SQL over the same rows: the invoicing
// journal ("Diario de Facturación Compras", PV420) with "Total Fra." before
// the withholding (100 + 21 - 2 + 5 = 124 for the invoice with 15 withheld)
// and "Total Fra. (DL)" at the rate 1.5 rounded to the company's two
// decimals (244.30 x 1.5 = 366.45); the VAT journal ("Diario de IVA",
// PV421) with one line per invoice and VAT type, an invoice without VAT
// rows once with "Total" 0, and "Solo Totales"; a line opens its invoice;
// the journal as a PDF and as a workbook; the quotes (PV120) and orders
// (PV220) line by line, each of its own kind only, with "Importe (DL)"
// (100 at 1.5 is 150) and the line's weights and volume (its quantity
// times the product's). A picture of the VAT journal is saved.
#include "purchases/ui/qzPV120.h"

#include "framework/windows/kxUMFData.h"
#include "listadosComprasFixture.h"
#include "purchases/ui/qrDocumentosCompras.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxTestShots.h"

#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

using namespace purchases;

namespace {

std::string J(const QStringList& l) { return l.join(u'\n').toStdString(); }

// Stands in for the invoice window while the program has none: it keeps
// the link value it was opened with.
class TqzFacturaAbierta : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override { SetTitle(QStringLiteral("Factura Compras")); }
};

class DiariosCompras : public ListadosCompras {
protected:
    void SetUp() override
    {
        ListadosCompras::SetUp();
        if (!IsModuleClassRegistered(QStringLiteral("TqzPV402"))) RegisterModuleClass<TqzFacturaAbierta>(QStringLiteral("TqzPV402"));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Harinas del Norte'), (1, 8, 'Sacos Sur')"));
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21), (1, 'RED', 10)"));
        // F1 with 15 withheld, 2 of financing and 5 of outlays; F2 at the
        // rate 1.5 with two VAT types, one with surcharge; F3 without VAT
        // rows.
        KxExecWithDates(*conn,
                        QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, FechaFra, Proveedor, Nombre, ImporteNeto, ImporteIVA, "
                                       "ImporteIRPF, ImporteFinan, ImporteSuplidos, Cotizacion, TotalFactura) VALUES "
                                       "(1, 'F1', '2026-03-01 00:00:00', 7, 'Harinas del Norte', 100, 21, 15, 2, 5, 1, 109), "
                                       "(1, 'F2', '2026-03-02 00:00:00', 8, 'Sacos Sur', 200, 44.3, 0, 0, 0, 1.5, 244.3), "
                                       "(1, 'F3', '2026-03-03 00:00:00', 7, 'Harinas del Norte', 50, 0, 0, 0, 0, 1, 50)"));
        Exec(QStringLiteral("INSERT INTO FacturasComprasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) VALUES "
                            "(1, 'F1', 'GEN', 100, 21, 21, 0, 0), (1, 'F2', 'GEN', 150, 21, 31.5, 5.2, 7.8), "
                            "(1, 'F2', 'RED', 50, 10, 5, 0, 0)"));
    }
    void Disenar(TkxModuleLinesReport* w, std::initializer_list<std::pair<const char*, const char*>> columnas)
    {
        TkxQueryLineReport* r = w->Report();
        r->DesignColumns.Clear();
        for (const auto& [tabla, campo] : columnas) {
            TkxQueryReportCol* c = r->DesignColumns.Add(QString::fromLatin1(campo), QString::fromLatin1(tabla));
            c->Total = QString::fromLatin1(campo).startsWith(u'_') || QString::fromLatin1(campo) == QStringLiteral("Base");
            c->Width = 110;
        }
    }
    // The rows of a statement, each number as the reports show amounts.
    QStringList Importes(const QString& sql, int desde)
    {
        QStringList out;
        for (const QString& fila : KxQueryRows(*conn, sql)) {
            QStringList celdas = fila.split(u'|');
            for (int i = desde; i < celdas.size(); ++i) celdas[i] = Importe(celdas[i]);
            out << celdas.join(u'|');
        }
        return out;
    }
};

TEST_F(DiariosCompras, TheInvoicingJournalTotalsBeforeTheWithholding)
{
    auto* w = Ventana<TqzPV420>("TqzPV420");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diario de Facturación Compras"));
    Disenar(w, {{"FacturasCompras", "Numero"}, {"", "_ImporteNetoDL"}, {"", "_TotalFra"}, {"", "_TotalFraDL"}});
    const QStringList lineas = Ver(w);
    // What plain SQL makes of the same rows: the net, the total before the
    // withholding, and the sums.
    const QStringList sql = Importes(QStringLiteral("SELECT Numero, ImporteNeto + ImporteIVA - ImporteFinan + ImporteSuplidos FROM "
                                                    "FacturasCompras WHERE Empresa = 1 ORDER BY Numero"),
                                     1);
    const QStringList suma = Importes(QStringLiteral("SELECT %1 FROM FacturasCompras WHERE Empresa = 1")
                                          .arg(conn->Dialect().SumMoney(QStringLiteral("ImporteNeto + ImporteIVA - ImporteFinan + ImporteSuplidos"))),
                                      0);
    ASSERT_EQ(sql.size(), 3);
    ASSERT_EQ(lineas.size(), 4) << J(lineas) << J(asked);
    QStringList totales;
    for (int i = 0; i < 3; ++i) totales << lineas[i].section(u'|', 1, 1) + u'|' + lineas[i].section(u'|', 3, 3);
    EXPECT_EQ(totales, sql) << J(lineas);
    EXPECT_EQ(lineas[3].section(u'|', 3, 3), suma.value(0)) << J(lineas);
    // By hand: the net in the local currency and the total at 1.5.
    EXPECT_EQ(lineas, (QStringList{"D|F1|100,00|124,00|124,00", "D|F2|300,00|244,30|366,45", "D|F3|50,00|50,00|50,00",
                                   "T||450,00|418,30|540,45"}))
        << J(lineas);
    QStringList titulos;
    for (TLineReportCol* c : w->report->Engine()->VisibleColumns()) titulos << c->Title().Caption();
    EXPECT_EQ(titulos.mid(1), (QStringList{"Importe Neto (DL)", "Total Fra.", "Total Fra. (DL)"}));
    CerrarVista(w);

    // A line opens its invoice.
    w->report->DrillDown(QStringLiteral("F2"));
    QApplication::processEvents();
    QPointer<TkxModuleForm> factura;
    for (QWidget* v : QApplication::allWidgets())
        if (auto* f = dynamic_cast<TkxModuleForm*>(v); f && f != w && f->isVisible() && f->ClassName() == QStringLiteral("TqzPV402")) factura = f;
    ASSERT_FALSE(factura.isNull());
    EXPECT_EQ(factura->Link().InputValue.ToString(), QStringLiteral("F2"));
    factura->close();
    FreeModule(w);
    FlushDeletes();
}

TEST_F(DiariosCompras, TheVatJournalListsAnInvoiceWithoutVatOnceWithZero)
{
    auto* w = Ventana<TqzPV421>("TqzPV421");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diario de IVA"));
    Disenar(w, {{"FacturasCompras", "Numero"},
                {"FacturasComprasIVA", "Tipo"},
                {"FacturasComprasIVA", "Base"},
                {"FacturasComprasIVA", "CuotaIVA"},
                {"FacturasComprasIVA", "CuotaRE"},
                {"", "_Total"}});
    w->report->GroupBy.Add(QStringLiteral("FacturasCompras"), QStringLiteral("Numero"));
    const QStringList lineas = Ver(w);
    // Plain SQL: the lines of each invoice and the sum of their totals.
    const QStringList sql = Importes(
        QStringLiteral("SELECT f.Numero, COUNT(*), %1 FROM FacturasCompras f LEFT JOIN FacturasComprasIVA i ON i.Empresa = f.Empresa "
                       "AND i.Numero = f.Numero WHERE f.Empresa = 1 GROUP BY f.Numero ORDER BY f.Numero")
            .arg(conn->Dialect().SumMoney(QStringLiteral("COALESCE(i.Base, 0) + COALESCE(i.CuotaIVA, 0) + COALESCE(i.CuotaRE, 0)"))),
        2);
    QStringList informe;
    QString numero;
    int cuenta = 0;
    for (const QString& l : lineas) {
        if (l.startsWith(QStringLiteral("D|"))) {
            numero = l.section(u'|', 1, 1);
            ++cuenta;
        } else if (!numero.isEmpty()) {
            informe << numero + u'|' + QString::number(cuenta) + u'|' + l.section(u'|', 6, 6);
            numero.clear();
            cuenta = 0;
        }
    }
    EXPECT_EQ(informe, sql) << J(lineas);
    // F3 once, without a VAT type; the engine shows the amounts of a
    // missing row as 0, blank under a money format that writes no zeros.
    EXPECT_EQ(lineas, (QStringList{"D|F1|GEN|100,00|21,00|0,00|121,00", "T|||100,00|||121,00", "D|F2|GEN|150,00|31,50|7,80|189,30",
                                   "D|F2|RED|50,00|5,00|0,00|55,00", "T|||200,00|||244,30", "D|F3||0,00|0,00|0,00|0,00",
                                   "T|||0,00|||0,00", "T|||300,00|||365,30"}))
        << J(lineas);
    auto* preview = qobject_cast<QWidget*>(w->report->Preview());
    ASSERT_NE(preview, nullptr);
    QWidget* marco = preview->parentWidget() ? preview->parentWidget() : preview;
    marco->resize(900, 360);
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(marco, KxScreenshotPath(QStringLiteral("pv421_diario_iva_") + Backend() + QStringLiteral(".png"))));
    CerrarVista(w);

    // "Solo Totales": the total lines alone.
    w->report->Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(true));
    const QStringList solo = Ver(w);
    EXPECT_EQ(solo, (QStringList{"T|||100,00|||121,00", "T|||200,00|||244,30", "T|||0,00|||0,00", "T|||300,00|||365,30"})) << J(solo);
    CerrarVista(w);
    w->report->Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(false));

    // The PDF and the workbook of the same report.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("diario_iva.pdf"));
    w->report->Output = TkxLineReportOutput::lroPDF;
    w->report->ExportFileName = pdf;
    w->report->Execute();
    const TkxToolRun texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.Output.contains(QRegularExpression(QStringLiteral("F2\\s+GEN\\s+150,00\\s+31,50\\s+7,80\\s+189,30"))))
        << texto.Output.toStdString();
    EXPECT_TRUE(texto.Output.contains(QRegularExpression(QStringLiteral("F3\\s+0,00")))) << texto.Output.toStdString();
    const QString xlsx = dir.filePath(QStringLiteral("diario_iva.xlsx"));
    w->report->Output = TkxLineReportOutput::lroExcel;
    w->report->ExportFileName = xlsx;
    w->report->Execute();
    // The workbook's rows read back by Python's own zip and XML readers.
    const char* lector = R"(import sys, zipfile, xml.etree.ElementTree as E
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
textos = lambda e: ''.join(t.text or '' for t in e.iter(m + 't'))
comunes = [textos(si) for si in E.fromstring(z.read('xl/sharedStrings.xml')).iter(m + 'si')] if 'xl/sharedStrings.xml' in z.namelist() else []
for fila in E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(m + 'row'):
    celdas = []
    for c in fila.iter(m + 'c'):
        v = c.find(m + 'v')
        if c.get('t') == 's': celdas.append(comunes[int(v.text)])
        elif c.get('t') == 'inlineStr': celdas.append(textos(c))
        elif v is not None: celdas.append(v.text)
    print('|'.join(celdas))
)";
    const TkxToolRun libro = KxRunTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(lector), xlsx});
    const QStringList filas = libro.Output.split(u'\n');
    EXPECT_TRUE(filas.contains(QStringLiteral("F2|GEN|150|31.5|7.8|189.3"))) << libro.Output.toStdString();
    EXPECT_TRUE(filas.contains(QStringLiteral("F3|0|0|0|0"))) << libro.Output.toStdString();
    FreeModule(w);
}

TEST_F(DiariosCompras, QuotesAndOrdersLineByLineEachOfItsKind)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, PesoBruto, PesoNeto, Volumen) VALUES (1, 'P1', 'Trigo', 2.5, 2, 0.1)"));
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                                          "(1, 1, 'N1', '2026-03-01 00:00:00', 7, 1), (1, 2, 'N1', '2026-03-02 00:00:00', 8, 1.5)"));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Cantidad, Importe) VALUES "
                        "(1, 1, 'N1', 1, 'P1', 1, 30), (1, 2, 'N1', 1, 'P1', 4, 100)"));
    const struct {
        const char* clase;
        const char* titulo;
        QStringList lineas;
    } casos[] = {
        {"TqzPV120", "Listado Presupuestos Compra", {"D|N1|7|1,00|30,00|30,00|2,5|2|0,1", "T||||30,00|30,00|2,5|2|0,1"}},
        {"TqzPV220", "Lista Pedidos Compra", {"D|N1|8|4,00|100,00|150,00|10|8|0,4", "T||||100,00|150,00|10|8|0,4"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clase);
        auto* w = Ventana<TqzListadoCompras>(c.clase);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.titulo));
        Disenar(w, {{"DocumentosComprasCab", "Numero"},
                    {"DocumentosComprasCab", "ComProveedor"},
                    {"DocumentosComprasLin", "Cantidad"},
                    {"DocumentosComprasLin", "Importe"},
                    {"", "_ImporteDL"},
                    {"", "_PesoBruto"},
                    {"", "_PesoNeto"},
                    {"", "_Volumen"}});
        w->report->DesignColumns.GetItem(3)->Total = true;
        const QStringList lineas = Ver(w);
        EXPECT_EQ(lineas, c.lineas) << J(lineas) << J(asked);
        CerrarVista(w);
        // A line opens its document on (kind, number, line).
        const Variant clave = w->report->DrillDownValue(QStringLiteral("2") + QChar(8) + QStringLiteral("N1") + QChar(8) + QStringLiteral("1"));
        ASSERT_EQ(clave.Elements().size(), 3);
        EXPECT_EQ(clave.Elements()[0].Type(), TVarType::Int);
        EXPECT_EQ(clave.Elements()[1].ToString(), QStringLiteral("N1"));
        EXPECT_EQ(clave.Elements()[2].Type(), TVarType::Int);
        FreeModule(w);
    }
}

} // namespace
