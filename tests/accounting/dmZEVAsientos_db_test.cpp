// The journal-entry tables on a real database, once per backend: the
// database derives Debe and Haber of a line from Importe and Signo (the
// program never writes them) and the upgrade of a version-33 database keeps
// its lines' balances; the header and line rules; the reconciliation links.
#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVConciliacion.h"

#include "framework/data/kxDialect.h"
#include "journalDatabase.h"

#include <QDateTime>
#include <QThread>

using namespace accounting;

namespace {

// Fixture for the entry tables. Most tests write through the dataset components, so that their
// rules and stamps run, and then read back with plain SQL through Columna, Rows or MoneyOf, so
// that the checks see what the database stored rather than what the component still holds in
// memory. Cabecera goes the other way and inserts by SQL, so its rows get none of the component's
// defaults or checks.
class Asientos : public JournalDatabase {
protected:
    // A line of entry 2024/1 posted through the component.
    std::unique_ptr<TdcZEVAsientosLin> NuevaLinea(int linea, const char* cuenta, const QString& signo, const char* importe)
    {
        // The record is returned still in insert state: the caller either posts it or passes it to
        // PostMessage to read the refusal, and may set more fields first.
        auto dc = Make<TdcZEVAsientosLin>();
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(2024);
        dc->FieldByName(QStringLiteral("Numero"))->SetAsInteger(1);
        dc->FieldByName(QStringLiteral("Linea"))->SetAsInteger(linea);
        // A null cuenta or a null signo leaves its field untouched, which is how the tests build a
        // line without an account or without a sign.
        if (cuenta) dc->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QString::fromLatin1(cuenta));
        if (!signo.isNull()) dc->FieldByName(QStringLiteral("Signo"))->SetAsString(signo);
        dc->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(M(importe));
        return dc;
    }
    // Looks the line up by company 1 and line number alone, without year or entry, so a test using
    // it must not repeat a line number within that company. The column name goes into the SQL as
    // it is.
    Money Columna(const char* column, int linea)
    {
        return MoneyOf(QStringLiteral("SELECT %1 FROM ZEVAsientosLin WHERE Empresa = 1 AND Linea = %2").arg(QLatin1String(column)).arg(linea));
    }
    // The company is a parameter so that a test can add headers that the component, working for
    // company 1, must not reach.
    void Cabecera(int empresa, int ejercicio, int numero)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo) VALUES (%1, %2, %3, 0, 1)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero));
    }
    QString Clave(TdcZEVAsientosCab& dc)
    {
        return QStringLiteral("%1/%2").arg(dc.FieldByName(QStringLiteral("Ejercicio"))->AsInteger()).arg(dc.FieldByName(QStringLiteral("Numero"))->AsInteger());
    }
};

TEST_F(Asientos, TheDatabaseDerivesDebitAndCreditFromAmountAndSign)
{
    // The amounts have one and four decimals on purpose: 100.0001 would show any rounding to cents
    // on the way to the derived column.
    auto debe = NuevaLinea(10000, "43000001", QStringLiteral("D"), "121.5");
    debe->Post();
    auto haber = NuevaLinea(20000, "70000001", QStringLiteral("H"), "100.0001");
    haber->Post();
    // The insert brings the values the database computed back.
    EXPECT_EQ(debe->FieldByName(QStringLiteral("Debe"))->AsCurrency(), M("121.5"));
    EXPECT_EQ(haber->FieldByName(QStringLiteral("Haber"))->AsCurrency(), M("100.0001"));
    // Both columns of each line are read again from the table, since the side that the sign does
    // not choose has to be 0 and not null or a copy of the amount.
    const struct {
        int linea;
        const char* debe;
        const char* haber;
    } expected[] = {{10000, "121.5", "0"}, {20000, "0", "100.0001"}};
    for (const auto& e : expected) {
        EXPECT_EQ(Columna("Debe", e.linea), M(e.debe)) << e.linea;
        EXPECT_EQ(Columna("Haber", e.linea), M(e.haber)) << e.linea;
    }
    // A change of side moves the amount.
    haber->Edit();
    // Only the sign is changed. Importe stays at 100.0001, so the move from Haber to Debe has to
    // come from the database deriving both columns again on update.
    haber->FieldByName(QStringLiteral("Signo"))->SetAsString(QStringLiteral("D"));
    haber->Post();
    EXPECT_EQ(Columna("Debe", 20000), M("100.0001"));
    EXPECT_EQ(Columna("Haber", 20000), Money());
    // Nobody writes them: the field refuses, and so does the database.
    haber->Edit();
    // The refusal comes from the field itself, before any save; the record is still in edit state
    // and is cancelled afterwards.
    EXPECT_ANY_THROW(haber->FieldByName(QStringLiteral("Debe"))->SetAsCurrency(M("5")));
    haber->Cancel();
    EXPECT_ANY_THROW(Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Debe = 5")));
}

TEST_F(Asientos, CalculatedSidesFollowTheSignWhileTheSwitchIsOn)
{
    NuevaLinea(10000, "70000001", QStringLiteral("H"), "100")->Post();
    auto dc = Make<TdcZEVAsientosLin>();
    EXPECT_TRUE(dc->CalcularDebeHaber());
    // The key is year, entry and line; the company is not part of what the caller passes.
    ASSERT_TRUE(dc->SelectByPK(VarArrayOf({Variant(2024), Variant(1), Variant(10000)})));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALDebe"))->AsCurrency(), Money());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALHaber"))->AsCurrency(), M("100"));
    // With the switch off the calculated fields are null, not 0, so a side that was not calculated
    // can be told from an empty one. The record is refreshed first so that the fields are read
    // after a new calculation.
    dc->SetCalcularDebeHaber(false);
    dc->Refresh();
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("CALDebe"))->IsNull());
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("CALHaber"))->IsNull());
}

// A version-33 database with lines of plain Debe and Haber: the upgrade to
// 34 gives each line Importe and Signo (a line of both sides a debit of
// Debe - Haber), the rows kept and the balances unchanged.
TEST_F(Asientos, TheUpgradeOfAVersion33DatabaseKeepsItsLines)
{
    // The fixture's table already has the current shape, so it is dropped and created again as
    // declared at version 33, to give the upgrade the old columns and rows to work on.
    Exec(QStringLiteral("DROP TABLE ZEVAsientosLin"));
    const TkxTableDecl& lin = Table(QStringLiteral("ZEVAsientosLin"));
    CreateTables(*conn, {TableAtVersion(lin, 33)});
    Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Debe, Haber) VALUES "
                        "(1, 2023, 7, 10000, '43000001', 121, 0), (1, 2023, 7, 20000, '70000001', 0, 100), "
                        "(1, 2023, 7, 30000, '47700001', 25.5, 4.5), (2, 2023, 7, 10000, '57000001', 0, 0)"));
    const QStringList statements = UpgradeTableStatements(conn->Dialect(), lin, 34);
    // The statements run in order inside one transaction, so an error in one of them does not
    // leave the table half upgraded.
    RunInTransaction(*conn, [&] {
        for (const QString& s : statements) conn->ExecuteDirect(s);
    });

    const struct {
        int empresa, linea;
        const char* signo;
        const char* importe;
        const char* debe;
        const char* haber;
    } expected[] = {{1, 10000, "D", "121", "121", "0"},
                    {1, 20000, "H", "100", "0", "100"},
                    {1, 30000, "D", "21", "21", "0"},
                    {2, 10000, "D", "0", "0", "0"}};
    for (const auto& e : expected) {
        const QString where = QStringLiteral(" FROM ZEVAsientosLin WHERE Empresa = %1 AND Linea = %2").arg(e.empresa).arg(e.linea);
        // The expected account is read from the same row, so this check fixes the sign and that
        // exactly one row matches; the account is not compared with a literal.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Signo, Cuenta") + where),
                  QStringList{QStringLiteral("%1|%2").arg(QLatin1String(e.signo),
                                                           Rows(QStringLiteral("SELECT Cuenta") + where).value(0))})
            << e.linea;
        EXPECT_EQ(MoneyOf(QStringLiteral("SELECT Importe") + where), M(e.importe)) << e.linea;
        EXPECT_EQ(MoneyOf(QStringLiteral("SELECT Debe") + where), M(e.debe)) << e.linea;
        EXPECT_EQ(MoneyOf(QStringLiteral("SELECT Haber") + where), M(e.haber)) << e.linea;
    }
    // New lines are derived as well, and the account index is back.
    Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Signo, Importe) VALUES (1, 2023, 8, 10000, 'H', 3)"));
    EXPECT_EQ(MoneyOf(QStringLiteral("SELECT Haber FROM ZEVAsientosLin WHERE Numero = 8")), M("3"));
    // Dropping the table took its indexes with it, so finding this one shows that the upgraded
    // table has it. The name is compared in lower case, and on PostgreSQL only in the current
    // schema, so that a table of the same name in another schema does not count.
    const QString index = QStringLiteral("ix_zevasientoslin_empresa_cuenta");
    const QString sql = conn->Dialect().Backend() == TkxBackend::SQLite
                            ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = '%1'")
                            : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND lower(indexname) = '%1'");
    EXPECT_EQ(Rows(sql.arg(index)), QStringList{"1"});
}

TEST_F(Asientos, NavigationCrossesYearsBothWaysInsideTheCompany)
{
    // The rows of company 2 are placed where a missing company filter would show: 2022/9 comes
    // before the first entry of company 1, and 2025/1 falls between 2024/2 and 2026/1.
    for (const auto& [empresa, ejercicio, numero] :
         std::initializer_list<std::tuple<int, int, int>>{{1, 2023, 5}, {1, 2023, 7}, {1, 2024, 2}, {1, 2026, 1}, {2, 2025, 1}, {2, 2022, 9}})
        Cabecera(empresa, ejercicio, numero);
    auto dc = Make<TdcZEVAsientosCab>();
    ASSERT_TRUE(dc->Navigate(0));
    EXPECT_EQ(Clave(*dc), QStringLiteral("2023/5"));
    // Directions as the steps use them: 0 goes to the first entry, 1 to the previous, 2 to the
    // next and 3 to the last. The order is by year and then number, so 2 from 2023/7 gives 2024/2.
    const struct {
        int direction;
        const char* after;
    } steps[] = {{2, "2023/7"}, {2, "2024/2"}, {2, "2026/1"}, {1, "2024/2"}, {1, "2023/7"}, {1, "2023/5"}, {3, "2026/1"}};
    for (const auto& s : steps) {
        ASSERT_TRUE(dc->Navigate(s.direction)) << s.after;
        EXPECT_EQ(Clave(*dc), QString::fromLatin1(s.after));
    }
    // A move past either end returns false and keeps the current record, so the caller still
    // stands on a valid entry.
    EXPECT_FALSE(dc->Navigate(2));
    EXPECT_EQ(Clave(*dc), QStringLiteral("2026/1"));
    dc->Navigate(0);
    EXPECT_FALSE(dc->Navigate(1));
    EXPECT_EQ(Clave(*dc), QStringLiteral("2023/5"));
}

TEST_F(Asientos, PeriodNinetyNineOnlyOnADraft)
{
    auto dc = Make<TdcZEVAsientosCab>();
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Estado"))->AsInteger(), 0);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CreadoPor"))->AsInteger(), 7);
    dc->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(2024);
    dc->FieldByName(QStringLiteral("Numero"))->SetAsInteger(5);
    dc->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2025, 1, 3), QTime()));
    dc->FieldByName(QStringLiteral("Mes"))->SetAsInteger(99);
    EXPECT_EQ(PostMessage(*dc), QString());
    // Months 0 and 13 are accepted on a posted entry (Estado 1) and 14 in neither state; 99
    // depends on Estado, which is why both fields are set before each save.
    const struct {
        int estado, mes;
        bool accepted;
    } cases[] = {{1, 99, false}, {1, 13, true}, {0, 13, true}, {0, 14, false}, {1, 14, false}, {1, 0, true}, {0, 99, true}};
    for (const auto& c : cases) {
        dc->Edit();
        dc->FieldByName(QStringLiteral("Estado"))->SetAsInteger(c.estado);
        dc->FieldByName(QStringLiteral("Mes"))->SetAsInteger(c.mes);
        const QString message = PostMessage(*dc);
        EXPECT_EQ(message, c.accepted ? QString() : QStringLiteral("Mes: Mes Asiento Incorrecto (Numero: 5)")) << c.estado << ' ' << c.mes;
        // A refused save leaves the record in edit state.
        if (!c.accepted) {
            EXPECT_EQ(dc->GetState(), TDataSetState::Edit);
            // Drops the refused values, so that the next case edits the last saved record.
            dc->Cancel();
        }
    }
}

TEST_F(Asientos, TheFirstSaveCopiesTheCreationStampsALaterOneTakesNow)
{
    auto dc = Make<TdcZEVAsientosCab>();
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(2024);
    dc->FieldByName(QStringLiteral("Numero"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime()));
    // A past time and user 3 differ from the clock and from the session's user 7, so the first
    // save can only pass by copying the creation stamps.
    const QDateTime creado(QDate(2024, 3, 1), QTime(9, 0));
    dc->FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(creado);
    dc->FieldByName(QStringLiteral("CreadoPor"))->SetAsInteger(3);
    dc->Post();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), creado);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ActualizadoPor"))->AsInteger(), 3);
    // The second of slack keeps the comparison true if the stored stamp is less precise than the
    // milliseconds of currentDateTime.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dc->Edit();
    dc->FieldByName(QStringLiteral("Justificante"))->SetAsInteger(12);
    dc->Post();
    EXPECT_GE(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), before);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ActualizadoPor"))->AsInteger(), 7);
}

TEST_F(Asientos, TheSignIsUpperCasedAndNeededOnlyWithAnAccount)
{
    // Without an account any sign saves.
    EXPECT_EQ(PostMessage(*NuevaLinea(10000, nullptr, QStringLiteral("X"), "1")), QString());
    EXPECT_EQ(PostMessage(*NuevaLinea(20000, nullptr, QString(), "1")), QString());
    // With one: "d" becomes "D"; anything else is refused.
    EXPECT_EQ(PostMessage(*NuevaLinea(30000, "43000001", QStringLiteral("d"), "1")), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Signo FROM ZEVAsientosLin WHERE Linea = 30000")), QStringList{"D"});
    EXPECT_EQ(Columna("Debe", 30000), M("1"));
    for (const QString& signo : {QStringLiteral("X"), QString()}) {
        auto dc = NuevaLinea(40000, "43000001", signo, "1");
        EXPECT_EQ(PostMessage(*dc), QStringLiteral("Signo: Signo Incorrecto (Linea: 40000)")) << signo.toStdString();
        EXPECT_EQ(dc->GetState(), TDataSetState::Insert);
    }
}

TEST_F(Asientos, TheAccountErrorIsClearedOnceTheAccountIsFilled)
{
    // The sign is given from the start because the second save has an account, and an account
    // needs a valid sign.
    auto dc = NuevaLinea(10000, nullptr, QStringLiteral("D"), "5");
    dc->FieldByName(QStringLiteral("CuentaError"))->SetAsString(QStringLiteral("43009999"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, CuentaError FROM ZEVAsientosLin")), QStringList{"<null>|43009999"});
    dc->Edit();
    dc->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("43009999"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, CuentaError FROM ZEVAsientosLin")), QStringList{"43009999|<null>"});
}

TEST_F(Asientos, TheInvoiceKeyNamesTheBookOfTheLinkedInvoice)
{
    auto dc = NuevaLinea(10000, "43000001", QStringLiteral("D"), "5");
    // Book is FacturaLibro - 1 for 1 and 2, and -1 for the other values tried. The key is still
    // built with -1, so an array alone does not mean that the book is known.
    const struct {
        int libro;
        int book;
    } cases[] = {{1, 0}, {2, 1}, {3, -1}, {4, -1}, {0, -1}};
    for (const auto& c : cases) {
        dc->FieldByName(QStringLiteral("FacturaLibro"))->SetAsInteger(c.libro);
        dc->FieldByName(QStringLiteral("FacturaNumero"))->SetAsInteger(77);
        EXPECT_EQ(dc->GetLibroFactura(), c.book) << c.libro;
        Variant key;
        dc->GetClaveFactura(key);
        ASSERT_TRUE(key.IsArray()) << c.libro;
        EXPECT_EQ(key, VarArrayOf({Variant(2024), Variant(c.book), Variant(77)})) << c.libro;
    }
    dc->FieldByName(QStringLiteral("FacturaNumero"))->Clear();
    // Starts with a value so that the check proves GetClaveFactura empties the key when there is
    // no invoice number, instead of leaving it as it was.
    Variant key = Variant(1);
    dc->GetClaveFactura(key);
    EXPECT_TRUE(key.IsEmpty());
}

TEST_F(Asientos, AnEntryLineKeepsItsReconciliationLinks)
{
    auto dc = Make<TdcBancosMovimientosConciliacion>();
    EXPECT_EQ(dc->GetPrimaryKeyFields(), QStringLiteral("NumOperacion;AsientoEjercicio;AsientoNumero;AsientoLinea"));
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("NumOperacion"))->SetAsInteger(31);
    dc->FieldByName(QStringLiteral("AsientoEjercicio"))->SetAsInteger(2024);
    dc->FieldByName(QStringLiteral("AsientoNumero"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("AsientoLinea"))->SetAsInteger(20000);
    dc->Post();
    // Empresa is read back as 1 although the test never sets it: the component fills it in, and
    // GetPrimaryKeyFields does not list it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, NumOperacion, AsientoEjercicio, AsientoNumero, AsientoLinea FROM BancosMovimientosConciliacion")),
              QStringList{"1|31|2024|1|20000"});
    // The same link twice is refused by the key.
    dc->AppendRecord();
    for (const auto& [name, value] : {std::pair{"NumOperacion", 31}, {"AsientoEjercicio", 2024}, {"AsientoNumero", 1}, {"AsientoLinea", 20000}})
        dc->FieldByName(QString::fromLatin1(name))->SetAsInteger(value);
    EXPECT_ANY_THROW(dc->Post());
}

} // namespace
