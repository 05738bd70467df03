// The print of purchase orders and quotes (TqrPedidosCompras) and their
// print options (PV102B, "Imprimir Presupuesto"; PV202B, "Imprimir
// Pedido", as the order window's "Imprimir..." opens it), once per
// backend: the printed VAT bases and total worked out by hand (one 21 %
// line of 100: base 100, VAT 21 %, quota 21, total 121; four VAT types:
// three bases printed, the total of all four), read back from the PDF with
// pdftotext; the first copy of a document in "Edición" marks it "Impreso",
// not one in "Histórico"; the postal and fiscal address blocks; the format
// proposed from the supplier, else the series, else series "A", else
// "Estandard" (the order's: both the supplier's addresses, "a;b"); the
// standard design as the program ships it in
// data/designs. A page of the printed quote is saved under the build
// folder.
#include "purchases/ui/qrPedidosCompras.h"
#include "purchases/ui/qzPV102B.h"
#include "purchases/ui/qzPV202.h"
#include "purchases/ui/qzPV202B.h"

#include "framework/data/kxMemData.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "support/ui/kxShippedReportDesign.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/purchasesOptions.h"
#include "purchasesWindowsFixture.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace purchases;

namespace {

// The report that keeps the computed values of the last copy it prepared.
class TqrPedidosComprasVistos : public TqrPedidosCompras {
public:
    using TqrPedidosCompras::TqrPedidosCompras;
    // The base class fills the header variables, so it runs first; their fields are then copied as
    // text. Vistos is cleared on each call, so with two copies it ends up holding the second one's
    // values and nothing from the first.
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override
    {
        TqrPedidosCompras::AcceptRecord(keyValues, currentCopy, copies, skip);
        TDataSet* vars = CabeceraVars->DataSet();
        Vistos.clear();
        // The base call sets skip through its reference. A skipped record, or a header dataset
        // that is closed or empty, leaves Vistos empty, and Var then answers "<no field>" for
        // whatever name is asked.
        if (!skip && vars->Active() && !vars->IsEmpty())
            for (TField* f : vars->Fields()) Vistos.insert(f->FieldName(), f->AsString());
    }
    // Field name to the field's text, as AsString gives it: "Total" holds "121", without the
    // decimals and comma that the printed page shows.
    QHash<QString, QString> Vistos;
};

// The tests store documents with Documento, print them with Imprimir and compare three things: the
// values the report computed (read with Var), the text of the PDF, and the Estado left in
// DocumentosComprasCab. The hooks, options and series formats are shared by the whole process, so
// SetUp puts them in a known state and TearDown puts them back.
class PurchasePrints : public PurchasesWindows {
protected:
    // The report tables are added to those of the purchases windows; the design test writes its
    // own design through TkxDCFormStore on this same connection.
    void MoreTables(TkxConnection& c) const override
    {
        PurchasesWindows::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
    }
    // The name is the base one plus a suffix of its own, so this larger set of tables is not taken
    // for the base fixture's. A change to what MoreTables creates belongs with this name.
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" PurchasePrints"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        // Both calls return references to shared objects, so copies are taken here, before the
        // hook below is replaced, and assigned back in TearDown.
        savedHooks = QueryPageReportHooks();
        savedOptions = PurchasesOptions();
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00;-#,##0.00; ");
        // The company's name becomes part of the PDF file names. It ends in a full stop, and the
        // names expected below have a single one before the extension: "Ejemplo S.A.pdf".
        masters::RegistroEmpresaActiva().Nombre = QStringLiteral("Ejemplo S.A.");
        // Series are numbered from 1, one per letter: 1 is A, 2 is B, 3 is C. All 26 are emptied
        // so that a format set elsewhere cannot be proposed here.
        for (int serie = 1; serie <= 26; ++serie) SetSeriesDocumentFormatSetting(serie, QString());
        // The hook does nothing, so a PDF written by a test is not opened on the machine that runs
        // it.
        QueryPageReportHooks().OpenFile = [](const QString&) {};
        // The lists the documents name.
        for (const char* fila : {"INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A1')",
                                 "INSERT INTO Centros (Empresa, Codigo, Almacen, Serie) VALUES (1, 'CEN', 'A1', 1)",
                                 "INSERT INTO FormasPago (Empresa, Codigo) VALUES (1, 'CONT')",
                                 "INSERT INTO GruposContablesNegocio (Empresa, Codigo) VALUES (1, 'NAC')",
                                 "INSERT INTO Paises (Codigo) VALUES ('ES')", "INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Folio')",
                                 "INSERT INTO TiposIVA (Empresa, Nombre) VALUES (1, 'E'), (1, 'G'), (1, 'R'), (1, 'S')"})
            Exec(QString::fromLatin1(fila));
        // The two suppliers are opposites. 7 has a different fiscal name, a postal address of two
        // lines, a format of his own and two e-mail addresses; 8 has the same name in capitals, no
        // postal address, no format and one address. The expected blocks, formats and addresses
        // below all follow from this row.
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, DireccionPostal, FormatoDocumentos, "
                            "Email1, Email2, Idioma) VALUES "
                            "(1, 7, 'Hierros del Sur', 'HIERROS DEL SUR SL', 'Apartado 12\r\n41080 Sevilla', 'PROVEEDOR', "
                            "'uno@hierros.es', 'dos@hierros.es', NULL), "
                            "(1, 8, 'Papeles', 'PAPELES', NULL, NULL, 'papel@papeles.es', NULL, NULL)"));
    }
    void TearDown() override
    {
        // The hooks go back before the base class tears down, which also drops the lambdas the
        // tests put in them.
        QueryPageReportHooks() = savedHooks;
        PurchasesOptions() = savedOptions;
        for (int serie = 1; serie <= 26; ++serie) SetSeriesDocumentFormatSetting(serie, QString());
        PurchasesWindows::TearDown();
    }
    // A document of the kind with its lines (amount, VAT type, VAT %).
    void Documento(int tipo, const char* numero, int proveedor, int estado,
                   std::initializer_list<std::tuple<const char*, const char*, int>> lineas)
    {
        // The supplier's number (%4) fills both the ordering and the invoicing supplier, since
        // arg() replaces each occurrence of a marker. The series is 1 (A) and the rate 1, so
        // amounts need no conversion. The postcode '41001 ' carries a trailing space on purpose
        // for the address test. A supplier other than 7 gets the name "Papeles".
        Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Fecha, Serie, Estado, ComProveedor, FrarProveedor, ComNombre, "
                            "ComDirec1, ComCPostal, ComPoblacion, ComEstado, ComPais, MonedaDecimales, Cotizacion, Centro, FormaPago, GrupoContable, "
                            "Almacen) VALUES (1, %1, '%2', '2026-03-01 00:00:00.000', 1, %3, %4, %4, '%5', 'Calle Luna 2', '41001 ', "
                            "'Sevilla', 'Sevilla', 'ES', 2, 1, 'CEN', 'CONT', 'NAC', 'A1')")
                 .arg(tipo)
                 .arg(QString::fromLatin1(numero))
                 .arg(estado)
                 .arg(proveedor)
                 .arg(proveedor == 7 ? QStringLiteral("Hierros del Sur") : QStringLiteral("Papeles")));
        // Lines are numbered 10000, 20000 and so on: the counter grows inside the arg() call, once
        // per line. The same number goes into the description, as "Linea 10000". The quantity is
        // 1, so the price and the amount are the same value.
        int linea = 0;
        for (const auto& [importe, tipoIVA, iva] : lineas)
            Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Cantidad, "
                                "PrecioCompra, Importe, TipoIVA, IVA, RE) VALUES (1, %1, '%2', %3, 'P1', 'Linea %3', 1, %4, %4, '%5', %6, 0)")
                     .arg(tipo)
                     .arg(QString::fromLatin1(numero))
                     .arg(linea += 10000)
                     .arg(QString::fromLatin1(importe), QString::fromLatin1(tipoIVA))
                     .arg(iva));
    }
    // The document printed (into a PDF): the text pdftotext reads from it.
    QString Imprimir(TqrPedidosCompras& informe, const QString& numero, const QString& pdf)
    {
        // SetDocumento takes no arguments, so the number has to be on the report before it runs.
        // The document type is the caller's part: SetTipoDoc comes before this call in each test.
        informe.Numero = numero;
        return KxTextoImpreso(pdf, [&] {
            informe.Output = TkxPageReportOutput::proPrinter;
            informe.SetDocumento();
        }, asked);
    }
    static QString Var(const TqrPedidosComprasVistos& informe, const char* campo)
    {
        // A field that is missing gives "<no field>" and not an empty text, because empty is a
        // valid expected value: the unused VAT bases of a document with one VAT type are compared
        // as empty.
        return informe.Vistos.value(QString::fromLatin1(campo), QStringLiteral("<no field>"));
    }
    TkxQueryPageReportHooks savedHooks;
    TPurchasesOptions savedOptions;
    // Google Test builds a new fixture for each test, so each one starts with an empty folder. The
    // tests that compare the whole list of files rely on that.
    QTemporaryDir dir;
};

TEST_F(PurchasePrints, ThreeVATBasesArePrintedAndTheTotalCountsThemAll)
{
    // One VAT type: the first base, rate and quota are filled, the other two groups stay empty,
    // and the total is 100 + 21 = 121.
    Documento(2, "A-1", 8, 0, {{"100", "G", 21}});
    // 100 at 21, 100 at 10, 100 at 4 and 50 at 0: 350 + 21 + 10 + 4 = 385.
    Documento(2, "A-2", 8, 0, {{"100", "G", 21}, {"100", "R", 10}, {"100", "S", 4}, {"50", "E", 0}});
    const struct {
        const char* numero;
        const char* vars; // Base1|IVA1|CuotaIVA1 ... CuotaIVA3|Total
        const char* texto;
    } casos[] = {
        {"A-1", "100|21|21|||||||121", "121,00"},
        {"A-2", "100|21|21|100|10|10|100|4|4|385", "385,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        TqrPedidosComprasVistos informe(nullptr, conn.get());
        informe.SetTipoDoc(2);
        const QString texto = Imprimir(informe, QString::fromLatin1(c.numero), dir.filePath(QStringLiteral("pedido.pdf")));
        // Ten values are joined: Base, IVA and CuotaIVA for 1 to 3, then Total. For A-1 that is
        // 100, 21, 21, six empty ones and 121, hence the run of seven bars. For A-2 the 50 at 0 %
        // appears in none of the nine but is counted in the 385.
        QStringList vars;
        for (int i = 1; i <= 3; ++i)
            for (const char* campo : {"Base", "IVA", "CuotaIVA"}) vars << Var(informe, (campo + std::to_string(i)).c_str());
        vars << Var(informe, "Total");
        EXPECT_EQ(vars.join(u'|'), QString::fromLatin1(c.vars));
        // The page is checked apart from the variables: it shows the total with two decimals and a
        // comma, "121,00", where the variable has "121".
        EXPECT_TRUE(texto.contains(QString::fromLatin1(c.texto))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Hierros del Sur")) || texto.contains(QStringLiteral("Papeles"))) << texto.toStdString();
    }
}

TEST_F(PurchasePrints, TheFirstCopyMarksADocumentInEditionPrinted)
{
    // Estado 0 is "Edición" and 2 is "Histórico"; the two orders differ in nothing else but their
    // number.
    Documento(2, "A-1", 8, 0, {{"100", "G", 21}});
    Documento(2, "A-2", 8, 2, {{"100", "G", 21}});
    for (const char* numero : {"A-1", "A-2"}) {
        TqrPedidosComprasVistos informe(nullptr, conn.get());
        informe.SetTipoDoc(2);
        informe.SetCopies(2);
        Imprimir(informe, QString::fromLatin1(numero), dir.filePath(QStringLiteral("pedido.pdf")));
        // The captured copy number shows that the report really went through a second copy, so the
        // states below are those left after both.
        EXPECT_EQ(Var(informe, "Copia"), QStringLiteral("2"));
    }
    // A-1 went from 0 to 1 ("Impreso") and the second copy did not move it further; A-2 kept its
    // 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM DocumentosComprasCab ORDER BY Numero")), (QStringList{"A-1|1", "A-2|2"}));
}

TEST_F(PurchasePrints, ThePostalAndFiscalAddressBlocks)
{
    // Both orders carry the same street and town, so the differences between the blocks come from
    // the supplier's record alone.
    Documento(2, "A-1", 7, 0, {{"100", "G", 21}});
    Documento(2, "A-2", 8, 0, {{"100", "G", 21}});
    const struct {
        const char* numero;
        const char* fiscal;
        const char* postal;
    } casos[] = {
        // Another fiscal name, and a postal address of the supplier's.
        {"A-1", "Hierros del Sur|HIERROS DEL SUR SL|Calle Luna 2|41001 Sevilla (Sevilla)|ES",
         "Hierros del Sur|HIERROS DEL SUR SL|Apartado 12|41080 Sevilla"},
        // The same name in capitals is one line; no postal address: the fiscal block.
        {"A-2", "Papeles|Calle Luna 2|41001 Sevilla (Sevilla)|ES", "Papeles|Calle Luna 2|41001 Sevilla (Sevilla)|ES"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        TqrPedidosComprasVistos informe(nullptr, conn.get());
        informe.SetTipoDoc(2);
        Imprimir(informe, QString::fromLatin1(c.numero), dir.filePath(QStringLiteral("pedido.pdf")));
        // The blocks hold their lines separated by CR LF; bars make them comparable in one text.
        // The postcode's trailing space must not show: "41001 Sevilla" has a single blank.
        EXPECT_EQ(Var(informe, "DireccionFiscal").replace(QStringLiteral("\r\n"), QStringLiteral("|")), QString::fromLatin1(c.fiscal));
        EXPECT_EQ(Var(informe, "DireccionPostal").replace(QStringLiteral("\r\n"), QStringLiteral("|")), QString::fromLatin1(c.postal));
    }
}

TEST_F(PurchasePrints, TheQuotesPrintProposesTheSuppliersFormatElseTheSeriesElseAElseEstandard)
{
    const struct {
        const char* serieA;
        const char* serieB;
        int proveedor;
        const char* formato;
        const char* email;
    } casos[] = {
        {"FA", "FB", 7, "PROVEEDOR", "dos@hierros.es"}, // his own format; the second address
        {"FA", "FB", 8, "FB", "papel@papeles.es"},      // the series' (B)
        {"FA", "", 8, "FA", "papel@papeles.es"},        // series A's
        {"", "", 8, "Estandard", "papel@papeles.es"},
    };
    // Both series are written again in each case, the empty ones too: without that, the "FB" of
    // the second case would still be there in the third and hide the fall back to series A.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formato);
        SetSeriesDocumentFormatSetting(1, QString::fromLatin1(c.serieA));
        SetSeriesDocumentFormatSetting(2, QString::fromLatin1(c.serieB));
        auto* w = dynamic_cast<TqzPV102B*>(CreateModule(QStringLiteral("TqzPV102B"), main.get()));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Presupuesto"));
        // The input is the series, the supplier and the number, and must be set before
        // BeforeShowModule, which works out the proposals from it. No quote is stored in this
        // test, so the proposals do not depend on finding one.
        w->Link().InputValue = VariantList{Variant(2), Variant(c.proveedor), Variant(QStringLiteral("P-1"))};
        w->BeforeShowModule();
        EXPECT_EQ(w->Formato(), QString::fromLatin1(c.formato));
        EXPECT_EQ(w->EmailAddress, QString::fromLatin1(c.email));
        EXPECT_EQ(w->Numero(), QStringLiteral("P-1"));
        FreeModule(w);
    }
}

TEST_F(PurchasePrints, TheQuoteIsWrittenAsItsPdfAndMarkedPrinted)
{
    Documento(1, "P-1", 8, 0, {{"100", "G", 21}, {"40", "R", 10}});
    // An order with the same number and supplier as the quote. Its 999 must not reach the PDF and
    // its state must stay 0, which shows that the document type is part of the selection.
    Documento(2, "P-1", 8, 0, {{"999", "G", 21}});
    auto* w = dynamic_cast<TqzPV102B*>(CreateModule(QStringLiteral("TqzPV102B"), main.get()));
    ASSERT_NE(w, nullptr);
    w->SetDocumento(1, 8, QStringLiteral("P-1"));
    // Stands in for the PDF options window: it picks the test's folder and returns true, as if
    // accepted. The type text it receives tells quotes ("PresupuestoC") from orders ("PedidoC").
    w->RunPDFOptionsDialog = [&](TkxModuleOptionsForm*, const QString& tipo, TkxPDFOptionsResult& r) {
        EXPECT_EQ(tipo, QStringLiteral("PresupuestoC"));
        r.Folder = dir.path();
        return true;
    };
    w->RunKind = TkxPageReportOutput::proPDF;
    w->Execute();
    const QString nombre = QStringLiteral("Peticion Presupuesto P-1 - Ejemplo S.A.pdf");
    // The whole list is compared, so a second file or another name fails as well as a missing one.
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{nombre}) << asked.join(u'|').toStdString();
    EXPECT_EQ(w->ModalResult(), mrOk);
    const QString pdf = dir.filePath(nombre);
    const QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    // 140 of lines; 100 at 21 % and 40 at 10 %: 21 + 4 = 25; 165 in all.
    for (const char* cifra : {"140,00", "21,00", "4,00", "165,00"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(cifra))) << cifra << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("999"))) << texto.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Estado FROM DocumentosComprasCab ORDER BY TipoDoc")), (QStringList{"1|1", "2|0"}));
    // Draws page 1 alone at 70 dpi. With -singlefile, pdftoppm adds no page number to the name, so
    // the picture keeps the same file name from run to run.
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                     pdf, KxTestFilePath(QStringLiteral("qzPV102B_presupuesto"))})
                  .Code,
              0);
    FreeModule(w);
}

TEST_F(PurchasePrints, TheStandardDesignIsShippedAndChosenByItsName)
{
    Documento(2, "A-1", 8, 0, {{"100", "G", 21}});
    TqrPedidosCompras informe(nullptr, conn.get());
    informe.SetTipoDoc(2);
    TkxDCFormStore::Design importado;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqrPedidosCompras"), QStringLiteral("Pedido Compras"),
                          QStringLiteral("PV230.xml"), dir, importado);
    // A stored design of the format's name, with a text of its own, prints.
    TkxQueryPageReportStore store;
    // The store is bound to the report to get its design as text, which then serves as the base
    // for the changed one.
    store.Bind(&informe, false);
    QString propio = store.DesignText();
    // Changing one caption is enough to tell the designs apart in the printed text. If the shipped
    // caption were renamed, this would replace nothing and the first check below would fail.
    propio.replace(QStringLiteral("Suma Importes:"), QStringLiteral("Suma Propia:"));
    // The design is stored under the report's class name and the format's name; SetFormato finds
    // it by that second name.
    TkxDCFormStore(conn.get()).WriteDesign(QStringLiteral("TqrPedidosCompras"), QStringLiteral("PROPIO"), propio, kPageReportViewType);
    informe.SetFormato(QStringLiteral("PROPIO"));
    EXPECT_TRUE(Imprimir(informe, QStringLiteral("A-1"), dir.filePath(QStringLiteral("propio.pdf"))).contains(QStringLiteral("Suma Propia:")));
    // The same report object goes back to the standard format, so this also checks that the choice
    // is made anew for each print and "PROPIO" does not linger.
    informe.SetFormato(QStringLiteral("Estandard"));
    EXPECT_TRUE(Imprimir(informe, QStringLiteral("A-1"), dir.filePath(QStringLiteral("estandard.pdf"))).contains(QStringLiteral("Suma Importes:")));
}

// The order's print options: the supplier's format, else series C's, else
// series A's, else "Estandard"; both his addresses joined by ";".
TEST_F(PurchasePrints, TheOrdersPrintProposesTheSuppliersFormatElseTheSeriesElseAElseEstandard)
{
    const struct {
        const char* serieA;
        const char* serieC;
        int proveedor;
        const char* formato;
        const char* email;
    } casos[] = {
        {"FA", "FC", 7, "PROVEEDOR", "uno@hierros.es;dos@hierros.es"},
        {"FA", "FC", 8, "FC", "papel@papeles.es"},
        {"FA", "", 8, "FA", "papel@papeles.es"},
        {"", "", 8, "Estandard", "papel@papeles.es"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formato);
        SetSeriesDocumentFormatSetting(1, QString::fromLatin1(c.serieA));
        // Series 3 is C, the one passed as the first input value below; series A is the fallback,
        // as for quotes.
        SetSeriesDocumentFormatSetting(3, QString::fromLatin1(c.serieC));
        auto* w = dynamic_cast<TqzPV202B*>(CreateModule(QStringLiteral("TqzPV202B"), main.get()));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Pedido"));
        w->Link().InputValue = VariantList{Variant(3), Variant(c.proveedor), Variant(QStringLiteral("A-1"))};
        w->BeforeShowModule();
        EXPECT_EQ(w->Formato(), QString::fromLatin1(c.formato));
        EXPECT_EQ(w->EmailAddress, QString::fromLatin1(c.email));
        EXPECT_EQ(w->Numero(), QStringLiteral("A-1"));
        FreeModule(w);
    }
    // An empty first address leaves no stray ";" and the blanks around the other are trimmed.
    EXPECT_EQ(DireccionesEmailProveedor(QString(), QStringLiteral(" b@x.es ")), QStringLiteral("b@x.es"));
}

// "PDF": the order previewed, then written as "Pedido A-1 - Ejemplo S.A.pdf"
// with its lines' sum and total (100 at 21 %: 121), and marked printed; a
// cancelled PDF options window writes nothing and leaves it open.
TEST_F(PurchasePrints, TheOrderIsWrittenAsItsPdfAndMarkedPrinted)
{
    Documento(2, "A-1", 8, 0, {{"100", "G", 21}});
    // A quote with the order's number, the reverse of the quote's test: its 999 must stay out of
    // the PDF and its state at 0.
    Documento(1, "A-1", 8, 0, {{"999", "G", 21}});
    auto* w = dynamic_cast<TqzPV202B*>(CreateModule(QStringLiteral("TqzPV202B"), main.get()));
    ASSERT_NE(w, nullptr);
    w->SetDocumento(1, 8, QStringLiteral("A-1"));
    // The lambda captures this by reference, so one window is first cancelled and then accepted.
    // The folder is filled in both times; what stops the first run is the returned false.
    bool aceptar = false;
    w->RunPDFOptionsDialog = [&](TkxModuleOptionsForm*, const QString& tipo, TkxPDFOptionsResult& r) {
        EXPECT_EQ(tipo, QStringLiteral("PedidoC"));
        r.Folder = dir.path();
        return aceptar;
    };
    w->RunKind = TkxPageReportOutput::proPDF;
    w->Execute();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(w->ModalResult(), mrOk);
    aceptar = true;
    // The second run uses the same window without setting the document again, so a cancelled run
    // must leave its number, supplier and kind as they were.
    w->Execute();
    const QString nombre = QStringLiteral("Pedido A-1 - Ejemplo S.A.pdf");
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{nombre}) << asked.join(u'|').toStdString();
    EXPECT_EQ(w->ModalResult(), mrOk);
    const QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dir.filePath(nombre), QStringLiteral("-")}).Output;
    for (const char* cifra : {"PEDIDO", "100,00", "21,00", "121,00"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(cifra))) << cifra << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("999"))) << texto.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Estado FROM DocumentosComprasCab ORDER BY TipoDoc")), (QStringList{"1|0", "2|1"}));
    FreeModule(w);
}

// Ctrl+I of the order window opens "Imprimir Pedido" on that order with
// its supplier's format; "Cancelar" prints nothing.
TEST_F(PurchasePrints, TheOrderWindowsPrintOpensTheOrdersPrintOptions)
{
    // Supplier 8 has no format and the order is of series A, so "FA" can only come from the
    // series' setting.
    SetSeriesDocumentFormatSetting(1, QStringLiteral("FA"));
    Documento(2, "A-1", 8, 0, {{"100", "G", 21}});
    auto* w = dynamic_cast<TqzPV202*>(CreateModule(QStringLiteral("TqzPV202")));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = VarArrayOf({Variant(2), Variant(QStringLiteral("A-1"))});
    w->ShowModule();
    QApplication::processEvents();
    QString visto;
    // If the options window runs its own event loop, keyClick below does not return until it is
    // closed. The timer still fires inside such a loop, so it is what finds the window, reads it
    // and closes it.
    auto* timer = new QTimer(w);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&visto, timer] {
        for (QWidget* v : QApplication::allWidgets())
            if (auto* b = dynamic_cast<TqzPV202B*>(v); b && b->isVisible()) {
                // The timer stops before the click, so a later tick cannot click again while the
                // window closes. The values are read first, while the window is surely there.
                timer->stop();
                visto = b->Title() + u'|' + b->Numero() + u'|' + b->Formato() + u'|' + b->EmailAddress;
                QTest::mouseClick(b->btnCancel, Qt::LeftButton);
                return;
            }
    });
    timer->start();
    w->activateWindow();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_I, Qt::ControlModifier);
    QApplication::processEvents();
    // If the window never showed, visto is still empty and this fails.
    EXPECT_EQ(visto, QStringLiteral("Imprimir Pedido|A-1|FA|papel@papeles.es")) << asked.join(u'|').toStdString();
    // The state is still 0: cancelling did not mark the order as printed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM DocumentosComprasCab")), QStringList{"0"});
    FreeModule(w);
}

} // namespace
