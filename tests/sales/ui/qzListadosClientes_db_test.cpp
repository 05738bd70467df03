// The customer listings run to a text file, once per backend: the
// available credit by the four "Mostrar" choices with "Crédito Disponible"
// empty without a limit; prospects never listed; a user limited to his own
// agent's customers sees only those in the customer listing but every
// customer in the available credit; the customer listing
// with the default delivery address; the copies of labels and letters.
#include "sales/ui/qrEtiquetasClientes.h"
#include "sales/ui/qzVE020.h"
#include "sales/ui/qzVE024.h"
#include "sales/ui/qzVE025.h"

#include "framework/data/kxProcess.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/dmClientes.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"

#include <QFile>
#include <QTemporaryDir>

using namespace sales;

namespace {

// Seeds a small set of customers, addresses and delivery notes, runs the customer reports on it
// and checks the text they write. A test builds a report on the fixture's connection, chooses its
// columns and options, and passes it to Lines, which runs it to a file and keeps the rows that
// name a customer; Names reduces those rows to the names. The letter test calls the report's
// record step directly, and the copies test needs no report at all. The expected figures come from
// the rows of SetUp, so a change there reaches several tests.
class CustomerListings : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, SalesTables());
        // The views go last because they select from tables, which must exist by then.
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CustomerListings"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("0.00");
        // Tres has its agent in lower case, 'v1', so a filter by agent V1 has to ignore case to
        // find it. Posible, the prospect, has a negative code and no account, but a limit and
        // agent V1, so neither of those two would leave it out of a listing.
        Exec(QStringLiteral(
            "INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable, LimiteCredito, Vendedor, DirEnvio) VALUES "
            "(1, 1, 'Uno', '43000001', 100, 'V1', 'ALM'), (1, 2, 'Dos', '43000002', 0, 'V2', NULL), "
            "(1, 3, 'Tres', '43000003', 50, 'v1', NULL), (1, 4, 'Cuatro', '43000004', 0, 'V1', NULL), "
            "(1, -1, 'Posible', '', 10, 'V1', NULL)"));
        // Uno has two addresses and names ALM as its default; OTRA is there to show that a second
        // address neither replaces it nor repeats the customer.
        Exec(QStringLiteral("INSERT INTO ClientesDirEnvio (Empresa, Cliente, Codigo, Poblacion) VALUES "
                            "(1, 1, 'ALM', 'Almacen Toledo'), (1, 1, 'OTRA', 'Otra Sevilla')"));
        // Pending to invoice: 30 for Uno, 20 for Dos, 80 for Tres.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Estado, Cotizacion) VALUES "
                            "(1, 'A1', 1, 0, 1), (1, 'A2', 2, 0, 1), (1, 'A3', 3, 1, 1)"));
        // Note A3 is in state 1, unlike the other two, and its 80 still count as pending for Tres.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Importe, ImporteConIVA, ImporteSuplidos) "
                            "VALUES (1, 'A1', 1, 30, 30, 0), (1, 'A2', 1, 20, 20, 0), (1, 'A3', 1, 80, 80, 0)"));
    }
    // The report's text output: its lines with the customers' names in it.
    QStringList Lines(TkxQueryLineReport& report)
    {
        const QString path = dir.filePath(QStringLiteral("listado.txt"));
        // Each run writes to the same path, so a report that wrote nothing would otherwise be
        // judged by the file of the run before.
        QFile::remove(path);
        report.Output = TkxLineReportOutput::lroTextFile;
        report.ExportFileName = path;
        report.Execute();
        QFile f(path);
        // An ASSERT cannot be used in a function that returns a value; if the file does not open,
        // the test is marked failed and the list comes back empty.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList out;
        // Keeping only lines with a known name drops headings and totals. The padding between
        // columns shrinks to one space, so an empty column leaves no trace in the line.
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            for (const char* name : {"Uno", "Dos", "Tres", "Cuatro", "Posible"})
                if (line.contains(QString::fromLatin1(name))) out << line.simplified();
        return out;
    }
    // The names keep the order of the report, so comparing them checks its sorting too. Posible is
    // among those looked for, so a prospect listed by mistake shows up.
    QStringList Names(TkxQueryLineReport& report)
    {
        QStringList names;
        for (const QString& line : Lines(report))
            for (const char* name : {"Uno", "Dos", "Tres", "Cuatro", "Posible"})
                if (line.contains(QString::fromLatin1(name))) names << QString::fromLatin1(name);
        return names;
    }
    QTemporaryDir dir;
};

TEST_F(CustomerListings, AvailableCreditByTheFourChoices)
{
    qzVE024::TqrClientes report(nullptr, conn.get());
    // The report's own columns are removed so that a line holds just the values compared below.
    report.DesignColumns.Clear();
    for (const char* c : {"Nombre", "LimiteCredito"}) report.DesignColumns.Add(QString::fromLatin1(c), QStringLiteral("Clientes"));
    for (const char* c : {"_PdteFacturar", "_CreditoConsumido", "_CreditoDisponible"}) report.DesignColumns.Add(QString::fromLatin1(c));
    // Available is the limit less what was consumed: Uno 100 - 30 = 70, Tres 50 - 80 = -30. Choice
    // 1 gives the customer below zero, 2 those who consumed something, and 3 the two with a limit.
    const struct {
        int mostrar;
        QStringList names;
    } cases[] = {
        {0, {"Uno", "Dos", "Tres", "Cuatro"}},
        {1, {"Tres"}},                // 50 - 80
        {2, {"Uno", "Dos", "Tres"}},  // Cuatro has consumed nothing
        {3, {"Uno", "Tres"}},
    };
    for (const auto& c : cases) {
        report.Options.FindByName(QStringLiteral("Mostrar"))->SetValue(c.mostrar);
        EXPECT_EQ(Names(report), c.names) << c.mostrar;
    }
    // Dos, without a limit, consumed 20 and has no available credit.
    report.Options.FindByName(QStringLiteral("Mostrar"))->SetValue(2);
    const QStringList lines = Lines(report);
    ASSERT_EQ(lines.size(), 3);
    // Name, limit, to invoice, consumed, available.
    EXPECT_EQ(lines, (QStringList{"Uno 100 30 30 70", "Dos 0 20 20", "Tres 50 80 80 -30"}));
}

TEST_F(CustomerListings, AUserLimitedToHisAgentSeesHisCustomersButEveryonesCredit)
{
    // The credit report is run under the same restriction to show that it ignores it: Dos, of
    // agent V2, is still listed there.
    Session().CRMOwnCustomersOnly = true;
    Session().UserSalesAgent = QStringLiteral("V1");
    qzVE024::TqrClientes credit(nullptr, conn.get());
    credit.Options.FindByName(QStringLiteral("Mostrar"))->SetValue(0);
    EXPECT_EQ(Names(credit), (QStringList{"Uno", "Dos", "Tres", "Cuatro"}));
    qzVE020::TqrClientes list(nullptr, conn.get());
    list.DesignColumns.Clear();
    list.DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Clientes"));
    // Tres comes in through 'v1', while Posible stays out although its agent is V1.
    EXPECT_EQ(Names(list), (QStringList{"Uno", "Tres", "Cuatro"}));
}

TEST_F(CustomerListings, TheCustomerListingJoinsTheDefaultAddressAndLeavesProspectsOut)
{
    qzVE020::TqrClientes list(nullptr, conn.get());
    list.DesignColumns.Clear();
    list.DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Clientes"));
    list.DesignColumns.Add(QStringLiteral("Poblacion"), QStringLiteral("ClientesDirEnvio"));
    const QStringList lines = Lines(list);
    // Four lines mean one per customer, and the check guards the indexing below.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Uno Almacen Toledo"));
    // Dos has no default address and must still be listed, with the town empty.
    EXPECT_EQ(lines[1], QStringLiteral("Dos"));
}

// A letter carries the company's creditor identifier under the company's
// suffix (the value python3-stdnum's eu.at_02 accepts) and the customer's
// default bank account.
TEST_F(CustomerListings, ALetterCarriesTheCompanysCreditorIdentifier)
{
    masters::RegistroEmpresaActiva().NIF = QStringLiteral("B12345678");
    masters::RegistroEmpresaActiva().SEPA_Sufijo = QStringLiteral("001");
    // The default is the second account, so taking simply the first row would fail the test.
    Exec(QStringLiteral("UPDATE Clientes SET CtaPago = '2' WHERE Empresa = 1 AND Codigo = 1"));
    Exec(QStringLiteral("INSERT INTO ClientesCtaPago (Empresa, Cliente, Codigo, NumeroCuenta) VALUES "
                        "(1, 1, '1', 'ES7620770024003102575766'), (1, 1, '2', 'ES9121000418450200051332')"));
    qzVE025::TqrClientesEtiquetas report(nullptr, conn.get());
    int copies = 1;
    // It starts as true so that the check after the call proves AcceptRecord cleared it.
    bool skip = true;
    report.AcceptRecord(Variant(1LL), 1, copies, skip);
    ASSERT_FALSE(skip);
    // The identifier is made of ES, the check digits 97, the suffix 001 and the NIF, in that
    // order.
    EXPECT_EQ(report.dcDirecciones->DataSet()->FieldByName(QStringLiteral("IDPresentador"))->AsString(),
              QStringLiteral("ES97001B12345678"));
    EXPECT_EQ(report.dcCuentas->DataSet()->FieldByName(QStringLiteral("NumeroCuenta"))->AsString(),
              QStringLiteral("ES9121000418450200051332"));
}

TEST_F(CustomerListings, CopiesFromOneToAHundredElseOne)
{
    // Out of range means one copy, not the nearest limit: 100 gives 100 but 101 gives 1.
    const struct {
        int asked, printed;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {7, 7}, {100, 100}, {101, 1}, {250, 1}};
    for (const auto& c : cases) EXPECT_EQ(CopiasEtiquetaCliente(c.asked), c.printed) << c.asked;
}

} // namespace
