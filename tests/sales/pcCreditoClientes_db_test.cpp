// A customer's credit, once per backend: the pending amounts read from the
// per-customer sales views; the available credit against the figures that
// scripts/credit-cases.py computes with Python's decimal; the two questions
// of the credit check, where only a user with the restricted-area right may
// go on, after which the check keeps quiet for that customer until Reset.
#include "sales/pcCreditoClientes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "framework/data/kxLibrary.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Runs the credit component against real tables and views and checks the figures it reads and the
// questions it asks. The fixture creates the schema and two customers and offers helpers that
// write bills, notes and orders. A test writes its rows, scripts the answers and calls Check,
// which turns the abort of a refused operation into false. Session, active company and the
// economic-state hook are global, so SetUp saves them and TearDown puts them back.
Money M(const QString& text) { return *Money::FromSqlText(text); }

class Credit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies of the globals, taken before the lines below change them.
        saved = Session();
        savedCompany = masters::RegistroEmpresaActiva();
        savedHook = EstadoEconomicoHook();
        RegisterLibraries({&sales::Library()});
        // The views come last because they select from the tables created before them.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, SalesTables());
            CreateViews(c, SalesViews());
        });
        Session().CurrentCompany = 1;
        Session().UserRestrictedAreaAccess = false;
        // Customer 5 stands for the counter sale, so neither 7 nor 8 falls under its exemption.
        masters::RegistroEmpresaActiva().TPVClienteContado = 5;
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
        masters::RegistroEmpresaActiva().DiasCirculante = 58;
        Customer(7, QStringLiteral("1000"));
        Customer(8, QStringLiteral("1000"));
        // Records the customer instead of opening anything. The lambda holds this fixture's
        // address, so TearDown must put the old hook back before the fixture is destroyed.
        EstadoEconomicoHook() = [this](int cliente) { opened << cliente; };
    }
    void TearDown() override
    {
        // The components under test hold this connection as a plain pointer. They are locals of
        // the test body and so are already gone here.
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedCompany;
        EstadoEconomicoHook() = savedHook;
    }
    void Exec(const QString& sql, const VariantList& values = {})
    {
        TkxDBCommand command;
        command.SetConnection(conn.get());
        command.SetCommandText(sql);
        // Values are bound by position, not by name, so a caller lists them in the order in which
        // the placeholders stand in the SQL.
        for (int i = 0; i < values.size(); ++i) command.Parameters().Item(i).SetValue(values[i]);
        command.Execute();
    }
    void Customer(int code, const QString& limit)
    {
        // The account ends in the customer's code: code 7 gives 430000007, the account Bill writes
        // and the questions show. Longer codes would give a longer account.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable, LimiteCredito) VALUES (1, :C, :N, :A, :L)"),
             {code, QStringLiteral("Cliente %1").arg(code), QStringLiteral("43000000%1").arg(code), Variant(M(limit))});
    }
    // A bill has no customer number here; the fixed account ties it to customer 7. Remesa 0 is
    // stored as NULL, meaning no remittance. The SQL takes cancelado before situacion, the reverse
    // of the parameters, and the value list follows the SQL.
    void Bill(int numero, int situacion, int cancelado, const QString& amount, int remesa = 0)
    {
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte, Remesa) "
                            "VALUES (1, :N, 0, :X, '430000007', :S, :I, :R)"),
             {numero, cancelado, situacion, Variant(M(amount)), remesa == 0 ? Variant() : Variant(remesa)});
    }
    // Documents of customer 7, one per "VAT-inclusive/outlays/rate" group
    // of the text (numbered numero * 100 + its place), each with that line
    // at that rate.
    void Document(const QString& table, int tipo, int numero, int estado, const QString& lines)
    {
        // Note 1 with two groups becomes documents 101 and 102. Up to 99 groups fit before the
        // numbers run into those of the next numero. An empty text writes nothing.
        int n = numero * 100;
        for (const QString& line : lines.split(u';', Qt::SkipEmptyParts)) {
            const QStringList v = line.split(u'/');
            const QString number = QString::number(++n);
            // Tipo 0 stands for the notes' own header table, which is written without a TipoDoc;
            // other values go to the shared documents table with tipo in that column.
            if (tipo == 0)
                Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Estado, Cotizacion) "
                                    "VALUES (1, :N, 7, :S, :R)"),
                     {number, estado, Variant(M(v[2]).ToDouble())});
            else
                Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, VenCliente, Estado, Cotizacion) "
                                    "VALUES (1, :T, :N, 7, :S, :R)"),
                     {tipo, number, estado, Variant(M(v[2]).ToDouble())});
            const QString columns = tipo == 0 ? QStringLiteral("Empresa, Numero, Linea") : QStringLiteral("Empresa, TipoDoc, Numero, Linea");
            const QString values = tipo == 0 ? QStringLiteral("1, :N, 1") : QStringLiteral("1, %1, :N, 1").arg(tipo);
            // Importe is fixed at 1 and the cost at 0, so a sum taken from the wrong column would
            // not match the expected amounts.
            Exec(QStringLiteral("INSERT INTO %1 (%2, Importe, ImporteConIVA, ImporteSuplidos, ImporteCoste) VALUES (%3, 1, :C, :S, 0)")
                     .arg(table, columns, values),
                 {number, Variant(M(v[0])), Variant(M(v[1]))});
        }
    }
    void Note(int numero, int estado, const QString& lines)
    {
        Document(QStringLiteral("AlbaranesVentasLin"), 0, numero, estado, lines);
    }
    void Order(int tipo, int numero, int estado, const QString& lines)
    {
        Document(QStringLiteral("DocumentosVentasLin"), tipo, numero, estado, lines);
    }
    // Runs the check; true when it let the operation go on.
    bool Check(TcCreditoDisponibleCliente& credit, int cliente, const QString& amount)
    {
        // Only EAbort counts as a refusal. Another exception passes through and fails the test, so
        // a database error can't look like a refused sale.
        try {
            credit.ComprobarCredito(cliente, M(amount));
            return true;
        } catch (const EAbort&) {
            return false;
        }
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedCompany;
    std::function<void(int)> savedHook;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
    QList<int> opened;
};

// Outlays are added before the rate is applied. Notes: (121 + 10) × 1 + 60.50 × 1.5 + 10 = 231.75.
// Orders: (242 + 1) × 2 = 486. The rows of 999 would show up at once if a state or type were let
// in.
TEST_F(Credit, PendingAmountsComeFromTheCustomersViews)
{
    Note(1, 0, QStringLiteral("121.00/10.00/1;60.50/0/1.5"));
    Note(2, 1, QStringLiteral("10.00/0/1"));
    Note(3, 2, QStringLiteral("999.00/0/1")); // invoiced
    Order(2, 1, 0, QStringLiteral("242.00/1.00/2"));
    Order(2, 2, 1, QStringLiteral("999.00/0/1")); // served
    Order(1, 3, 0, QStringLiteral("999.00/0/1")); // a quote
    TqzVentasPdteFacturarConIVA facturar(&owner, conn.get());
    TqzVentasPdteServirConIVA servir(&owner, conn.get());
    facturar.SetCliente(7);
    servir.SetCliente(7);
    ASSERT_TRUE(facturar.Execute());
    ASSERT_TRUE(servir.Execute());
    EXPECT_EQ(facturar.Importe(), M(QStringLiteral("231.75")));
    EXPECT_EQ(servir.Importe(), M(QStringLiteral("486.00")));
    // Another customer, and the company as it is when they run.
    facturar.SetCliente(8);
    facturar.Execute();
    EXPECT_EQ(facturar.Importe(), Money());
    // The component for orders still has customer 7, so its zero comes from the company alone,
    // read again when Execute runs.
    Session().CurrentCompany = 2;
    servir.Execute();
    EXPECT_EQ(servir.Importe(), Money());
}

// Amounts are text so that they reach Money without rounding. The limit loses circulating, open,
// credit notes, notes and orders and gains onAccount; credit notes are negative, so they raise the
// result. Second case: 5000 − 300.10 − 1200.55 + 100 + 250 − 221.75 − 242 = 3385.60.
struct TCreditCase {
    const char* name;
    const char* limit;
    const char* circulating;
    const char* open;
    const char* creditNotes;
    const char* onAccount;
    const char* notes;
    const char* orders;
    const char* available;
};

// python3 scripts/credit-cases.py
const TCreditCase kCreditCases[] = {
    {"nothing pending", "1000", "0", "0", "0", "0", "", "", "1000.0000"},
    {"a bit of everything", "5000", "300.10", "1200.55", "-100.00", "250.00", "121.00/10.00/1;60.50/0/1.5", "242.00/0/1", "3385.6000"},
    {"a foreign note", "800", "0", "0", "0", "0", "100.3333/0.0001/1.1667", "", "682.9410"},
    {"already over the limit", "100", "0", "150.00", "0", "0", "", "10.00/0/1", "-60.0000"},
};

TEST_F(Credit, AvailableCreditAndTheLimitQuestion)
{
    for (const TCreditCase& c : kCreditCases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each starts by emptying what the last one wrote, lines
        // before their headers. The customers stay and just the limit is set anew.
        for (const char* table : {"Efectos", "RemesasCobros", "AlbaranesVentasLin", "AlbaranesVentasCab", "DocumentosVentasLin",
                                  "DocumentosVentasCab"})
            conn->ExecuteDirect(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        Exec(QStringLiteral("UPDATE Clientes SET LimiteCredito = :L WHERE Codigo = 7"), {Variant(M(QString::fromLatin1(c.limit)))});
        // The remittance that bill 1 belongs to. It is dated at run time, so the case doesn't age
        // with the calendar.
        Exec(QStringLiteral("INSERT INTO RemesasCobros (Empresa, Numero, Estado, FechaDescuento) VALUES (1, 1, 1, :D)"),
             {QDateTime::currentDateTime()});
        // Situacion, cancelado and remesa decide where a bill counts: this one is cancelled but in
        // the remittance, the next is plainly open, and situations 2 and 3 are the credit notes
        // and the payments on account.
        Bill(1, 0, 1, QString::fromLatin1(c.circulating), 1);
        Bill(2, 0, 0, QString::fromLatin1(c.open));
        Bill(3, 2, 0, QString::fromLatin1(c.creditNotes));
        Bill(4, 3, 0, QString::fromLatin1(c.onAccount));
        Note(1, 0, QString::fromLatin1(c.notes));
        Order(2, 1, 0, QString::fromLatin1(c.orders));
        const Money available = M(QString::fromLatin1(c.available));

        TkxScriptedQuestions questions;
        TcCreditoDisponibleCliente credit(&owner, conn.get());
        EXPECT_EQ(credit.GetCreditoDisponible(7), available);
        // Up to the available credit nothing is asked; a cent more asks.
        if (available >= Money()) EXPECT_TRUE(Check(credit, 7, QString::fromLatin1(c.available)));
        EXPECT_TRUE(questions.Asked.isEmpty());
        // Holds for a negative credit too: with −60.00 available, an amount of −59.99 is already
        // too much and must ask.
        EXPECT_FALSE(Check(credit, 7, (available + M(QStringLiteral("0.01"))).ToSqlText()));
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].Caption, QStringLiteral("I R R E G U L A R I D A D E S"));
        EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtWarning);
        EXPECT_TRUE(questions.Asked[0].Message.startsWith(
            QStringLiteral("Cliente 7 (430000007)\r\nExcede el Límite de Crédito por un Importe de -")));
    }
}

TEST_F(Credit, TheLimitQuestionTextAndItsAnswers)
{
    TkxScriptedQuestions questions;
    TcCreditoDisponibleCliente credit(&owner, conn.get());
    // Without the right "go on" is shown disabled, and choosing it stops.
    questions.Answers = {2, 2};
    // SetUp gave a limit of 1000 and there are no documents, so 1000.01 exceeds it by exactly
    // 0.01. Answers are option positions counted from 0, so 2 is "go on".
    EXPECT_FALSE(Check(credit, 7, QStringLiteral("1000.01")));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message,
              QStringLiteral("Cliente 7 (430000007)\r\nExcede el Límite de Crédito por un Importe de -0,01"));
    EXPECT_EQ(questions.Asked[0].OptionTexts,
              (QStringList{QStringLiteral("Cancelar operación"), QStringLiteral("Ver estado económico"),
                           QStringLiteral("!Seguir con la operación")}));
    // A refusal isn't remembered: the same amount asks a second time.
    EXPECT_FALSE(Check(credit, 7, QStringLiteral("1000.01")));
    EXPECT_EQ(questions.Asked.size(), 2);
    // "Ver estado económico" opens the customer's economic state and stops.
    questions.Answers = {1};
    EXPECT_FALSE(Check(credit, 7, QStringLiteral("2000")));
    EXPECT_EQ(opened, QList<int>{7});
    // With the right the user may go on, and is not asked again about him.
    Session().UserRestrictedAreaAccess = true;
    questions.Answers = {2};
    // The component is the one built before the right was granted, so the right is read when the
    // question comes up.
    EXPECT_TRUE(Check(credit, 7, QStringLiteral("2000")));
    EXPECT_EQ(questions.Asked.last().OptionTexts.last(), QStringLiteral("Seguir con la operación"));
    const qsizetype asked = questions.Asked.size();
    EXPECT_TRUE(Check(credit, 7, QStringLiteral("99999")));
    EXPECT_EQ(questions.Asked.size(), asked);
    // Another customer, and the same after Reset, are checked again.
    questions.Answers = {-1};
    // An answer of −1 picks none of the three options and stops the operation, even with the
    // right.
    EXPECT_FALSE(Check(credit, 8, QStringLiteral("1000.01")));
    EXPECT_EQ(questions.Asked.size(), asked + 1);
    // Exactly the limit, so it passes without a question. The count after Reset confirms that
    // nothing was asked here.
    EXPECT_TRUE(Check(credit, 7, QStringLiteral("1000")));
    credit.Reset();
    questions.Answers = {0};
    // Reset drops the earlier "go on", so customer 7 is asked about again, and cancelling stops
    // even a user with the right.
    EXPECT_FALSE(Check(credit, 7, QStringLiteral("1000.01")));
    EXPECT_EQ(questions.Asked.size(), asked + 2);
}

TEST_F(Credit, UnpaidBillsAreAskedAboutOnTheFirstCheck)
{
    Bill(1, 1, 0, QStringLiteral("100"));
    // A limit of 0 means no limit, which leaves the unpaid bill as the one reason to ask.
    Exec(QStringLiteral("UPDATE Clientes SET LimiteCredito = 0 WHERE Codigo = 7"));
    TkxScriptedQuestions questions;
    TcCreditoDisponibleCliente credit(&owner, conn.get());
    questions.Answers = {0};
    // The amount of 1 plays no part: the unpaid bill alone raises the question.
    EXPECT_FALSE(Check(credit, 7, QStringLiteral("1")));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Caption, QStringLiteral("I M P A G A D O S"));
    EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtError);
    EXPECT_EQ(questions.Asked[0].Message,
              QStringLiteral("Cliente 7 (430000007)\r\ntiene efectos IMPAGADOS por un importe de 100,00"));
    // The customer is loaded: without a limit nothing more is asked.
    EXPECT_TRUE(Check(credit, 7, QStringLiteral("1")));
    EXPECT_EQ(questions.Asked.size(), 1);
    // After Reset the unpaid bills are asked about again; going on needs the right.
    credit.Reset();
    Session().UserRestrictedAreaAccess = true;
    questions.Answers = {2};
    EXPECT_TRUE(Check(credit, 7, QStringLiteral("1")));
    EXPECT_EQ(questions.Asked.size(), 2);
    // The counter-sale customer is never checked and has no credit.
    Exec(QStringLiteral("UPDATE Clientes SET Codigo = 5 WHERE Codigo = 8"));
    // The renamed row keeps its limit of 1000, which a million would exceed. Passing without a
    // question, and the zero credit below, therefore come from the counter-sale rule and not from
    // the stored limit.
    EXPECT_TRUE(Check(credit, 5, QStringLiteral("1000000")));
    EXPECT_EQ(credit.GetCreditoDisponible(5), Money());
    EXPECT_EQ(questions.Asked.size(), 2);
}

} // namespace
