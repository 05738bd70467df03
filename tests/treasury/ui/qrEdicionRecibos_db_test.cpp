// The receipts of bills to collect printed into a PDF and read back with
// pdftotext, once per backend: the amount pending in words ("ciento
// veinticinco con cincuenta" for 125,50), the debtor's address from the
// customer of the bill's account, a copy per receipt as asked (1 to 100,
// else 1), only a bill pending printing becoming "Impreso", a bill of a
// remittance printed through "Remesas Impimir Recibos", the design of the
// format's document kind 4 used when the format has one, else the window's
// stored design (shipped as data/designs/CA621.xml), and a bill of an
// account without customer addressed with the account's own address.
#include "framework/data/kxClass.h"
#include "framework/data/kxProcess.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "support/ui/kxTestShots.h"
#include "treasury/ui/qrEdicionRecibos.h"
#include "treasuryWindowTest.h"
// (after the page windows' header, which it needs)
#include "support/ui/kxShippedReportDesign.h"

namespace {

class Recibos : public TreasuryWindowTest {
protected:
    void SetUp() override
    {
        TreasuryWindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, NombreFiscal, CuentaContable, DirFiscal1, CPostal, Poblacion) "
                            "VALUES (1, 1, 'Bar Pepe', 'José Pérez S.L.', '43000001', 'Calle Mayor 1', '46001', 'Valencia')"));
        // 1 pending printing, 2 remitted (Estado 2) in remittance R7, 3 a payable.
        for (const auto& [numero, cartera, estado, importe, remesa] :
             {std::tuple{1, 0, 0, "125.5", "NULL"}, std::tuple{2, 0, 2, "80", "'R7'"}, std::tuple{3, 1, 0, "9", "NULL"}})
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, NumeroVto, ImporteInicial, "
                                "ImportePdte, Estado, Cancelado, Remesa) VALUES (1, %1, %2, '43000001', 'Bar Pepe', 'F-%1', 1, %4, %4, "
                                "%3, 0, %5)")
                     .arg(numero)
                     .arg(cartera)
                     .arg(estado)
                     .arg(QString::fromLatin1(importe), QString::fromLatin1(remesa)));
    }
    // The window's print into a PDF: its text.
    QString Imprimir(treasury::TqzCA621* w, int copias) { return ImprimirPdf(w, w->report, copias, QStringLiteral("recibos.pdf")); }
};

TEST_F(Recibos, TheReceiptsOfTheChosenBillsWithTheAmountInWords)
{
    struct Caso {
        int copias, recibos;
    } casos[] = {{1, 2}, {2, 4}, {0, 2}, {101, 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.copias);
        Exec(QStringLiteral("UPDATE Efectos SET Estado = 0 WHERE Numero = 1"));
        auto* w = Open<treasury::TqzCA621>(QStringLiteral("TqzCA621"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Impimir Recibos"));
        const QString texto = Imprimir(w, c.copias);
        EXPECT_EQ(texto.count(QStringLiteral("RECIBO")), c.recibos) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("ciento veinticinco con cincuenta"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("ochenta"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Calle Mayor 1"))) << texto.toStdString();
        // The first page as a picture, to be looked at.
        if (c.copias == 1)
            KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-f"),
                                                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                    dir.filePath(QStringLiteral("recibos.pdf")),
                                                    KxTestFilePath(QStringLiteral("ca621_recibo")).remove(QStringLiteral(".png"))});
        // The payable prints no receipt.
        EXPECT_FALSE(texto.contains(QStringLiteral("F-3"))) << texto.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM Efectos ORDER BY Numero")),
                  (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("3|0")}));
        w->close();
        FlushDeletes();
    }
}

TEST_F(Recibos, ARemittancesReceiptsAndTheFormatsOwnDesign)
{
    Exec(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES ('Estandard', 'Estandard')"));
    QString propio = treasury::DisenoRecibo();
    propio.replace(QStringLiteral("'RECIBO'"), QStringLiteral("'RECIBI'"));
    Exec(QStringLiteral("INSERT INTO FormatosDocumentosLin (Formato, TipoDoc, Objeto) VALUES ('Estandard', 4, '%1')")
             .arg(propio.replace(u'\'', QStringLiteral("''"))));
    auto* w = dynamic_cast<treasury::TqzCA630C*>(CreateModule(QStringLiteral("TqzCA630C")));
    ASSERT_NE(w, nullptr);
    w->Remesa = QStringLiteral("R7");
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Remesas Impimir Recibos"));
    const QString texto = Imprimir(w, 1);
    EXPECT_EQ(texto.count(QStringLiteral("RECIBI")), 1) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("F-2"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("F-1"))) << texto.toStdString();
    w->close();
    FlushDeletes();
}

// data/designs/CA621.xml is the window's "Estandard" (written with
// KX_WRITE_DESIGNS=1); a new database takes it, and the window prints with
// the design stored for it.
TEST_F(Recibos, TheShippedDesignIsTheWindowsAndPrints)
{
    treasury::TqrEdicionRecibos informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqzCA621"), QStringLiteral("Impimir Recibos"), QStringLiteral("CA621.xml"), dir,
                          estandard);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(estandard.Object.contains(QStringLiteral("ImporteEnLetras")));
    QString propio = estandard.Object;
    propio.replace(QStringLiteral("''RECIBO''"), QStringLiteral("''RECIBI''"));
    ASSERT_NE(propio, estandard.Object);
    ASSERT_TRUE(TkxDCFormStore(conn.get()).WriteDesign(QStringLiteral("TqzCA621"), QStringLiteral("Estandard"), propio, kPageReportViewType));
    auto* w = Open<treasury::TqzCA621>(QStringLiteral("TqzCA621"));
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w, 1);
    EXPECT_EQ(texto.count(QStringLiteral("RECIBI")), 2) << texto.toStdString();
    w->close();
    FlushDeletes();
}

// A bill whose account no customer holds: the addresses kept on the account.
TEST_F(Recibos, ABillWithoutCustomerTakesTheAccountsAddress)
{
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, DirFiscal1, CPostal, Poblacion, Estado) VALUES "
                        "(1, '43000009', 'Ferreteria Luz', 'Plaza Nueva 4', '41001', 'Sevilla', 'Sevilla')"));
    Exec(QStringLiteral("UPDATE Efectos SET Cuenta = '43000009', Nombre = 'Ferreteria Luz' WHERE Numero = 1"));
    auto* w = Open<treasury::TqzCA621>(QStringLiteral("TqzCA621"));
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w, 1);
    for (const char* linea : {"Plaza Nueva 4", "41001 Sevilla (Sevilla)", "Calle Mayor 1"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(linea))) << linea << "\n" << texto.toStdString();
    w->close();
    FlushDeletes();
}

} // namespace
