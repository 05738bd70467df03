// The bank accounts of a customer (VE005) as a user meets them: opened by
// class name on a customer's code, the window lists its accounts and prints
// the current one's mandate to a PDF that pdftotext reads back with the
// company's creditor identifier and the mandate's reference (drawn from
// counter 50 when it had none), through the B2B design for a B2B mandate;
// a mandate signed before SEPA or without a three-character suffix is not
// printed; the copies are 1 to 100. A picture of the window and of a
// printed page are saved. The creditor identifier "ES97001B12345678" was
// built with python-stdnum (stdnum.eu.at_02.calc_check_digits) and passes
// stdnum.eu.at_02.is_valid.
#include "sales/ui/qzVE005.h"
#include "sales/ui/qzVE005_SEPA.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmClientes.h"
#include "sales/pcMandatosSEPA.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"

#include "framework/data/kxMemData.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxGrids.h"
#include "support/ui/kxTestShots.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

using namespace sales;

namespace {

// Starts the program without a shell, waits up to a minute and returns what it wrote to standard
// output, read as UTF-8. Exit code and error output are dropped, so a tool that is not installed
// gives an empty string and shows up as a failed text or image check in the caller.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts with customer 10 holding two accounts: "1", type 0 with a reference and a
// signature date, and "2", type 1 with neither. Customer 11 has none until a test adds one. The
// tests depend on these codes and types, so changing them here changes what several tests prove.
class CustomerAccounts : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, SalesTables());
    }
    // The parent's name plus a suffix, so this larger set of tables does not share a name with the
    // parent's.
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CustomerAccounts"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the windows' own connections
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // These two values make up the expected identifier: ES, check digits 97, suffix 001, then
        // the NIF. The suffix takes no part in the check digits: B12345678 followed by ES00, with
        // letters as numbers, is 1112345678142800, which leaves 1 modulo 97, and 98 - 1 = 97.
        masters::RegistroEmpresaActiva().NIF = QStringLiteral("B12345678");
        masters::RegistroEmpresaActiva().SEPA_Sufijo = QStringLiteral("001");
        // Messages are recorded in asked instead of waiting for a user. Replies queued in answers
        // are used up first, one per message; once the queue is empty each message gets the fixed
        // answer.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            if (!answers.isEmpty()) return answers.takeFirst();
            return answer;
        });
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, NombreFiscal, DirFiscal1, CPostal, Poblacion, "
                            "Vendedor) VALUES (1, 10, 'Ferreteria Lopez', 'Ferreteria Lopez SL', 'Calle Mayor 1', '28001', "
                            "'Madrid', 'V1'), (1, 11, 'Once', 'Once', NULL, NULL, NULL, 'V2')"));
        Cuenta(10, "1", "ES9121000418450200051332", 0, "00000007", QDate(2020, 3, 1), "001");
        Cuenta(10, "2", "ES6000491500051234567892", 1, nullptr, QDate(), "001");
    }
    // A null referencia or an invalid firma is stored as NULL, not as an empty value; that is how
    // a test gets an account with no reference or no signature date. The company is 1 and the
    // account is neither used nor cancelled.
    void Cuenta(int cliente, const char* codigo, const char* iban, int tipo, const char* referencia, const QDate& firma,
                const char* sufijo)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO ClientesCtaPago (Empresa, Cliente, Codigo, NumeroCuenta, SEPA_TipoMandato, "
                                 "SEPA_ReferenciaMandato, SEPA_FechaFirmaMandato, SEPA_TipoPago, SEPA_Sufijo, ContadorUsada, Cancelada) "
                                 "VALUES (1, :CL, :C, :N, :T, :R, :F, 0, :S, 0, 0)")});
        q.ParamByName(QStringLiteral("CL")).SetAsInteger(cliente);
        q.ParamByName(QStringLiteral("C")).SetAsString(QString::fromLatin1(codigo));
        q.ParamByName(QStringLiteral("N")).SetAsString(QString::fromLatin1(iban));
        q.ParamByName(QStringLiteral("T")).SetAsInteger(tipo);
        q.ParamByName(QStringLiteral("R")).SetValue(referencia ? Variant(QString::fromLatin1(referencia)) : Variant());
        q.ParamByName(QStringLiteral("F")).SetValue(firma.isValid() ? Variant(QDateTime(firma, QTime(0, 0))) : Variant());
        q.ParamByName(QStringLiteral("S")).SetAsString(QString::fromLatin1(sufijo));
        q.ExecSQL();
    }
    // The window on a customer, as the card's menu or a class name opens it.
    template <class W>
    W* OpenOn(const QString& className, const Variant& code, QObject* caller = nullptr)
    {
        // A class name that is not registered as a W gives nullptr here, so callers assert on the
        // result before using it.
        auto* w = dynamic_cast<W*>(CreateModule(className, caller));
        if (!w) return nullptr;
        // The customer's code has to be in place before ShowModule, which opens the window on it.
        w->Link().InputValue = code;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Prints the current account of the window into a PDF; the print
    // window's class and the file.
    QString PrintToPdf(TqzVE005* w, QString* printClass = nullptr)
    {
        const QString pdf = dir.filePath(QStringLiteral("mandato.pdf"));
        // Every call uses the same path, so an earlier PDF has to go first. After that, the file
        // existing means that this call printed it; the path is returned either way.
        QFile::remove(pdf);
        auto previous = QueryPageReportHooks().AskPDFFileName;
        auto previousOpen = QueryPageReportHooks().OpenFile;
        // Stands in for the file dialog: it gives the path and accepts.
        QueryPageReportHooks().AskPDFFileName = [&](QString& file) {
            file = pdf;
            return true;
        };
        // Keeps a viewer from being launched on the finished PDF.
        QueryPageReportHooks().OpenFile = [](const QString&) {};
        // Imprimir hands its print window to this function, which shows it and runs it at once.
        // When the mandate is refused the function is not called, so printClass keeps its earlier
        // value and no file appears. The ASSERT leaves only this lambda, not the test.
        w->ShowPrintWindow = [&](TkxModuleForm* window) {
            auto* print = dynamic_cast<TqzVE005SEPA_Directo*>(window);
            ASSERT_NE(print, nullptr);
            if (printClass) *printClass = print->ClassName() + u'|' + print->Title();
            print->report->EmailMode = 0;
            print->ShowModule();
            QApplication::processEvents();
            print->StartRun(2); // PDF
        };
        w->Imprimir();
        // The hooks are shared and outlive this call, while the lambda above refers to the local
        // pdf, so the previous ones must be put back before returning.
        QueryPageReportHooks().AskPDFFileName = previous;
        QueryPageReportHooks().OpenFile = previousOpen;
        return pdf;
    }
    // The first page rendered at 100 dpi, saved under the shots' folder.
    QString Render(const QString& pdf, const QString& name)
    {
        const QString base = dir.filePath(name);
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, base});
        // pdftoppm adds the page number to the base name. It is a plain "-1" only while the
        // document has fewer than ten pages; longer ones get padded numbers.
        const QImage page(base + QStringLiteral("-1.png"));
        EXPECT_FALSE(page.isNull());
        const QString shot = KxTestFilePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(page.save(shot, "PNG"));
        return shot;
    }
};

TEST_F(CustomerAccounts, TheWindowListsTheCustomersAccountsInOrder)
{
    // Another customer's account, also coded "1": the list for customer 10 must leave it out, and
    // moving on to customer 11 must show it alone.
    Cuenta(11, "1", "ES9420805801101234567891", 0, nullptr, QDate(), "001");
    auto* w = OpenOn<TqzVE005>(QStringLiteral("TqzVE005"), Variant(10));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Domiciliaciones"));
    EXPECT_EQ(GridColumns(w->Grid()),
              QStringLiteral("Codigo;NumeroCuenta;Swift;SEPA_TipoMandato;SEPA_ReferenciaMandato;SEPA_FechaFirmaMandato;SEPA_TipoPago;"
                             "Cancelada;ContadorUsada;SEPA_FechaCaducidadMandato;Comentario;SEPA_Sufijo;Actualizado;Operador")
                  .split(u';'));
    EXPECT_EQ(Column(w->GetGridDataSet(), QStringLiteral("Codigo")), (QStringList{"1", "2"}));
    w->Navigate(2);
    EXPECT_EQ(Column(w->GetGridDataSet(), QStringLiteral("NumeroCuenta")), QStringList{"ES9420805801101234567891"});
    w->Navigate(2); // no customer after 11: it stays
    EXPECT_EQ(w->dcClientes()->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 11);
}

TEST_F(CustomerAccounts, AMandateIsPrintedWithTheCreditorIdentifierAndItsReference)
{
    auto* w = OpenOn<TqzVE005>(QStringLiteral("TqzVE005"), Variant(10));
    ASSERT_NE(w, nullptr);
    main->resize(1300, 500);
    QApplication::processEvents();
    const QImage window = KxCheckedShot(w);
    EXPECT_TRUE(window.save(KxTestFilePath(QStringLiteral("qzVE005_domiciliaciones.png")), "PNG"));

    QString printed;
    const QString pdf = PrintToPdf(w, &printed);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    EXPECT_EQ(printed, QStringLiteral("TqzVE005SEPA_Directo|Impresión Mandato SEPA Directo"));
    // The "-" makes pdftotext write to standard output, which is what RunTool returns.
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("ES97001B12345678"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("00000007"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ES9121000418450200051332"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ferreteria Lopez SL"))) << text.toStdString();
    // Type 0 must not use the B2B design. An empty text would pass this check too, so it relies on
    // the ones before it.
    EXPECT_FALSE(text.contains(QStringLiteral("B2B"))) << text.toStdString();
    Render(pdf, QStringLiteral("qzVE005_mandato"));
}

TEST_F(CustomerAccounts, AnAccountWithoutReferenceGetsOneFromCounterFiftyAndPrintsAsB2B)
{
    auto* w = OpenOn<TqzVE005>(QStringLiteral("TqzVE005"), Variant(10));
    ASSERT_NE(w, nullptr);
    // Moves to account "2", the B2B one without a reference; printing works on the current row.
    w->GetGridDataSet()->Last();
    // "No": nothing printed, nothing drawn.
    answers = {mrNo};
    QString printed;
    EXPECT_FALSE(QFileInfo::exists(PrintToPdf(w, &printed)));
    EXPECT_EQ(asked, QStringList{"¿Desea generar un número de referencia?"});
    EXPECT_TRUE(printed.isEmpty());
    // Refusing must not use up a number: the counter table is still empty.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores")), QStringList{"0"});

    asked.clear();
    answers = {mrYes};
    const QString pdf = PrintToPdf(w, &printed);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    EXPECT_EQ(printed, QStringLiteral("TqzVE005SEPA_B2B|Impresión Mandato SEPA B2B"));
    // The first number drawn is 1, stored on the account padded to eight digits as 00000001.
    // Account "1" keeps its own reference.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, SEPA_ReferenciaMandato FROM ClientesCtaPago WHERE Cliente = 10 ORDER BY Codigo")),
              (QStringList{"1|00000007", "2|00000001"}));
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("SEPA B2B"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("00000001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ES97001B12345678"))) << text.toStdString();
}

TEST_F(CustomerAccounts, MandatesBeforeSEPAOrWithoutASuffixAreNotPrinted)
{
    // The first two cases differ by one day and fix the limit: 29 November 2013 is refused, the
    // 30th is printed. The third has a good date, so only its two-character suffix can stop it.
    // motivo is a reference, and the braces keep the temporary QString() alive as long as the
    // array.
    const struct {
        QDate firma;
        const char* sufijo;
        const QString& motivo;
        const char* printed;
    } cases[] = {
        {QDate(2013, 11, 29), "001", mandatoSEPA::AnteriorSEPA, ""},
        {QDate(2013, 11, 30), "001", QString(), "TqzVE005SEPA_Directo"},
        {QDate(2020, 1, 1), "01", mandatoSEPA::SinSufijo, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sufijo);
        Exec(QStringLiteral("DELETE FROM ClientesCtaPago"));
        // Type 2 here, which also goes to the Directo design when it is printed.
        Cuenta(10, "1", "ES9121000418450200051332", 2, "00000007", c.firma, c.sufijo);
        auto* w = OpenOn<TqzVE005>(QStringLiteral("TqzVE005"), Variant(10));
        ASSERT_NE(w, nullptr);
        asked.clear();
        // Declared anew in each round, so it stays empty unless this round reached the print
        // window.
        QString printed;
        PrintToPdf(w, &printed);
        EXPECT_EQ(printed.section(u'|', 0, 0), QString::fromLatin1(c.printed));
        // A refusal gives exactly one message, its reason; a printed mandate gives none.
        EXPECT_EQ(asked, c.motivo.isEmpty() ? QStringList() : QStringList{c.motivo});
        w->close();
        FlushDeletes();
    }
}

TEST_F(CustomerAccounts, TheMandatesCopiesAreOneToAHundred)
{
    auto* w = CreateModule(QStringLiteral("TqzVE005"));
    FreeModule(w);
    TqrClientesMandatoSEPA report(nullptr, conn.get(), false);
    const struct {
        Variant asked;
        // A number out of range falls back to 1 and is not cut to the nearest limit: 101 gives 1,
        // not 100. Null also gives 1.
        int copies;
    } cases[] = {{Variant(0), 1}, {Variant(101), 1}, {Variant(100), 100}, {Variant(1), 1}, {Variant(7), 7}, {Variant(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.ToString().toStdString());
        report.Options.FindByName(QStringLiteral("Copias"))->SetValue(c.asked);
        report.BeforeExecute();
        EXPECT_EQ(report.GetCopies(), c.copies);
    }
    // An account that no longer exists is skipped.
    int copies = 1;
    bool skip = false;
    // The record's key is customer and account code; customer 10 has only "1" and "2".
    report.AcceptRecord(Variant(VariantList{Variant(10), Variant(QStringLiteral("9"))}), 1, copies, skip);
    EXPECT_TRUE(skip);
    // skip is still true from the call before, so this also proves that AcceptRecord sets it back
    // to false for an account it finds.
    report.AcceptRecord(Variant(VariantList{Variant(10), Variant(QStringLiteral("1"))}), 1, copies, skip);
    EXPECT_FALSE(skip);
    EXPECT_EQ(report.Direcciones->DataSet()->FieldByName(QStringLiteral("IDPresentador"))->AsString(),
              QStringLiteral("ES97001B12345678"));
}

} // namespace
