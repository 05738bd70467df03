// The customer card (what "Ventas > Clientes > Entrar" opens, code VE002)
// and the customer statistics (VE002E) as a user meets them: a new
// customer takes the next code and the cash payment method and is saved
// with its ledger account; the information bar shows a blocked customer;
// a user limited to his sales agent's customers opens only those and does
// not navigate; a read-only user gets a read-only card; the statistics show
// the figures of the shown customer, opened alone or on the card's
// customer. Pictures of both windows are saved.
#include "sales/ui/qzVE002.h"
#include "sales/ui/qzVE002A.h"
#include "sales/ui/qzVE002E.h"
#include "sales/ui/qzVE002M.h"
#include "sales/ui/qzVE002RGPD.h"
#include "sales/ui/qzVE302.h"

#include "accounting/accountingSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmClientes.h"
#include "sales/pcFichaClientes.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/ui/kxTestShots.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxClass.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxModulsForm.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTest>
#include <QMenu>
#include <QUrl>
#include <QTabWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace sales;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid SQL amount such as
// "12.5".
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Fixture with two customers of company 1 that differ where the tests look: 10 "Central" belongs
// to agent V1 and has a credit limit of 1000; 20 "Sucursal" belongs to agent V2, has no limit of
// its own and is invoiced to 10. Customer 20 also has one delivery note, B1, without a project.
// Tests count on these exact rows, so a new customer or note here changes several expected
// results.
class CustomerCard : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
        CreateTables(c, SalesTables());
        // The views come last, when the tables they may read from have been created.
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CustomerCard"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the report's own connection
        // SalesOptions() hands out shared options by reference, so a copy is taken before the
        // payment method is changed and TearDown puts it back.
        savedOptions = SalesOptions();
        SalesOptions().FormaPagoContado = QStringLiteral("CON");
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // Messages are answered with OK at once instead of waiting for a click, and their texts
        // pile up in asked. Tests clear asked before a step and then check that it stayed empty,
        // which proves that the step was silent.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return mrOk;
        });
        // FacturarA of customer 20 is 10 while its own LimiteCredito is 0, so a credit figure of
        // 1000 shown for 20 can only have come from customer 10.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, Vendedor, CuentaContable, "
                            "LimiteCredito, TipoNIF) VALUES "
                            "(1, 10, 'Central', 10, 'CON', 'V1', '43000010', 1000, 0), "
                            "(1, 20, 'Sucursal', 10, 'CON', 'V2', '43000020', 0, 0)"));
        // The year is taken from today's date because the statistics compare the current year with
        // the one before; a fixed year would drop out of the current figures. The month is fixed
        // to February, which the test reads as Mes2.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Fecha, Estado, Cotizacion) VALUES "
                            "(1, 'B1', 20, '") + QString::number(QDate::currentDate().year()) + QStringLiteral("-02-03 00:00:00', 2, 1)"));
        // The amounts with and without tax differ on purpose, 15 and 12.5, so a sum over the wrong
        // column shows up in the statistics.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Importe, ImporteConIVA, ImporteSuplidos, "
                            "ImporteCoste) VALUES (1, 'B1', 1, 12.5, 15, 0, 0)"));
    }
    void TearDown() override
    {
        MastersWindows::TearDown();
        // Without this the payment method 'CON' would stay set for tests that run later in the
        // same process.
        SalesOptions() = savedOptions;
    }
    // Runs a command-line tool, waits up to 60 seconds and returns its standard output read as
    // UTF-8. The exit code is not looked at: a tool that cannot start gives an empty string, and
    // the failure shows in the caller's checks on the text or on the file produced.
    static QString RunTool(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QString Value(TDataSet* ds, const char* name) { return ds->FieldByName(QString::fromLatin1(name))->AsString(); }
    TSalesOptions savedOptions;
};

TEST_F(CustomerCard, ANewCustomerIsNumberedSavedAndShown)
{
    auto* w = Open<TqzVE002>(QStringLiteral("TqzVE002"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Cliente"));
    TDataSet* ds = w->dcClientes->DataSet();
    // Numbering is offered only while a customer is being inserted: the action is disabled here,
    // while browsing, and enabled after actNuevo has put the dataset into Insert.
    EXPECT_FALSE(w->actCodigoAutomatico->isEnabled());
    w->actNuevo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    // The counter's first number belongs to nobody's code: 1.
    EXPECT_EQ(Value(ds, "Codigo"), QStringLiteral("1"));
    // 'CON' is the FormaPagoContado that SetUp wrote into the options, so this proves that the
    // default is read from there.
    EXPECT_EQ(Value(ds, "FormaPago"), QStringLiteral("CON"));
    EXPECT_TRUE(w->actCodigoAutomatico->isEnabled());
    // Neither FacturarA nor CuentaContable is filled in, because the saved row must show that the
    // card supplies them. Bloqueado=Si is what the information bar reports further down.
    Fill(ds, "Nombre=Ferretería Sol;NIF=B12345674;Bloqueado=Si");
    ds->FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(0);
    w->SaveData();
    // The card completed the row by itself: the customer is invoiced to its own code, 1, and its
    // account is 43000001, eight digits ending in that code.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, FacturarA, CuentaContable, NIF FROM Clientes WHERE Codigo = 1")),
              QStringList{QStringLiteral("1|Ferretería Sol|1|43000001|B12345674")});
    // Saving also created the ledger account, titled with the customer's name. The query has no
    // filter, so it proves too that no second account was written.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo FROM ZEVCuentas")), QStringList{QStringLiteral("43000001|Ferretería Sol")});
    QApplication::processEvents();
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("BLOQUEADO"));
    Screenshot(QStringLiteral("VE002"));
    // The shipped design's data-protection page, every field in its pages.
    auto* pages = w->findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->count(), 5);
    // The index counts from 0, so 3 is the fourth of the five pages.
    pages->setCurrentIndex(3);
    Screenshot(QStringLiteral("VE002_RGPD"));
    w->close();
    FlushDeletes();

    // Opened again: on the customer this user saw last.
    auto* again = Open<TqzVE002>(QStringLiteral("TqzVE002"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Value(again->dcClientes->DataSet(), "Codigo"), QStringLiteral("1"));
}

TEST_F(CustomerCard, LimitedAndReadOnlyUsers)
{
    // From here the session sees agent V1's customers, which means 10 but not 20. The hidden
    // customer is tried first in the loops, so nothing left over from a permitted one can explain
    // the result.
    Session().CRMOwnCustomersOnly = true;
    Session().UserSalesAgent = QStringLiteral("V1");
    // Another agent's customer is not shown.
    for (const auto& [code, shown] : {std::pair{20, false}, std::pair{10, true}}) {
        SCOPED_TRACE(code);
        TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002"));
        auto* w = dynamic_cast<TqzVE002*>(window);
        ASSERT_NE(w, nullptr);
        // The window is created and shown in two steps, because the customer to open on has to be
        // in the link before ShowModule runs.
        w->Link().InputValue = Variant(code);
        w->ShowModule();
        QApplication::processEvents();
        // A customer the user may not see leaves the card without one, which Codigo() reports as
        // 0.
        EXPECT_EQ(w->Codigo(), shown ? code : 0);
        if (shown) {
            // No navigation away from it.
            w->Navigate(2);
            EXPECT_EQ(w->Codigo(), code);
        }
        w->close();
        FlushDeletes();
    }
    // Nor in the statistics.
    for (const auto& [code, shown] : {std::pair{20, false}, std::pair{10, true}}) {
        auto* e = dynamic_cast<TqzVE002E*>(CreateModule(QStringLiteral("TqzVE002E")));
        ASSERT_NE(e, nullptr);
        e->Link().InputValue = Variant(code);
        e->ShowModule();
        QApplication::processEvents();
        // The statistics window expresses the same refusal as an empty dataset, so 20 gives no row
        // and 10 gives one.
        EXPECT_EQ(e->dcClientes->IsEmpty(), !shown) << code;
        e->close();
        FlushDeletes();
    }
    // The agent limit is lifted first, so that what follows is due to the read-only right alone.
    Session().CRMOwnCustomersOnly = false;
    Session().UserCustomersRight = 1;
    auto* w = Open<TqzVE002>(QStringLiteral("TqzVE002"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ReadOnlyMode(), 1);
    EXPECT_FALSE(w->actNuevo->isEnabled());
    // Cleared so that the check below speaks only of the two attempts: both must fail with an
    // exception and without any message to the user.
    asked.clear();
    EXPECT_ANY_THROW(w->dcClientes->Edit());
    EXPECT_ANY_THROW(w->dcClientes->Append());
    EXPECT_TRUE(asked.isEmpty());
    // The refused Append must not have used up a number: the counters' table still has no row.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores")), QStringList{QStringLiteral("0")});
}

TEST_F(CustomerCard, TheStatisticsShowTheInvoiceToCustomersStateAndItsOwnSales)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002E"));
    auto* w = dynamic_cast<TqzVE002E*>(window);
    ASSERT_NE(w, nullptr);
    // Customer 20 is the telling choice: its credit state comes from 10, to whom it is invoiced,
    // while the sales figures are its own.
    w->Link().InputValue = Variant(20);
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Estadísticas Cliente"));
    // Central's limit, nothing pending; Sucursal's own sales of February.
    EXPECT_EQ(w->Ventas->FieldByName(QStringLiteral("CreditoDisponible"))->AsCurrency(), M("1000"));
    EXPECT_EQ(w->VentasActuales->FieldByName(QStringLiteral("Periodo"))->AsInteger(), QDate::currentDate().year());
    // Note B1 is the whole of February and of the year, so the month and the total are both 12.5,
    // the amount without tax and not the 15 with it.
    EXPECT_EQ(w->VentasActuales->FieldByName(QStringLiteral("Mes2"))->AsCurrency(), M("12.5"));
    EXPECT_EQ(w->VentasActuales->FieldByName(QStringLiteral("Total"))->AsCurrency(), M("12.5"));
    // The previous year's period is filled in even though the fixture has no sales in that year.
    EXPECT_EQ(w->VentasAnteriores->FieldByName(QStringLiteral("Periodo"))->AsInteger(), QDate::currentDate().year() - 1);
    Screenshot(QStringLiteral("VE002E"));
    // Its own customer is only read: an edit does nothing and says nothing.
    asked.clear();
    ASSERT_NE(w->actEdit, nullptr);
    // Edit, insert and delete are each tried through their actions, as a user would reach them,
    // and the dataset must still be in Browse afterwards.
    w->actEdit->trigger();
    Command("actDataSetInsert");
    Command("actDataSetDelete");
    EXPECT_EQ(w->dcClientes->GetState(), TDataSetState::Browse);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    // Navigation moves the customer and recomputes (Central has no sales).
    w->Navigate(0);
    QApplication::processEvents();
    EXPECT_EQ(w->dcClientes->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 10);
    // Money() is zero. The 12.5 belongs to customer 20, so a figure not recomputed after the move
    // would be caught here.
    EXPECT_EQ(w->VentasActuales->FieldByName(QStringLiteral("Total"))->AsCurrency(), Money());
    w->close();
    FlushDeletes();
}

// "Explorar" of the card's bar, clicked, opens the explorer on the card's
// customer.
TEST_F(CustomerCard, ExplorarOpensTheExplorerOnTheCustomer)
{
    auto* w = dynamic_cast<TqzVE002*>(CreateModule(QStringLiteral("TqzVE002")));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = Variant(20);
    w->ShowModule();
    QApplication::processEvents();
    const QString codigo = Value(w->dcClientes->DataSet(), "Codigo");
    ASSERT_EQ(codigo, QStringLiteral("20"));
    // The button is looked up by its visible caption, with the & of the keyboard mnemonic removed,
    // since Qt keeps that character in text().
    QAbstractButton* boton = nullptr;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove(u'&').trimmed() == QStringLiteral("Explorar")) boton = b;
    ASSERT_NE(boton, nullptr);
    // A real mouse click is sent to the widget, so the path from the button to its action is
    // tested as well as the action.
    QTest::mouseClick(boton, Qt::LeftButton);
    QApplication::processEvents();
    const QList<TkxModuleForm*> abiertas = main->findChildren<TkxModuleForm*>();
    TkxModuleForm* explorador = nullptr;
    // The explorer is recognised by its class name among the main window's children, so the test
    // needs no header of that window.
    for (TkxModuleForm* f : abiertas)
        if (f->ClassName() == QStringLiteral("TqzVE015")) explorador = f;
    ASSERT_NE(explorador, nullptr);
    // The explorer receives the customer through its link's input value, compared as text with the
    // code the card shows.
    EXPECT_EQ(explorador->Link().InputValue.ToString(), codigo);
    explorador->close();
    w->close();
    FlushDeletes();
}

// Stands for the delivery-note window.
TEST_F(CustomerCard, ACustomersDeliveryNotesOpenTheirWindow)
{
    // With B1 from SetUp this gives three notes: B1 (customer 20, no project), B2 (20, OBRA) and
    // C1 (10, OBRA). Customer 20 alone finds B1 and B2, the project alone B2 and C1, and both
    // together only B2, so the two filters must be combined with "and". An empty filter restricts
    // nothing.
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Proyecto, Estado, Cotizacion) VALUES "
                        "(1, 'B2', 20, 'OBRA', 0, 1), (1, 'C1', 10, 'OBRA', 0, 1)"));
    for (const auto& [cliente, proyecto, numbers] :
         {std::tuple{"20", "", "B1;B2"}, std::tuple{"", "OBRA", "B2;C1"}, std::tuple{"20", "OBRA", "B2"}}) {
        SCOPED_TRACE(std::string(cliente) + "/" + proyecto);
        auto* w = dynamic_cast<TqzVE002A*>(CreateModule(QStringLiteral("TqzVE002A")));
        ASSERT_NE(w, nullptr);
        // Both filters are set before the window is shown.
        w->Cliente = QString::fromLatin1(cliente);
        w->Proyecto = QString::fromLatin1(proyecto);
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Title(), QStringLiteral("Albaranes Cliente"));
        w->ExecuteQuery();
        QStringList found;
        TDataSet* rows = w->QueryMaker()->GetQuery();
        for (rows->First(); !rows->Eof(); rows->Next()) found << rows->FieldByName(QStringLiteral("Numero"))->AsString();
        // Sorted because the expected lists are alphabetical and the order of the query's rows is
        // not what is being tested.
        found.sort();
        EXPECT_EQ(found.join(u';'), QString::fromLatin1(numbers));
        // A row opens its note's window by class name, on the note.
        rows->First();
        // Only the last case has a single row, so First() is certain to stand on B2. The
        // std::string makes this a comparison of contents; two const char pointers would compare
        // addresses.
        if (std::string(numbers) == "B2") {
            w->OpenRecord();
            QApplication::processEvents();
            const QList<TqzVE302*> abiertas = main->findChildren<TqzVE302*>();
            // Exactly one note window must have opened, and its link must carry the note's number
            // as a primary key value.
            ASSERT_EQ(abiertas.size(), 1);
            EXPECT_EQ(abiertas[0]->Link().InputValue.ToString(), QStringLiteral("B2"));
            EXPECT_EQ(abiertas[0]->Link().InputKind(), QStringLiteral("PK"));
        }
        w->close();
        FlushDeletes();
    }
}

TEST_F(CustomerCard, TheModelCustomerIsAskedAndRemembered)
{
    // Two rounds with a new window in each: the first finds nothing remembered and shows 0, the
    // second shows the 20 chosen in the first. The window is destroyed in between, so the value
    // has to be kept outside it.
    for (int round = 0; round < 2; ++round) {
        auto* m = dynamic_cast<TqzVE002M*>(CreateModule(QStringLiteral("TqzVE002M")));
        ASSERT_NE(m, nullptr);
        m->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(m->Title(), QStringLiteral("Copiar Cliente Modelo"));
        // The last value this user chose.
        EXPECT_EQ(m->GetClienteModelo(), round == 0 ? 0 : 20);
        m->SetClienteModelo(20);
        // Execute both accepts the choice, seen in the modal result mrOk, and makes it the one the
        // next round finds.
        m->Execute();
        EXPECT_EQ(m->ModalResult(), mrOk);
        m->close();
        FlushDeletes();
    }
}

TEST_F(CustomerCard, TheConsentPrintsBothAddressBlocks)
{
    // The postal address and the fiscal one get different texts, so the printed page shows whether
    // both blocks were filled. Customer 20 is left alone, and its name must not appear in the
    // print.
    Exec(QStringLiteral("UPDATE Clientes SET NombreFiscal = 'Central Hierros S.L.', DirFiscal1 = 'Calle Mayor 1', "
                        "CPostal = '46001', Poblacion = 'Valencia', Estado = 'Valencia', Pais = 'ES', "
                        "DireccionPostal = 'Apartado 77', NIF = 'B12345674' WHERE Codigo = 10"));
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002RGPD"));
    auto* w = dynamic_cast<TqzVE002RGPD*>(window);
    ASSERT_NE(w, nullptr);
    // As the card opens it: on its customer.
    w->GetFieldFilters().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QStringLiteral("10"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Impresión Consentimiento RGPD"));

    // Copies: 1 to 100, anything else 1.
    for (const auto& [typed, copies] : {std::pair{0, 1}, std::pair{101, 1}, std::pair{-2, 1}, std::pair{100, 100}, std::pair{2, 2}}) {
        // BeforeExecute turns the typed option into the number of copies: 0, 101 and -2 become 1,
        // while 100, the upper bound, is kept. The pair {2, 2} must stay last, because the print
        // run below uses the value it leaves and expects the heading twice.
        w->report->Options.FindByName(QStringLiteral("Copias"))->SetValue(Variant(typed));
        w->report->BeforeExecute();
        EXPECT_EQ(w->report->GetCopies(), copies) << typed;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rgpd.pdf"));
    // The print hook is replaced so that the prepared pages go to a PDF file instead of a printer.
    // The replacement refers to the local path, so the old hook has to be back before this test
    // returns.
    auto previous = QueryPageReportHooks().PrintPages;
    QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(pdf, &pages); };
    w->AskPrinter = false; // the printer dialog answered
    w->StartRun(0); // "Impresora"
    QApplication::processEvents();
    // Restored before the assertion that follows, since a failed ASSERT leaves the function at
    // once.
    QueryPageReportHooks().PrintPages = previous;
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    // The final "-" sends the extracted text to standard output, which is what RunTool returns.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* expected : {"CONSENTIMIENTO PARA EL TRATAMIENTO DE DATOS PERSONALES", "Apartado 77", "Calle Mayor 1",
                                 "46001 Valencia (Valencia)", "Central Hierros S.L.", "B12345674"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Only the customer filtered, once per copy (the last run asked two).
    EXPECT_FALSE(text.contains(QStringLiteral("Sucursal"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("CONSENTIMIENTO PARA EL TRATAMIENTO")), 2) << text.toStdString();
    // The first page's picture, beside the windows' ones.
    const QString base = dir.filePath(QStringLiteral("rgpd"));
    // Only page 1 is drawn, at 80 dots per inch. The tool adds the page number to the base name,
    // padded to the digits of the document's page count, so "-1.png" holds while the PDF has fewer
    // than ten pages.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, base});
    // QFile::copy does not overwrite, so on a repeated run it returns false and the picture
    // already there satisfies the check.
    EXPECT_TRUE(QFile::copy(base + QStringLiteral("-1.png"), KxScreenshotPath(QStringLiteral("VE002RGPD_") + Backend() + QStringLiteral(".png"))) ||
                QFileInfo::exists(KxScreenshotPath(QStringLiteral("VE002RGPD_") + Backend() + QStringLiteral(".png"))));
    w->close();
    FlushDeletes();
}

TEST_F(CustomerCard, TheFieldsPopUpsNumberWriteAndChooseThePhonesKind)
{
    // TTelefono3 = 2 is the kind expected to be checked in the phone's pop-up further down.
    Exec(QStringLiteral("UPDATE Clientes SET EMail1 = 'ana@example.com', EMail2 = 'luis@example.com', TTelefono3 = 2 "
                        "WHERE Codigo = 10"));
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002"));
    auto* w = dynamic_cast<TqzVE002*>(window);
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = Variant(10);
    w->ShowModule();
    QApplication::processEvents();
    TDataSet* ds = w->dcClientes->DataSet();

    // The e-mails' pop-up writes to both addresses, each a recipient.
    ASSERT_NE(w->pmEMail, nullptr);
    EXPECT_EQ(w->pmEMail->defaultAction()->text(), QStringLiteral("Enviar EMail..."));
    QList<QUrl> opened;
    auto previous = DesktopOpenHook();
    // The hook records the address and returns true, as if the desktop had opened it, so no mail
    // program starts.
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    w->pmEMail->defaultAction()->trigger();
    DesktopOpenHook() = previous;
    // Both addresses go into a single mailto address, separated by a comma, and not into one
    // message each.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("ana@example.com,luis@example.com"));

    // The third phone's kinds: the current one checked; a choice edits.
    w->pmTelefono3->popup(QPoint(0, 0));
    QApplication::processEvents();
    ASSERT_EQ(w->actTiposTelefono.size(), 13);
    // The position in this list is the value stored in TTelefono3: 2 is "Particular", and
    // triggering entry 11, "RDSI", stores 11. Reordering the entries would change the meaning of
    // saved phones.
    const char* kinds[] = {"Teléfono Principal", "Trabajo", "Particular", "Voz", "Fax", "Mensajes", "Móvil",
                           "Localizador (Pager)", "BBS", "Modem", "Coche", "RDSI", "Video"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(w->actTiposTelefono[i]->text(), QString::fromUtf8(kinds[i])) << i;
        EXPECT_EQ(w->actTiposTelefono[i]->isChecked(), i == 2) << i;
    }
    w->actTiposTelefono[11]->trigger();
    w->pmTelefono3->close();
    // Choosing a kind puts the browsing dataset into Edit by itself but does not save it.
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TTelefono3"))->AsInteger(), 11);
    // The pending phone edit is dropped, so that the next check can expect Browse.
    ds->Cancel();

    // "Asignar Automático" does nothing to a saved customer...
    ASSERT_NE(w->pmCodigo, nullptr);
    EXPECT_EQ(w->pmCodigo->defaultAction()->text(), QStringLiteral("Asignar Automático"));
    w->pmCodigo->defaultAction()->trigger();
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(Value(ds, "Codigo"), QStringLiteral("10"));
    // ... and numbers a new one: number 1 is now a customer's, so the
    // counter moves past the highest code (20) and 21 is proposed.
    w->actNuevo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Value(ds, "Codigo"), QStringLiteral("1"));
    // The row is written directly to the table while the new customer is still unsaved, as another
    // user's save would be, so the code already proposed becomes taken.
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, 1, 'Otro')"));
    w->pmCodigo->defaultAction()->trigger();
    EXPECT_EQ(Value(ds, "Codigo"), QStringLiteral("21"));
    // The numbered customer is not saved; only the proposal was under test.
    ds->Cancel();

    // "Contadores..." opens the counters' window.
    QAction* contadores = w->pmCodigo->actions().last();
    EXPECT_EQ(contadores->text(), QStringLiteral("Contadores..."));
    contadores->trigger();
    QApplication::processEvents();
    bool found = false;
    for (TkxModuleForm* f : main->findChildren<TkxModuleForm*>())
        found = found || f->ClassName() == QStringLiteral("TqzGN031");
    EXPECT_TRUE(found);
}

} // namespace

// The customer menu names the workshop's object after the company's kind of
// work orders: vehicles for OTTipo 1, machines otherwise.
TEST_F(CustomerCard, TheWorkshopEntryNamesVehiclesOrMachines)
{
    // The active company's record is shared by the whole process, so the old kind is kept here and
    // put back at the end.
    const uint8_t saved = masters::RegistroEmpresaActiva().OTTipo;
    const std::pair<uint8_t, QString> cases[] = {{1, QStringLiteral("Vehículo(s)")}, {0, QStringLiteral("Máquina(s)")}};
    for (const auto& [tipo, caption] : cases) {
        // Set before the window is opened, and each case opens a new one, so the caption is worked
        // out from this value.
        masters::RegistroEmpresaActiva().OTTipo = tipo;
        auto* w = Open<TqzVE002>(QStringLiteral("TqzVE002"));
        ASSERT_NE(w, nullptr);
        auto* action = w->findChild<QAction*>(QStringLiteral("actTaller"));
        ASSERT_NE(action, nullptr);
        // Converted to int because a uint8_t would be printed as a character.
        EXPECT_EQ(action->text(), caption) << int(tipo);
        w->close();
        FlushDeletes();
    }
    masters::RegistroEmpresaActiva().OTTipo = saved;
}

// "eCommerce" (Ctrl+Y) of the customer with each shop: none, it is not
// there; PrestaShop, only for a customer the shop knows, whose customer page
// it opens; Vumo, the page of the customer's code. The customer is saved
// first.
TEST_F(CustomerCard, ECommerceOpensTheCustomerInTheShopsBackOffice)
{
    // The whole record is copied, since the cases replace the parameters of both shops.
    const masters::TqzRegistroEmpresaActiva saved = masters::RegistroEmpresaActiva();
    const auto previous = DesktopOpenHook();
    QStringList opened;
    DesktopOpenHook() = [&](const QUrl& url) {
        // Fully encoded text gives one exact spelling of the address to compare with.
        opened << url.toString(QUrl::FullyEncoded);
        return true;
    };
    // Customer 20 is now known to the shop as 77, while 10 has no such number; the cases below
    // rest on that difference.
    Exec(QStringLiteral("UPDATE Clientes SET eCommerceId = 77 WHERE Codigo = 20"));
    // In order: no shop, so the action is hidden; PrestaShop with customer 10, which has no shop
    // number, so it is visible but disabled; PrestaShop with 20, whose page carries
    // id_customer=77; Vumo with 10, whose page carries CODCLI=10. The two middle cases also have a
    // Vumo database set, which shows that PrestaShop goes first when both are configured.
    const struct {
        const char* shop;
        const char* token;
        const char* database;
        int codigo;
        bool visible;
        bool enabled;
        const char* page;
    } cases[] = {
        {"", "", "", 20, false, false, ""},
        {"https://tienda.example/admin", "", "vumo_db", 10, true, false, ""},
        {"https://tienda.example/admin", "t1", "vumo_db", 20, true, true,
         "https://tienda.example/admin?controller=AdminCustomers&id_customer=77&viewcustomer&token=t1"},
        {"", "", "vumo_db", 10, true, true, "http://vumo.example/bo/index.html?msg=CustomerEdit&CODCLI=10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shop) + "|" + c.database + "|" + std::to_string(c.codigo));
        masters::RegistroEmpresaActiva().PrestaShopParams =
            masters::TPrestaShopParams{QString::fromLatin1(c.shop), {}, QString::fromLatin1(c.token), {}};
        // The page address is set in every case, even the one without a shop, so it is the
        // database name that turns Vumo on.
        masters::RegistroEmpresaActiva().VumoParams =
            masters::TVumoParams{QString::fromLatin1(c.database), QStringLiteral("http://vumo.example/bo/index.html?")};
        opened.clear();
        auto* w = Open<TqzVE002>(QStringLiteral("TqzVE002"));
        ASSERT_NE(w, nullptr);
        // The card opens on the customer this user saw last, so the case's own customer is asked
        // for explicitly.
        w->ShowCliente(c.codigo);
        QApplication::processEvents();
        ASSERT_NE(w->actECommerce, nullptr);
        EXPECT_EQ(w->actECommerce->shortcut().toString(), QStringLiteral("Ctrl+Y"));
        EXPECT_EQ(w->actECommerce->isVisible(), c.visible);
        EXPECT_EQ(w->actECommerce->isEnabled(), c.enabled);
        // A pending change is saved before the page opens.
        TDataSet* ds = w->dcClientes->DataSet();
        // Leaves an unsaved change, so that the check on the table can tell whether the action
        // saved before opening the page.
        ds->Edit();
        ds->FieldByName(QStringLiteral("Alias"))->SetAsString(QStringLiteral("Tienda"));
        if (c.enabled) w->actECommerce->trigger();
        QApplication::processEvents();
        // An empty page in the case means that no address may have been opened at all.
        EXPECT_EQ(opened, *c.page ? QStringList{QString::fromLatin1(c.page)} : QStringList());
        if (c.enabled)
            EXPECT_EQ(Rows(QStringLiteral("SELECT Alias FROM Clientes WHERE Codigo = %1").arg(c.codigo)),
                      QStringList{QStringLiteral("Tienda")});
        // Where the action was disabled the edit is still pending and is dropped here. That also
        // keeps the last case honest: customer 10 was edited in the second case, and its Alias
        // must not already be 'Tienda' in the table.
        if (ds->State() != TDataSetState::Browse) ds->Cancel();
        w->close();
        FlushDeletes();
    }
    DesktopOpenHook() = previous;
    masters::RegistroEmpresaActiva() = saved;
}
