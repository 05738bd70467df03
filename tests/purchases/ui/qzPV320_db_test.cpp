// "Listado Albaranes Compras" (PV320) on both backends, its report run to
// the screen and read back from the engine's lines as they show: a line of
// 100 at the rate 1.2 with 8 to invoice shows "Importe (DL)" 120 and an
// average price of 12.5 over its quantity to invoice, and a total of that
// line alone 15 (the cases the listing states); a note whose lines have
// nothing to invoice shows 0; a note without lines one row with its line
// columns empty; the purchase's year, month, week and quarter; "Solo
// Totales" leaves the total lines only; a line opens its note on that
// line. The sums of the totals are worked out by hand from the rows
// written here. A picture of the report on the screen is saved.
#include "purchases/ui/qzPV320.h"

#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxUMFData.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "listadosComprasFixture.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QPointer>

using namespace purchases;

namespace {

std::string J(const QStringList& l) { return l.join(u'\n').toStdString(); }

// Stands in for the note window while the program has none: it keeps the
// link value it was opened with.
class TqzNotaAbierta : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override { SetTitle(QStringLiteral("Albarán de Compra")); }
};

class ListadoAlbaranesCompras : public PurchasesWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        PurchasesWindows::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" ListadoAlbaranesCompras"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the report's own connection
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00;-#,##0.00; ");
        masters::RegistroEmpresaActiva().FmtPrecioCoste = QStringLiteral("#,##0.00##");
        if (!IsModuleClassRegistered(QStringLiteral("TqzPV302"))) RegisterModuleClass<TqzNotaAbierta>(QStringLiteral("TqzPV302"));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Harinas del Norte'), (1, 8, 'Sacos Sur')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Trigo'), (1, 'P2', 'Sacos')"));
        // AC1 of 12 March 2026 (week 11, quarter 1) at the rate 1.2; AC2
        // of 2 April at 1, nothing to invoice; AC3 without lines.
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                                              "(1, 'AC1', '2026-03-12 00:00:00', 7, 1.2), (1, 'AC2', '2026-04-02 00:00:00', 8, 1), "
                                              "(1, 'AC3', '2026-04-03 00:00:00', 8, 1)"));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Cantidad, CantAFacturar, "
                            "Importe) VALUES (1, 'AC1', 1, 'P1', 'Trigo', 10, 8, 100), (1, 'AC2', 1, 'P2', 'Sacos', 0, 0, 50)"));
    }
    TqzPV320* Ventana()
    {
        auto* w = dynamic_cast<TqzPV320*>(CreateModule(QStringLiteral("TqzPV320")));
        if (!w) return nullptr;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    void Columnas(TqzPV320* w, std::initializer_list<std::pair<const char*, const char*>> columnas, bool totales)
    {
        TkxQueryLineReport* r = w->report;
        r->DesignColumns.Clear();
        for (const auto& [tabla, campo] : columnas) {
            TkxQueryReportCol* c = r->DesignColumns.Add(QString::fromLatin1(campo), QString::fromLatin1(tabla));
            c->Total = totales && QString::fromLatin1(campo).startsWith(u'_');
            // The average prices' long captions on one line.
            if (QString::fromLatin1(campo).startsWith(QStringLiteral("_PrecioNeto"))) c->Width = 270;
        }
    }
    // The report on the screen: "D" a line, "T" a total, then the columns
    // as they show.
    QStringList Ver(TqzPV320* w)
    {
        asked.clear();
        w->StartRun(int(TkxLineReportOutput::lroScreen));
        QApplication::processEvents();
        TLineReport* e = w->report->Engine();
        if (!e || !e->DataTable()) return {QStringLiteral("<no report> ") + asked.join(u'|')};
        return LineasInforme(*e);
    }
    void CerrarVista(TqzPV320* w)
    {
        if (QueryLineReportHooks().ClosePreview && w->report->Preview()) QueryLineReportHooks().ClosePreview(w->report->Preview());
        QApplication::processEvents();
    }
};

TEST_F(ListadoAlbaranesCompras, TheLocalAmountAndTheAveragePricesOnLinesAndTotals)
{
    TqzPV320* w = Ventana();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Listado Albaranes Compras"));
    Columnas(w,
             {{"AlbaranesComprasCab", "Numero"},
              {"AlbaranesComprasLin", "Importe"},
              {"", "_ImporteDL"},
              {"", "_PrecioNeto"},
              {"", "_PrecioNeto2"}},
             true);
    // By note: each note's total of its own lines.
    w->report->GroupBy.Add(QStringLiteral("AlbaranesComprasCab"), QStringLiteral("Numero"));
    const QStringList lineas = Ver(w);
    // AC1: 100 x 1.2 = 120; 100 / 8 = 12.5 and 100 / 10 = 10 on the line,
    // 120 / 8 = 15 and 120 / 10 = 12 on its total. AC2: nothing to invoice
    // nor any quantity, 0. AC3: its number alone. All: 170 over 8 and 10.
    EXPECT_EQ(lineas, (QStringList{"D|AC1|100,00|120,00|12,50|10,00", "T|||120,00|15,00|12,00", "D|AC2|50,00|50,00|0,00|0,00",
                                   "T|||50,00|0,00|0,00", "D|AC3||||", "T||||0,00|0,00", "T|||170,00|21,25|17,00"}))
        << J(lineas) << J(asked);
    KxSaveCheckedShot(qobject_cast<QWidget*>(w->report->Preview()), KxTestFilePath(QStringLiteral("qzPV320_listado.png")),
                      {QStringLiteral("120,00")});
    // The captions.
    QStringList titulos;
    for (TLineReportCol* c : w->report->Engine()->VisibleColumns()) titulos << c->Title().Caption();
    EXPECT_EQ(titulos.mid(2), (QStringList{"Importe (DL)", "Precio Neto Medio (Sobre Cant. a Facturar)", "Precio Neto Medio (Sobre Cantidad)"}));
    CerrarVista(w);

    // "Solo Totales": the totals only.
    w->report->Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(true));
    const QStringList totales = Ver(w);
    for (const QString& l : totales) EXPECT_TRUE(l.startsWith(u'T')) << J(totales);
    EXPECT_TRUE(totales.contains(QStringLiteral("T|||120,00|15,00|12,00"))) << J(totales);
    CerrarVista(w);
    FreeModule(w);
}

TEST_F(ListadoAlbaranesCompras, ThePurchasesDateColumnsAndTheLineThatOpensItsNote)
{
    TqzPV320* w = Ventana();
    ASSERT_NE(w, nullptr);
    Columnas(w,
             {{"AlbaranesComprasCab", "Numero"},
              {"AlbaranesComprasLin", "Producto"},
              {"", "AnyoCompra"},
              {"", "MesCompra"},
              {"", "SemanaCompra"},
              {"", "TrimestreCompra"}},
             false);
    // 12 March 2026, a Thursday: week 11 counting from the week of
    // 1 January with weeks from Monday; 2 and 3 April: week 14, quarter 2.
    const QStringList lineas = Ver(w);
    EXPECT_EQ(lineas.mid(0, 3), (QStringList{"D|AC1|P1|2026|3|11|1", "D|AC2|P2|2026|4|14|2", "D|AC3||2026|4|14|2"})) << J(lineas) << J(asked);
    CerrarVista(w);
    // A line opens the note window on (note, line).
    w->report->DrillDown(QStringLiteral("AC2") + QChar(8) + QStringLiteral("1"));
    QApplication::processEvents();
    QPointer<TkxModuleForm> nota;
    for (QWidget* v : QApplication::allWidgets())
        if (auto* f = dynamic_cast<TkxModuleForm*>(v); f && f != w && f->isVisible() && f->ClassName() == QStringLiteral("TqzPV302"))
            nota = f;
    ASSERT_FALSE(nota.isNull());
    const VariantList clave = nota->Link().InputValue.Elements();
    ASSERT_EQ(clave.size(), 2);
    EXPECT_EQ(clave[0].ToString(), QStringLiteral("AC2"));
    EXPECT_EQ(clave[1].Type(), TVarType::Int);
    EXPECT_EQ(clave[1].ToInt(), 1);
    nota->close();
    FreeModule(w);
    FlushDeletes();
}

// The phytosanitary purchases' line (PV032) opens its note on (note, line)
// the same way, once its report has run.
TEST_F(ListadoAlbaranesCompras, ThePhytosanitaryPurchasesLineOpensItsNoteOnTheLine)
{
    auto* w = dynamic_cast<TkxModuleLinesReport*>(CreateModule(QStringLiteral("TqzPV032")));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    w->StartRun(int(TkxLineReportOutput::lroScreen));
    QApplication::processEvents();
    auto* r = dynamic_cast<TkxTablesLineReport*>(w->Report());
    ASSERT_NE(r, nullptr);
    const Variant clave = r->DrillDownValue(QStringLiteral("AC1") + QChar(8) + QStringLiteral("1"));
    ASSERT_EQ(clave.Elements().size(), 2);
    EXPECT_EQ(clave.Elements()[0].ToString(), QStringLiteral("AC1"));
    EXPECT_EQ(clave.Elements()[1].Type(), TVarType::Int);
    EXPECT_EQ(clave.Elements()[1].ToInt(), 1);
    // A key of one field stays as it was.
    EXPECT_EQ(r->DrillDownValue(QStringLiteral("AC1")).ToString(), QStringLiteral("AC1"));
    if (QueryLineReportHooks().ClosePreview && r->Preview()) QueryLineReportHooks().ClosePreview(r->Preview());
    QApplication::processEvents();
    FreeModule(w);
    FlushDeletes();
}

} // namespace
