// The print of purchase invoices (TqrFacturasCompras) and its window
// "Imprimir Factura de Compra" (PV410), once per backend, on invoices the
// test writes through the invoice components: the printed figures worked
// out by hand (net 100, VAT 21, withholding 15, financing 2, outlays 5:
// total 109) read back from the PDF with pdftotext; the first six of eight
// bills by due date; the postal and fiscal address blocks; a reverted
// invoice never selected, one reverted after the selection and one without
// notes reported and left out while the others print; a note whose number
// holds a quote prints its lines; the standard design as the program ships
// it in data/designs. A page of the printed invoice is saved under the
// build folder.
#include "purchases/ui/qzPV410.h"

#include "purchases/dmFacturasCompras.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "support/ui/kxShippedReportDesign.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchasesWindowsFixture.h"
#include "support/kxTestDb.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>

using namespace purchases;

namespace {

// The report that keeps the computed values of the invoices it prepared,
// and may revert an invoice once the selection is made.
class TqrFacturasComprasVistas : public TqrFacturasCompras {
public:
    using TqrFacturasCompras::TqrFacturasCompras;
    void AfterOpenQuery(TkxQueryMaker* maker) override
    {
        TqrFacturasCompras::AfterOpenQuery(maker);
        if (!RetrocederTrasSeleccion.isEmpty())
            Conexion->ExecuteDirect(QStringLiteral("UPDATE FacturasCompras SET Estado = 0 WHERE Numero = '%1'").arg(RetrocederTrasSeleccion));
    }
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override
    {
        TqrFacturasCompras::AcceptRecord(keyValues, currentCopy, copies, skip);
        if (skip) return;
        TDataSet* vars = Calculados->DataSet();
        QHash<QString, QString>& vistas = Vistas[dcFacturas->Query()->FieldByName(QStringLiteral("Numero"))->AsString()];
        for (TField* f : vars->Fields())
            vistas.insert(f->FieldName(), f->DataType() == TFieldType::DateTime && !f->IsNull() ? f->AsDateTime().date().toString(Qt::ISODate)
                                                                                              : f->AsString());
    }
    TkxConnection* Conexion = nullptr;
    QString RetrocederTrasSeleccion;
    QHash<QString, QHash<QString, QString>> Vistas;
};

class PurchaseInvoicePrint : public PurchasesWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        PurchasesWindows::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" PurchaseInvoicePrint"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        savedHooks = QueryPageReportHooks();
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00;-#,##0.00; ");
        QueryPageReportHooks().OpenFile = [](const QString&) {};
        QueryPageReportHooks().WarningBox = [this](const QString& text) { avisos << text; };
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, DireccionPostal, Email1, Email2) VALUES "
                            "(1, 7, 'Hierros del Sur', 'HIERROS DEL SUR SL', 'Apartado 12\r\n41080 Sevilla', 'uno@hierros.es', 'dos@hierros.es'), "
                            "(1, 8, 'Papeles', 'PAPELES', NULL, 'papel@papeles.es', NULL)"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CONT', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España'), ('ZZ', '')"));
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21), (1, 'RED', 10), (1, 'SUP', 4), (1, 'EXE', 0)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Tornillo'), (1, 'P2', 'Tuerca')"));
        // The notes: C'1 (a quote in its number) with two lines, C2 with one.
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor) VALUES "
                            "(1, 'C''1', '2026-03-01 00:00:00.000', 7), (1, 'C2', '2026-03-02 00:00:00.000', 7), "
                            "(1, 'C3', '2026-03-03 00:00:00.000', 8)"));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Cantidad, PrecioCompra, Importe) VALUES "
                            "(1, 'C''1', 10000, 'P1', 'Tornillo M6', 10, 6, 60), (1, 'C''1', 20000, 'P2', 'Tuerca M6', 4, 5, 20), "
                            "(1, 'C2', 10000, 'P2', 'Tuerca M8', 2, 10, 20), (1, 'C3', 10000, 'P1', 'Tornillo M8', 1, 50, 50)"));
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        PurchasesWindows::TearDown();
    }
    template <class DC>
    std::unique_ptr<DC> Componente()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }
    static void Poner(TkxDataComponent& dc, const char* campo, const Variant& valor) { dc.FieldByName(QString::fromLatin1(campo))->SetValue(valor); }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
    struct TIVA {
        const char *tipo, *base, *porc, *cuota;
    };
    // An invoice of supplier `proveedor` written through the components:
    // header, VAT rows and note links.
    void Factura(const char* numero, int proveedor, const char* pais, std::initializer_list<TIVA> ivas, std::initializer_list<const char*> notas,
                 const char* neto = "100", const char* iva = "21", const char* irpf = "15", const char* finan = "2", const char* suplidos = "5")
    {
        auto fra = Componente<TdcFacturasCompras>();
        fra->SelectAll();
        fra->Append();
        Poner(*fra, "Numero", Variant(QString::fromLatin1(numero)));
        Poner(*fra, "Serie", Variant(1));
        Poner(*fra, "FechaFra", Variant(QDateTime(QDate(2026, 3, 10), QTime())));
        Poner(*fra, "FechaRegistro", Variant(QDateTime(QDate(2026, 3, 11), QTime())));
        Poner(*fra, "Estado", Variant(1));
        Poner(*fra, "FraProveedor", Variant(QStringLiteral("PRV-%1").arg(QString::fromLatin1(numero))));
        Poner(*fra, "Proveedor", Variant(proveedor));
        Poner(*fra, "Nombre", Variant(proveedor == 7 ? QStringLiteral("Hierros del Sur") : QStringLiteral("Papeles")));
        Poner(*fra, "NombreFiscal", Variant(proveedor == 7 ? QStringLiteral("HIERROS DEL SUR SL") : QStringLiteral("PAPELES")));
        Poner(*fra, "Direc1", Variant(QStringLiteral("Calle Luna 2")));
        Poner(*fra, "CPostal", Variant(QStringLiteral("41001 ")));
        Poner(*fra, "Poblacion", Variant(QStringLiteral("Sevilla")));
        Poner(*fra, "ProveedorEstado", Variant(QStringLiteral("Sevilla")));
        Poner(*fra, "Pais", Variant(QString::fromLatin1(pais)));
        Poner(*fra, "FormaPago", Variant(QStringLiteral("CONT")));
        fra->FieldByName(QStringLiteral("ImporteNeto"))->SetAsCurrency(M(neto));
        fra->FieldByName(QStringLiteral("ImporteIVA"))->SetAsCurrency(M(iva));
        fra->FieldByName(QStringLiteral("ImporteIRPF"))->SetAsCurrency(M(irpf));
        fra->FieldByName(QStringLiteral("ImporteFinan"))->SetAsCurrency(M(finan));
        fra->FieldByName(QStringLiteral("ImporteSuplidos"))->SetAsCurrency(M(suplidos));
        fra->Post();
        auto lineasIVA = Componente<TdcFacturasComprasIVA>();
        lineasIVA->SelectAll();
        for (const TIVA& i : ivas) {
            lineasIVA->Append();
            Poner(*lineasIVA, "Numero", Variant(QString::fromLatin1(numero)));
            Poner(*lineasIVA, "Tipo", Variant(QString::fromLatin1(i.tipo)));
            lineasIVA->FieldByName(QStringLiteral("Base"))->SetAsCurrency(M(i.base));
            lineasIVA->FieldByName(QStringLiteral("PorcIVA"))->SetAsCurrency(M(i.porc));
            lineasIVA->FieldByName(QStringLiteral("CuotaIVA"))->SetAsCurrency(M(i.cuota));
            lineasIVA->Post();
        }
        auto alba = Componente<TdcFacturasComprasAlba>();
        alba->SelectAll();
        for (const char* nota : notas) {
            alba->Append();
            Poner(*alba, "Numero", Variant(QString::fromLatin1(numero)));
            Poner(*alba, "NumAlbaran", Variant(QString::fromUtf8(nota)));
            alba->Post();
        }
    }
    // The invoices selected printed into a PDF: the text pdftotext reads.
    QString Imprimir(TqrFacturasComprasVistas& informe, const QString& pdf)
    {
        informe.Conexion = conn.get();
        return KxTextoImpreso(pdf, [&] {
            informe.Output = TkxPageReportOutput::proPrinter;
            informe.Execute();
        }, asked);
    }
    static QString Var(const TqrFacturasComprasVistas& informe, const char* factura, const QString& campo)
    {
        return informe.Vistas.value(QString::fromLatin1(factura)).value(campo, QStringLiteral("<no field>"));
    }
    TkxQueryPageReportHooks savedHooks;
    QStringList avisos;
    QTemporaryDir dir;
};

TEST_F(PurchaseInvoicePrint, TheInvoicesFiguresTheFirstSixBillsByDueDateAndItsNotesLines)
{
    Factura("F1", 7, "ES", {{"GEN", "100", "21", "21"}}, {"C'1", "C2"});
    // Eight bills, out of order: the six due first print (33, 32, 37, 31, 38, 36).
    const struct {
        int dia;
        const char* importe;
    } efectos[] = {{9, "31"}, {4, "32"}, {2, "33"}, {20, "34"}, {25, "35"}, {15, "36"}, {6, "37"}, {12, "38"}};
    int n = 0;
    for (const auto& e : efectos)
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, NumeroVto, Factura, FechaVto, ImporteInicial, ImportePdte) VALUES "
                            "(1, %1, 1, %1, 'F1', '2026-04-%2 00:00:00.000', %3, %3)")
                 .arg(++n)
                 .arg(e.dia, 2, 10, QChar(u'0'))
                 .arg(QString::fromLatin1(e.importe)));
    // A receivable of the same number is no bill of this invoice.
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, NumeroVto, Factura, FechaVto, ImporteInicial, ImportePdte) VALUES "
                        "(1, 99, 0, 1, 'F1', '2026-04-01 00:00:00.000', 99, 99)"));
    TqrFacturasComprasVistas informe(nullptr, conn.get());
    const QString texto = Imprimir(informe, dir.filePath(QStringLiteral("factura.pdf")));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'|').toStdString();
    QStringList figuras;
    for (const char* campo : {"SumaImportes", "Base1", "IVA1", "CuotaIVA1", "Base2", "Total"}) figuras << Var(informe, "F1", QString::fromLatin1(campo));
    EXPECT_EQ(figuras.join(u'|'), QStringLiteral("100|100|21|21||109"));
    QStringList vencimientos;
    for (int i = 1; i <= 6; ++i)
        vencimientos << Var(informe, "F1", QStringLiteral("Vto%1Fecha").arg(i)) + u' ' + Var(informe, "F1", QStringLiteral("Vto%1Importe").arg(i));
    EXPECT_EQ(vencimientos, (QStringList{"2026-04-02 33", "2026-04-04 32", "2026-04-06 37", "2026-04-09 31", "2026-04-12 38", "2026-04-15 36"}));
    // On paper: the total, the figures of the invoice and the lines of both notes.
    for (const char* cifra : {"109,00", "100,00", "21,00", "15,00", "2,00", "5,00", "33,00", "36,00", "Tornillo M6", "Tuerca M6", "Tuerca M8",
                              "C'1", "PRV-F1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(cifra))) << cifra << "\n" << texto.toStdString();
    for (const char* fuera : {"34,00", "35,00", "99,00", "Tornillo M8"}) EXPECT_FALSE(texto.contains(QString::fromLatin1(fuera))) << fuera;
    EXPECT_EQ(informe.EmailAddress, QStringLiteral("dos@hierros.es"));
}

TEST_F(PurchaseInvoicePrint, ThePostalAndFiscalAddressBlocks)
{
    Factura("F1", 7, "ES", {{"GEN", "100", "21", "21"}}, {"C2"});
    Factura("F2", 8, "ZZ", {{"GEN", "100", "21", "21"}}, {"C3"});
    TqrFacturasComprasVistas informe(nullptr, conn.get());
    Imprimir(informe, dir.filePath(QStringLiteral("factura.pdf")));
    const struct {
        const char* factura;
        const char* fiscal;
        const char* postal;
    } casos[] = {
        // Another fiscal name, the country's name, and the supplier's postal address.
        {"F1", "Hierros del Sur|HIERROS DEL SUR SL|Calle Luna 2|41001 Sevilla (Sevilla)|España",
         "Hierros del Sur|HIERROS DEL SUR SL|Apartado 12|41080 Sevilla"},
        // The same name in capitals is one line; a country without a name by its code; no postal address.
        {"F2", "Papeles|Calle Luna 2|41001 Sevilla (Sevilla)|ZZ", "Papeles|Calle Luna 2|41001 Sevilla (Sevilla)|ZZ"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.factura);
        EXPECT_EQ(Var(informe, c.factura, QStringLiteral("DireccionFiscal")).replace(QStringLiteral("\r\n"), QStringLiteral("|")), QString::fromUtf8(c.fiscal));
        EXPECT_EQ(Var(informe, c.factura, QStringLiteral("DireccionPostal")).replace(QStringLiteral("\r\n"), QStringLiteral("|")), QString::fromUtf8(c.postal));
    }
    EXPECT_EQ(informe.EmailAddress, QStringLiteral("papel@papeles.es"));
}

// F0 was reverted before: never selected, even by its number. F2 is
// reverted once the selection is made, F3 has no notes: both reported and
// left out; F1 and F4 print.
TEST_F(PurchaseInvoicePrint, RevertedInvoicesAndInvoicesWithoutNotesAreLeftOut)
{
    Factura("F0", 7, "ES", {{"GEN", "100", "21", "21"}}, {"C'1"}, "700");
    Factura("F1", 7, "ES", {{"GEN", "100", "21", "21"}}, {"C'1"}, "100");
    Factura("F2", 7, "ES", {{"GEN", "100", "21", "21"}}, {"C2"}, "200");
    Factura("F3", 8, "ES", {{"GEN", "100", "21", "21"}}, {}, "300");
    Factura("F4", 8, "ES", {{"GEN", "100", "21", "21"}}, {"C3"}, "400");
    Exec(QStringLiteral("UPDATE FacturasCompras SET Estado = 0 WHERE Numero = 'F0'"));
    TqrFacturasComprasVistas informe(nullptr, conn.get());
    informe.RetrocederTrasSeleccion = QStringLiteral("F2");
    const QString texto = Imprimir(informe, dir.filePath(QStringLiteral("facturas.pdf")));
    EXPECT_EQ(avisos, (QStringList{"F2 :Factura Retrocedida.", "F3 :Factura sin albaranes."}));
    QStringList impresas = informe.Vistas.keys();
    impresas.sort();
    EXPECT_EQ(impresas, (QStringList{"F1", "F4"}));
    for (const char* neto : {"100,00", "400,00"}) EXPECT_TRUE(texto.contains(QString::fromLatin1(neto))) << neto << "\n" << texto.toStdString();
    for (const char* neto : {"700,00", "200,00", "300,00"}) EXPECT_FALSE(texto.contains(QString::fromLatin1(neto))) << neto;

    // Named by its number, the reverted invoice is still not selected.
    avisos.clear();
    TqrFacturasComprasVistas porNumero(nullptr, conn.get());
    porNumero.Filters.Add(QStringLiteral("FacturasCompras"), QStringLiteral("Numero"))->Expression = QStringLiteral("F0");
    porNumero.Conexion = conn.get();
    porNumero.Output = TkxPageReportOutput::proPrinter;
    porNumero.Execute();
    EXPECT_TRUE(porNumero.Vistas.isEmpty());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'|').toStdString();
}

// The window prints the invoice it is opened on with the design the
// program ships; a page of it is saved.
TEST_F(PurchaseInvoicePrint, TheWindowPrintsItsInvoiceWithTheShippedDesign)
{
    Factura("F1", 7, "ES", {{"GEN", "100", "21", "21"}, {"RED", "50", "10", "5"}}, {"C'1", "C2"}, "150", "26");
    Factura("F2", 8, "ES", {{"GEN", "100", "21", "21"}}, {"C3"}, "777");
    {
        TqrFacturasCompras informe(nullptr, conn.get());
        TkxDCFormStore::Design importado;
        KxShippedReportDesign(*conn, informe, QStringLiteral("TqzPV410"), QStringLiteral("Imprimir Factura de Compra"), QStringLiteral("PV410.xml"),
                              dir, importado);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(importado.Object.contains(QStringLiteral("dcFacturasAlbaranes")));
    }
    auto* w = dynamic_cast<TqzPV410*>(CreateModule(QStringLiteral("TqzPV410")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Factura de Compra"));
    EXPECT_EQ(w->report->ReportName, QStringLiteral("Imprimir Factura de Compra"));
    w->Link().InputValue = Variant(QStringLiteral("F1"));
    w->ShowModule();
    QApplication::processEvents();
    const QString pdf = dir.filePath(QStringLiteral("ventana.pdf"));
    const QString texto = KxTextoImpreso(pdf, [&] {
        w->AskPrinter = false;
        w->StartRun(0);
    }, asked);
    // 150 net, 21 + 5 of VAT, less 15 and 2, plus 5: 164.
    for (const char* cifra : {"FACTURA DE COMPRA", "150,00", "26,00", "164,00", "Tornillo M6", "Tuerca M8"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(cifra))) << cifra << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("777"))) << texto.toStdString();
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                     pdf, KxTestFilePath(QStringLiteral("qzPV410_factura"))})
                  .Code,
              0);
    w->close();
    FlushDeletes();
}

} // namespace
