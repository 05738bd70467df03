// The customer explorer's figures on both backends, every expected figure
// summed by hand from the rows the fixture writes: with only a customer (the
// pending amounts from the views, the balance of the open years' posted
// entries, the bills by situation, the available credit), with a document
// number with "*" (history rows, the balance from the entry lines), with
// only a project (no portfolio, credit, CRM or workshop); the message
// without filters, the colours, the sales-agent limit and the ledger rows'
// right.
#include "accounting/accountingSchema.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/pcExplorarClientes.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesSchema.h"
#include "services/servicesLibrary.h"
#include "services/servicesSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Turns SQL text, with a decimal point, into an amount. The result of the parse is dereferenced
// unchecked, so the text must be a valid number.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Each test runs the explorer over the same small set of rows, written by Fixture through the
// helpers below. Customer 7 has rows in each area, customer 8 has a few that must stay out of 7's
// figures, and customer 9 is invoiced to 7. A test calls Ejecutar with customer, document and
// project, in that order, and then checks rows by code with ExpectRow, or the whole list with
// Kinds. Amounts are chosen so that a row counted by mistake changes the sum.
class Explorer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests change the session and the active company's settings, so both are copied first
        // and put back in TearDown; otherwise the changes would carry over to later tests.
        saved = Session();
        savedCompany = masters::RegistroEmpresaActiva();
        RegisterLibraries({&services::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, products::ProductsTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, accounting::AccountingTables());
            CreateTables(c, SalesTables());
            CreateTables(c, services::ServicesTables());
            // The views come after the tables because they read from them.
            CreateViews(c, SalesViews());
            CreateViews(c, services::ServicesViews());
        });
        // The same company Insert writes by default; rows of another one would not belong to the
        // company being explored.
        Session().CurrentCompany = 1;
        Session().CRMOwnCustomersOnly = false;
        Session().UserSalesAgent.clear();
        masters::RegistroEmpresaActiva().Decimales = 2;
        masters::RegistroEmpresaActiva().DiasCirculante = 58;
        masters::RegistroEmpresaActiva().TPVClienteContado = 0;
        Fixture();
    }
    void TearDown() override
    {
        // The connection is closed while the test database object is still alive.
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedCompany;
    }
    // Builds the statement from the column names and passes the values as parameters. With
    // {{"Codigo", 1}, {"Cliente", 7}} the columns are Empresa,Codigo,Cliente and the values
    // :PEMPRESA,:P0,:P1. Empresa is added here, so a caller must not list it again.
    void Insert(const char* table, const QList<std::pair<const char*, Variant>>& values, int empresa = 1)
    {
        QStringList names{QStringLiteral("Empresa")}, params{QStringLiteral(":PEMPRESA")};
        for (int n = 0; n < values.size(); ++n) {
            names << QString::fromLatin1(values[n].first);
            params << QStringLiteral(":P%1").arg(n);
        }
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QString::fromLatin1(table), names.join(u','), params.join(u','))});
        q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(empresa);
        // Parameters are numbered by position, so this loop has to go through the values in the
        // same order as the one that wrote the names.
        for (int n = 0; n < values.size(); ++n) q.ParamByName(QStringLiteral("P%1").arg(n)).SetValue(values[n].second);
        q.ExecSQL();
    }
    static Variant D(int y, int m, int d) { return Variant(QDateTime(QDate(y, m, d), QTime(0, 0))); }
    static Variant S(const char* t) { return Variant(QString::fromUtf8(t)); }
    void Customer(int code, const char* agent, int facturarA, const char* limit)
    {
        // The account is the code appended to 4300000, so customer 7 has 43000007. The entries and
        // bills below name these accounts literally, and a code of two digits would give a longer
        // account.
        Insert("Clientes", {{"Codigo", code},
                            {"Nombre", QStringLiteral("Cliente %1").arg(code)},
                            {"CuentaContable", QStringLiteral("4300000%1").arg(code)},
                            {"FacturarA", facturarA},
                            {"LimiteCredito", M(limit)},
                            {"Vendedor", S(agent)}});
    }
    // A delivery note with one line per amount (VAT-inclusive at 21 %).
    void Albaran(const char* numero, int cliente, int estado, const Variant& fecha, std::initializer_list<const char*> importes,
                 const char* proyecto = nullptr)
    {
        // A missing project is passed as an empty Variant and not through S, which would turn the
        // null pointer into a text.
        Insert("AlbaranesVentasCab", {{"Numero", S(numero)}, {"VenCliente", cliente}, {"Estado", estado}, {"Fecha", fecha},
                                      {"Cotizacion", 1.0}, {"Proyecto", proyecto ? S(proyecto) : Variant()}});
        int linea = 0;
        for (const char* i : importes)
            Insert("AlbaranesVentasLin", {{"Numero", S(numero)}, {"Linea", ++linea}, {"Importe", M(i)},
                                          {"ImporteConIVA", M(i) * M("1.21")}, {"ImporteSuplidos", M("0")}});
    }
    // Writes a document with a single line. In this fixture type 1 is a quote, summed in row 21,
    // and type 2 an order, summed in row 31.
    void Documento(int tipo, const char* numero, int cliente, int estado, const Variant& fecha, const char* importe)
    {
        Insert("DocumentosVentasCab", {{"TipoDoc", tipo}, {"Numero", S(numero)}, {"VenCliente", cliente}, {"Estado", estado},
                                       {"Fecha", fecha}, {"Cotizacion", 1.0}});
        Insert("DocumentosVentasLin", {{"TipoDoc", tipo}, {"Numero", S(numero)}, {"Linea", 1}, {"Importe", M(importe)},
                                       {"ImporteConIVA", M(importe) * M("1.21")}, {"ImporteSuplidos", M("0")}});
    }
    // Writes an entry with one line. The number is also used as the day of March, so it must be
    // between 1 and 31, and it cannot repeat within a year for the same company without mixing up
    // the entries.
    void Apunte(int ejercicio, int numero, int estado, const char* cuenta, const char* debe, const char* haber,
                const char* documento = nullptr, const char* proyecto = nullptr)
    {
        Insert("ZEVAsientosCab", {{"Ejercicio", ejercicio}, {"Numero", numero}, {"Estado", estado}, {"Fecha", D(ejercicio, 3, numero)}});
        // The database derives Debe and Haber from the side and the amount.
        const bool credito = M(debe) == M("0") && !(M(haber) == M("0"));
        // An amount given only as credit goes to side H, and anything else to side D as debit
        // minus credit: "0" and "120" give H 120, "500" and "0" give D 500.
        Insert("ZEVAsientosLin", {{"Ejercicio", ejercicio}, {"Numero", numero}, {"Linea", 10000}, {"Cuenta", S(cuenta)},
                                  {"Signo", S(credito ? "H" : "D")}, {"Importe", credito ? M(haber) : M(debe) - M(haber)},
                                  {"Documento", documento ? S(documento) : Variant()},
                                  {"Proyecto", proyecto ? S(proyecto) : Variant()}});
    }
    // The document defaults to F1, so bills written without one stay out of a search for "A*".
    void Efecto(int numero, const char* cuenta, int situacion, int cancelado, const char* importe, const QDate& fra,
                const char* documento = "F1")
    {
        Insert("Efectos", {{"Numero", numero}, {"Cartera", 0}, {"Cancelado", cancelado}, {"Cuenta", S(cuenta)},
                           {"Situacion", situacion}, {"ImportePdte", M(importe)}, {"Documento", S(documento)},
                           {"FechaFra", Variant(QDateTime(fra, QTime(0, 0)))}});
    }

    // States decide which row a document falls in. Delivery notes in state 0 or 1 are pending to
    // invoice, and A3, in state 2, appears only in the history. Quotes and orders count as pending
    // in state 0, so Q2 with its 44 must not show up in row 21.
    void Fixture()
    {
        Customer(7, "ANA", 7, "1000");
        Customer(8, "LUIS", 8, "0");
        Customer(9, "ANA", 7, "500"); // invoiced to customer 7
        Albaran("A1", 7, 0, D(2026, 1, 10), {"100"});
        Albaran("A2", 7, 1, D(2026, 2, 1), {"50", "25"});
        Albaran("A3", 7, 2, D(2026, 3, 1), {"300"}, "P1");
        Albaran("A4", 8, 0, D(2026, 4, 1), {"1000"}, "P1");
        // The number does not start with A, so this note counts for customer 7 but not for the
        // document "A*".
        Albaran("B1", 7, 0, D(2026, 5, 1), {"7"});
        Documento(1, "Q1", 7, 0, D(2026, 1, 5), "40");
        Documento(1, "Q2", 7, 1, D(2026, 1, 6), "44");
        Documento(2, "O1", 7, 0, D(2026, 1, 7), "60");
        Documento(2, "O2", 8, 0, D(2026, 1, 8), "80");
        Insert("FacturasVentas", {{"Numero", S("F1")}, {"Cliente", 7}, {"Fecha", D(2026, 2, 10)}, {"TotalFactura", M("121")},
                                  {"ImporteNeto", M("100")}});
        Insert("FacturasVentas", {{"Numero", S("F2")}, {"Cliente", 7}, {"Fecha", D(2026, 3, 10)}, {"TotalFactura", M("242")},
                                  {"ImporteNeto", M("200")}, {"Proyecto", S("P1")}});
        // In this table state 1 marks a closed year and 0 an open one, so only 2026 counts towards
        // the customer's balance.
        Insert("ZEVEjercicios", {{"Ejercicio", 2025}, {"Estado", 1}});
        Insert("ZEVEjercicios", {{"Ejercicio", 2026}, {"Estado", 0}});
        Apunte(2025, 1, 1, "43000007", "1000", "0");                 // a closed year
        Apunte(2026, 1, 1, "43000007", "500", "0", "A1");
        // The one entry of customer 7 with a project. It lowers the balance from 500 to 380 and is
        // also part of the project's own figure.
        Apunte(2026, 2, 1, "43000007", "0", "120", "A2", "P1");
        Apunte(2026, 3, 0, "43000007", "999", "0", "A1");            // a draft
        Apunte(2026, 4, 1, "43000008", "70", "0", "A4", "P1");
        // The balance summary the program keeps in step with the lines,
        // rebuilt here from them (the current balance reads only it).
        conn->ExecuteDirect(QStringLiteral("DELETE FROM ZEVSubcuentasSaldos"));
        // The entry state is part of the grouping, so drafts get rows apart from posted lines. For
        // 43000007 in 2026 this gives a posted debit of 500, a posted credit of 120 under P1 and a
        // draft debit of 999, and a balance can leave the last one out.
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber, "
            "Apuntes) SELECT L.Empresa, L.Ejercicio, C.Estado, L.Cuenta, L.Centro, L.Proyecto, C.Mes, Sum(L.Debe), "
            "Sum(L.Haber), Count(*) FROM ZEVAsientosLin L JOIN ZEVAsientosCab C ON C.Empresa = L.Empresa AND "
            "C.Ejercicio = L.Ejercicio AND C.Numero = L.Numero "
            "GROUP BY L.Empresa, L.Ejercicio, C.Estado, L.Cuenta, L.Centro, L.Proyecto, C.Mes"));
        // Bills are dated back from the current day, and the test works out the date it expects in
        // the same way, so the figures do not depend on when it is run.
        const QDate today = QDate::currentDate();
        // Situations 0, 1, 2 and 3 end up in rows 71, 72, 73 and 74. The two bills in situation 0
        // add up to 75, and the newer of them gives the row its date.
        Efecto(1, "43000007", 0, 0, "70", today.addDays(-100));
        Efecto(2, "43000007", 0, 0, "5", today.addDays(-10));
        Efecto(3, "43000007", 1, 0, "30", today.addDays(-5));
        Efecto(4, "43000007", 3, 0, "10", today.addDays(-3));
        Efecto(5, "43000007", 0, 1, "999", today.addDays(-3)); // cancelled
        // The only bill in situation 2 belongs to customer 8. Row 73 is therefore 0 for customer 7
        // and 15 when searching by "A*", which matches its document A4.
        Efecto(6, "43000008", 2, 0, "15", today.addDays(-3), "A4");
        Insert("CRMActividades", {{"Codigo", 1}, {"Cliente", 7}, {"Estado", 0}, {"FechaInicio", D(2026, 1, 1)}});
        Insert("CRMActividades", {{"Codigo", 2}, {"Cliente", 7}, {"Estado", 0}, {"FechaInicio", D(2026, 1, 9)}});
        Insert("CRMActividades", {{"Codigo", 3}, {"Cliente", 7}, {"Estado", 1}, {"FechaInicio", D(2026, 1, 2)}});
        // Class and state together pick the row: class 0 in state 0 goes to row 91, class 2 in
        // state 0 to row 93 and class 2 in state 1 to row 94.
        const auto ot = [this](int clase, const char* numero, int estado, const char* importe) {
            Insert("OTOrdenCab", {{"Clase", clase}, {"Numero", S(numero)}, {"Estado", estado}, {"VenCliente", 7}, {"Fecha", D(2026, 6, 1)}});
            Insert("OTOrdenLin", {{"Clase", clase}, {"Numero", S(numero)}, {"Linea", 1}, {"Importe", M(importe)}});
        };
        ot(0, "C1", 0, "15");
        ot(2, "W1", 0, "100");
        ot(2, "W2", 1, "200");
        // The same columns serve contracts and quotes, so the tables are passed in. No amount is
        // written: the explorer has to multiply price by quantity, as in K1, where 10 by 3 gives
        // the 30 of row 102.
        const auto alquiler = [this](const char* cab, const char* lin, const char* numero, int estado, const char* precio,
                                     double cantidad) {
            Insert(cab, {{"Numero", S(numero)}, {"Estado", estado}, {"VenCliente", 7}, {"Fecha", D(2026, 7, 1)}, {"Cotizacion", 1.0}});
            Insert(lin, {{"Numero", S(numero)}, {"Linea", 1}, {"Precio", M(precio)}, {"CantAFacturar", cantidad}});
        };
        alquiler("ALContratosCab", "ALContratosLin", "K1", 0, "10", 3);
        alquiler("ALContratosCab", "ALContratosLin", "K2", 2, "4", 5);
        alquiler("ALPresupuestosCab", "ALPresupuestosLin", "R1", 0, "5", 2);
    }
    // Gives the codes in display order, so that one comparison checks which rows there are and how
    // they are arranged. The -1 entries stand between the groups.
    QList<int> Kinds(const TExploradorClientes& e)
    {
        QList<int> out;
        for (const TFilaExplorador& f : e.Filas()) out << f.Codigo;
        return out;
    }
    // Without a date the row's date is left unchecked. A missing row ends this helper before the
    // pointer is used, but not the test that called it, which goes on with its other rows.
    void ExpectRow(const TExploradorClientes& e, int codigo, qint64 registros, const char* importe, const QDate& fecha = QDate())
    {
        const TFilaExplorador* f = e.Fila(codigo);
        ASSERT_NE(f, nullptr) << codigo;
        EXPECT_EQ(f->Registros, registros) << codigo;
        EXPECT_EQ(f->Importe, M(importe)) << codigo << " " << f->Importe.ToSqlText().toStdString();
        if (fecha.isValid()) EXPECT_EQ(f->Fecha.date(), fecha) << codigo;
    }

    // Declared before the connection, so that it is destroyed after it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedCompany;
};

// The reference case, where the rows of each area meet. Amounts left out on purpose are 44 (a
// quote in state 1), 300 (A3), 1000 (the closed year) and two of 999 (a draft and a cancelled
// bill).
TEST_F(Explorer, OnlyACustomerSumsItsPendingWorkTheOpenYearsBalanceItsBillsAndCredit)
{
    TExploradorClientes e(nullptr, conn.get());
    // The spaces around the code check that it is trimmed before the customer is looked up.
    e.Ejecutar({QStringLiteral(" 7 "), QString(), QString()});
    EXPECT_EQ(e.NombreCliente(), QStringLiteral("Cliente 7"));
    EXPECT_EQ(Kinds(e), (QList<int>{10, 21, 31, 41, 51, 52, -1, 60, 63, -1, 70, 71, 72, 73, 74, 75,
                                    -1, 80, 81, 82, -1, 90, 91, 92, 93, 94, -1, 100, 101, 102, 103}));
    EXPECT_EQ(e.Fila(60)->Descripcion, QStringLiteral(" CONTABILIDAD (43000007)"));
    ExpectRow(e, 41, 3, "182", QDate(2026, 5, 1)); // A1 100 + A2 75 + B1 7
    ExpectRow(e, 21, 1, "40", QDate(2026, 1, 5));
    ExpectRow(e, 31, 1, "60", QDate(2026, 1, 7));
    // Net amounts, 100 + 200; the next row has the invoice totals, 121 + 242.
    ExpectRow(e, 51, 2, "300", QDate(2026, 3, 10));
    ExpectRow(e, 52, 2, "363", QDate(2026, 3, 10));
    // The balance comes from the summary and not from single lines, so the row has an amount but a
    // record count of 0.
    ExpectRow(e, 63, 0, "380"); // 500 - 120 of 2026's posted entries
    const QDate today = QDate::currentDate();
    ExpectRow(e, 71, 2, "75", today.addDays(-10));
    ExpectRow(e, 72, 1, "30");
    ExpectRow(e, 73, 0, "0");
    ExpectRow(e, 74, 1, "10");
    EXPECT_EQ(e.Fila(74)->Descripcion, QStringLiteral("     a Cuenta"));
    // 1000 - 75 to collect - 30 unpaid - 182 * 1.21 to invoice - 60 * 1.21
    // to serve + 10 on account.
    ExpectRow(e, 75, 1, "612.18");
    // Activities have no amount. The two in state 0 give the count, and the later of their dates
    // is the one shown.
    ExpectRow(e, 81, 2, "0", QDate(2026, 1, 9));
    ExpectRow(e, 82, 1, "0");
    ExpectRow(e, 91, 1, "15");
    ExpectRow(e, 92, 0, "0");
    ExpectRow(e, 93, 1, "100");
    ExpectRow(e, 94, 1, "200");
    ExpectRow(e, 101, 1, "10");
    ExpectRow(e, 102, 1, "30");
    // K2, 4 by 5; row 101 above it is R1, 5 by 2.
    ExpectRow(e, 103, 1, "20");
    EXPECT_TRUE(e.Avisos().isEmpty());
}

// With no customer chosen the figures cover customers 7 and 8 together, and there is no name to
// show. Credit belongs to one customer, so row 75 is absent altogether and not merely 0.
TEST_F(Explorer, ADocumentWithAWildcardAddsTheHistoryAndReadsTheBalanceFromTheEntryLines)
{
    TExploradorClientes e(nullptr, conn.get());
    e.Ejecutar({QString(), QStringLiteral("A*"), QString()});
    EXPECT_EQ(e.NombreCliente(), QString());
    EXPECT_NE(e.Fila(11), nullptr);
    EXPECT_NE(e.Fila(71), nullptr);
    EXPECT_EQ(e.Fila(75), nullptr);
    // 100 + 75 + 1000. B1 does not match the pattern, and A3 matches but is no longer pending, so
    // it is counted in row 11.
    ExpectRow(e, 41, 3, "1175"); // A1, A2, A4 of every customer
    ExpectRow(e, 11, 1, "300", QDate(2026, 3, 1));
    ExpectRow(e, 21, 0, "0");
    // Posted lines of documents "A...", whatever the year: 1000 is of no
    // document, 999 a draft.
    ExpectRow(e, 63, 3, "450");
    // Found through the bill's document, A4; the bills of customer 7 carry F1, which leaves row 71
    // at 0.
    ExpectRow(e, 73, 1, "15");
    ExpectRow(e, 71, 0, "0");
}

// The project's rows are split between two customers: A3, F2 and the entry of 120 belong to 7, and
// A4 and the entry of 70 to 8. The list of codes shows that the 70s, 80s and 90s are gone, while
// the rental rows stay.
TEST_F(Explorer, OnlyAProjectLeavesOutThePortfolioCreditCrmAndWorkshop)
{
    TExploradorClientes e(nullptr, conn.get());
    e.Ejecutar({QString(), QString(), QStringLiteral("P1")});
    EXPECT_EQ(Kinds(e), (QList<int>{10, 21, 31, 41, 51, 52, -1, 22, 32, 11, -1, 60, 63, -1, 100, 101, 102, 103}));
    ExpectRow(e, 63, 2, "-50"); // -120 + 70
    ExpectRow(e, 11, 1, "300");
    // Only A4: A3 has the same project but is in state 2, which puts it in row 11.
    ExpectRow(e, 41, 1, "1000");
    ExpectRow(e, 51, 1, "200");
    ExpectRow(e, 52, 1, "242");
}

TEST_F(Explorer, StopsWithoutFiltersAndForAnUnknownCustomer)
{
    TExploradorClientes e(nullptr, conn.get());
    try {
        // A customer made up of spaces counts as an empty filter. FAIL is reached only if nothing
        // was thrown.
        e.Ejecutar({QStringLiteral("  "), QString(), QString()});
        FAIL();
    } catch (const EkxException& ex) {
        EXPECT_EQ(ex.Message(), QStringLiteral("Debe rellenar al menos uno de los Filtros"));
    }
    EXPECT_THROW(e.Ejecutar({QStringLiteral("77"), QString(), QString()}), EkxDCRecordNotFound);
}

// Customer 8 is invoiced to itself but has a limit of 0, and 9 has a limit of 500 but is invoiced
// to 7. Row 75 is still listed for both, empty.
TEST_F(Explorer, CreditOnlyForACustomerInvoicedToItselfWithALimit)
{
    TExploradorClientes e(nullptr, conn.get());
    // One explorer runs both searches, so the second Ejecutar has to replace the rows of the
    // first.
    for (const char* code : {"8", "9"}) {
        e.Ejecutar({QString::fromLatin1(code), QString(), QString()});
        ExpectRow(e, 75, 0, "0");
    }
}

// Asking for another agent's customer by code is refused with a message, while a search without a
// customer simply leaves such customers out.
TEST_F(Explorer, AUserLimitedToHisAgentSeesOnlyHisCustomers)
{
    Session().CRMOwnCustomersOnly = true;
    // Written in lower case although the customers have ANA, so the match must ignore case.
    Session().UserSalesAgent = QStringLiteral("ana");
    TExploradorClientes e(nullptr, conn.get());
    try {
        e.Ejecutar({QStringLiteral("8"), QString(), QString()});
        FAIL();
    } catch (const EStop& ex) {
        EXPECT_EQ(ex.Message(), QStringLiteral("No Tiene Permiso para Ver este Cliente o Prospecto"));
    }
    e.Ejecutar({QString(), QStringLiteral("A*"), QString()});
    // 100 + 75; without the limit the same search gives 1175.
    ExpectRow(e, 41, 2, "175"); // A4 is customer 8's
    // 500 - 120, without the 70 posted to customer 8's account.
    ExpectRow(e, 63, 2, "380");
    ExpectRow(e, 73, 0, "0");
}

TEST_F(Explorer, RowColours)
{
    using C = TColorFilaExplorador;
    const QDate hoy(2026, 6, 30);
    // Pairs on either side of each limit. With 58 days allowed, a bill 59 days old is red and one
    // of 58 is not. Available credit is green from 0.01 and red at 0, but plain when there are no
    // records. An ordinary row with neither records nor amount is grey, while an amount alone,
    // like the 5 of row 41, keeps it normal, and so does being the heading row 10.
    struct Case {
        int codigo;
        const char* texto;
        qint64 registros;
        const char* importe;
        QDate fecha;
        C color;
    } cases[] = {
        {71, "     Efectos Pdtes.", 1, "10", hoy.addDays(-59), C::Rojo},
        {71, "     Efectos Pdtes.", 1, "10", hoy.addDays(-58), C::Normal},
        {72, "     Impagados Pdtes.", 1, "10", hoy, C::Rojo},
        {72, "     Impagados Pdtes.", 0, "0", QDate(), C::Gris},
        {75, " CRÉDITO DISPONIBLE", 1, "0.01", QDate(), C::Verde},
        {75, " CRÉDITO DISPONIBLE", 1, "0", QDate(), C::Rojo},
        {75, " CRÉDITO DISPONIBLE", 0, "0", QDate(), C::Normal},
        {10, " VENTAS", 0, "0", QDate(), C::Normal},
        {41, "     Albaranes Pdtes. Facturar", 0, "5", QDate(), C::Normal},
    };
    for (const Case& c : cases) {
        TFilaExplorador f(c.codigo, QString::fromUtf8(c.texto));
        f.Registros = c.registros;
        f.Importe = M(c.importe);
        // The hour is set to 10:00 so that the age has to be counted in days whatever the time of
        // the date.
        if (c.fecha.isValid()) f.Fecha = QDateTime(c.fecha, QTime(10, 0));
        EXPECT_EQ(TExploradorClientes::Color(f, hoy, 58), c.color) << c.codigo << " " << c.registros;
    }
}

// Apertura receives the check of rights as a function and returns the module to open with its
// value or filters, or nothing for rows that open no list.
TEST_F(Explorer, RowsOpenTheirListsWithTheFiltersAndTheLedgerRowsAskForTheStatementRight)
{
    TExploradorClientes e(nullptr, conn.get());
    e.Ejecutar({QStringLiteral("7"), QString(), QString()});
    const auto none = [](const QString&) { return false; };
    // Despite its name it grants just one code, ZEV531, so the ledger row has to ask for exactly
    // that right.
    const auto all = [](const QString& code) { return code == QStringLiteral("ZEV531"); };
    try {
        e.Apertura(63, none);
        FAIL();
    } catch (const EStop& ex) {
        EXPECT_EQ(ex.Message(), QString::fromUtf8(kExploradorSinPermisoContable));
    }
    auto a = e.Apertura(63, all);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Modulo, QStringLiteral("TqzZEV531D"));
    EXPECT_EQ(a->Valor, QStringLiteral("43000007"));
    // Opened with the function that grants nothing, which shows that the bills' list does not
    // depend on the statement right.
    a = e.Apertura(72, none);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Modulo, QStringLiteral("TqzCA602"));
    QStringList filtros;
    for (const auto& f : a->Filtros) filtros << f.Tabla + u'.' + f.Campo + u'=' + f.Expresion;
    // The filters carry the captions a user would see, No and Impagado, where the fixture writes
    // the numbers 0 and 1. Their order is checked as well.
    EXPECT_EQ(filtros, (QStringList{QStringLiteral("Efectos.Cuenta=43000007"), QStringLiteral("Efectos.Cancelado=No"),
                                    QStringLiteral("Efectos.Situacion=Impagado")}));
    a = e.Apertura(94, none);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Modulo, QStringLiteral("TqzOT001"));
    // Row 70 heads the portfolio group and -1 stands between groups, so neither has a list to
    // open.
    EXPECT_FALSE(e.Apertura(70, none));
    EXPECT_FALSE(e.Apertura(-1, none));
}

} // namespace
