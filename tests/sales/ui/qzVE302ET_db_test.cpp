// "Etiquetas Líneas" (VE302ET) on both backends: the labels each line of a
// delivery note starts with (units rounded to the nearest whole number,
// halves to even; none for zero or negative units; a comment line
// unselected), the lines the window offers for the note it was opened on,
// the labels printed to a PDF and counted with pdftotext, the data sets the
// label design sees, a line deleted after the list was made, the shipped
// design (data/designs/VE302ET.xml, written with KX_WRITE_DESIGNS=1) that a
// database without views takes from the program's file, and the window as
// the delivery note's "Etiquetas..." opens it. Pictures of the window and of
// the first printed sheet are saved.
#include "sales/ui/qzVE302ET.h"
#include "salesWindowsStage.h"
#include "support/ui/kxShippedReportDesign.h"
#include "sales/ui/qzVE302.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxModulesXML.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace sales;
using sales::qzVE302ET::CopiasEtiquetaLinea;
using sales::qzVE302ET::EtiquetaLinea;

namespace {

Money Unidades(const char* texto) { return *Money::FromSqlText(QString::fromLatin1(texto)); }

class EtiquetasLineas : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" EtiquetasLineas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the report's own connection
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedHooks = QueryPageReportHooks();
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 1, 'Ferretería Sol', 1, 'CON', 0)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Tornillo'), (1, 'P2', 'Tuerca')"));
        Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (1, 'V1', 'Ana Ruiz')"));
        Exec(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES (1, 'T1', 'Rápidos Norte')"));
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        MastersWindows::TearDown();
    }
    void Nota(const char* numero)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Estado, VenCliente, VenNombre, FormaPago, "
                            "Vendedor, Transportista) VALUES (1, '%1', 1, 0, 1, 'Ferretería Sol', 'CON', 'V1', 'T1')")
                 .arg(QString::fromLatin1(numero)));
    }
    void Linea(const char* numero, int linea, const char* producto, const char* descripcion, const char* unidades)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Unidades) "
                            "VALUES (1, '%1', %2, '%3', '%4', %5)")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromUtf8(producto), QString::fromUtf8(descripcion), QString::fromLatin1(unidades)));
    }
    // The window as the delivery note opens it: its lines filtered by the number.
    TqzVE302ET* Ventana(const char* numero)
    {
        auto* w = dynamic_cast<TqzVE302ET*>(CreateModule(QStringLiteral("TqzVE302ET")));
        if (!w) return nullptr;
        w->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasLin"), QStringLiteral("Numero"),
                                 QString::fromLatin1(numero));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The window's labels printed into a PDF; its text.
    QString Imprimir(TqzVE302ET* w)
    {
        return KxTextoImpreso(dir.filePath(QStringLiteral("etiquetas.pdf")), [w] { w->btnPrint->click(); }, asked);
    }
    // "key: selected/copies text" of each record to print.
    static QStringList Registros(const TqzVE302ET* w)
    {
        QStringList l;
        const TkxRecordToPrintCollection& r = w->report->RecordsToPrint;
        for (int i = 0; i < r.Count(); ++i) {
            const TkxRecordToPrint* e = r.GetItem(i);
            const auto& k = e->KeyValues.ToArray();
            l << QStringLiteral("%1/%2: %3/%4 %5")
                     .arg(k.value(0).ToString().trimmed(), k.value(1).ToString(), e->Selected() ? QStringLiteral("sí") : QStringLiteral("no"))
                     .arg(e->Copies())
                     .arg(e->Text.ToString());
        }
        return l;
    }
    // The rows under "Imprimir Etiquetas de": caption and labels.
    static QStringList FilasHoja(const TqzVE302ET* w)
    {
        QStringList l;
        TkxDataSheetNode* master = w->OptionSheet->FindNode(TkxModulePageLabels::MasterNodeName);
        if (!master) return l;
        for (int i = 0; i < master->ChildCount(); ++i)
            l << master->Child(i)->Caption() + u'=' + QString::number(master->Child(i)->GetAsInteger());
        return l;
    }
    TkxQueryPageReportHooks savedHooks;
    QTemporaryDir dir;
};

TEST(EtiquetasLineasCopias, UnitsRoundedHalvesToEvenNoneForZeroOrLess)
{
    const struct {
        const char* unidades;
        int copias;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"0", 0},      {"0.5", 0},  {"1.5", 2}, {"-2", 0},   {"-0.5", 0},
                 {"4", 4},   {"2.4999", 2}, {"2.5001", 3}, {"0.7", 1}, {"12.5", 12}, {"13.5", 14}};
    for (const auto& c : cases) EXPECT_EQ(CopiasEtiquetaLinea(Unidades(c.unidades)), c.copias) << c.unidades;
    // A line without description starts unselected, whatever its units;
    // with one, selected even without labels.
    const auto sin = EtiquetaLinea(QString(), Unidades("3"));
    EXPECT_FALSE(sin.Seleccionada);
    EXPECT_EQ(sin.Copias, 0);
    const auto cero = EtiquetaLinea(QStringLiteral("Tornillo"), Unidades("0"));
    EXPECT_TRUE(cero.Seleccionada);
    EXPECT_EQ(cero.Copias, 0);
    const auto tres = EtiquetaLinea(QStringLiteral("Tornillo"), Unidades("3.5"));
    EXPECT_TRUE(tres.Seleccionada);
    EXPECT_EQ(tres.Copias, 4);
}

// The note's lines, each with its labels, and only that note's: a note of
// 1, 4 and 2 units prints 7 labels; 2.5, 3.5 and 0 units give 2, 4 and 0
// (the line of 0 stays in the list); the comment line is unselected and
// not offered in the sheet.
TEST_F(EtiquetasLineas, TheNotesLinesStartWithTheirUnitsAsLabels)
{
    Nota("A1");
    Linea("A1", 1, "P1", "Tornillo", "1");
    Linea("A1", 2, "P2", "Tuerca", "4");
    Linea("A1", 3, "", "", "3");
    Linea("A1", 4, "P1", "Arandela", "2");
    Nota("A2");
    Linea("A2", 1, "P1", "Clavo", "2.5");
    Linea("A2", 2, "P2", "Perno", "3.5");
    Linea("A2", 3, "P2", "Muestra", "0");
    const struct {
        const char* numero;
        QStringList registros;
        QStringList filas;
        int total;
    } cases[] = {
        {"A1",
         {"A1/1: sí/1 Tornillo", "A1/2: sí/4 Tuerca", "A1/3: no/0 ", "A1/4: sí/2 Arandela"},
         {"Tornillo=1", "Tuerca=4", "Arandela=2"},
         7},
        {"A2", {"A2/1: sí/2 Clavo", "A2/2: sí/4 Perno", "A2/3: sí/0 Muestra"}, {"Clavo=2", "Perno=4", "Muestra=0"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numero);
        TqzVE302ET* w = Ventana(c.numero);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8("Etiquetas Líneas"));
        EXPECT_EQ(w->report->ReportName, QString::fromUtf8("Etiquetas Líneas"));
        EXPECT_EQ(Registros(w), c.registros);
        EXPECT_EQ(FilasHoja(w), c.filas);
        EXPECT_EQ(w->TotalCopies(), c.total);
        FreeModule(w);
        FlushDeletes();
    }
}

// The printed sheet holds each line's labels: its description, product,
// customer and note on each; a label count the user changes is printed.
TEST_F(EtiquetasLineas, TheLabelsPrintedAreTheLinesUnits)
{
    Nota("A1");
    Linea("A1", 1, "P1", "Tornillo", "1");
    Linea("A1", 2, "P2", "Tuerca", "4");
    Linea("A1", 3, "", "", "3");
    Linea("A1", 4, "P1", "Arandela", "2");
    TqzVE302ET* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w);
    EXPECT_EQ(texto.count(QStringLiteral("Tornillo")), 1) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Tuerca")), 4) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Arandela")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QString::fromUtf8("Ferretería Sol")), 7) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("A1\n")), 7) << texto.toStdString();
    FlushDeletes();

    // Tuerca down to one label in the sheet.
    w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    TkxDataSheetNode* master = w->OptionSheet->FindNode(TkxModulePageLabels::MasterNodeName);
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->ChildCount(), 3);
    master->Child(1)->SetValue(Variant(1));
    const QString cambiado = Imprimir(w);
    EXPECT_EQ(cambiado.count(QStringLiteral("Tuerca")), 1) << cambiado.toStdString();
    EXPECT_EQ(cambiado.count(QString::fromUtf8("Ferretería Sol")), 4) << cambiado.toStdString();
    FlushDeletes();
}

// The design sees, in this order after the working values: the line, its
// note, product, customer, payment method, sales agent and carrier, each
// on the printed line's rows; a line deleted after the list was made
// prints no label, a line without its note raises.
TEST_F(EtiquetasLineas, TheDesignSeesTheLineAndWhatItsNoteNames)
{
    Nota("A1");
    Linea("A1", 1, "P1", "Tornillo", "1");
    Linea("A1", 2, "P2", "Tuerca", "2");
    TqzVE302ET* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    qzVE302ET::TqrLiniaEtiquetas* r = w->report;
    QStringList nombres;
    for (int i = 0; i < r->DataSets.Count(); ++i) nombres << ComponentName(r->DataSets.GetItem(i)->Component());
    EXPECT_EQ(nombres, (QStringList{"VarsDataSet", "dcAlbaranesVentasLin", "dcAlbaranesVentasCab", "dcProductos", "dcClientes",
                                    "dcFormasPago", "dcVendedores", "dcTransportistas"}));

    int copias = 1;
    bool saltar = true;
    r->AcceptRecord(VarArrayOf({Variant(QStringLiteral("A1")), Variant(2)}), 1, copias, saltar);
    EXPECT_FALSE(saltar);
    const struct {
        const char* dataSet;
        const char* campo;
        const char* valor;
    } vistos[] = {{"dcAlbaranesVentasLin", "Descripcion", "Tuerca"}, {"dcAlbaranesVentasCab", "Numero", "A1"},
                  {"dcProductos", "Nombre", "Tuerca"},                {"dcClientes", "Nombre", "Ferretería Sol"},
                  {"dcFormasPago", "Descripcion", "Contado"},        {"dcVendedores", "Nombre", "Ana Ruiz"},
                  {"dcTransportistas", "Descripcion", "Rápidos Norte"}};
    for (const auto& v : vistos) {
        TDataSet* d = r->DataSets.FindDataSet(QString::fromLatin1(v.dataSet));
        ASSERT_NE(d, nullptr) << v.dataSet;
        EXPECT_EQ(d->FieldByName(QString::fromLatin1(v.campo))->AsString().trimmed(), QString::fromUtf8(v.valor)) << v.dataSet;
    }

    // A note given another number takes its lines along: none is left under
    // the old number, skipped as a line gone is.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Numero = 'A9' WHERE Numero = 'A1'"));
    saltar = false;
    r->AcceptRecord(VarArrayOf({Variant(QStringLiteral("A1")), Variant(2)}), 1, copias, saltar);
    EXPECT_TRUE(saltar);
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Numero = 'A1' WHERE Numero = 'A9'"));
    Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Numero = 'A1' AND Linea = 1"));
    saltar = false;
    r->AcceptRecord(VarArrayOf({Variant(QStringLiteral("A1")), Variant(1)}), 1, copias, saltar);
    EXPECT_TRUE(saltar);
    const QString texto = Imprimir(w);
    EXPECT_EQ(texto.count(QStringLiteral("Tornillo")), 0) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Tuerca")), 2) << texto.toStdString();
    FlushDeletes();
}

// data/designs/VE302ET.xml is the window's standard design; a database
// without views takes it from the program's file, and the labels print
// with it.
TEST_F(EtiquetasLineas, TheShippedDesignIsTheWindowsAndANewDatabaseTakesIt)
{
    qzVE302ET::TqrLiniaEtiquetas informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqzVE302ET"), QString::fromUtf8("Etiquetas Líneas"), QStringLiteral("VE302ET.xml"), dir, estandard);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(estandard.Object.contains(QStringLiteral("dcAlbaranesVentasLin")));

    // The stored design is the one that prints: its customer's name
    // replaced by the carrier's.
    const QString propio = KxDisenoConOtroCampo(estandard.Object, QStringLiteral("dcClientes"), QStringLiteral("Nombre"),
                                                QStringLiteral("dcTransportistas"), QStringLiteral("Descripcion"));
    ASSERT_NE(propio, estandard.Object);
    TkxDCFormStore disenos(conn.get());
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqzVE302ET"), QStringLiteral("Estandard"), propio, kPageReportViewType));
    Nota("A1");
    Linea("A1", 1, "P1", "Tornillo", "2");
    TqzVE302ET* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w);
    EXPECT_EQ(texto.count(QString::fromUtf8("Rápidos Norte")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QString::fromUtf8("Ferretería Sol")), 0) << texto.toStdString();
    FlushDeletes();
}

// "Etiquetas..." of the delivery note opens the window on that note's
// lines only; printing closes it.
class EtiquetasDesdeAlbaran : public EtiquetasLineas {
protected:
    void SetUp() override
    {
        EtiquetasLineas::SetUp();
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
        savedCentre = Session().CurrentCentre;
        Session().CurrentCentre = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Central')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
    }
    void TearDown() override
    {
        EtiquetasLineas::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session().CurrentCentre = savedCentre;
    }
    masters::TqzRegistroEmpresaActiva savedRegistro;
    QString savedCentre;
};

TEST_F(EtiquetasDesdeAlbaran, EtiquetasOpensOnTheNotesLines)
{
    Nota("A1");
    Linea("A1", 1, "P1", "Tornillo", "2");
    Linea("A1", 2, "P2", "Tuerca", "1.5");
    Nota("A2");
    Linea("A2", 1, "P1", "Clavo", "3");
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Almacen = 'ALM', Centro = 'CEN', Cotizacion = 1, FraCliente = 1, "
                        "MonedaDecimales = 2"));
    auto* albaran = dynamic_cast<TqzVE302*>(CreateModule(QStringLiteral("TqzVE302")));
    ASSERT_NE(albaran, nullptr);
    albaran->Link().InputValue = Variant(QStringLiteral("A1"));
    albaran->Link().SetInputKind(QStringLiteral("PK"));
    albaran->ShowModule();
    QApplication::processEvents();
    ASSERT_EQ(albaran->Numero(), QStringLiteral("A1"));
    QStringList vistos;
    QString texto;
    bool abierta = false;
    QTimer::singleShot(0, [&] {
        TqzVE302ET* e = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<TqzVE302ET*>(top); t && t->isVisible()) e = t;
            for (TqzVE302ET* c : top->findChildren<TqzVE302ET*>())
                if (c->isVisible()) e = c;
        }
        if (!e) return;
        abierta = true;
        vistos = Registros(e);
        texto = Imprimir(e);
    });
    albaran->ImprimirEtiquetas();
    ASSERT_TRUE(abierta);
    EXPECT_EQ(vistos, (QStringList{"A1/1: sí/2 Tornillo", "A1/2: sí/2 Tuerca"}));
    EXPECT_EQ(texto.count(QStringLiteral("Tornillo")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Tuerca")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Clavo")), 0) << texto.toStdString();
    FlushDeletes();
}

TEST_F(EtiquetasLineas, ThePictureOfTheWindow)
{
    Nota("A1");
    Linea("A1", 1, "P1", "Tornillo de cabeza hexagonal", "1");
    Linea("A1", 2, "P2", "Tuerca", "4");
    Linea("A1", 3, "", "", "3");
    Linea("A1", 4, "P1", "Arandela", "2.5");
    TqzVE302ET* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    w->resize(640, 420);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(KxScreenshotPath(QStringLiteral("ve302et_etiquetas.png")), "PNG"));
    // The first sheet of labels, as printed.
    Imprimir(w);
    const QString base = dir.filePath(QStringLiteral("hoja"));
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                     dir.filePath(QStringLiteral("etiquetas.pdf")), base})
                  .Code,
              0);
    const QImage hoja(base + QStringLiteral("-1.png"));
    ASSERT_FALSE(hoja.isNull());
    EXPECT_TRUE(hoja.save(KxScreenshotPath(QStringLiteral("ve302et_hoja.png")), "PNG"));
    FlushDeletes();
}

} // namespace
