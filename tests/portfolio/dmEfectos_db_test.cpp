// The bills' columns the accounting's postings write, once per backend: a
// database of the version before them gets them with the bills it holds
// kept (state 0, rate 1), and the bill component writes and reads them with
// their option texts. The component's portfolio (navigation, captions and
// links), the days to the due date, the IBAN check, the unpaid entry's
// refusal, the remittances' defaults, stamps and navigation, and what the
// audit trail says of a deleted bill or remittance.
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/qmAudit.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

// It has to be global, like QString itself, for GoogleTest to pick it up and print readable text
// when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds the table as it was at version 33, stores a bill in it and runs the upgrades over that
// row, then opens the component on the result. The checks therefore cover both the values given to
// old rows and the new columns in use.
TEST(Efectos, TheBillsGetThePostingColumnsAndKeepTheirRows)
{
    const TkxSession saved = Session();
    Session().CurrentCompany = 2;
    Session().AuditDataChanges = false;
    TkxTestDatabase db;
    {
        // The connection lives in an inner block, so that it and the component are gone before the
        // session is restored and the database object is destroyed.
        auto conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            // Only the framework's tables are created here, because Efectos must first exist in
            // its older form.
            CreateTables(c, FrameworkTables());
        });
        const TkxTableDecl& efectos = portfolio::Table(QStringLiteral("Efectos"));
        CreateTables(*conn, {TableAtVersion(efectos, 33)});
        // One date fills both FechaFra and FechaVto, since %1 appears twice. The bill belongs to
        // company 2, the session's current one.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Documento, Cuenta, ImportePdte, FechaFra, FechaVto) "
                                           "VALUES (2, 1, 'F-1', '43000001', 121.5, %1, %1)")
                                .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 10), QTime(0, 0)))));
        // The upgrades run in ascending order, each on the table the one before left. A later
        // version that adds columns the component uses has to join this list.
        for (const int version : {34, 44, 51})
            for (const QString& sql : UpgradeTableStatements(conn->Dialect(), efectos, version)) conn->ExecuteDirect(sql);

        std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
        ASSERT_TRUE(dc->SelectByPK(1));
        const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
        // Nothing has been written to these columns yet: 0 and 1.0 are what the upgrade gave the
        // existing row, while the invoice number and the means of payment stay null.
        EXPECT_EQ(f("Estado")->AsInteger(), 0);
        EXPECT_EQ(f("Cotizacion")->AsFloat(), 1.0);
        EXPECT_TRUE(f("FraContableNumero")->IsNull());
        EXPECT_TRUE(f("MedioCobroPago")->IsNull());

        // The posting of a sales invoice: its invoice and VAT-book invoice.
        dc->Edit();
        f("Factura")->SetAsString(QStringLiteral("A-2026-17"));
        f("TipoEfecto")->SetAsString(QStringLiteral("RECIBO"));
        f("Comentario")->SetAsString(QStringLiteral("Vto. 1/2"));
        f("FraContableEjercicio")->SetAsInteger(2026);
        f("FraContableLibro")->SetAsInteger(1);
        f("FraContableNumero")->SetAsInteger(44);
        f("Estado")->SetAsInteger(3);
        f("Situacion")->SetAsInteger(3);
        // Empty text must clear an option field: the row read below has <null> for it, not 0.
        f("MedioCobroPago")->SetText(QString());
        dc->Post();
        // Read by SQL, so the values are known to be in the table. Numero and Documento come from
        // the row stored before the upgrade and must be unchanged.
        EXPECT_EQ(KxQueryRows(*conn,
                              QStringLiteral("SELECT Numero, Documento, Factura, TipoEfecto, Comentario, "
                                             "FraContableEjercicio, FraContableLibro, FraContableNumero, Estado, "
                                             "MedioCobroPago FROM Efectos"),
                              true),
                  QStringList{"1|F-1|A-2026-17|RECIBO|Vto. 1/2|2026|1|44|3|<null>"});
        // The stored number is an option's value and DisplayText gives its text: 3 is
        // Contabilizado in Estado but A Cuenta in Situacion.
        EXPECT_EQ(f("Estado")->DisplayText(), QStringLiteral("Contabilizado"));
        EXPECT_EQ(f("Situacion")->DisplayText(), QStringLiteral("A Cuenta"));
        // The means of payment is set only to read its text; Cancel drops the change.
        dc->Edit();
        f("MedioCobroPago")->SetAsInteger(1);
        EXPECT_EQ(f("MedioCobroPago")->DisplayText(), QStringLiteral("Cheque"));
        dc->Cancel();
    }
    Session() = saved;
}

// A new bill: rate 1, agreed, a recurrent SEPA debit with the company's
// creditor suffix, stamped when created; every save stamps it again with
// the user, and the cancellation date follows Cancelado.
TEST(Efectos, ANewBillTakesItsDefaultsAndEverySaveItsStamps)
{
    const TkxSession saved = Session();
    // The active company's record is global like the session, so it is saved here and put back at
    // the end.
    const masters::TqzRegistroEmpresaActiva savedCompany = masters::RegistroEmpresaActiva();
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 9;
    Session().AuditDataChanges = false;
    // Must be set before Append, which is when the new bill takes the company's suffix.
    masters::RegistroEmpresaActiva().SEPA_Sufijo = QStringLiteral("017");
    TkxTestDatabase db;
    {
        auto conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, PortfolioTables());
        });
        std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
        const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
        // This test runs on the real clock. Going back one second leaves room for a stamp that
        // lost its milliseconds when stored.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        dc->SelectAll();
        dc->Append();
        // Checked before anything is typed or saved, so these values can only come from Append.
        EXPECT_EQ(f("Cotizacion")->AsFloat(), 1.0);
        EXPECT_EQ(f("Conforme")->AsInteger(), 1);
        EXPECT_EQ(f("SEPA_TipoMandato")->AsInteger(), 0);
        EXPECT_EQ(f("SEPA_TipoPago")->AsInteger(), 0);
        EXPECT_EQ(f("SEPA_TipoAdeudo")->AsString(), QStringLiteral("RCUR"));
        EXPECT_EQ(f("SEPA_Sufijo")->AsString(), QStringLiteral("017"));
        EXPECT_GE(f("FechaCreado")->AsDateTime(), before);
        EXPECT_GE(f("FechaActualizado")->AsDateTime(), before);
        // The five values from here to the due date are required; Post would refuse the bill
        // without them.
        f("Documento")->SetAsString(QStringLiteral("F-7"));
        f("Cuenta")->SetAsString(QStringLiteral("43000007"));
        f("ImportePdte")->SetAsCurrency(Money::FromInt(10));
        f("FechaFra")->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        f("FechaVto")->SetAsDateTime(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        // No cancellation date is given, so the one found after Post was set by the save.
        f("Cancelado")->SetAsInteger(1);
        dc->Post();
        EXPECT_EQ(f("Operador")->AsInteger(), 9);
        EXPECT_GE(f("FechaCancel")->AsDateTime(), before);
        // The exact moment is not known in advance, so the query only tells whether there is a
        // date: 0 means there is one, 1 that it is null.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Conforme, SEPA_TipoAdeudo, SEPA_Sufijo, Operador, "
                                                    "CASE WHEN FechaCancel IS NULL THEN 1 ELSE 0 END FROM Efectos"), true),
                  QStringList{QStringLiteral("1|RCUR|017|9|0")});

        // Back to pending: the cancellation date goes; a cancelled bill
        // keeps the date it was given.
        Session().CurrentUserNumber = 4;
        dc->Edit();
        f("Cancelado")->SetAsInteger(0);
        dc->Post();
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Operador, CASE WHEN FechaCancel IS NULL THEN 1 ELSE 0 END FROM Efectos"), true),
                  QStringList{QStringLiteral("4|1")});
        dc->Edit();
        // Cancelled again, this time with a date of its own: the save must keep 2 March and not
        // replace it with the current moment.
        f("Cancelado")->SetAsInteger(1);
        f("FechaCancel")->SetAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        dc->Post();
        EXPECT_EQ(f("FechaCancel")->AsDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    }
    masters::RegistroEmpresaActiva() = savedCompany;
    Session() = saved;
}

} // namespace

namespace {

// Bills and remittances of companies 1 and 2 on a database with the
// portfolio's tables, the clock fixed at 10 March 2026, 10:15.
class EfectosDatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 6;
        Session().AuditDataChanges = false;
        // Fixed before any component is created, so that each date taken from the clock in these
        // tests is known beforehand.
        SetCurrentDateTime(kAhora);
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, PortfolioTables());
        });
    }
    void TearDown() override
    {
        // The tests hold their components as locals, so those are already destroyed when the
        // connection closes here.
        conn.reset();
        // The clock is global too, and the fixed time must not reach the tests that follow.
        SetCurrentDateTime(QDateTime());
        Session() = saved;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }

    // The time of day matters: a column that takes only the date shows midnight, while a full
    // stamp shows 10:15.
    const QDateTime kAhora{QDate(2026, 3, 10), QTime(10, 15)};
    TkxSession saved;
    // Declared before conn, so that the connection is destroyed first.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// The navigation of a portfolio never shows a bill of the other one nor of
// another company.
TEST_F(EfectosDatos, NavigationStepsByNumberWithinThePortfolio)
{
    // In company 1, bills 1, 3 and 5 are collections and 2 and 4 payments. Company 2 has 6 and 7
    // beyond them, one in each portfolio, so a step past the end would find one if the company
    // were ignored.
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera) VALUES (1, 1, 0), (1, 2, 1), (1, 3, 0), (1, 4, 1), "
                        "(1, 5, 0), (2, 3, 1), (2, 6, 1), (2, 7, 0)"));
    struct Caso {
        TCartera cartera;
        // The directions are 0 for the first, 1 for the previous, 2 for the next and 3 for the
        // last.
        QList<std::pair<int, int>> pasos; // direction, bill shown afterwards (0: none found, the bill stays)
    };
    // Collections go 1, 3, 5, then find nothing and stay on 5, then back to 3, to the last, 5, and
    // back to 3. Payments also try to step back before their first bill, 2.
    const QList<Caso> casos = {
        {TCartera::Cobro, {{0, 1}, {2, 3}, {2, 5}, {2, 0}, {1, 3}, {3, 5}, {1, 3}}},
        {TCartera::Pago, {{0, 2}, {2, 4}, {2, 0}, {1, 2}, {1, 0}, {3, 4}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.cartera));
        // A new component for each portfolio, so that no position is carried over from the case
        // before.
        std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
        dc->SetTipoCartera(c.cartera);
        // The last bill found. A step that finds nothing must leave the component on it.
        int shown = 0;
        for (const auto& [direccion, efecto] : c.pasos) {
            EXPECT_EQ(dc->Navigate(direccion), efecto != 0) << direccion;
            if (efecto != 0) shown = efecto;
            EXPECT_EQ(dc->FieldByName(QStringLiteral("Numero"))->AsInteger(), shown) << direccion;
            EXPECT_EQ(dc->FieldByName(QStringLiteral("Cartera"))->AsInteger(), static_cast<int>(c.cartera));
        }
    }
}

// The portfolio gives the captions and links of the customer or supplier,
// the agent or buyer and the invoice finder.
TEST_F(EfectosDatos, ThePortfolioGivesItsCaptionsAndLinks)
{
    // Payments come first and collections second on the same component, so the second pass also
    // shows that changing the portfolio replaces the captions and links of the first.
    const struct {
        TCartera cartera;
        const char* codigo;
        const char* vendedor;
        bool lista;
        const char* facturas;
    } casos[] = {{TCartera::Pago, "Código Proveedor", "Comprador", false, "TqzPV401"},
                 {TCartera::Cobro, "Código Cliente", "Vendedor", true, "TqzVE401"}};
    std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
    const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        dc->SetTipoCartera(c.cartera);
        EXPECT_EQ(f("ClienteProveedor")->DisplayLabel(), QString::fromUtf8(c.codigo));
        EXPECT_EQ(f("VendedorComprador")->DisplayLabel(), QString::fromLatin1(c.vendedor));
        // Only whether a lookup list is set is compared: collections have one for the agent,
        // payments have none for the buyer.
        EXPECT_EQ(static_cast<bool>(GetFieldAnnex(f("VendedorComprador"))->LookupListClass), c.lista);
        EXPECT_EQ(GetFieldAnnex(f("Documento"))->LookupModule, QString::fromLatin1(c.facturas));
    }
    // A bill's options and read-only marks.
    EXPECT_EQ(GetFieldAnnex(f("Cartera"))->InputKind, 2);
    for (const char* name : {"Numero", "FechaCancel", "FechaCobroPago", "Seleccionado", "CancelacionAsientoNumero",
                             "ImpagoNuevoEfecto", "ImpagoAnteriorEfecto", "DiasVto", "Operador"})
        EXPECT_EQ(GetFieldAnnex(f(name))->InputKind, 1) << name;
    // What the user sees under the caption IBAN is the CCC field; the field actually named IBAN is
    // hidden.
    EXPECT_FALSE(f("IBAN")->Visible());
    EXPECT_EQ(f("CCC")->DisplayLabel(), QStringLiteral("IBAN"));
    // Here the option texts are themselves the stored values: a new bill holds RCUR as text, not a
    // position in the list.
    EXPECT_EQ(*GetFieldAnnex(f("SEPA_TipoAdeudo"))->GetOptions(), (QStringList{"FRST", "RCUR", "FNAL", "OOFF"}));
    // The options below need a record to be set on. It is cancelled at the end and never saved.
    dc->AppendRecord();
    const struct {
        const char* campo;
        int valor;
        const char* texto;
    } opciones[] = {{"Situacion", 3, "A Cuenta"},        {"MedioCobroPago", 3, "No se Cobra / Paga"},
                    {"SEPA_TipoMandato", 1, "B2B"},      {"SEPA_TipoPago", 1, "Único"},
                    {"Serie", 2, "B"},                   {"Estado", 2, "Remesado"}};
    for (const auto& o : opciones) {
        f(o.campo)->SetAsInteger(o.valor);
        // Read as UTF-8 because of the accent in Único.
        EXPECT_EQ(f(o.campo)->DisplayText(), QString::fromUtf8(o.texto)) << o.campo;
    }
    dc->Cancel();
}

// The days to the due date are worked out from today as each bill is
// read: none without a due date.
TEST_F(EfectosDatos, TheDaysToTheDueDateCountFromToday)
{
    // Whole days from 10 March 2026: 31 March gives 21 and 28 February gives -10. The clock stands
    // at 10:15 and the due dates at midnight, yet the same day gives 0, so the time of day does
    // not count.
    const struct {
        int numero;
        QDate vto;
        QString dias;
    } casos[] = {{1, QDate(2026, 3, 10), "0"},  {2, QDate(2026, 3, 31), "21"}, {3, QDate(2026, 2, 28), "-10"},
                 {4, QDate(2027, 3, 10), "365"}, {5, QDate(), "<null>"}};
    for (const auto& c : casos)
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, FechaVto) VALUES (1, %1, %2)")
                 .arg(c.numero)
                 .arg(c.vto.isValid() ? Fecha(c.vto) : QStringLiteral("NULL")));
    std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
    // Sorted by number, so that the values read line up with the cases, which are numbered 1 to 5.
    ASSERT_TRUE(dc->SelectAll(QStringLiteral("Numero")));
    QStringList dias;
    for (dc->First(); !dc->Eof(); dc->Next()) {
        TField* f = dc->FieldByName(QStringLiteral("DiasVto"));
        // A null is kept apart from 0, which means due today.
        dias << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
    }
    QStringList esperados;
    for (const auto& c : casos) esperados << c.dias;
    EXPECT_EQ(dias, esperados);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("DiasVto"))->DisplayLabel(), QStringLiteral("Dias para Vto."));
    // A day later the same bills are a day nearer.
    SetCurrentDateTime(kAhora.addDays(1));
    // The bill is selected again because the days are worked out on reading: from 11 to 31 March
    // there are 20.
    ASSERT_TRUE(dc->SelectByPK(Variant(2)));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("DiasVto"))->AsInteger(), 20);
}

// A bill needs its document, account, amount, invoice date and due date:
// a new one without any of them is refused, and so is a stored one whose
// value is taken away; a bill stored without them (an older database's) is
// still saved when another field changes.
TEST_F(EfectosDatos, ABillIsNotSavedWithoutItsRequiredValues)
{
    std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
    const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
    // Fills all five required fields. Each case then clears just one, so a refusal can only be due
    // to that one.
    const auto completar = [&] {
        f("Documento")->SetAsString(QStringLiteral("F-9"));
        f("Cuenta")->SetAsString(QStringLiteral("43000009"));
        f("ImportePdte")->SetAsCurrency(Money::FromInt(12));
        f("FechaFra")->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        f("FechaVto")->SetAsDateTime(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    };
    // titulo is the caption the message shows, which may differ from the column's name:
    // ImportePdte is reported as Importe.
    const struct {
        const char* campo;
        const char* titulo;
    } casos[] = {{"Documento", "Documento"},
                 {"Cuenta", "Cuenta"},
                 {"ImportePdte", "Importe"},
                 {"FechaFra", "Fecha Factura"},
                 {"FechaVto", "Fecha Vencimiento"}};
    dc->SelectAll();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        const QString esperado = QStringLiteral("El campo %1 debe tener un valor.").arg(QString::fromLatin1(c.titulo));
        dc->Append();
        completar();
        f(c.campo)->Clear();
        // A refusal jumps to the catch, where its text is compared; if Post returns, the line
        // after it records the failure.
        try {
            dc->Post();
            ADD_FAILURE() << "a new bill without the value was saved";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), esperado);
        }
        // The refused record is still being edited, so it is dropped before the next case appends
        // its own.
        dc->Cancel();
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos")), QStringList{QStringLiteral("0")});

    // A stored bill loses a value: refused.
    dc->Append();
    completar();
    dc->Post();
    // The number was not typed but assigned by Post; it is needed to find the bill again in each
    // case.
    const int numero = f("Numero")->AsInteger();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        // Reloading the bill brings back the value cleared in the previous case, so that again
        // only one is missing.
        ASSERT_TRUE(dc->SelectByPK(Variant(numero)));
        dc->Edit();
        f(c.campo)->Clear();
        EXPECT_THROW(dc->Post(), EDatabaseError);
        dc->Cancel();
    }

    // A bill stored without any of them is settled all the same.
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado) VALUES (1, 90, 0, 0)"));
    ASSERT_TRUE(dc->SelectByPK(Variant(90)));
    dc->Edit();
    f("Cancelado")->SetAsInteger(1);
    EXPECT_NO_THROW(dc->Post());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado FROM Efectos WHERE Numero = 90")), QStringList{QStringLiteral("1")});
}

// The IBAN check, and the refusal of a bill whose return unpaid was posted.
TEST_F(EfectosDatos, TheIBANCheckAndTheUnpaidEntryRefusal)
{
    // The two long ones differ only in their check digits. By the IBAN standard the country and
    // check digits move to the end, letters become numbers (E is 14, S is 28) and the whole modulo
    // 97 must be 1: with 68 it is 1, with 67 it is 0. An empty text is not valid.
    const struct {
        const char* iban;
        bool valido;
    } ibans[] = {{"ES6812345678061234567890", true}, {"ES6712345678061234567890", false}, {"", false}};
    for (const auto& i : ibans) EXPECT_EQ(TdcEfectos::ValidarIBAN(QString::fromLatin1(i.iban)), i.valido) << i.iban;

    // An entry number of 0 counts as no entry, just like null; only the bill with 57 is refused.
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, ImpagoAsientoNumero) VALUES (1, 1, 57), (1, 2, 0), (1, 3, NULL)"));
    std::unique_ptr<TdcEfectos> dc(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
    const struct {
        int numero;
        QString rechazo;
    } casos[] = {{1, QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: 57")}, {2, QString()}, {3, QString()}};
    for (const auto& c : casos) {
        ASSERT_TRUE(dc->SelectByPK(Variant(c.numero)));
        // Stays empty when the call returns normally, which is what bills 2 and 3 expect.
        QString rechazo;
        try {
            dc->ComprobarImpagado();
        } catch (const EStop& e) {
            rechazo = e.Message();
        }
        EXPECT_EQ(rechazo, c.rechazo) << c.numero;
    }
}

// A new remittance is presented today, of kind 0, with its bank date today
// + 3 (collections) or today (payments); every save stamps the update and
// the user; the navigation steps by number in text order within the
// company.
TEST_F(EfectosDatos, RemittancesTakeTheirDatesStampsAndTextOrder)
{
    // Both kinds of remittance go through the same steps; the case holds what differs: table, name
    // and value of the bank date, and texts of the first and last kind.
    struct Caso {
        const char* componente;
        const char* tabla;
        const char* fechaBanco;
        QDate banco;
        QString tipo0;
        int ultimo; // the last kind
        QString tipoUltimo;
    };
    const QList<Caso> casos = {
        {"TdcRemesasCobros", "RemesasCobros", "FechaDescuento", QDate(2026, 3, 13), QStringLiteral("SEPA CORE - XML (Norma 19.14)"), 8,
         QStringLiteral("OBSOLETA - Norma 58 (al descuento)")},
        {"TdcRemesasPagos", "RemesasPagos", "FechaPago", QDate(2026, 3, 10), QStringLiteral("Cheques/Pagares"), 1,
         QStringLiteral("Transferencias SEPA (Norma 34.14)")},
    };
    // Has to come before the components are created by name, which is how this test gets them.
    Library().Register();
    // Owner of both components. As a local it is destroyed when the test ends, before TearDown
    // closes their connection.
    QObject owner;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.componente);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.componente), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
        // Saved in an order that is neither numeric nor alphabetical. As text they sort 10, 9,
        // R-1, which is what the navigation has to follow.
        for (const char* numero : {"9", "R-1", "10"}) {
            dc->AppendRecord();
            EXPECT_EQ(f("Tipo")->AsInteger(), 0);
            EXPECT_EQ(f("Tipo")->DisplayText(), c.tipo0);
            // The remittance and bank dates are dates at midnight, while FechaCreada keeps the
            // time, 10:15.
            EXPECT_EQ(f("Fecha")->AsDateTime(), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
            EXPECT_EQ(f(c.fechaBanco)->AsDateTime(), QDateTime(c.banco, QTime(0, 0)));
            EXPECT_EQ(f("FechaCreada")->AsDateTime(), kAhora);
            f("Numero")->SetAsString(QString::fromLatin1(numero));
            f("Serie")->SetAsInteger(0);
            f("Banco")->SetAsString(QStringLiteral("B1"));
            dc->Post();
        }
        // The component still stands on the last remittance saved, number 10, so only that one is
        // changed.
        dc->Edit();
        f("Tipo")->SetAsInteger(c.ultimo);
        EXPECT_EQ(f("Tipo")->DisplayText(), c.tipoUltimo);
        Session().CurrentUserNumber = 9;
        // Two days later and with another user, so that the second save can be told from the
        // first.
        SetCurrentDateTime(kAhora.addDays(2));
        dc->Post();
        // Clock and user go back before the next case, whose new remittances are expected to have
        // today's dates and user 6.
        SetCurrentDateTime(kAhora);
        Session().CurrentUserNumber = 6;
        // Sorted by user first, which puts 10, saved again by user 9, last. The other two were
        // created and stamped at the same fixed moment, so their update is not later and gives 0.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Operador, CASE WHEN FechaActualizada > FechaCreada THEN 1 ELSE 0 END FROM %1 "
                                      "ORDER BY Operador, Numero")
                           .arg(QString::fromLatin1(c.tabla))),
                  (QStringList{"9|6|0", "R-1|6|0", "10|9|1"}));
        // As text, 5 falls between 10 and 9, so the first step forward would stop on it if the
        // company were ignored.
        Exec(QStringLiteral("INSERT INTO %1 (Empresa, Numero, Serie, Banco) VALUES (2, '5', 0, 'B1')").arg(QString::fromLatin1(c.tabla)));
        // From the first, 10, forward to 9 and R-1; the next step finds nothing and stays on R-1;
        // then back to 9 and to the last, R-1.
        const struct {
            int direccion;
            bool encontrado;
            const char* numero;
        } pasos[] = {{0, true, "10"}, {2, true, "9"}, {2, true, "R-1"}, {2, false, "R-1"}, {1, true, "9"}, {3, true, "R-1"}};
        for (const auto& p : pasos) {
            EXPECT_EQ(dc->Navigate(p.direccion), p.encontrado) << p.direccion;
            EXPECT_EQ(f("Numero")->AsString(), QString::fromLatin1(p.numero)) << p.direccion;
        }
    }
}

} // namespace

namespace {

// A deleted bill is described in the audit trail by its portfolio,
// document, instalment and account; a deleted remittance by its bank.
TEST_F(EfectosDatos, TheAuditDescribesADeletedBillAndRemittance)
{
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, NumeroVto, Cuenta, Nombre) "
                        "VALUES (1, 9, 1, 'C-9', 2, '40000001', 'Papelería Sol')"));
    Exec(QStringLiteral("INSERT INTO RemesasPagos (Empresa, Numero, Serie, Banco, Tipo) VALUES (1, 'P-4', 0, 'B1', 1)"));
    // The audit writer must exist before it is given its connection. Auditing is turned on only
    // after both.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    std::unique_ptr<TdcEfectos> efectos(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
    // The bill has Cartera 1, so the component is set to payments before selecting it.
    efectos->SetTipoCartera(TCartera::Pago);
    ASSERT_TRUE(efectos->SelectByPK(Variant(9)));
    efectos->Delete();
    std::unique_ptr<TdcRemesasPagos> remesas(CreateDataComponent<TdcRemesasPagos>(nullptr, conn.get()));
    ASSERT_TRUE(remesas->SelectByPK(Variant(QStringLiteral("P-4"))));
    remesas->Delete();
    // The writer holds a pointer to the fixture's connection, so it is withdrawn before TearDown
    // destroys that.
    AuditWriter()->SetConnection(nullptr);
    Session().AuditDataChanges = false;
    // The trail uses captions and option texts, not raw columns: Cartera 1 becomes Pago and
    // NumeroVto appears as Nº Vto. Text values are quoted. The bill's Nombre is not part of its
    // description.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TableName, Comment FROM _Audit ORDER BY TableName")),
              (QStringList{"Efectos|Cartera=Pago;Documento='C-9';Nº Vto.=2;Cuenta='40000001'", "RemesasPagos|Banco / Gestor='B1'"}));
}

} // namespace
