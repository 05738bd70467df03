// The windows of the sales agents (VE901), the commission groups (VE902)
// and the commission table (VE903): each opens by class name on a
// connection of its own with its title and columns, shows the company's
// rows in its order, and adds, edits and deletes a row; the commission
// table warns about a zero factor and posts the row all the same, and its
// picture shows the rows. The commission settlement (VE906) prints each
// agent of the commissions once with its invoices and the copies asked
// (1 to 100, else 1); the commissions journal (VE422) lists one line per
// invoice and agent, the totals alone when asked, and opens an invoice's
// window from its line.
#include "sales/ui/qzVE402.h"
#include "sales/ui/qzVE422.h"
#include "sales/ui/qzVE903.h"
#include "sales/ui/qzVE906.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmVendedores.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/ui/kxTestShots.h"

#include "framework/data/kxDBQuery.h"
#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxGrids.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sales;

namespace {

// Shared ground of the agents, groups and commission-table tests, and base of the report tests
// below. Each test starts with newly set up tables on the fixture's connection, while the windows
// reach the same database through connections of their own. Messages are never shown: they are
// collected in `asked` and answered Yes, so a test can compare what was said.
class AgentsWindows : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the windows' own connections
        // Tables are created before any window opens or row is inserted. The tests of this class
        // write to the first three; the invoice and commission rows come from
        // CommissionReports::SetUp.
        QList<TkxTableDecl> tables;
        for (const char* name : {"Vendedores", "ComisionesGrupos", "Comisiones", "FacturasVentas", "FacturasVentasComi",
                                 "FacturasVentasAlba", "AlbaranesVentasCab", "AlbaranesVentasLin"})
            tables << Table(QString::fromLatin1(name));
        CreateTables(*conn, tables);
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // Answering Yes lets a posting or deletion go on without a user. The list only grows, so a
        // test that compares it must clear it first.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return mrYes;
        });
    }
};

TEST_F(AgentsWindows, EachWindowAddsEditsAndDeletesARow)
{
    // Each case gives the class name, title, columns, values typed for the new row, the query that
    // reads it back, the row expected, the edit and the row after it. The expected rows also show
    // what is not typed: the company comes out as 1, codes are capitalised ("ana" is stored as
    // "Ana"), both factors start at 1, and "7,5" typed with a decimal comma is stored as 7.5.
    const TGridWindowCase cases[] = {
        {"TqzVE901", "Vendedores", "Codigo;Nombre;GrupoComis;Email1", "Codigo=ana;Nombre=Ana Gil;GrupoComis=g1",
         "SELECT Empresa, Codigo, Nombre, GrupoComis FROM Vendedores", "1|Ana|Ana Gil|G1", "Nombre=Ana Gil Ruiz",
         "1|Ana|Ana Gil Ruiz|G1"},
        {"TqzVE902", "Grupos Comisiones", "Codigo;Descripcion", "Codigo=may;Descripcion=Mayoristas",
         "SELECT Empresa, Codigo, Descripcion FROM ComisionesGrupos", "1|May|Mayoristas", "Descripcion=Tiendas",
         "1|May|Tiendas"},
        {"TqzVE903", "Tabla Comisiones", "CategoriaProducto;GrupoComision;Comision",
         "CategoriaProducto=fruta;GrupoComision=may;Comision=5",
         "SELECT Empresa, CategoriaProducto, GrupoComision, Comision, FactorDirecto, FactorIndirecto FROM Comisiones",
         "1|Fruta|May|5|1|1", "Comision=7,5", "1|Fruta|May|7.5|1|1"},
    };
    for (const auto& c : cases) CheckGridWindow(c);
}

TEST_F(AgentsWindows, WindowsShowTheCompanysRowsInOrderOnTheirOwnConnection)
{
    // Rows go in out of order and with one of another company, so that neither the sorting nor the
    // company filter can pass by luck.
    Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (1, 'B', 'Zoe'), (1, 'A', 'Pepe'), (2, 'C', 'Otra')"));
    Exec(QStringLiteral("INSERT INTO ComisionesGrupos (Empresa, Codigo) VALUES (1, 'G2'), (1, 'G1'), (2, 'G3')"));
    // The commission table sorts by category before group: A/G9 comes first, then B/G1 and B/G2,
    // hence "G9;G1;G2" below.
    Exec(QStringLiteral("INSERT INTO Comisiones (Empresa, GrupoComision, CategoriaProducto) VALUES "
                        "(1, 'G2', 'B'), (1, 'G1', 'B'), (1, 'G9', 'A'), (2, 'G1', 'A')"));
    const struct {
        const char* window;
        const char* field;
        const char* company1;
        const char* company2;
    } cases[] = {
        {"TqzVE901", "Codigo", "A;B", "C"},
        {"TqzVE902", "Codigo", "G1;G2", "G3"},
        {"TqzVE903", "GrupoComision", "G9;G1;G2", "G1"},
    };
    for (int company : {1, 2}) {
        // The company is set before the windows open, so each one reads its rows for that company
        // from the start.
        Session().CurrentCompany = company;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.window) + " company " + std::to_string(company));
            auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
            ASSERT_NE(w, nullptr);
            auto* dc = dynamic_cast<TkxDataQuery*>(w->GetGridDataSet());
            ASSERT_NE(dc, nullptr);
            // Being on another connection than the fixture's, the window can see the inserted rows
            // only because they are already in the database.
            EXPECT_NE(dc->Connection(), conn.get());
            EXPECT_EQ(Column(w->GetGridDataSet(), QString::fromLatin1(c.field)),
                      QString::fromLatin1(company == 1 ? c.company1 : c.company2).split(u';'));
            w->close();
            FlushDeletes();
        }
    }
}

TEST_F(AgentsWindows, TheCommissionTableWarnsAboutAZeroFactorAndPosts)
{
    Exec(QStringLiteral("INSERT INTO Comisiones (Empresa, GrupoComision, CategoriaProducto, Comision, FactorDirecto, "
                        "FactorIndirecto) VALUES (1, 'Tiendas', 'Fruta', 4.5, 1, 1.2)"));
    auto* w = Open<TqzVE903>(QStringLiteral("TqzVE903"));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    // Warnings are listed in the order they must appear, direct factor before indirect. The last
    // case leaves both factors out: they take their default of 1, so nothing is warned.
    const struct {
        const char* fill;
        QStringList warnings;
    } cases[] = {
        {"CategoriaProducto=verdura;GrupoComision=tiendas;Comision=3;FactorIndirecto=0",
         {QStringLiteral("Atención el factor Indirecto es 0, las ventas Indirectas no tendrán comisión")}},
        {"CategoriaProducto=carne;GrupoComision=tiendas;Comision=2;FactorDirecto=0;FactorIndirecto=0",
         {QStringLiteral("Atención el factor Directo es 0, las ventas Directas no tendrán comisión"),
          QStringLiteral("Atención el factor Indirecto es 0, las ventas Indirectas no tendrán comisión")}},
        {"CategoriaProducto=pan;GrupoComision=tiendas;Comision=1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        // Without this, the warnings of the previous case would be counted again in this one.
        asked.clear();
        w->Grid()->setFocus();
        Command("actDataSetInsert");
        Fill(ds, c.fill);
        Command("actDataSetPost");
        EXPECT_EQ(asked, c.warnings);
        // Back in Browse means the row was posted and is no longer being edited, in spite of the
        // warning.
        EXPECT_EQ(ds->State(), TDataSetState::Browse);
    }
    // The zeros are stored as typed, not replaced by the default: Carne keeps 0|0 and Verdura 1|0.
    // Fruta is the row inserted at the start.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CategoriaProducto, FactorDirecto, FactorIndirecto FROM Comisiones ORDER BY CategoriaProducto")),
              (QStringList{"Carne|0|0", "Fruta|1|1.2", "Pan|1|1", "Verdura|1|0"}));

    w->RefreshData();
    QApplication::processEvents();
    Screenshot(QStringLiteral("qzVE903_principal"));
    const QImage shot = KxCheckedShot(w);
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("qzVE903.png")), "PNG"));
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla Comisiones"));
    // An empty string means no problems. The cells checked are those of the four rows and the
    // first three columns.
    EXPECT_EQ(KxCellsShownProblems(shot, w, w->Grid(), {0, 1, 2, 3}, {0, 1, 2}), QString());
}

TEST_F(AgentsWindows, TheEmptyWindowOpensByItsName)
{
    auto* w = Open<TkxModuleForm>(QStringLiteral("TqzVE801"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(350, 262));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// ------------------------------------------------------------ settlement and journal

// Invoice F1 carries commissions for Ana and Pepe, F2 for Ana, F3 for an
// agent without record; company 2 has an invoice of its own.
class CommissionReports : public AgentsWindows {
protected:
    // The base goes first, since it creates the tables filled here. Company 2 reuses the number
    // F1, so a query that matched invoices by number alone would mix Zoe's commission into company
    // 1.
    void SetUp() override
    {
        AgentsWindows::SetUp();
        Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (1, 'Ana', 'Ana Gil'), (1, 'Pepe', 'Jose Perez'), "
                            "(2, 'Zoe', 'Zoe Ruiz')"));
        Exec(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Nombre) VALUES (1, 'F1', 'Ferreteria Lopez'), "
                            "(1, 'F2', 'Hierros Sanz'), (1, 'F3', 'Suministros Gil'), (2, 'F1', 'Otra')"));
        Exec(QStringLiteral("INSERT INTO FacturasVentasComi (Empresa, Numero, Vendedor, Base, PorcComision, ImporteComision) VALUES "
                            "(1, 'F1', 'Ana', 100, 5, 5), (1, 'F1', 'Pepe', 100, 2, 2), (1, 'F2', 'Ana', 40, 5, 2), "
                            "(1, 'F3', 'Nadie', 10, 10, 1), (2, 'F1', 'Zoe', 1000, 1, 10)"));
    }
    // Gives back only the standard output, waiting up to a minute. A program that cannot start
    // yields an empty string, which the journal test notices because its full listing must contain
    // lines.
    static QString RunTool(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir dir;
};

TEST_F(CommissionReports, TheSettlementPrintsEachAgentOnceWithItsInvoices)
{
    auto* w = Open<TqzVE906>(QStringLiteral("TqzVE906"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Liquidación Comisiones"));
    qzVE906::TqrReport* r = w->report;
    EXPECT_EQ(r->ReportName, QStringLiteral("Liquidación Comisiones"));
    // Ana has commissions on two invoices but must appear as one record, keyed by her code.
    r->CollectRecords();
    QStringList keys;
    for (int i = 0; i < r->RecordsToPrint.Count(); ++i) keys << r->RecordsToPrint.GetItem(i)->KeyValues.ToString();
    // An agent without record prints nothing: only the agents read are records.
    EXPECT_EQ(keys, (QStringList{"Ana", "Pepe"}));

    // Each agent with the invoices of its commissions; one without record is skipped.
    const struct {
        const char* agent;
        bool skipped;
        const char* invoices;
    } cases[] = {{"Ana", false, "F1|Ferreteria Lopez;F2|Hierros Sanz"}, {"Pepe", false, "F1|Ferreteria Lopez"}, {"Nadie", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent);
        // AcceptRecord takes both by reference. `skip` starts false, so a true value for Nadie can
        // only come from the call, which otherwise leaves the report's two queries on the agent
        // asked for.
        int copies = 1;
        bool skip = false;
        r->AcceptRecord(Variant(QString::fromLatin1(c.agent)), 1, copies, skip);
        EXPECT_EQ(skip, c.skipped);
        if (c.skipped) continue;
        EXPECT_EQ(r->dcVendedores2->FieldByName(QStringLiteral("Codigo"))->AsString(), QString::fromLatin1(c.agent));
        QStringList invoices;
        // Nombre here is the invoice's customer, not the agent: Ana's rows read F1|Ferreteria
        // Lopez and F2|Hierros Sanz.
        TkxQuery* q = r->dcComisionesVendedor;
        for (q->First(); !q->Eof(); q->Next())
            invoices << q->FieldByName(QStringLiteral("Numero"))->AsString() + u'|' + q->FieldByName(QStringLiteral("Nombre"))->AsString();
        EXPECT_EQ(invoices.join(u';'), QString::fromLatin1(c.invoices));
    }
}

TEST_F(CommissionReports, TheSettlementsCopiesAreOneToAHundred)
{
    auto* w = Open<TqzVE906>(QStringLiteral("TqzVE906"));
    ASSERT_NE(w, nullptr);
    // A number out of range falls back to 1 and is not cut to the nearest limit: 101 gives 1, not
    // 100. An empty value also gives 1.
    const struct {
        Variant asked;
        int copies;
    } cases[] = {{Variant(0), 1}, {Variant(101), 1}, {Variant(-3), 1}, {Variant(100), 100}, {Variant(1), 1}, {Variant(7), 7}, {Variant(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.ToString().toStdString());
        w->report->Options.FindByName(QStringLiteral("Copias"))->SetValue(c.asked);
        // The option must be set before this call, and the copies read after it. The same report
        // serves all cases, so a value left from an earlier one would show up here.
        w->report->BeforeExecute();
        EXPECT_EQ(w->report->GetCopies(), c.copies);
    }
}

TEST_F(CommissionReports, TheJournalListsEachInvoiceOncePerAgent)
{
    auto* w = Open<TqzVE422>(QStringLiteral("TqzVE422"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diario de Comisiones"));
    qzVE422::TqrDiarioComisiones* r = w->report;
    const QString pdf = dir.filePath(QStringLiteral("diario.pdf"));
    // Stands in for the save dialog: it names the file and accepts, so the run needs no user.
    w->RunFileDialog = [&](TkxReportFileDialog& dlg) {
        dlg.FileName = pdf;
        return true;
    };
    const auto run = [&](bool soloTotales) {
        // Both runs write to the same path; removing the file first makes its existence proof that
        // this run produced it.
        QFile::remove(pdf);
        r->Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(soloTotales));
        w->StartRun(int(TkxLineReportOutput::lroPDF));
        EXPECT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
        // "-layout" keeps the cells of a printed row on one text line, which the pattern below
        // depends on, and "-" sends the text to standard output.
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    };
    // A detail line starts with an invoice number and names an agent further along. The multiline
    // option lets ^ match at every line, and since the dot stops at a line break, number and agent
    // belong to the same row.
    const QRegularExpression detail(QStringLiteral("^\\s*(F\\d)\\s.*\\b(Ana|Pepe|Nadie)\\b"), QRegularExpression::MultilineOption);
    const auto lines = [&](const QString& text) {
        QStringList found;
        for (auto it = detail.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            found << m.captured(1) + u'/' + m.captured(2);
        }
        return found;
    };
    const QString all = run(false);
    // F1 appears twice, once for each of its agents. Nadie is listed although it has no agent
    // record, unlike in the settlement.
    EXPECT_EQ(lines(all), (QStringList{"F1/Ana", "F1/Pepe", "F2/Ana", "F3/Nadie"})) << all.toStdString();
    const QString totals = run(true);
    EXPECT_EQ(lines(totals), QStringList()) << totals.toStdString();
}

TEST_F(CommissionReports, AJournalLineOpensItsInvoice)
{
    auto* w = Open<TqzVE422>(QStringLiteral("TqzVE422"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->report->DrillDownFields.Count(), 1);
    // The line opens its invoice in the invoice window.
    w->report->DrillDown(QStringLiteral("F1"));
    QApplication::processEvents();
    TqzVE402* factura = nullptr;
    // The report opens the window itself and hands back no pointer, so it is looked for among the
    // application's visible widgets once pending events have run.
    for (QWidget* top : QApplication::allWidgets())
        if (auto* v = dynamic_cast<TqzVE402*>(top); v && v->isVisible()) factura = v;
    ASSERT_NE(factura, nullptr);
    EXPECT_EQ(factura->Numero(), QStringLiteral("F1"));
    EXPECT_EQ(factura->Link().InputKind(), QStringLiteral("PK"));
}

} // namespace
