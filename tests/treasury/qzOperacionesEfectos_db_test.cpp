// The bill operations on a real database, once per backend: a receivable
// of 121.00 collected on 15 March at bank 1 and returned unpaid with 5.00
// of expenses (charged to the customer or not), a payable paid, a settled
// bill back to pending, the question before changing a remitted or settled
// bill, the refusals (a remitted bill, a settled one, no right to change
// bills) and what they leave, and the receipt on account. Entries, dates
// and amounts were worked out by hand from the rules.
#include "treasuryDatabase.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "sales/dmClientes.h"
#include "support/kxPostingChart.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestRows.h"
#include "treasury/pcEdicionEfectos.h"
#include "sales/salesContributions.h"
#include "treasury/qzOperacionesEfectos.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads sit in the global
// namespace, where the Qt string types live, and not in the unnamed one below. Without them a
// failed comparison would list a QString character by character; the quotes make an empty or
// space-padded value visible.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Brackets around every element show where one row ends and the next begins when two lists of rows
// differ. An empty list and a list holding one empty string both print as [].
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

// Builds an amount from decimal text, so no expected value passes through a double. The text must
// be a valid number, because the parse result is dereferenced directly.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Fills in just the bank and the date and leaves expenses, their account and the charge flag at
// the defaults of TImpagoEfecto. It serves the refusal tests, where those values play no part in
// the expected outcome.
treasury::TImpagoEfecto Impago(const QString& banco, const QDate& fecha)
{
    treasury::TImpagoEfecto impago;
    impago.Banco = banco;
    impago.Fecha = fecha;
    return impago;
}

// Gives each test one customer, one supplier, one bank and a posting chart, plus a single bills
// component that all operations work on. Tests act through that component inside EnTransaccion and
// then check the tables with separate SQL through De, Fecha and Lineas, so a value held just in
// the component's memory cannot pass for a stored one.
class OperacionesEfectos : public TreasuryDatabase {
protected:
    // The base class goes first because the inserts and the component need its open connection.
    // The component comes last, once the rows it will read exist.
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        // The fiscal name differs from the trade name on purpose: a bill named after the customer
        // must say "Bar Pepe", and taking the wrong column would show up in the receipt tests.
        Insert(QStringLiteral("Clientes"), {{"Codigo", 1},
                                            {"Nombre", QStringLiteral("Bar Pepe")},
                                            {"NombreFiscal", QStringLiteral("José Pérez S.L.")},
                                            {"CuentaContable", QStringLiteral("43000001")}});
        Insert(QStringLiteral("Proveedores"), {{"Codigo", 1},
                                               {"Nombre", QStringLiteral("Papelería Sol")},
                                               {"CuentaContable", QStringLiteral("40000001")}});
        Insert(QStringLiteral("Bancos"), {{"Codigo", QStringLiteral("1")},
                                          {"Nombre", QStringLiteral("Banco Uno")},
                                          {"CuentaContable", QStringLiteral("57200001")}});
        // The issued cash-basis book invoice F-1 of 100 + 21.
        Exec(QStringLiteral(
            "INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, "
            "Cuenta, ImporteFactura) VALUES (1, 2025, 1, 1, '2025-03-01', '2025-03-01', 'F-1', 7, '43000001', 121)"));
        // The VAT line matches its header: 21% of 100 is 21, and 100 + 21 gives the 121 of the
        // invoice. A bill of 121 linked to it therefore covers the invoice in full, and its
        // collection moves the whole 21.
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
                            "PorcRE, CuotaRE) VALUES (1, 2025, 1, 1, 10000, 100, 21, 21, 0, 0)"));
        // These six accounts are all the ones named in the entry lines the tests expect: customer,
        // supplier, bank, expenses and the two VAT accounts. A test that expects another account
        // has to add it here.
        KxAddPostingChart(*conn, 1, 2025,
                          {QStringLiteral("43000001"), QStringLiteral("40000001"), QStringLiteral("57200001"),
                           QStringLiteral("62600001"), QStringLiteral("47701001"), QStringLiteral("47700001")});
        efectos.reset(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
    }
    // The component holds a raw pointer to the connection, so it is destroyed before the base
    // class tears down. The ledger check sits in between, while the database is still there, and
    // so covers whatever entries any test of this fixture leaves behind.
    void TearDown() override
    {
        efectos.reset();
        EXPECT_EQ(HledgerRechaza(), QString());
        TreasuryDatabase::TearDown();
    }
    // A pending bill of customer 1 (cartera 0) or supplier 1 (cartera 1),
    // due 31 March 2025, by bank account; `factura` links it to the book
    // invoice F-1.
    void Efecto(int numero, int cartera, const char* importe, bool factura = false, const char* remesa = nullptr)
    {
        // The values are chosen to be told apart from defaults: NumeroVto is 2 where a new bill
        // gets 1, and FechaCobroPago is 2 March, a date no operation here is given. The invoice
        // link goes through the three FraContable columns and not through Documento, so bill 2
        // reads F-2 and still belongs to book invoice 1. Passing a remittance also sets Estado to
        // 2.
        Insert(QStringLiteral("Efectos"),
               {{"Numero", numero},
                {"Cartera", cartera},
                {"Cuenta", cartera == 0 ? QStringLiteral("43000001") : QStringLiteral("40000001")},
                {"ClienteProveedor", 1},
                {"Nombre", cartera == 0 ? QStringLiteral("Bar Pepe") : QStringLiteral("Papelería Sol")},
                {"Documento", QStringLiteral("F-%1").arg(numero)},
                {"Serie", 1},
                {"NumeroVto", 2},
                {"ImporteInicial", M(importe)},
                {"ImportePdte", M(importe)},
                {"FechaFra", QDateTime(QDate(2025, 3, 1), QTime())},
                {"FechaVto", QDateTime(QDate(2025, 3, 31), QTime())},
                {"FechaCobroPago", QDateTime(QDate(2025, 3, 2), QTime())},
                {"MedioCobroPago", 0},
                {"TipoEfecto", QStringLiteral("RECIBO")},
                {"FormaPago", QStringLiteral("30D")},
                {"Comentario", QStringLiteral("primer plazo")},
                {"Remesa", remesa ? Variant(QString::fromLatin1(remesa)) : Variant()},
                {"Estado", remesa ? 2 : 0},
                {"FraContableEjercicio", factura ? Variant(2025) : Variant()},
                {"FraContableLibro", factura ? Variant(1) : Variant()},
                {"FraContableNumero", factura ? Variant(1) : Variant()}});
    }
    // Loads the bill afresh, so changes made by direct SQL are picked up. It returns the same
    // component on every call: a reference from an earlier call now stands on the new bill. A bill
    // that is not found is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value, and the test then runs on.
    portfolio::TdcEfectos& Sobre(int numero, portfolio::TCartera cartera = portfolio::TCartera::Cobro)
    {
        efectos->SetTipoCartera(cartera);
        EXPECT_TRUE(efectos->SelectByPK(Variant(numero)));
        return *efectos;
    }
    // A column of a bill as stored, read apart from the components.
    QString De(int numero, const char* columnas)
    {
        // Several columns can be asked for at once, as in "Cancelado, Estado", and come back as
        // "1|3", with a null written <null>. Column names cannot be bound as parameters, so they
        // are put into the SQL text. A bill that does not exist gives an empty string.
        return Rows(QStringLiteral("SELECT %1 FROM Efectos WHERE Empresa = 1 AND Numero = %2")
                        .arg(QString::fromLatin1(columnas))
                        .arg(numero))
            .join(u';');
    }
    // Reads the value typed instead of as text, so that the comparison does not depend on how each
    // backend writes a date.
    QDateTime Fecha(int numero, const char* columna)
    {
        const QList<VariantList> filas = KxPreparedRows(
            *conn, QStringLiteral("SELECT %1 FROM Efectos WHERE Empresa = 1 AND Numero = :N").arg(QString::fromLatin1(columna)),
            {{QStringLiteral("N"), Variant(numero)}});
        // A null column and a missing bill both come back as the invalid QDateTime(). A test that
        // expects null should therefore know by other means that the bill is there.
        return filas.isEmpty() || filas.first().first().IsNull() ? QDateTime() : filas.first().first().ToDateTime();
    }
    // Returns one string per line of the entry, such as "57200001|D|121|Bar Pepe|F-1", with D for
    // debit and H for credit. The sort by Linea makes the order of the lines part of what the
    // tests check.
    QStringList Lineas(int ejercicio, int numero)
    {
        return Rows(QStringLiteral("SELECT Cuenta, Signo, Importe, Concepto, Documento FROM ZEVAsientosLin "
                                   "WHERE Empresa = 1 AND Ejercicio = %1 AND Numero = %2 ORDER BY Linea")
                        .arg(ejercicio)
                        .arg(numero));
    }
    // The work in one transaction, rolled back (its message returned) when
    // it throws.
    QString EnTransaccion(const std::function<void()>& work)
    {
        // An empty result means the work was committed. An exception with an empty message must
        // not look like that, so it is turned into "(silencio)", which is what the tests expect
        // when the user answers "No". Exceptions outside EkxBase are not caught here and fail the
        // test.
        try {
            RunInTransaction(*conn, work);
        } catch (const EkxBase& e) {
            return e.Message().isEmpty() ? QStringLiteral("(silencio)") : e.Message();
        }
        return QString();
    }
    // What an operation that is refused must leave as it was.
    QStringList Huella()
    {
        // The sum of the entry counters is included because a refused operation could use up an
        // entry number while leaving all the row counts unchanged. Bills are compared in full,
        // entries and VAT movements by count.
        return Rows(QStringLiteral("SELECT * FROM Efectos ORDER BY Empresa, Numero")) +
               Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZEVAsientosCab) AS c, (SELECT COUNT(*) FROM ZEVAsientosLin) AS l, "
                                   "(SELECT COUNT(*) FROM ZEVFacturasIVACaja) AS m, (SELECT SUM(ContadorAsientos) FROM ZEVEjercicios) AS n"));
    }

    // The fixture owns the component. The rules objects that tests build on it take a plain
    // pointer and are locals of the test body, so they are gone before TearDown destroys it.
    std::unique_ptr<portfolio::TdcEfectos> efectos;
};

// Collect a receivable of 121.00 on 15 March at bank 1.
TEST_F(OperacionesEfectos, CollectSettlesTheBillAndPostsItsEntry)
{
    // No book invoice is linked, so the entry has just the customer and bank lines and no VAT
    // pair.
    Efecto(1, 0, "121");
    int asiento = 0;
    // The entry number comes out through the captured variable. It starts at 0, so the check below
    // also catches an operation that ends without an error and without posting anything.
    ASSERT_EQ(EnTransaccion([&] { asiento = treasury::CobrarEfecto(*conn, Sobre(1), QStringLiteral("1"), QDate(2025, 3, 15)); }),
              QString());
    ASSERT_GT(asiento, 0);
    // The entry number is taken from the call instead of being fixed, which ties the link stored
    // in the bill to the entry actually returned. The entry's year, 2025, is that of the
    // collection date.
    EXPECT_EQ(De(1, "Cancelado, Estado, Banco, CancelacionAsientoEjercicio, CancelacionAsientoNumero").toStdString(),
              QStringLiteral("1|3|1|2025|%1").arg(asiento).toStdString());
    // Both dates become midnight of the day passed in, although the test clock stands at 1 April
    // 9:00 and the bill was inserted with 2 March. Compare the payable test, where FechaCancel
    // takes the clock instead.
    EXPECT_EQ(Fecha(1, "FechaCancel"), QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    EXPECT_EQ(Fecha(1, "FechaCobroPago"), QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    // The customer is credited and the bank debited with the same 121. The concept quotes the due
    // date, 31-03-25, not the day of collection.
    EXPECT_EQ(Lineas(2025, asiento), (QStringList{QStringLiteral("43000001|H|121|COBRO FACTURA VTO: 31-03-25|F-1"),
                                                  QStringLiteral("57200001|D|121|Bar Pepe|F-1")}));
    // The dates of the entry and of the bill are compared as text read from the same backend, so
    // the expected value needs no knowledge of that backend's date format.
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Fecha FROM ZEVAsientosCab WHERE Numero = %1").arg(asiento))),
              KxRowsText(Rows(QStringLiteral("SELECT FechaCobroPago FROM Efectos WHERE Numero = 1"))));
    // The component stays on the bill as stored.
    EXPECT_EQ(efectos->FieldByName(QStringLiteral("CancelacionAsientoNumero"))->AsInteger(), asiento);
}

// The bill is posted before the entry: the cash-basis VAT movement takes
// the collection's date, not the one the bill had.
TEST_F(OperacionesEfectos, CollectRecordsTheCashBasisVATOnTheCollectionDay)
{
    // Bill 2 is linked to book invoice 1, so its own document F-2 and the invoice's F-1 differ.
    // The entry lines below must carry F-2, the bill's.
    Efecto(2, 0, "121", true);
    int asiento = 0;
    ASSERT_EQ(EnTransaccion([&] { asiento = treasury::CobrarEfecto(*conn, Sobre(2), QStringLiteral("1"), QDate(2025, 3, 15)); }),
              QString());
    // The query has no filter, so the size check also proves that the collection wrote a single
    // movement in the whole table.
    const QList<VariantList> movimiento =
        KxPreparedRows(*conn, QStringLiteral("SELECT Fecha, IVA, Efecto FROM ZEVFacturasIVACaja"), {});
    ASSERT_EQ(movimiento.size(), 1);
    // 15 March is the date passed to the collection. Had the movement been written from the bill
    // as inserted, it would carry 2 March.
    EXPECT_EQ(movimiento.first().at(0).ToDateTime().date(), QDate(2025, 3, 15));
    EXPECT_EQ(movimiento.first().at(1).ToMoney(), M("21"));
    EXPECT_EQ(movimiento.first().at(2).ToInt(), 2);
    // The VAT moves from 47701001 to 47700001 between the customer and bank lines. The entry
    // balances: 21 + 121 debited and 121 + 21 credited, 142 on both sides.
    EXPECT_EQ(Lineas(2025, asiento), (QStringList{QStringLiteral("43000001|H|121|COBRO FACTURA VTO: 31-03-25|F-2"),
                                                  QStringLiteral("47701001|D|21|Bar Pepe|F-2"),
                                                  QStringLiteral("47700001|H|21|Bar Pepe|F-2"),
                                                  QStringLiteral("57200001|D|121|Bar Pepe|F-2")}));
}

// Pay a payable dated 15 March: FechaCancel is the moment of the operation
// (the program's clock, 1 April 2025 9:00), FechaCobroPago the date given.
TEST_F(OperacionesEfectos, PayStampsTheMomentAndKeepsTheDate)
{
    Efecto(3, 1, "242");
    int asiento = 0;
    ASSERT_EQ(EnTransaccion([&] {
                  // The portfolio has to be named here, because Sobre selects among receivables by
                  // default and bill 3 is a payable.
                  asiento = treasury::PagarEfecto(*conn, Sobre(3, portfolio::TCartera::Pago), QStringLiteral("1"),
                                                  QDate(2025, 3, 15));
              }),
              QString());
    ASSERT_GT(asiento, 0);
    EXPECT_EQ(Fecha(3, "FechaCancel"), QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    EXPECT_EQ(Fecha(3, "FechaCobroPago"), QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    EXPECT_EQ(De(3, "Cancelado, Estado, Banco, CancelacionAsientoNumero").toStdString(),
              QStringLiteral("1|3|1|%1").arg(asiento).toStdString());
    // The signs are the reverse of a collection: the supplier is debited and the bank credited,
    // both with 242.
    EXPECT_EQ(Lineas(2025, asiento), (QStringList{QStringLiteral("40000001|D|242|PAGO FACTURA VTO: 31-03-25|F-3"),
                                                  QStringLiteral("57200001|H|242|Papelería Sol|F-3")}));
}

// Return the collected bill unpaid with 5.00 of expenses, charged to the
// customer and not.
TEST_F(OperacionesEfectos, UnpaidReturnCreatesTheLinkedBill)
{
    // A case holds the charge flag, the amount of the bill that replaces the returned one, and the
    // full entry in line order. The amount is 121 + 5 = 126 when the customer bears the expenses
    // and 121 otherwise.
    struct Caso {
        const char* nombre;
        bool aCliente;
        const char* nuevoImporte;
        QStringList lineas;
    };
    // The two entries differ in one account, that of the 5.00 debit: 43000001 or 62600001. The
    // bank is credited with 121 and 5 on separate lines, so both entries balance at 126.
    const QList<Caso> casos = {
        {"expenses charged to the customer", true, "126",
         {QStringLiteral("43000001|D|121|IMPAGO FACTURA VTO: 31-03-25|F-1"), QStringLiteral("43000001|D|5|GASTOS IMPAGO: Bar Pepe|F-1"),
          QStringLiteral("57200001|H|121|IMPAGO: Bar Pepe|F-1"), QStringLiteral("57200001|H|5|IMPAGO: Bar Pepe|F-1")}},
        {"expenses to the expenses account", false, "121",
         {QStringLiteral("43000001|D|121|IMPAGO FACTURA VTO: 31-03-25|F-1"), QStringLiteral("62600001|D|5|GASTOS IMPAGO: Bar Pepe|F-1"),
          QStringLiteral("57200001|H|121|IMPAGO: Bar Pepe|F-1"), QStringLiteral("57200001|H|5|IMPAGO: Bar Pepe|F-1")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Clearing the table lets bill 1 be inserted again for the second case. The entries of the
        // first case stay, which is why the number of the return entry is read from the bill and
        // not written as a constant.
        Exec(QStringLiteral("DELETE FROM Efectos"));
        Efecto(1, 0, "121");
        // The bill has to be collected first, since returning a pending one is refused with
        // kEfectoNoCancelado.
        ASSERT_EQ(EnTransaccion([&] { treasury::CobrarEfecto(*conn, Sobre(1), QStringLiteral("1"), QDate(2025, 3, 15)); }),
                  QString());
        // Taken after the collection and before the return, so the later column comparison sees
        // the bill exactly as ImpagarEfecto found it.
        const QStringList antes = Rows(QStringLiteral("SELECT * FROM Efectos WHERE Numero = 1"));
        treasury::TImpagoEfecto impago;
        impago.Banco = QStringLiteral("1");
        impago.Fecha = QDate(2025, 3, 20);
        impago.Gastos = M("5");
        impago.CargarGastosCliente = caso.aCliente;
        // The expenses account is passed in both cases. When the customer is charged it must have
        // no effect, and the expected lines of that case do not contain it.
        impago.CuentaGastos = QStringLiteral("62600001");
        int nuevo = 0;
        ASSERT_EQ(EnTransaccion([&] { nuevo = treasury::ImpagarEfecto(*conn, Sobre(1), impago); }), QString());
        // With the table cleared, bill 1 is the sole existing bill, so the new one must have a
        // higher number.
        ASSERT_GT(nuevo, 1);
        // The routine leaves the component on the returned bill. Moving on to the new one is done
        // by the window's rules, as UnpaidActionLoadsTheNewBill checks.
        EXPECT_EQ(efectos->FieldByName(QStringLiteral("Numero"))->AsInteger(), 1);

        // The returned bill: its date, situation, entry and the new bill.
        const QString impagoAsiento = De(1, "ImpagoAsientoNumero");
        // Cancelado stays at 1: the return does not reopen the old bill. The claim on the customer
        // lives on in the new bill, which ImpagoNuevoEfecto points to.
        EXPECT_EQ(De(1, "Situacion, ImpagoAsientoEjercicio, ImpagoNuevoEfecto, Cancelado").toStdString(),
                  QStringLiteral("1|2025|%1|1").arg(nuevo).toStdString());
        EXPECT_EQ(Fecha(1, "FechaImpago"), QDateTime(QDate(2025, 3, 20), QTime(0, 0)));
        EXPECT_EQ(Lineas(2025, impagoAsiento.toInt()), caso.lineas);

        // The new bill: pending, unpaid, linked back, the amount (plus the
        // expenses when charged).
        EXPECT_EQ(De(nuevo, "Cancelado, Situacion, Estado, ImpagoAnteriorEfecto, ImpagoNuevoEfecto, Remesa").toStdString(),
                  "0|1|0|1|<null>|<null>");
        EXPECT_EQ(KxPreparedRows(*conn, QStringLiteral("SELECT ImportePdte FROM Efectos WHERE Numero = :N"),
                                 {{QStringLiteral("N"), Variant(nuevo)}})
                      .first()
                      .first()
                      .ToMoney(),
                  M(caso.nuevoImporte));
        // Every other stored column copied from the returned bill as it was
        // before the return (the new bill's life and its stamps aside).
        const QSet<QString> propios{
            QStringLiteral("Numero"), QStringLiteral("Cancelado"), QStringLiteral("FechaCancel"),
            QStringLiteral("CanceladoEnFactura"), QStringLiteral("Remesa"), QStringLiteral("FechaCobroPago"),
            QStringLiteral("FechaImpago"), QStringLiteral("MotivoImpago"), QStringLiteral("GastosImpago"),
            QStringLiteral("FechaReclamacion"), QStringLiteral("ModelReclamacion"), QStringLiteral("Estado"),
            QStringLiteral("Situacion"), QStringLiteral("CancelacionAsientoEjercicio"),
            QStringLiteral("CancelacionAsientoNumero"), QStringLiteral("ImpagoAsientoEjercicio"),
            QStringLiteral("ImpagoAsientoNumero"), QStringLiteral("ImpagoNuevoEfecto"),
            QStringLiteral("ImpagoAnteriorEfecto"), QStringLiteral("ImportePdte"), QStringLiteral("FechaActualizado"),
            QStringLiteral("Operador"), QStringLiteral("DiasVto")};
        // This query supplies the column names by position. The values come from Rows with the
        // same SELECT *, so index i means the same column in both.
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT * FROM Efectos WHERE Numero = %1").arg(nuevo));
        q.Open();
        // Splitting works as long as no stored text contains the separator "|", since one such
        // character would shift all later columns. Keep it out of the values that Efecto inserts.
        const QStringList valores = Rows(QStringLiteral("SELECT * FROM Efectos WHERE Numero = %1").arg(nuevo)).first().split(u'|');
        const QStringList originales = antes.first().split(u'|');
        int copiados = 0;
        for (int i = 0; i < q.Fields().size(); ++i) {
            const QString columna = q.Fields().at(i)->FieldName();
            // PostgreSQL names the columns in lower case.
            if (std::any_of(propios.cbegin(), propios.cend(),
                            [&](const QString& p) { return p.compare(columna, Qt::CaseInsensitive) == 0; }))
                continue;
            // value(i) returns an empty string beyond the end of the list, so a short row shows up
            // as a failed comparison and not as an out-of-range access.
            EXPECT_EQ(valores.value(i), originales.value(i)) << columna.toStdString();
            ++copiados;
        }
        // Guards against a loop that compares little or nothing, for example with an empty field
        // list, and would otherwise pass.
        EXPECT_GT(copiados, 20);
    }
}

// F9 on a pending remitted bill stops with the remittance's number and
// writes nothing; the routines refuse it too, and a settled bill.
TEST_F(OperacionesEfectos, RemittedOrSettledBillIsNotCollected)
{
    // Still pending, but in remittance R-25 and linked to the invoice: a collection that got
    // through would leave a VAT movement as well as an entry.
    Efecto(4, 0, "121", true, "R-25");
    Efecto(5, 0, "60");
    // The bill is settled by direct SQL, without going through the component, so it has a
    // settlement date but no entry.
    Exec(QStringLiteral("UPDATE Efectos SET Cancelado = 1, FechaCancel = '2025-03-10' WHERE Numero = 5"));
    const QStringList huella = Huella();
    const QString remesada = QStringLiteral("No es posible cancelar este Efecto porque esta en la Remesa: R-25");

    // While this object lives it records in Asked the questions put to the user and answers them
    // from Answers, which lets the test check both that a question appeared and how it was worded.
    TkxScriptedQuestions preguntas;
    treasury::TpcEdicionEfectos reglas(nullptr, conn.get(), efectos.get());
    int dialogos = 0;
    reglas.PedirCobroPago = [&](const QString&, QDate&, QString& banco) {
        ++dialogos;
        banco = QStringLiteral("1");
        return true;
    };
    Sobre(4);
    EXPECT_EQ(EnTransaccion([&] { reglas.Liquidar(); }), remesada);
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(EnTransaccion([&] { treasury::CobrarEfecto(*conn, Sobre(4), QStringLiteral("1"), QDate(2025, 3, 15)); }), remesada);
    EXPECT_EQ(EnTransaccion([&] { treasury::CobrarEfecto(*conn, Sobre(5), QStringLiteral("1"), QDate(2025, 3, 15)); }),
              treasury::kEfectoYaCancelado);
    // Bill 4 is both remitted and pending. For a return the answer is about its not being settled,
    // and the remittance is not mentioned.
    EXPECT_EQ(EnTransaccion([&] { treasury::ImpagarEfecto(*conn, Sobre(4), Impago(QStringLiteral("1"), QDate(2025, 3, 20))); }),
              treasury::kEfectoNoCancelado);
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    EXPECT_EQ(KxFirstDifference(huella, Huella()), "");
}

// F9's three cases on the window's rules: a pending bill collected after
// the dialog (asked again without a bank) and its entry opened; a settled
// bill with its entry offers it; a settled bill without entry back to
// pending after its one question, or, remitted, only informs.
TEST_F(OperacionesEfectos, SettleActionInItsThreeCases)
{
    Efecto(6, 0, "121");
    TkxScriptedQuestions preguntas;
    treasury::TpcEdicionEfectos reglas(nullptr, conn.get(), efectos.get());
    QStringList dialogos;
    QList<std::pair<int, int>> abiertos;
    // Notes what the rules propose before changing it, then accepts without a bank the first time
    // and with bank 1 the second. The second note therefore shows what the rules kept from the
    // first answer.
    reglas.PedirCobroPago = [&](const QString& titulo, QDate& fecha, QString& banco) {
        dialogos << titulo + u'|' + fecha.toString(Qt::ISODate) + u'|' + banco;
        fecha = QDate(2025, 3, 15);
        banco = dialogos.size() == 1 ? QString() : QStringLiteral("1");
        return true;
    };
    reglas.AbrirAsiento = [&](int ejercicio, int numero) { abiertos << std::make_pair(ejercicio, numero); };

    Sobre(6);
    // The caption follows the state of the loaded bill: a pending one offers "Cobrar / Cancelar",
    // and after the collection below the same action reads "Descancelar".
    EXPECT_EQ(reglas.EstadoAcciones().Liquidar, QStringLiteral("Cobrar / Cancelar"));
    EXPECT_FALSE(reglas.EstadoAcciones().Impagado);
    ASSERT_EQ(EnTransaccion([&] { reglas.Liquidar(); }), QString());
    // The first proposal is the clock's day, 1 April, with no bank. The second brings back the 15
    // March already entered, so the user does not lose it for having forgotten the bank.
    EXPECT_EQ(dialogos, (QStringList{QStringLiteral("Cobrar / Pagar Efecto: F-6|2025-04-01|"),
                                     QStringLiteral("Cobrar / Pagar Efecto: F-6|2025-03-15|")}));
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked.first().Message, treasury::kFaltaBancoCobro);
    const int asiento = De(6, "CancelacionAsientoNumero").toInt();
    ASSERT_GT(asiento, 0);
    EXPECT_EQ(abiertos, (QList<std::pair<int, int>>{{2025, asiento}}));
    EXPECT_EQ(reglas.EstadoAcciones().Liquidar, QStringLiteral("Descancelar"));
    EXPECT_TRUE(reglas.EstadoAcciones().Impagado);

    // Settled with its entry: the question; yes opens the entry, no does not.
    preguntas.Asked.clear();
    abiertos.clear();
    // Answers are used in order: the first Liquidar gets yes and opens the entry, the second gets
    // no. Two calls thus leave two questions and a single opened entry.
    preguntas.Answers = {mrYes, mrNo};
    ASSERT_EQ(EnTransaccion([&] { reglas.Liquidar(); }), QString());
    ASSERT_EQ(EnTransaccion([&] { reglas.Liquidar(); }), QString());
    ASSERT_EQ(preguntas.Asked.size(), 2);
    EXPECT_EQ(preguntas.Asked.first().Message, treasury::kEfectoConAsiento);
    EXPECT_EQ(abiertos, (QList<std::pair<int, int>>{{2025, asiento}}));

    // Settled by hand without entry: remitted only informs; else back to
    // pending after "Si", asked once.
    Exec(QStringLiteral("UPDATE Efectos SET CancelacionAsientoNumero = NULL, Remesa = 'R-3', Estado = 2 WHERE Numero = 6"));
    // The component still holds the row from before the direct update, so it is loaded again.
    // Without this the rules would decide on the old entry number.
    Sobre(6);
    preguntas.Asked.clear();
    ASSERT_EQ(EnTransaccion([&] { reglas.Liquidar(); }), QString());
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked.first().Message, treasury::kEfectoRemesadoSinAsiento);
    EXPECT_EQ(De(6, "Cancelado").toStdString(), "1");

    Exec(QStringLiteral("UPDATE Efectos SET Remesa = NULL, Estado = 3 WHERE Numero = 6"));
    Sobre(6);
    preguntas.Asked.clear();
    // This answer is the position of an option, not a modal result like the mrYes above: 1 is the
    // second option, the one that takes the bill back to pending.
    preguntas.Answers = {1};
    ASSERT_EQ(EnTransaccion([&] { reglas.Liquidar(); }), QString());
    // One question in total: changing a settled bill normally asks for confirmation as well, so
    // the rules must not let that second question appear on top of their own.
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked.first().Message,
              QStringLiteral("Efecto Contabilizado y Cancelado ¿Desea volverlo ha dejar como Pendiente?"));
    // Estado ends at 1, not at the 0 the bill was inserted with, and the settlement date is
    // cleared.
    EXPECT_EQ(De(6, "Cancelado, Estado, FechaCancel, Remesa").toStdString(), "0|1|<null>|<null>");
}

// "Impagado" through the window's rules: the dialog asked again without a
// bank, the entry opened and the new bill loaded.
TEST_F(OperacionesEfectos, UnpaidActionLoadsTheNewBill)
{
    Efecto(7, 0, "121");
    // Collected before the rules object exists, so that neither its questions nor an opened entry
    // mix with what the return is expected to produce.
    ASSERT_EQ(EnTransaccion([&] { treasury::CobrarEfecto(*conn, Sobre(7), QStringLiteral("1"), QDate(2025, 3, 15)); }), QString());
    TkxScriptedQuestions preguntas;
    treasury::TpcEdicionEfectos reglas(nullptr, conn.get(), efectos.get());
    QStringList titulos;
    // Works like the collection dialog of the previous test: it notes the proposed bank first,
    // then answers blank once and with bank 1 afterwards.
    reglas.PedirImpago = [&](const QString& titulo, treasury::TImpagoEfecto& impago) {
        titulos << titulo + u'|' + impago.Banco;
        impago.Banco = titulos.size() == 1 ? QString() : QStringLiteral("1");
        impago.Fecha = QDate(2025, 3, 20);
        impago.Gastos = M("5");
        impago.CargarGastosCliente = true;
        return true;
    };
    QList<std::pair<int, int>> abiertos;
    reglas.AbrirAsiento = [&](int ejercicio, int numero) { abiertos << std::make_pair(ejercicio, numero); };
    Sobre(7);
    ASSERT_EQ(EnTransaccion([&] { reglas.Impagar(); }), QString());
    // The first proposal already carries bank 1, where the bill was collected. The second shows
    // the blank that the first answer left.
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Impago del Efecto: F-7|1"), QStringLiteral("Impago del Efecto: F-7|")}));
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked.first().Message, treasury::kFaltaBancoImpago);
    // The new number is read from the stored bill 7 and then compared with the component, which
    // proves that the rules moved it from the old bill to the new one.
    const int nuevo = De(7, "ImpagoNuevoEfecto").toInt();
    EXPECT_EQ(efectos->FieldByName(QStringLiteral("Numero"))->AsInteger(), nuevo);
    EXPECT_EQ(efectos->FieldByName(QStringLiteral("ImportePdte"))->AsCurrency(), M("126"));
    EXPECT_EQ(abiertos, (QList<std::pair<int, int>>{{2025, De(7, "ImpagoAsientoNumero").toInt()}}));
    // The new bill is pending: "Impagado" no longer applies.
    EXPECT_FALSE(reglas.EstadoAcciones().Impagado);
}

// Without the right to change bills, F9, "Impagado", "Descancelar" and the
// routines are refused before any question or dialog, and write nothing.
TEST_F(OperacionesEfectos, NoRightToChangeBillsRefusesEveryOperation)
{
    // One pending and one settled bill are needed, because the settle action takes a different
    // path for each and the return applies to a settled one.
    Efecto(8, 0, "121");
    Efecto(9, 0, "60");
    Exec(QStringLiteral("UPDATE Efectos SET Cancelado = 1, FechaCancel = '2025-03-10', Estado = 3 WHERE Numero = 9"));
    const QStringList huella = Huella();
    TkxScriptedQuestions preguntas;
    treasury::TpcEdicionEfectos reglas(nullptr, conn.get(), efectos.get());
    int dialogos = 0;
    reglas.PedirCobroPago = [&](const QString&, QDate&, QString& banco) {
        ++dialogos;
        banco = QStringLiteral("1");
        return true;
    };
    reglas.PedirImpago = [&](const QString&, treasury::TImpagoEfecto& impago) {
        ++dialogos;
        impago.Banco = QStringLiteral("1");
        return true;
    };
    // A read-only dataset is how the operations learn that the user may not change bills. It is
    // set after the rows are in place and stays on for the rest of the test; loading bills still
    // works.
    efectos->DataSet()->SetReadOnly(true);
    // Every attempt positions the component itself, as the previous one may have left it on the
    // other bill. PagarEfecto is given bill 8, a receivable, and must still answer with the
    // permission message.
    const std::function<void()> intentos[] = {
        [&] { Sobre(8); reglas.Liquidar(); },
        [&] { Sobre(9); reglas.Liquidar(); },
        [&] { Sobre(9); reglas.Impagar(); },
        [&] { treasury::DejarEfectoPendiente(Sobre(9)); },
        [&] { treasury::CobrarEfecto(*conn, Sobre(8), QStringLiteral("1"), QDate(2025, 3, 15)); },
        [&] { treasury::PagarEfecto(*conn, Sobre(8), QStringLiteral("1"), QDate(2025, 3, 15)); },
        [&] { treasury::ImpagarEfecto(*conn, Sobre(9), Impago(QStringLiteral("1"), QDate(2025, 3, 20))); },
    };
    // Each attempt runs in its own transaction and must fail with the same text, whichever route
    // it takes.
    for (const auto& intento : intentos) EXPECT_EQ(EnTransaccion(intento), kxNoPermissionMessage);
    EXPECT_EQ(dialogos, 0);
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    EXPECT_EQ(KxFirstDifference(huella, Huella()), "");
}

// The question before changing a bill, by state and settlement, and the
// edit it guards; a pending bill not remitted asks nothing.
TEST_F(OperacionesEfectos, ChangingARemittedOrSettledBillAsksFirst)
{
    struct Caso {
        int cancelado;
        int estado;
        const char* pregunta; // nullptr: none
    };
    // Estado 2 gives "Remesado" and 3 gives "Contabilizado"; Cancelado adds its own word, so 1
    // with 2 reads "Remesado y Cancelado". States 0 and 1 ask nothing while the bill is pending.
    const Caso casos[] = {
        {0, 0, nullptr},
        {0, 1, nullptr},
        {0, 2, "Efecto Remesado ¿Desea Modificarlo?"},
        {0, 3, "Efecto Contabilizado ¿Desea Modificarlo?"},
        {1, 1, "Efecto Cancelado ¿Desea Modificarlo?"},
        {1, 2, "Efecto Remesado y Cancelado ¿Desea Modificarlo?"},
    };
    Efecto(10, 0, "121");
    // No method of this object is called in the test. Building it on the component is enough for
    // its question to appear when the bill is edited directly.
    treasury::TpcEdicionEfectos reglas(nullptr, conn.get(), efectos.get());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.cancelado << '/' << caso.estado);
        for (int respuesta : {0, 1}) {
            // Every round starts from the comment 'x', since a round answered with "Si" has
            // changed it. Sobre must follow to load the restored row.
            Exec(QStringLiteral("UPDATE Efectos SET Cancelado = %1, Estado = %2, Comentario = 'x' WHERE Numero = 10")
                     .arg(caso.cancelado)
                     .arg(caso.estado));
            Sobre(10);
            TkxScriptedQuestions preguntas;
            preguntas.Answers = {respuesta};
            // Answering "No" ends the edit with an exception that has no message, so the
            // transaction is rolled back and the result is "(silencio)".
            const QString error = EnTransaccion([&] {
                efectos->Edit();
                efectos->FieldByName(QStringLiteral("Comentario"))->SetAsString(QStringLiteral("cambiado"));
                efectos->Post();
            });
            // With no question the answer has no influence, so one round is enough and the second
            // is skipped.
            if (!caso.pregunta) {
                EXPECT_TRUE(preguntas.Asked.isEmpty());
                EXPECT_EQ(De(10, "Comentario").toStdString(), "cambiado");
                break;
            }
            ASSERT_EQ(preguntas.Asked.size(), 1);
            EXPECT_EQ(preguntas.Asked.first().Message.toStdString(), caso.pregunta);
            EXPECT_EQ(preguntas.Asked.first().Caption, QStringLiteral("Efecto : F-10"));
            EXPECT_EQ(preguntas.Asked.first().OptionTexts, (QStringList{QStringLiteral("No"), QStringLiteral("Si")}));
            // "No" is the preselected option, so accepting the question without reading it leaves
            // the bill unchanged.
            EXPECT_EQ(preguntas.Asked.first().OptionIndex, 0);
            EXPECT_EQ(error, respuesta == 1 ? QString() : QStringLiteral("(silencio)"));
            EXPECT_EQ(De(10, "Comentario").toStdString(), respuesta == 1 ? "cambiado" : "x");
        }
    }
}

// The window's checks before every post: the signs of a credit ("Abono"),
// and FechaCancel today without time when settled by hand, cleared when
// pending again; a new bill's values.
TEST_F(OperacionesEfectos, WindowChecksBeforePost)
{
    treasury::TpcEdicionEfectos reglas(nullptr, conn.get(), efectos.get());
    efectos->SetTipoCartera(portfolio::TCartera::Cobro);
    // No bill has number -1, so this readies the component with no row before the appends. Sobre
    // cannot be used for it, because it expects to find the bill.
    efectos->SelectByPK(Variant(-1));
    struct Caso {
        const char* importe;
        int situacion;
        QString error;
    };
    const QString debeSerAbono = QStringLiteral("El campo situación debe ser Abono si el importe es negativo");
    const QString debeSerNegativo = QStringLiteral("El Importe debe ser negativo si la situación es Abono");
    // Situation 2 is the credit. Zero does not count as negative, so 0 with 2 is refused, and
    // -0.50 checks that an amount between -1 and 0 is not rounded away before its sign is tested.
    const Caso casos[] = {
        {"-0.50", 2, QString()}, {"0", 2, debeSerNegativo}, {"10", 2, debeSerNegativo},
        {"-0.50", 0, debeSerAbono}, {"-0.50", 1, debeSerAbono}, {"-0.50", 3, debeSerAbono}, {"10", 0, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.importe << " situacion " << caso.situacion);
        const QString error = EnTransaccion([&] {
            efectos->AppendRecord();
            efectos->FieldByName(QStringLiteral("Documento"))->SetAsString(QStringLiteral("F-1"));
            efectos->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("43000001"));
            efectos->FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(M(caso.importe));
            efectos->FieldByName(QStringLiteral("Situacion"))->SetAsInteger(caso.situacion);
            efectos->Post();
        });
        EXPECT_EQ(error, caso.error);
        // The rollback undoes the database but not the component, which is still on the refused
        // record. Cancel drops it so that the next case can append.
        if (!error.isEmpty()) efectos->Cancel();
    }
    // The new bill's values (the clock is on 1 April 2025 9:00).
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT DISTINCT NumeroVto, Serie, Cancelado FROM Efectos"))), "1|1|0");
    // Two of the seven cases are accepted, -0.50 as a credit and 10 with situation 0, and just
    // those leave a row. The highest number picks one of them for the checks that follow.
    const int numero = KxPreparedRows(*conn, QStringLiteral("SELECT MAX(Numero) FROM Efectos"), {}).first().first().ToInt();
    EXPECT_EQ(Fecha(numero, "FechaFra"), QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
    EXPECT_EQ(Fecha(numero, "FechaVto"), QDateTime(QDate(2025, 4, 1), QTime(0, 0)));

    // Settled by hand: today without time; pending again: cleared.
    Sobre(numero);
    TkxScriptedQuestions preguntas;
    // The answer is meant for the second edit below, which changes a bill already settled. The
    // first edit starts from a pending bill, which asks nothing.
    preguntas.Answers = {1};
    ASSERT_EQ(EnTransaccion([&] {
                  efectos->Edit();
                  efectos->FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(1);
                  efectos->Post();
              }),
              QString());
    // Midnight, although the clock stands at 9:00: settling by hand stores the day without the
    // time, unlike paying through PagarEfecto.
    EXPECT_EQ(Fecha(numero, "FechaCancel"), QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
    ASSERT_EQ(EnTransaccion([&] {
                  efectos->Edit();
                  efectos->FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(0);
                  efectos->Post();
              }),
              QString());
    EXPECT_EQ(Fecha(numero, "FechaCancel"), QDateTime());
}

// The account typed into a new bill fills it from the chart, the customer
// of that ledger account and its default payment account (or the
// account's own bank data without one); a 20-digit account code typed
// becomes its IBAN with the BIC of its bank; an invalid IBAN asks first.
TEST_F(OperacionesEfectos, AccountAndBankAccountFillTheBill)
{
    // Sets the length to which a typed account is filled: the dot stands for the zeros, so "43.9"
    // becomes 43000009 and "43.10" becomes 43000010, both of eight digits.
    masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
    const QDateTime firmaCuenta(QDate(2024, 5, 6), QTime()), firmaPago(QDate(2024, 9, 10), QTime());
    // Both accounts get the same bank data. Customer 9 also has a payment account below, which
    // must win, while customer 10 has none and falls back to these values.
    for (const auto& [cuenta, titulo] : {std::pair{"43000009", "Cliente Nueve"}, std::pair{"43000010", "Cliente Diez"}})
        Insert(QStringLiteral("ZEVCuentas"), {{"Cuenta", QString::fromLatin1(cuenta)},
                                              {"Titulo", QString::fromLatin1(titulo)},
                                              {"CuentaBanco", QStringLiteral("ES1000000000000000000001")},
                                              {"Swift", QStringLiteral("CTAAESMMXXX")},
                                              {"SEPA_TipoMandato", 0},
                                              {"SEPA_ReferenciaMandato", QStringLiteral("REF-CTA")},
                                              {"SEPA_FechaFirmaMandato", firmaCuenta},
                                              {"SEPA_Sufijo", QStringLiteral("000")}});
    Insert(QStringLiteral("Clientes"), {{"Codigo", 9}, {"Nombre", QStringLiteral("Nueve")}, {"CuentaContable", QStringLiteral("43000009")},
                                        {"CtaPago", QStringLiteral("P1")}});
    Insert(QStringLiteral("Clientes"), {{"Codigo", 10}, {"Nombre", QStringLiteral("Diez")}, {"CuentaContable", QStringLiteral("43000010")}});
    // Every value differs from its counterpart in the ledger account, including the signature
    // date, so a single field taken from the wrong source is noticed.
    Insert(QStringLiteral("ClientesCtaPago"), {{"Cliente", 9},
                                               {"Codigo", QStringLiteral("P1")},
                                               {"NumeroCuenta", QStringLiteral("ES6812345678061234567890")},
                                               {"Swift", QStringLiteral("PAGOESMMXXX")},
                                               {"SEPA_TipoMandato", 1},
                                               {"SEPA_ReferenciaMandato", QStringLiteral("REF-9")},
                                               {"SEPA_FechaFirmaMandato", firmaPago},
                                               {"SEPA_Sufijo", QStringLiteral("001")}});
    // Bank 1234 is the one with a BIC here. The code 9999 used further down has none.
    Exec(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs, Nombre) VALUES ('TESTESMMXXX', '1234', 'Banco de Prueba')"));

    treasury::TpcEdicionEfectos reglas(nullptr, conn.get(), efectos.get());
    efectos->SetTipoCartera(portfolio::TCartera::Cobro);
    efectos->SelectByPK(Variant(-1));
    efectos->AppendRecord();
    const auto f = [&](const char* campo) { return efectos->FieldByName(QString::fromLatin1(campo)); };
    const auto valores = [&] {
        QStringList v;
        for (const char* campo : {"Cuenta", "Nombre", "ClienteProveedor", "CCC", "Swift", "SEPA_TipoMandato", "SEPA_ReferenciaMandato",
                                  "SEPA_Sufijo"})
            v << f(campo)->AsString();
        return v.join(u'|').toStdString();
    };
    TkxScriptedQuestions preguntas;
    // SetText acts as if the user had typed the value, which is what triggers the filling. The
    // lines below change Swift with SetAsString, where no such reaction is wanted.
    f("Cuenta")->SetText(QStringLiteral("43.9"));
    EXPECT_EQ(valores(), "43000009|Cliente Nueve|9|ES6812345678061234567890|PAGOESMMXXX|1|REF-9|001");
    EXPECT_EQ(f("SEPA_FechaFirmaMandato")->AsDateTime(), firmaPago);
    // Typing another account over the first must replace all the filled fields: nothing of
    // customer 9 or of his payment account may remain.
    f("Cuenta")->SetText(QStringLiteral("43.10"));
    EXPECT_EQ(valores(), "43000010|Cliente Diez|10|ES1000000000000000000001|CTAAESMMXXX|0|REF-CTA|000");
    EXPECT_EQ(f("SEPA_FechaFirmaMandato")->AsDateTime(), firmaCuenta);
    // The text expands to 43000077, which is not in the chart. It is refused with an exception and
    // without a question.
    EXPECT_THROW(f("Cuenta")->SetText(QStringLiteral("43.77")), EkxBase);
    EXPECT_TRUE(preguntas.Asked.isEmpty());

    // The account code becomes its IBAN; its bank's BIC.
    f("CCC")->SetText(QStringLiteral(" 12345678061234567890 "));
    // The spaces are trimmed and the check digits worked out: the 20 digits followed by 142800
    // (E=14, S=28, 00) leave 30 when divided by 97, and 98 - 30 = 68.
    EXPECT_EQ(f("CCC")->AsString(), QStringLiteral("ES6812345678061234567890"));
    // The first four digits of the account, 1234, are the bank code that finds this BIC. It
    // replaces the one left over from the ledger account.
    EXPECT_EQ(f("Swift")->AsString(), QStringLiteral("TESTESMMXXX"));
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    // Not an IBAN: asked, kept on OK; a Spanish one of a bank without BIC
    // clears the BIC; another country's keeps it.
    preguntas.Answers = {mrOk, mrOk};
    // The check digits 00 are wrong, hence the question. The bank code 9999 is still read from the
    // accepted text, and as it has no BIC the old one is cleared.
    f("CCC")->SetText(QStringLiteral("ES0099990000000000000000"));
    EXPECT_EQ(f("Swift")->AsString(), QString());
    // Puts a BIC in place again, as the previous step cleared it; otherwise the French case could
    // not show that it is kept.
    f("Swift")->SetAsString(QStringLiteral("OTROFRPPXXX"));
    f("CCC")->SetText(QStringLiteral("FR12"));
    EXPECT_EQ(f("CCC")->AsString(), QStringLiteral("FR12"));
    EXPECT_EQ(f("Swift")->AsString(), QStringLiteral("OTROFRPPXXX"));
    ASSERT_EQ(preguntas.Asked.size(), 2);
    EXPECT_TRUE(preguntas.Asked.first().Message.endsWith(QStringLiteral(": Valor Incorrecto")));
    efectos->Cancel();
}

// The receipt on account of a delivery note: the question, the new bill
// the window is given, and the number kept; an existing one opened, and
// forgotten when deleted there.
TEST_F(OperacionesEfectos, ReceiptOnAccount)
{
    std::unique_ptr<sales::TdcClientes> clientes(CreateDataComponent<sales::TdcClientes>(nullptr, conn.get()));
    ASSERT_TRUE(clientes->SelectByPK(Variant(1)));
    struct Llamada {
        int numero;
        bool nuevo;
    };
    QList<Llamada> llamadas;
    treasury::TVentanaEfecto respuesta;
    // The hook is global and this lambda refers to local variables, so it has to be removed before
    // the test ends. An empty alAnadir marks the opening of an existing bill.
    treasury::MostrarEfectoACobrarHook() = [&](int numero, const std::function<void(portfolio::TdcEfectos&)>& alAnadir) {
        llamadas << Llamada{numero, bool(alAnadir)};
        // Plays the part of the window and its user: the record is appended first, alAnadir then
        // fills it with the document's data, the amount is typed and the bill saved. The number
        // assigned goes back in the answer.
        if (numero == 0 && respuesta.Guardado) {
            portfolio::TdcEfectos& ventana = *efectos;
            ventana.SelectByPK(Variant(-1));
            ventana.AppendRecord();
            alAnadir(ventana);
            ventana.FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(M("50"));
            ventana.Post();
            respuesta.Numero = ventana.FieldByName(QStringLiteral("Numero"))->AsInteger();
        }
        return respuesta;
    };
    const QDate fecha(2025, 3, 12);
    {
        // "&No", then "&Si" with the window closed unsaved: nothing.
        TkxScriptedQuestions preguntas;
        // Here 0 is "&Si" and 1 is "&No", the reverse of the question before changing a bill. The
        // first call therefore stops at the question and the second reaches the window.
        preguntas.Answers = {1, 0};
        int numero = 0;
        treasury::ReciboACuenta(QStringLiteral("Albarán"), numero, QStringLiteral("43000001"), *clientes, fecha, QStringLiteral("A-7"));
        treasury::ReciboACuenta(QStringLiteral("Albarán"), numero, QStringLiteral("43000001"), *clientes, fecha, QStringLiteral("A-7"));
        EXPECT_EQ(numero, 0);
        ASSERT_EQ(preguntas.Asked.size(), 2);
        EXPECT_EQ(preguntas.Asked.first().Message, QStringLiteral("¿Desea crear un Recibo a Cuenta?"));
        EXPECT_EQ(preguntas.Asked.first().Caption, QStringLiteral("Recibo a Cuenta"));
        EXPECT_EQ(preguntas.Asked.first().OptionTexts, (QStringList{QStringLiteral("&Si"), QStringLiteral("&No")}));
        EXPECT_EQ(preguntas.Asked.first().OptionIndex, 0);
        // One call for two attempts: the attempt answered "&No" never opened the window.
        ASSERT_EQ(llamadas.size(), 1);
        EXPECT_TRUE(llamadas.first().nuevo);
    }
    llamadas.clear();
    respuesta.Guardado = true;
    int numero = 0;
    {
        TkxScriptedQuestions preguntas;
        treasury::ReciboACuenta(QStringLiteral("Albarán"), numero, QStringLiteral("43000001"), *clientes, fecha, QStringLiteral("A-7"));
    }
    ASSERT_GT(numero, 0);
    // The comment is put together from the word and number of the document, "Albarán" and "A-7".
    // The name is the customer's trade name, not the fiscal one.
    EXPECT_EQ(De(numero, "Cartera, ClienteProveedor, Cuenta, Nombre, NumeroVto, Documento, Situacion, Comentario, ImportePdte")
                  .toStdString(),
              "0|1|43000001|Bar Pepe|1|A-7|3|Importe a Cuenta del Albarán: A-7|50");
    EXPECT_EQ(Fecha(numero, "FechaFra"), QDateTime(fecha, QTime(0, 0)));
    EXPECT_EQ(Fecha(numero, "FechaVto"), QDateTime(fecha, QTime(0, 0)));

    // An existing receipt opens with no question; deleted there, forgotten.
    llamadas.clear();
    // Back to defaults: the window is closed with nothing saved or deleted, and the number must
    // survive that.
    respuesta = treasury::TVentanaEfecto{};
    TkxScriptedQuestions preguntas;
    const int guardado = numero;
    treasury::ReciboACuenta(QStringLiteral("Pedido"), numero, QStringLiteral("43000001"), *clientes, fecha, QStringLiteral("P-1"));
    EXPECT_EQ(numero, guardado);
    respuesta.Borrado = true;
    treasury::ReciboACuenta(QStringLiteral("Pedido"), numero, QStringLiteral("43000001"), *clientes, fecha, QStringLiteral("P-1"));
    EXPECT_EQ(numero, 0);
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    ASSERT_EQ(llamadas.size(), 2);
    EXPECT_EQ(llamadas.first().numero, guardado);
    EXPECT_FALSE(llamadas.first().nuevo);
    // Removes the lambda, whose captured variables die with this test; a later call through the
    // hook would otherwise use them.
    treasury::MostrarEfectoACobrarHook() = nullptr;
}

// The sales documents' rules reach the receipt on account through what
// the bills' library registered: the customer read by its code, the
// question, the new bill of the document's word and number, its number
// answered; an existing one deleted in the window answers 0.
TEST_F(OperacionesEfectos, TheSalesDocumentsReachTheReceiptOnAccount)
{
    // The sales code knows just this function, taken from its own registry, and so needs no call
    // into the bills' code. The check below stops the test if nothing was registered, as an empty
    // one could not be called.
    const sales::TGestionarReciboACuenta& gestionar = sales::GestionarReciboACuentaRegistrado();
    ASSERT_TRUE(gestionar);
    treasury::TVentanaEfecto respuesta;
    respuesta.Guardado = true;
    // Like the window of the previous test, but a request for a new bill is always saved here,
    // with 75 as the amount typed.
    treasury::MostrarEfectoACobrarHook() = [&](int numero, const std::function<void(portfolio::TdcEfectos&)>& alAnadir) {
        if (numero == 0) {
            portfolio::TdcEfectos& ventana = *efectos;
            ventana.SelectByPK(Variant(-1));
            ventana.AppendRecord();
            alAnadir(ventana);
            ventana.FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(M("75"));
            ventana.Post();
            respuesta.Numero = ventana.FieldByName(QStringLiteral("Numero"))->AsInteger();
        }
        return respuesta;
    };
    const QDateTime fecha(QDate(2025, 3, 14), QTime(0, 0));
    int numero = 0;
    {
        TkxScriptedQuestions preguntas;
        // The arguments go by position: the document's word, the current receipt number (0 for
        // none), the ledger account, the customer's code, the date and the document number. The
        // customer is passed by code, where ReciboACuenta takes a loaded component.
        numero = gestionar({Variant(QStringLiteral("Pedido")), Variant(0), Variant(QStringLiteral("43000001")), Variant(1), Variant(fecha),
                            Variant(QStringLiteral("P-9"))});
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked.first().Message, QStringLiteral("¿Desea crear un Recibo a Cuenta?"));
    }
    ASSERT_GT(numero, 0);
    EXPECT_EQ(De(numero, "Cartera, ClienteProveedor, Cuenta, Nombre, NumeroVto, Documento, Situacion, Comentario, ImportePdte")
                  .toStdString(),
              "0|1|43000001|Bar Pepe|1|P-9|3|Importe a Cuenta del Pedido: P-9|75");
    EXPECT_EQ(Fecha(numero, "FechaVto"), fecha);
    respuesta = treasury::TVentanaEfecto{};
    respuesta.Borrado = true;
    EXPECT_EQ(gestionar({Variant(QStringLiteral("Albarán")), Variant(numero), Variant(QStringLiteral("43000001")), Variant(1),
                         Variant(fecha), Variant(QStringLiteral("A-9"))}),
              0);
    // Cleared for the same reason as in the previous test: the lambda refers to locals of this
    // one.
    treasury::MostrarEfectoACobrarHook() = nullptr;
}

} // namespace
