// The registration of cash movements with their entry on a real database,
// once per backend: a cash-basis bill of 121,00 (100 + 21 VAT) collected at
// the desk "CENTRAL" from the invoicing, a hand-made movement of three
// documents (the "VARIAS", "VARIOS" and "A/B/B" summaries, the cash line
// of a movement of several documents, credit left out), a payment of a
// supplier's cash-basis bill, a movement settling 0,00, and a bill changed
// by another user meanwhile; the cash box's rules (the register's checks
// in order, the limit of a method, the number given back, the counts that
// must come first, the count's difference movement). Lines and amounts worked out by hand; every
// entry balances for hledger.
#include "treasuryDatabase.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "portfolio/dmCajas.h"
#include "portfolio/dmEfectos.h"
#include "portfolio/qzCaja.h"
#include "support/kxPostingChart.h"
#include "treasury/pcCaja.h"
#include "treasury/qzCajaRegistar.h"

// gtest finds PrintTo by the namespace of the argument's type, and QString lives in the global
// one, so these two stay outside the anonymous namespace.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

using namespace portfolio;

namespace {

// The text must be a valid SQL number, since the result is dereferenced unchecked.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Tests write bills, movements, document lines and money rows with the helpers, register them, and
// compare the tables as text. Registrar drives the registration class directly; other tests go
// through the classes built on the cash box.
class CajaRegistar : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        TdcCajas(nullptr, conn.get()).AddDefaults(1);
        TdcCajasFormasPago(nullptr, conn.get()).AddDefaults(1);
        // Issued F-1 cash basis 100 + 21; received R-1 cash basis 200 + 42.
        Exec(QStringLiteral(
            "INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, "
            "Cuenta, ImporteFactura) VALUES (1, 2025, 1, 1, '2025-03-01', '2025-03-01', 'F-1', 7, '43000001', 121), "
            "(1, 2025, 0, 1, '2025-03-01', '2025-03-01', 'R-1', 7, '40000001', 242)"));
        // The VAT agrees with the headers: 100 + 21 = 121 for the issued invoice (Libro 1) and 200
        // + 42 = 242 for the received one (Libro 0).
        Exec(QStringLiteral(
            "INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
            "CuotaRE) VALUES (1, 2025, 1, 1, 10000, 100, 21, 21, 0, 0), (1, 2025, 0, 1, 10000, 200, 21, 42, 0, 0)"));
        // The accounts the entries may post to. Settling a cash-basis bill moves its VAT from
        // 47701001 to 47700001 when collecting, and from 47201001 to 47200001 when paying.
        KxAddPostingChart(*conn, 1, 2025,
                          {QStringLiteral("43000001"), QStringLiteral("43000002"), QStringLiteral("40000001"),
                           QStringLiteral("57000001"), QStringLiteral("57201001"), QStringLiteral("47701001"),
                           QStringLiteral("47700001"), QStringLiteral("47201001"), QStringLiteral("47200001")});
    }
    // Every test of this fixture and of those derived from it ends with hledger reading its
    // entries, so a test need not check the balance itself. It has to come before the base class
    // takes the database down.
    void TearDown() override
    {
        EXPECT_EQ(HledgerRechaza(), QString());
        TreasuryDatabase::TearDown();
    }
    // A bill wholly pending. With `factura` it points to invoice 1 of 2025, in Libro 1 for cartera
    // 0 and Libro 0 for cartera 1, which are the two cash-basis invoices of SetUp; without it the
    // three fields are null and settling the bill posts no VAT lines.
    void Efecto(int numero, int cartera, const char* cuenta, const char* documento, const char* importe, bool factura)
    {
        Insert(QStringLiteral("Efectos"), {{"Numero", numero},
                                           {"Cartera", cartera},
                                           {"Cuenta", QString::fromLatin1(cuenta)},
                                           {"Nombre", QStringLiteral("Bar Pepe")},
                                           {"Documento", QString::fromLatin1(documento)},
                                           {"Factura", QString::fromLatin1(documento)},
                                           {"Serie", 1},
                                           {"ImporteInicial", M(importe)},
                                           {"ImportePdte", M(importe)},
                                           {"FechaVto", QDateTime(QDate(2025, 4, 30), QTime())},
                                           {"FraContableEjercicio", factura ? Variant(2025) : Variant()},
                                           {"FraContableLibro", factura ? Variant(cartera == 0 ? 1 : 0) : Variant()},
                                           {"FraContableNumero", factura ? Variant(1) : Variant()}});
    }
    // Movement `numero` of kind `tipo` dated 20 March 2025, being edited.
    void Movimiento(const char* numero, int tipo)
    {
        // `tipo` goes into both TipoMovimiento and TipoOperacion: 0 for a collection, 1 for a
        // payment.
        Insert(QStringLiteral("CajasMovimientos"), {{"Numero", QString::fromLatin1(numero)},
                                                    {"TipoMovimiento", tipo},
                                                    {"Caja", QStringLiteral("CENTRAL")},
                                                    {"Estado", 0},
                                                    {"Fecha", QDateTime(QDate(2025, 3, 20), QTime())},
                                                    {"Hora", QDateTime(QDate(2025, 3, 20), QTime(10, 0))},
                                                    {"CuentaCaja", QStringLiteral("57000001")},
                                                    {"TipoOperacion", tipo}});
    }
    // One document line; `efecto` 0 means a line with no bill behind it. The amounts go into the
    // SQL unquoted and need a decimal point. The name is read as UTF-8, unlike the other texts,
    // because of names such as "Papelería Sol".
    void Documento(const char* numero, int linea, int efecto, const char* documento, const char* cuenta,
                   const char* nombre, const char* pendiente, const char* liquidar)
    {
        Exec(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, TipoDocumento, Efecto, Documento, "
                            "Cuenta, Nombre, ImportePdte, ImporteALiquidar, Serie) VALUES (1, '%1', %2, 1, %3, '%4', '%5', "
                            "'%6', %7, %8, 1)")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(efecto)
                 .arg(QString::fromLatin1(documento), QString::fromLatin1(cuenta), QString::fromUtf8(nombre),
                      QString::fromLatin1(pendiente), QString::fromLatin1(liquidar)));
    }
    // One money row. TipoOperacion is fixed at 0, money coming in, so a test of a payment has to
    // change it afterwards.
    void Dinero(const char* numero, const char* forma, const char* importe, const char* cuenta)
    {
        Exec(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, Cuenta, TipoOperacion) "
                            "VALUES (1, '%1', '%2', %3, '%4', 0)")
                 .arg(QString::fromLatin1(numero), QString::fromLatin1(forma), QString::fromLatin1(importe),
                      QString::fromLatin1(cuenta)));
    }
    // Registers the movement inside a transaction as the window does; the
    // message of a refusal (everything rolled back), else empty.
    QString Registrar(const char* numero, bool contabilizar = true)
    {
        std::unique_ptr<TdcCajasMovimientos> movimientos(CreateDataComponent<TdcCajasMovimientos>(nullptr, conn.get()));
        std::unique_ptr<TdcEfectos> efectos(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
        std::unique_ptr<TdcCajasMovimientosFormasPago> dinero(CreateDataComponent<TdcCajasMovimientosFormasPago>(nullptr, conn.get()));
        std::unique_ptr<TdcCajasMovimientosDocumentos> documentos(
            CreateDataComponent<TdcCajasMovimientosDocumentos>(nullptr, conn.get()));
        treasury::TqzCajaRegistar registro(nullptr, conn.get());
        conn->BeginTrans();
        try {
            // Selected inside the try, so that a movement that does not exist also ends in a
            // rollback and a message.
            movimientos->SelectByPKOrRaise(Variant(QString::fromLatin1(numero)));
            registro.Registrar(contabilizar, *movimientos, *efectos, *dinero, *documentos);
        } catch (const EkxBase& e) {
            // The refusal may come after some rows were written; the rollback takes them back
            // before the caller looks at the tables.
            conn->RollbackTrans();
            return e.Message();
        }
        conn->CommitTrans();
        return QString();
    }
    // The entry lines in posting order, as account|side|amount|concept|document, D being the debit
    // side and H the credit side. A null shows as "<null>".
    QStringList Lineas()
    {
        return Rows(QStringLiteral("SELECT l.Cuenta, l.Signo, l.Importe, l.Concepto, l.Documento FROM ZEVAsientosLin l "
                                   "ORDER BY l.Numero, l.Linea"));
    }
};

TEST_F(CajaRegistar, ACashBasisBillCollectedAtTheDeskWhileInvoicing)
{
    // Bill 7 belongs to the cash-basis invoice F-1, which is what brings the two VAT lines into
    // the entry.
    Efecto(7, 0, "43000001", "F-1", "121", true);
    TcxRegistroCaja r;
    r.PasarPorCaja = true;
    r.Total = M("121");
    r.Efecto = 7;
    r.Caja = QStringLiteral("CENTRAL");
    // 150 handed over for a bill of 121: the change of 29 must not appear anywhere in the entry.
    r.Pagos = {{QStringLiteral("EFECTIVO"), M("150")}};
    // The caller opens and commits the transaction around Registrar.
    conn->BeginTrans();
    // The first movement of an empty table is number 1, padded to nine digits.
    EXPECT_EQ(TqzCaja(nullptr, conn.get()).Registrar(r), QStringLiteral("000000001"));
    conn->CommitTrans();
    // The customer is credited with 121, the 21 of VAT moves from 47701001 to 47700001, and cash
    // is debited with 121, not 150. Both sides add up to 142.
    EXPECT_EQ(Lineas(), (QStringList{"43000001|H|121|Bar Pepe|F-1", "47701001|D|21|Bar Pepe|F-1", "47700001|H|21|Bar Pepe|F-1",
                                     "57000001|D|121|Bar Pepe|F-1"}));
    // OrigenDocumento holds the movement's number, which leads from the entry back to the
    // movement.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Ejercicio, Fecha, Origen, OrigenDocumento FROM ZEVAsientosCab")),
              QStringList{"2025|01-04-2025|8|000000001"});
    // The entry's year and number on the movement and on the bill.
    EXPECT_EQ(Rows(QStringLiteral("SELECT m.Estado, m.Documento FROM CajasMovimientos m JOIN ZEVAsientosCab c ON "
                                  "c.Ejercicio = m.AsientoEjercicio AND c.Numero = m.AsientoNumero")),
              QStringList{"1|F-1"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDocumento, Documento, ImporteALiquidar FROM CajasMovimientosDocumentos")),
              QStringList{"1|F-1|121"});
    // The join is part of the check: if the bill did not carry the year and number of its entry,
    // no row would come back. ImportePdte stays at 121 on the settled bill.
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.Cancelado, e.Estado, e.ImportePdte, e.MedioCobroPago FROM Efectos e JOIN "
                                  "ZEVAsientosCab c ON c.Ejercicio = e.CancelacionAsientoEjercicio AND "
                                  "c.Numero = e.CancelacionAsientoNumero")),
              QStringList{"1|3|121|2"});
    // The VAT made due by this collection is recorded against bill 7: the whole 100 of base and 21
    // of VAT, as the bill was settled in full.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Base, IVA, Efecto FROM ZEVFacturasIVACaja")), QStringList{"100|21|7"});
}

TEST_F(CajaRegistar, HalfOnCreditSettlesTheCashHalf)
{
    // No invoice behind this bill, so the entry has only the customer's line and the cash line.
    Efecto(7, 0, "43000001", "F-7", "100", false);
    TcxRegistroCaja r;
    r.PasarPorCaja = true;
    r.Total = M("100");
    r.Efecto = 7;
    r.Caja = QStringLiteral("CENTRAL");
    // Credit is not money received: of the 100 only the 50 in cash settles the bill.
    r.Pagos = {{QStringLiteral("EFECTIVO"), M("50")}, {QStringLiteral("CREDITO"), M("50")}};
    conn->BeginTrans();
    TqzCaja(nullptr, conn.get()).Registrar(r);
    conn->CommitTrans();
    // 100 - 50 leaves 50 pending, with the bill still open at Estado 0 and its initial amount
    // untouched.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado, ImporteInicial, ImportePdte FROM Efectos")),
              QStringList{"0|0|100|50"});
    EXPECT_EQ(Lineas(), (QStringList{"43000001|H|50|Bar Pepe|F-7", "57000001|D|50|Bar Pepe|F-7"}));
    // The bill is not cancelled: it keeps no cancellation entry.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CancelacionAsientoNumero FROM Efectos")), QStringList{"<null>"});
}

TEST_F(CajaRegistar, AMovementOfThreeDocuments)
{
    Movimiento("000000007", 0);
    Efecto(11, 0, "43000001", "A", "40", false);
    // Only this line settles a bill. The two below have `efecto` 0 and stand for amounts on
    // account of document B, for two different customers.
    Documento("000000007", 10000, 11, "A", "43000001", "Bar Pepe", "40", "40");
    Documento("000000007", 20000, 0, "B", "43000002", "Comercial Norte", "0", "25.5");
    Documento("000000007", 30000, 0, "B", "43000001", "Bar Pepe", "0", "10");
    // 40 + 25,50 + 10 = 75,50, the whole amount of the three lines, is paid in cash.
    Dinero("000000007", "EFECTIVO", "75.5", "57000001");
    // The credit row comes on top of the 75,50 and its account is not one of the chart, so posting
    // it would spoil the entry.
    Dinero("000000007", "CREDITO", "20", "CREDITO");
    EXPECT_EQ(Registrar("000000007"), QString());
    // With one document the cash line takes that document's name and number; with several it names
    // the movement instead and leaves the document null. The credits of 40, 25,50 and 10 meet a
    // debit of 75,50.
    EXPECT_EQ(Lineas(), (QStringList{"43000001|H|40|Bar Pepe|A", "43000002|H|25.5|Comercial Norte|B",
                                     "43000001|H|10|Bar Pepe|B", "57000001|D|75.5|MOVIMIENTO CAJA Nº 000000007|<null>"}));
    // The entry keeps the movement's date; the movement takes the registration's.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha FROM ZEVAsientosCab")), QStringList{"20-03-2025"});
    // The lines have two accounts and two names, hence the summaries "VARIAS" and "VARIOS". The
    // documents are joined in line order, and a repeated one is not dropped: A/B/B.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Fecha, CuentaContrapartida, DescripcionOperacion, Documento FROM "
                                  "CajasMovimientos")),
              QStringList{"1|01-04-2025|VARIAS|VARIOS|A/B/B"});
    // The bill is dated with the movement's day, 20 March, not with the day of registration, 1
    // April.
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.Cancelado, e.Estado, e.FechaCobroPago FROM Efectos e JOIN ZEVAsientosCab c ON "
                                  "c.Ejercicio = e.CancelacionAsientoEjercicio AND c.Numero = e.CancelacionAsientoNumero")),
              QStringList{"1|3|20-03-2025"});
}

TEST_F(CajaRegistar, ASupplierBillPaidFromTheDesk)
{
    Movimiento("000000003", 1);
    Efecto(21, 1, "40000001", "R-1", "242", true);
    Documento("000000003", 10000, 21, "R-1", "40000001", "Papelería Sol", "242", "242");
    Dinero("000000003", "EFECTIVO", "242", "57000001");
    // Dinero writes every row as money coming in; in a payment it goes out.
    Exec(QStringLiteral("UPDATE CajasMovimientosFormasPago SET TipoOperacion = 1"));
    EXPECT_EQ(Registrar("000000003"), QString());
    // The mirror image of a collection: the supplier is debited with 242, the 42 of VAT moves from
    // 47201001 to 47200001, and cash is credited with 242. Both sides add up to 284.
    EXPECT_EQ(Lineas(), (QStringList{"40000001|D|242|Papelería Sol|R-1", "47201001|H|42|Papelería Sol|R-1",
                                     "47200001|D|42|Papelería Sol|R-1", "57000001|H|242|Papelería Sol|R-1"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado FROM Efectos")), QStringList{"1|3"});
}

TEST_F(CajaRegistar, NothingToSettlePostsNothingButDatesTheBills)
{
    Movimiento("000000004", 0);
    Efecto(11, 0, "43000001", "A", "40", false);
    // The line refers to the bill but settles 0 of its 40, and there is no money row.
    Documento("000000004", 10000, 11, "A", "43000001", "Bar Pepe", "40", "0");
    EXPECT_EQ(Registrar("000000004"), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")), QStringList{"0"});
    // The bill stays open with its 40 pending, yet it takes the payment means and the movement's
    // date.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, ImportePdte, MedioCobroPago, FechaCobroPago FROM Efectos")),
              QStringList{"0|40|2|20-03-2025"});
    // The movement counts as registered although it has no entry, so AsientoNumero may be null at
    // Estado 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, AsientoNumero FROM CajasMovimientos")), QStringList{"1|<null>"});
}

TEST_F(CajaRegistar, ABillChangedMeanwhileStopsAndLeavesNothing)
{
    // Two ways of being overtaken: the pending amount no longer matches the line's (30 against
    // 40), or the bill has been settled in full.
    for (const char* cambio : {"UPDATE Efectos SET ImportePdte = 30", "UPDATE Efectos SET Cancelado = 1"}) {
        SCOPED_TRACE(cambio);
        // Both rounds use the same numbers, so the rows of the first have to go before the second
        // writes its own.
        Exec(QStringLiteral("DELETE FROM Efectos"));
        Exec(QStringLiteral("DELETE FROM CajasMovimientos"));
        Exec(QStringLiteral("DELETE FROM CajasMovimientosDocumentos"));
        Exec(QStringLiteral("DELETE FROM CajasMovimientosFormasPago"));
        Movimiento("000000005", 0);
        Efecto(11, 0, "43000001", "A", "40", false);
        Efecto(12, 0, "43000001", "B", "10", false);
        // The untouched bill 12 stands on the first line and the changed bill 11 on the second, so
        // whatever was already done for bill 12 has to be undone when bill 11 is refused.
        Documento("000000005", 10000, 12, "B", "43000001", "Bar Pepe", "10", "10");
        Documento("000000005", 20000, 11, "A", "43000001", "Bar Pepe", "40", "40");
        Dinero("000000005", "EFECTIVO", "50", "57000001");
        // Changed only after the lines were written: they still hold the 40 the user saw.
        Exec(QString::fromLatin1(cambio) + QStringLiteral(" WHERE Numero = 11"));
        // Taken after the other user's change, which has to survive; only the registration's own
        // writes may disappear.
        const QStringList antes = Rows(QStringLiteral("SELECT Numero, Cancelado, ImportePdte, MedioCobroPago FROM Efectos ORDER BY Numero"));
        EXPECT_EQ(Registrar("000000005"), kEfectoCanceladoOtroUsuario);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cancelado, ImportePdte, MedioCobroPago FROM Efectos ORDER BY Numero")), antes);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM CajasMovimientos")), QStringList{"0"});
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")), QStringList{"0"});
    }
}

// The cash box's rules over a movement made as the window makes it.
class CajaMovimiento : public CajaRegistar {
protected:
    // The two bills have different accounts, 43000001 and 43000002, which the check on mixed
    // accounts needs. Neither has an invoice, so no VAT lines come into play.
    void SetUp() override
    {
        CajaRegistar::SetUp();
        // A registered count of CENTRAL lets movements be made.
        Exec(QStringLiteral("INSERT INTO CajasMovimientosCierre (Empresa, Numero, Caja, Estado) VALUES (1, '000000001', 'CENTRAL', 1)"));
        Efecto(11, 0, "43000001", "F-11", "100", false);
        Efecto(12, 0, "43000002", "F-12", "100", false);
        mov = std::make_unique<treasury::TpcMovimientoCaja>(nullptr, conn.get(), TTipoMovimientoCaja::Cobro);
    }
    // mov works on the connection of the fixture, so it is destroyed before the base class takes
    // that down.
    void TearDown() override
    {
        mov.reset();
        CajaRegistar::TearDown();
    }
    // A new movement of CENTRAL settling bill 11 (100,00) with the rows given.
    QString Nuevo(QList<std::pair<const char*, const char*>> dinero, int efecto = 11)
    {
        // The header is posted first because the lines and the money rows need its number, and the
        // movement stays current in mov, where Registra and Borrar will find it. The rows are
        // written by SQL, past the rules of the line fields.
        TdcCajasMovimientos& m = Cabecera();
        m.Post();
        const QString numero = m.FieldByName(QStringLiteral("Numero"))->AsString();
        // An `efecto` other than 11 is taken to be bill 12, the only other one that SetUp creates.
        Documento(numero.toLatin1().constData(), 10000, efecto, efecto == 11 ? "F-11" : "F-12",
                  efecto == 11 ? "43000001" : "43000002", "Bar Pepe", "100", "100");
        // The string_view makes this a comparison of the text rather than of two pointers. The
        // card goes to 57201001, every other method to the cash account.
        for (const auto& [forma, importe] : dinero)
            Dinero(numero.toLatin1().constData(), forma, importe, std::string_view(forma) == "TARJETA" ? "57201001" : "57000001");
        return numero;
    }
    // A new movement of CENTRAL being added.
    TdcCajasMovimientos& Cabecera()
    {
        TdcCajasMovimientos& m = mov->Movimientos();
        m.SelectByPK(Variant(QString()));
        m.Append();
        m.FieldByName(QStringLiteral("Caja"))->SetAsString(QStringLiteral("CENTRAL"));
        m.FieldByName(QStringLiteral("CuentaCaja"))->SetAsString(QStringLiteral("57000001"));
        return m;
    }
    // The new movement posted and its first line being added.
    TdcCajasMovimientosDocumentos& LineaNueva()
    {
        // Needed because a line refers to its movement by number: the header has to exist before
        // the first line is begun. The line returned is still open, and the test has to post or
        // cancel it.
        TdcCajasMovimientos& m = Cabecera();
        m.Post();
        TdcCajasMovimientosDocumentos& docs = mov->Documentos();
        docs.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), m.FieldByName(QStringLiteral("Numero"))->Value(),
                         Variant(QStringLiteral("=")));
        docs.Append();
        return docs;
    }
    // Registers the current movement of mov and returns the message that stopped it, or an empty
    // text. Unlike Registrar above it opens no transaction around the call. Questions such as
    // "¿Desea ver el Arqueo?" also arrive here as messages.
    QString Registra()
    {
        try {
            mov->Registrar();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }
    std::unique_ptr<treasury::TpcMovimientoCaja> mov;
};

TEST_F(CajaMovimiento, TheRegistersChecksInOrder)
{
    const QString inferior = QStringLiteral(
        "El total de importe entregado no puede ser inferior al total del importe a liquidar.  Si es necesario puede "
        "modificar el \"Importe a Liquidar\" de los Documentos");
    const QString superior =
        QStringLiteral("El importe entregado no puede ser superior al importe a liquidar con esta(s) forma(s) de pago");
    // One attempt: the money rows handed over for 100, the refusal expected (empty when it
    // registers) and the money rows left afterwards.
    struct TCaso {
        const char* nombre;
        QList<std::pair<const char*, const char*>> dinero;
        QString error;
        const char* filas; // the money rows after the attempt
    };
    // A single cash row of 120 is cut down to the 100 due and registers. 80 is short and refused.
    // 70 + 50 = 120 over two rows is refused as too much, and both rows keep their amounts.
    const TCaso casos[] = {
        {"120 en efectivo para 100", {{"EFECTIVO", "120"}}, QString(), "EFECTIVO|100"},
        {"80 para 100", {{"EFECTIVO", "80"}}, inferior, "EFECTIVO|80"},
        {"dos filas de 120 para 100", {{"EFECTIVO", "70"}, {"TARJETA", "50"}}, superior, "EFECTIVO|70,TARJETA|50"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The first case settles bill 11; without this reset the later ones would be stopped by
        // the settled bill instead of by their amounts.
        Exec(QStringLiteral("UPDATE Efectos SET ImportePdte = 100, Cancelado = 0, Estado = 0"));
        const QString numero = Nuevo(c.dinero);
        const treasury::TpcMovimientoCaja::TTotales antes = mov->Totales();
        // Total is the amount to settle, 100 in every case, whatever was handed over.
        EXPECT_EQ(antes.Total, M("100"));
        EXPECT_EQ(Registra(), c.error);
        QStringList filas;
        for (const QString& f : Rows(QStringLiteral("SELECT FormaPago, Importe FROM CajasMovimientosFormasPago WHERE Numero = '%1' "
                                                    "ORDER BY FormaPago").arg(numero)))
            filas << f;
        EXPECT_EQ(filas.join(u','), QString::fromLatin1(c.filas));
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM CajasMovimientos WHERE Numero = '%1'").arg(numero)),
                  QStringList{c.error.isEmpty() ? "1" : "0"});
        // The movement and its bill go together: both done after a success, both untouched after a
        // refusal.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado FROM Efectos WHERE Numero = 11")),
                  QStringList{c.error.isEmpty() ? "1" : "0"});
    }
    // Two lines of different accounts.
    Exec(QStringLiteral("UPDATE Efectos SET ImportePdte = 100, Cancelado = 0, Estado = 0"));
    // 200 in cash covers the two lines of 100, so the amounts are in order and only the mixed
    // accounts can stop the movement.
    const QString numero = Nuevo({{"EFECTIVO", "200"}}, 12);
    Documento(numero.toLatin1().constData(), 20000, 11, "F-11", "43000001", "Bar Pepe", "100", "100");
    EXPECT_EQ(Registra(), QStringLiteral("Todas las línieas deben tener el mismo número de cuenta"));
}

TEST_F(CajaMovimiento, ThePaymentMethodsLimit)
{
    // The limit itself is still allowed; one cent more, 2500,01, is refused below. The card takes
    // 99999 without complaint.
    EXPECT_NO_THROW(mov->ComprobarLimite(QStringLiteral("EFECTIVO"), M("2500")));
    EXPECT_NO_THROW(mov->ComprobarLimite(QStringLiteral("TARJETA"), M("99999")));
    try {
        mov->ComprobarLimite(QStringLiteral("EFECTIVO"), M("2500.01"));
        // Reached only if nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const EStop& e) {
        // The start of the message and the figure are checked apart, so the test does not depend
        // on how the rest of the amount is written.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("El límite para EFECTIVO es de "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("2.500"))) << e.Message().toStdString();
    }
}

TEST_F(CajaMovimiento, DeletingTheLastMovementGivesItsNumberBack)
{
    const QString primero = Nuevo({{"EFECTIVO", "100"}});
    // Deletes the movement that Nuevo left current, together with its document lines, as the count
    // below shows.
    mov->Borrar();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasMovimientosDocumentos")), QStringList{"0"});
    // The number is used again, so deleting the last movement leaves no gap in the numbering.
    EXPECT_EQ(Nuevo({{"EFECTIVO", "100"}}), primero);
    EXPECT_EQ(Registra(), QString());
    try {
        // Once registered the movement has an entry and a settled bill behind it, and deleting it
        // is refused.
        mov->Borrar();
        ADD_FAILURE() << "deleted";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No es posible modificar/borrar un movimiento registrado"));
    }
}

TEST_F(CajaMovimiento, ACountComesFirstAndItsDifferenceIsAMovement)
{
    // Takes away the registered count that SetUp put in. The same movement is then tried three
    // times: with no count, with a count pending, and with the count registered.
    Exec(QStringLiteral("DELETE FROM CajasMovimientosCierre"));
    Nuevo({{"EFECTIVO", "100"}});
    EXPECT_EQ(Registra(), QStringLiteral("Antes de poder realizar movimientos en la caja de \"CENTRAL\" primero debe efectuar el "
                                         "Arqueo Inicial. ¿Desea realizar el Arqueo Inicial ahora?"));
    // The count has its own object on the same connection, while mov keeps the movement waiting.
    treasury::TpcArqueoCaja arqueo(nullptr, conn.get());
    TdcCajasMovimientosCierre& a = arqueo.Arqueos();
    a.SelectByPK(Variant(QString()));
    a.Append();
    a.FieldByName(QStringLiteral("Caja"))->SetAsString(QStringLiteral("CENTRAL"));
    a.FieldByName(QStringLiteral("Numero"))->SetAsString(QStringLiteral("000000001"));
    // 50 counted in a cash box whose books say 0.
    a.FieldByName(QStringLiteral("ImporteContado"))->SetAsCurrency(M("50"));
    a.Post();
    // A count that exists but is not registered blocks the desk just as a missing one does, with a
    // different question.
    EXPECT_EQ(Registra(), QStringLiteral("No es posible continuar con este movimiento de la caja \"CENTRAL\" porque tiene el "
                                         "Arqueo: 000000001 pendiente de registrar. ¿Desea ver el Arqueo?"));
    arqueo.Registrar();
    // The balance by the books is 0, as the waiting movement of 100 is not registered and does not
    // count, so the difference is 50 - 0 = 50.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, SaldoCaja, Diferencia FROM CajasMovimientosCierre")), QStringList{"1|0|50"});
    // The difference of 50,00 came into the cash account against the
    // differences account, registered with its entry.
    EXPECT_EQ(Rows(QStringLiteral("SELECT m.TipoMovimiento, m.Estado, m.NumeroCierre, f.Importe, f.Cuenta, f.TipoOperacion FROM "
                                  "CajasMovimientos m JOIN CajasMovimientosFormasPago f ON f.Empresa = m.Empresa AND "
                                  "f.Numero = m.Numero WHERE m.TipoMovimiento = 4")),
              QStringList{"4|1|000000001|50|57000001|0"});
    // The difference movement brings the books up to the 50 counted; registering the waiting 100
    // then gives 150.
    EXPECT_EQ(arqueo.SaldoCaja(QStringLiteral("CENTRAL")), M("50"));
    EXPECT_EQ(Registra(), QString());
    EXPECT_EQ(arqueo.SaldoCaja(QStringLiteral("CENTRAL")), M("150"));
}

TEST_F(CajaMovimiento, AUserNotListedOnTheDeskIsRefused)
{
    Session().CurrentUserLogin = QStringLiteral("marta");
    // The desk's list names only user 999, so marta is not on it.
    Exec(QStringLiteral("INSERT INTO CajasUsuarios (Empresa, Caja, Usuario) VALUES (1, 'CENTRAL', 999)"));
    Nuevo({{"EFECTIVO", "100"}});
    EXPECT_EQ(Registra(), QStringLiteral("El Usuario: marta no tiene permiso para operar con la caja: CENTRAL"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado FROM Efectos WHERE Numero = 11")), QStringList{"0"});
}

// The account typed in a document line: expanded, searched, its group
// asked, checked and named.
TEST_F(CajaMovimiento, TheAccountTypedInALine)
{
    // Puts the rules on the line's fields. Without it an account would be stored as given, with no
    // expansion, search, question or name, so it comes before the first edit.
    mov->ReglasLineas();
    QString buscado;
    QString elegir;
    // Stands in for the search window: it notes the text it was asked for and hands back the
    // account of the current case. False means that the user closed it without choosing.
    mov->BuscarSubcuenta = [&](const QString& texto, QString& codigo) {
        buscado = texto;
        codigo = elegir;
        return !elegir.isEmpty();
    };
    QStringList preguntas;
    int respuesta = mrNo;
    // The presenter answers with the current value of `respuesta`, which is changed further down.
    // The one it replaces is kept so that it can be put back.
    const TkxMessagePresenter antes = SetMessagePresenter([&](const TkxMessageRequest& r) {
        preguntas << r.message;
        return respuesta;
    });
    TdcCajasMovimientosDocumentos& docs = LineaNueva();
    TField* cuenta = docs.FieldByName(QStringLiteral("Cuenta"));
    // One text typed in the account field. The cases run on one and the same line, so each starts
    // from the account the one before left.
    struct TCaso {
        const char* texto;
        const char* elegida; // what the search gives (empty: cancelled)
        const char* buscado; // the text searched (empty: no search)
        const char* cuenta;  // the line's account after
        bool para;           // the input stops
    };
    // "43.2" is expanded at the dot with zeros to eight digits, 43000002, and needs no search. "
    // 4300 " is trimmed and searched, and so is "BAR". "43" is searched and cancelled: the input
    // stops and the line keeps 43000002 from the case before. An empty text clears the account.
    const TCaso casos[] = {
        {"43.2", "", "", "43000002", false},     {" 4300 ", "43000001", "4300", "43000001", false},
        {"BAR", "43000002", "BAR", "43000002", false}, {"43", "", "43", "43000002", true},
        {"", "", "", "", false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.texto);
        buscado.clear();
        elegir = QString::fromLatin1(c.elegida);
        bool paro = false;
        try {
            // SetText goes the way of typed input; the assignments with SetAsString further down
            // give the account itself.
            cuenta->SetText(QString::fromLatin1(c.texto));
        } catch (const EAbort&) {
            paro = true;
        }
        EXPECT_EQ(paro, c.para);
        EXPECT_EQ(buscado, QString::fromLatin1(c.buscado));
        EXPECT_EQ(cuenta->AsString(), QString::fromLatin1(c.cuenta));
        // A cleared account is stored as null, not as an empty text.
        EXPECT_EQ(cuenta->IsNull(), std::string_view(c.cuenta).empty());
    }
    // All accounts so far are customers' accounts, which a collection expects, so nobody was
    // asked.
    EXPECT_TRUE(preguntas.isEmpty()) << preguntas.join(u'|').toStdString();
    // An account of the customers' groups is named from the chart, with its
    // balance over the open years: 160,00 - 10,00 in 2025 (the closed 2024
    // left out).
    Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2024, 1)"));
    Exec(QStringLiteral("INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Mes, Debe, Haber) VALUES "
                        "(1, 2025, 1, '43000002', 3, 160, 10), (1, 2024, 1, '43000002', 3, 999, 0)"));
    // Assigning the account fills the name and the balance of the line as well.
    cuenta->SetAsString(QStringLiteral("43000002"));
    EXPECT_EQ(docs.FieldByName(QStringLiteral("Nombre"))->AsString(),
              Rows(QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '43000002'")).value(0));
    EXPECT_EQ(docs.FieldByName(QStringLiteral("SaldoCuenta"))->AsCurrency(), M("150"));
    // Outside them the question, No keeping the account as it was.
    try {
        // `respuesta` is still mrNo here, so the question ends in an EAbort.
        cuenta->SetAsString(QStringLiteral("57000001"));
        ADD_FAILURE() << "taken without the question";
    } catch (const EAbort&) {
    }
    // Asked exactly once in the whole test so far.
    EXPECT_EQ(preguntas, QStringList{QStringLiteral("La Cuenta: 57000001 no pertenece al grupo previsto para Cobro. ¿Confirma la Cuenta?")});
    EXPECT_EQ(cuenta->AsString(), QStringLiteral("43000002"));
    respuesta = mrYes;
    cuenta->SetAsString(QStringLiteral("57000001"));
    EXPECT_EQ(cuenta->AsString(), QStringLiteral("57000001"));
    // Not a whole sub-account, not in the chart.
    for (const auto& [valor, error] : {std::pair{"4300001", "Cuenta Incorrecta"}, std::pair{"43009999", "43009999"}}) {
        SCOPED_TRACE(valor);
        try {
            cuenta->SetAsString(QString::fromLatin1(valor));
            ADD_FAILURE() << "accepted";
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(error))) << e.Message().toStdString();
        }
    }
    docs.Cancel();
    // The presenter refers to local variables of this test, so it must not outlive it.
    SetMessagePresenter(antes);
}

// The bills ticked in the selection: the empty line being added takes the
// first, the next is appended.
TEST_F(CajaMovimiento, TheBillsChosenBecomeLines)
{
    mov->ReglasLineas();
    TdcCajasMovimientosDocumentos& docs = LineaNueva();
    mov->AnadirEfectos({12, 11});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, TipoDocumento, Efecto, Documento, Cuenta, ImportePdte, ImporteALiquidar "
                                  "FROM CajasMovimientosDocumentos ORDER BY Linea")),
              (QStringList{"10000|1|12|F-12|43000002|100|100", "20000|1|11|F-11|43000001|100|100"}));
    EXPECT_EQ(mov->Totales().Total, M("200"));
    // A cancelled bill is refused and adds nothing.
    Exec(QStringLiteral("UPDATE Efectos SET Cancelado = 1 WHERE Numero = 11"));
    // Ends any edit still open on the lines, so that the next attempt starts clear.
    docs.Cancel();
    try {
        mov->AnadirEfectos({11});
        ADD_FAILURE() << "accepted";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Este efecto esta Cancelado"));
    }
    // Drops what the refused bill left open on the line; the count then shows the two earlier
    // lines and no third.
    docs.Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasMovimientosDocumentos")), QStringList{"2"});
}

// A movement started for one document: the pending bill of its invoice,
// else the invoice's total; the method's row unless over its limit.
TEST_F(CajaMovimiento, AMovementStartedForOneDocument)
{
    mov->ReglasLineas();
    // The invoice below names only customer 7; the account of its line, 43000002, comes from this
    // record.
    Insert(QStringLiteral("Clientes"), {{"Codigo", 7}, {"Nombre", QStringLiteral("GARCIA LOPEZ")}, {"CuentaContable", QStringLiteral("43000002")}});
    // 2.500,00 + 525,00 VAT - 100,00 withholding.
    Insert(QStringLiteral("FacturasVentas"), {{"Numero", QStringLiteral("FV-7")},
                                              {"Serie", 2},
                                              {"Cliente", 7},
                                              {"Nombre", QStringLiteral("GARCIA LOPEZ SL")},
                                              {"Fecha", QDateTime(QDate(2025, 3, 1), QTime())},
                                              {"ImporteNeto", M("2500")},
                                              {"ImporteIVA", M("525")},
                                              {"ImporteIRPF", M("100")}});
    // A document and a payment method, with the lines and money rows they should give. `error` is
    // a part of the message, empty when the start succeeds.
    struct TCaso {
        const char* documento;
        const char* forma;
        QStringList lineas, dinero;
        QString error;
    };
    // F-11 has a pending bill and gives a line of type 1 with its 100. FV-7 has none and gives
    // type 2 with 2500 + 525 - 100 = 2925, nothing pending, and the name written on the invoice
    // rather than the customer's. In cash 2925 is over the limit of 2500, so the line is there but
    // no money row. FV-9 is not found.
    const TCaso casos[] = {
        {"F-11", "EFECTIVO", {"1|11|F-11|43000001|Bar Pepe|100|100|1"}, {"EFECTIVO|100|57000001|0"}, QString()},
        {"FV-7", "TARJETA", {"2|0|FV-7|43000002|GARCIA LOPEZ SL|0|2925|2"}, {"TARJETA|2925|57201001|0"}, QString()},
        {"FV-7", "EFECTIVO", {"2|0|FV-7|43000002|GARCIA LOPEZ SL|0|2925|2"}, {}, QString()},
        {"FV-9", "EFECTIVO", {}, {}, QStringLiteral("FV-9")},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.documento) + " " + c.forma);
        // A new movement for each case; the rows are looked up by its number, so earlier cases do
        // not get in the way.
        TdcCajasMovimientos& m = Cabecera();
        QString error;
        try {
            mov->IniciarDocumento(QString::fromLatin1(c.documento), QStringLiteral("V1"), QString::fromLatin1(c.forma));
        } catch (const EkxBase& e) {
            error = e.Message();
        }
        // Every text contains the empty one, so the check below proves nothing for the cases
        // without an error; this one does.
        EXPECT_EQ(error.isEmpty(), c.error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        const QString numero = m.FieldByName(QStringLiteral("Numero"))->AsString();
        // The movement is stored with its seller even when the document is not found: V1 is there
        // for FV-9 too, unregistered and without lines.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Vendedor, Estado FROM CajasMovimientos WHERE Numero = '%1'").arg(numero)), QStringList{"V1|0"});
        EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDocumento, Efecto, Documento, Cuenta, Nombre, ImportePdte, ImporteALiquidar, Serie "
                                      "FROM CajasMovimientosDocumentos WHERE Numero = '%1' ORDER BY Linea").arg(numero)),
                  c.lineas);
        EXPECT_EQ(Rows(QStringLiteral("SELECT FormaPago, Importe, Cuenta, TipoOperacion FROM CajasMovimientosFormasPago WHERE Numero = "
                                      "'%1'").arg(numero)),
                  c.dinero);
    }
}

} // namespace
