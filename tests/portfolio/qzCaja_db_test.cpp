// The cash desks on a real database, once per backend: who may operate a
// desk, the payment methods the desks start with, and a sale's receivable
// collected at a desk (the movement, its document and money rows, the
// receivable settled or lowered, the amount check).
#include "portfolio/dmCajas.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"
#include "portfolioLookups.h"
#include "portfolio/qzCaja.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

// Sits in the global namespace, where QString lives, because GoogleTest finds PrintTo through the
// argument's own namespace; inside the unnamed namespace below it would not be picked up for a
// failure message.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Each row gets its own brackets, so two rows print as [a|b], [c|d] and an empty list as [].
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

// The text has to parse as a SQL number with a point for decimals, such as 100.01: the result is
// dereferenced without a check.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Gives each test its own tables and a known session. The helpers go together: Caja() makes the
// desk and Efecto() the bill that a record from Registro() refers to, so a test of Registrar()
// calls both before it collects.
class Cajas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so it is copied before the first change and
        // put back in TearDown().
        saved = Session();
        // FormasPago() and Registrar() are passed no company, yet the tests find their rows under
        // company 1, so this has to agree with the Empresa values inserted below.
        Session().CurrentCompany = 1;
        // Comes back as the Operador of the rows the components post.
        Session().CurrentUserNumber = 3;
        // The refusal message of the desk permission quotes this login.
        Session().CurrentUserLogin = QStringLiteral("marta");
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, PortfolioTables());
        });
    }
    void TearDown() override
    {
        // The connection goes before the session is restored, and before the database object it
        // was opened on.
        conn.reset();
        Session() = saved;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    // A row comes back as one string, its fields joined by "|" and a null written as <null>; the
    // expected values in the tests are spelled that way.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    // Desk TIENDA (cash account 57000002) and the default payment methods.
    void Caja()
    {
        // The desk's own account matters for cash: the EFECTIVO method has no account, so its
        // money row takes 57000002 from here.
        Exec(QStringLiteral("INSERT INTO Cajas (Empresa, Codigo, Descripcion, Contabilizar, CajonActivo, CuentaCaja) "
                            "VALUES (1, 'TIENDA', 'Caja tienda', 1, 0, '57000002')"));
        // Once per test only: a second AddDefaults() for the same company throws on the codes that
        // exist already.
        std::unique_ptr<TdcCajasFormasPago> formas(CreateDataComponent<TdcCajasFormasPago>(nullptr, conn.get()));
        formas->AddDefaults(1);
    }
    // Bill 7 of invoice A-15 of customer account 43000009, pending amount given.
    void Efecto(const char* pendiente)
    {
        // The one amount fills both %1 places, so the bill starts with nothing collected: initial
        // and pending amounts equal, not cancelled, state 0.
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Factura, NumeroVto, Cuenta, Nombre, "
                            "Serie, ImporteInicial, ImportePdte, Cancelado, Estado, Conforme) VALUES (1, 7, 0, 'A-15', "
                            "'A-15', 1, '43000009', 'Bar Pepe', 1, %1, %1, 0, 0, 1)")
                 .arg(QString::fromLatin1(pendiente)));
    }
    // The total is given apart from the payments so that a test can make the two disagree.
    TcxRegistroCaja Registro(const char* total, QList<TcxRegistroCajaPago> pagos)
    {
        TcxRegistroCaja r;
        r.PasarPorCaja = true;
        r.Total = M(total);
        // The number of the bill inserted by Efecto().
        r.Efecto = 7;
        r.Caja = QStringLiteral("TIENDA");
        r.Usuario = 3;
        r.Pagos = std::move(pagos);
        r.Vendedor = QStringLiteral("V2");
        r.Centro = QStringLiteral("C1");
        return r;
    }
    // Same day format in which Rows() returns a date column.
    QString Hoy() const { return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")); }

    TkxSession saved;
    // Declared before the connection: members are destroyed in reverse order, so the connection
    // never outlives its database.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(Cajas, OnlyTheListedUsersOperateADeskThatListsThem)
{
    // TIENDA lists users 3 and 5 in company 1, while BARRA is listed in company 2 only. The same
    // user 4 can thus be refused at BARRA in company 2 and admitted at BARRA in company 1.
    Exec(QStringLiteral("INSERT INTO CajasUsuarios (Empresa, Caja, Usuario) VALUES (1, 'TIENDA', 3)"));
    Exec(QStringLiteral("INSERT INTO CajasUsuarios (Empresa, Caja, Usuario) VALUES (1, 'TIENDA', 5)"));
    Exec(QStringLiteral("INSERT INTO CajasUsuarios (Empresa, Caja, Usuario) VALUES (2, 'BARRA', 8)"));
    struct TCaso {
        int empresa;
        const char* caja;
        int usuario;
        bool permitido;
    };
    // A blank desk code is let through as well, like a desk without a list.
    const TCaso casos[] = {
        {1, "TIENDA", 3, true}, {1, "TIENDA", 5, true}, {1, "TIENDA", 4, false},
        // No rows for the desk in this company: everybody.
        {1, "BARRA", 4, true}, {1, "ALMACEN", 4, true}, {2, "BARRA", 4, false},
        {1, "  ", 4, true},
    };
    // One object answers all the cases, so an answer must not depend on the question before it.
    TqzUsuarioConPermisoParaCaja permiso(nullptr, conn.get());
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + std::to_string(c.empresa) + " " + std::to_string(c.usuario));
        // Stays empty when Execute() returns normally, which is how permission is granted; a
        // refusal is an EStop. Any other exception leaves the test and fails it.
        QString error;
        try {
            permiso.Execute(c.empresa, QString::fromLatin1(c.caja), c.usuario);
        } catch (const EStop& e) {
            error = e.Message();
        }
        // The message names the user logged in, whatever number was asked.
        EXPECT_EQ(error, c.permitido ? QString()
                                     : QStringLiteral("El Usuario: marta no tiene permiso para operar con la caja: ") +
                                           QString::fromLatin1(c.caja));
    }
}

TEST_F(Cajas, TheDesksStartWithFourPaymentMethodsByKind)
{
    std::unique_ptr<TdcCajasFormasPago> formas(CreateDataComponent<TdcCajasFormasPago>(nullptr, conn.get()));
    // Flattens each method to code|description|kind|limit|account, the kind as its number, so that
    // one comparison covers all the fields and the order. Cash gives "EFECTIVO|DINERO EN
    // EFECTIVO|0|2500|", ending in an empty account.
    const auto texto = [](const QList<TFormaPagoCaja>& lista) {
        QStringList filas;
        for (const TFormaPagoCaja& f : lista)
            filas << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(f.Codigo, f.Descripcion)
                         .arg(static_cast<int>(f.Tipo))
                         .arg(f.Limite.ToSqlText(), f.Cuenta);
        return filas;
    };
    // In order of kind, 0 to 3; by code CHEQUE would come first.
    const QStringList esperadas = {QStringLiteral("EFECTIVO|DINERO EN EFECTIVO|0|2500|"),
                                   QStringLiteral("TARJETA|TARJETA CRÉDITO|1|0|57201001"),
                                   QStringLiteral("CHEQUE|CHEQUE|2|0|57201003"), QStringLiteral("CREDITO|CREDITO|3|0|")};
    // Nothing has been seeded at this point: reading the methods of a company that has none
    // creates them.
    EXPECT_EQ(texto(formas->FormasPago()), esperadas);
    // Read again: the same four, nothing added.
    EXPECT_EQ(texto(formas->FormasPago()), esperadas);
    // An account that reads as empty above is stored as null, not as an empty string.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Cuenta, Operador FROM CajasFormasPago WHERE Empresa = 1 ORDER BY Codigo")),
              (QStringList{"CHEQUE|57201003|3", "CREDITO|<null>|3", "EFECTIVO|<null>|3", "TARJETA|57201001|3"}));
    // Seeding a company that has them already fails on the first row.
    EXPECT_THROW(formas->AddDefaults(1), EDBEngineError);
    // The failed seeding leaves the four rows as they were.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasFormasPago")), QStringList{"4"});
}

// 120 in cash against a total of 100: the 20 over is change and is written nowhere.
TEST_F(Cajas, CashBeyondTheTotalIsChangeAndTheBillIsCollected)
{
    Caja();
    Efecto("100");
    TqzCaja caja(nullptr, conn.get());
    // The number is text, nine digits padded with zeros, and the first one of a fresh database is
    // 1.
    EXPECT_EQ(caja.Registrar(Registro("100", {{QStringLiteral("EFECTIVO"), M("120")}})), QStringLiteral("000000001"));

    // The movement draws on three sources: the desk gives the cash account, the bill gives the
    // name, counterpart account and document, and the record gives the centre and the seller.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, TipoMovimiento, Caja, Estado, CuentaCaja, CodOperacion, "
                                  "DescripcionOperacion, CuentaContrapartida, TipoOperacion, Documento, Centro, Vendedor "
                                  "FROM CajasMovimientos")),
              QStringList{"000000001|0|TIENDA|1|57000002|COBRO|Bar Pepe|43000009|0|A-15|C1|V2"});
    // ImportePdte is what the bill owed before the collection and ImporteALiquidar what this
    // movement settles; here both are 100. Lines are numbered from 10000.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Linea, TipoMovimiento, TipoDocumento, Efecto, Documento, Cuenta, "
                                  "Nombre, ImportePdte, ImporteALiquidar, Serie FROM CajasMovimientosDocumentos")),
              QStringList{"000000001|10000|0|1|7|A-15|43000009|Bar Pepe|100|100|1"});
    // The amount is net of change, 120 - 20 = 100.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, FormaPago, Importe, Cuenta, TipoOperacion FROM CajasMovimientosFormasPago")),
              QStringList{"000000001|EFECTIVO|100|57000002|0"});
    // A bill collected in full is marked cancelled with state 3 but keeps its pending amount of
    // 100, so ImportePdte alone does not tell whether it is still owed. The cancellation date is
    // only checked for being set.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado, ImportePdte, MedioCobroPago, FechaCobroPago, "
                                  "CASE WHEN FechaCancel IS NULL THEN 0 ELSE 1 END FROM Efectos")),
              QStringList{QStringLiteral("1|3|100|2|%1|1").arg(Hoy())});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha FROM CajasMovimientos")), QStringList{Hoy()});
}

TEST_F(Cajas, WhatIsLeftOnCreditStaysPendingOnTheBill)
{
    Caja();
    Efecto("100");
    TqzCaja caja(nullptr, conn.get());
    // Two card lines count as one; credit is no money taken, even when it
    // is as much as the money handed over.
    caja.Registrar(Registro("100", {{QStringLiteral("TARJETA"), M("35")},
                                    {QStringLiteral("CREDITO"), M("50")},
                                    {QStringLiteral("tarjeta"), M("15")},
                                    {QString(), Money()}}));
    // Of the 100 owed, 50 is on credit, so the movement settles 100 - 50 = 50.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ImportePdte, ImporteALiquidar FROM CajasMovimientosDocumentos")),
              QStringList{"100|50"});
    // 35 + 15 on card become one row of 50, the code matched without regard to case. Neither the
    // credit nor the line with no code and no amount leaves a row.
    EXPECT_EQ(Rows(QStringLiteral("SELECT FormaPago, Importe, Cuenta FROM CajasMovimientosFormasPago")),
              QStringList{"TARJETA|50|57201001"});
    // The bill stays open with its pending amount lowered to 50 and its initial amount intact; the
    // means of collection is recorded even for a part payment.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado, ImporteInicial, ImportePdte, MedioCobroPago FROM Efectos")),
              QStringList{"0|0|100|50|2"});

    // The next collection takes the next number.
    EXPECT_EQ(caja.Registrar(Registro("50", {{QStringLiteral("CHEQUE"), M("50")}})), QStringLiteral("000000002"));
    // This total had to be 50, what the first collection left. Settled in full, the bill keeps
    // that 50 as its pending amount.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado, ImportePdte FROM Efectos")), QStringList{"1|3|50"});
}

// The collection belongs to the invoicing's transaction: undone with it.
TEST_F(Cajas, TheCollectionGoesWithTheCallersTransaction)
{
    Caja();
    Efecto("100");
    TqzCaja caja(nullptr, conn.get());
    // Opened by the test in the place of the invoicing, before Registrar() writes anything.
    conn->BeginTrans();
    caja.Registrar(Registro("100", {{QStringLiteral("TARJETA"), M("100")}}));
    // Registrar() must neither commit nor close a transaction it did not open, or the rollback
    // below would have nothing to undo.
    EXPECT_TRUE(conn->InTransaction());
    conn->RollbackTrans();
    // Contadores is in the list because the movement's number is taken in the same transaction:
    // after the rollback the counter row is gone too.
    for (const char* tabla : {"CajasMovimientos", "CajasMovimientosDocumentos", "CajasMovimientosFormasPago", "Contadores"})
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))), QStringList{"0"}) << tabla;
    // The bill's changes are undone as well: open again, with the whole 100 pending.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, ImportePdte FROM Efectos")), QStringList{"0|100"});
}

TEST_F(Cajas, ADeskTotalThatIsNotWhatTheBillOwesWritesNothing)
{
    Caja();
    Efecto("100");
    TqzCaja caja(nullptr, conn.get());
    // The payments must add up to the bill's 100. The first case gives 50 + 30 = 80; in the second
    // the extra 0.01 is on a card, so it is not taken as change as it would be in cash; the third
    // has no payments and gives 0.
    const QList<QList<TcxRegistroCajaPago>> casos = {
        {{QStringLiteral("EFECTIVO"), M("50")}, {QStringLiteral("TARJETA"), M("30")}},
        {{QStringLiteral("TARJETA"), M("100.01")}},
        {},
    };
    // The cases share one bill, so each also relies on the refusals before it having left the bill
    // untouched.
    for (const QList<TcxRegistroCajaPago>& pagos : casos) {
        try {
            caja.Registrar(Registro("100", pagos));
            ADD_FAILURE() << "registered";
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error al Registrar el Cobro en Caja: El Importe pendiente del efecto no "
                                                  "corresponde al total de caja"));
        }
    }
    // An empty Contadores means that a refused collection uses up no number.
    for (const char* tabla : {"CajasMovimientos", "CajasMovimientosDocumentos", "CajasMovimientosFormasPago", "Contadores"})
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))), QStringList{"0"}) << tabla;
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, ImportePdte, MedioCobroPago FROM Efectos")),
              QStringList{"0|100|<null>"});
}

TEST_F(Cajas, ANewCompanyGetsItsDeskAndSixOperationsInOrder)
{
    TdcCajas(nullptr, conn.get()).AddDefaults(1);
    TdcCajasOperaciones(nullptr, conn.get()).AddDefaults(1);
    // The default desk has the same account for its cash and for its differences.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion, Contabilizar, CuentaCaja, CuentaDiferencias FROM Cajas")),
              QStringList{"CENTRAL|CAJA CENTRAL|1|57000001|57000001"});
    // Posted one at a time in the listed order: the creation stamps follow it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion, Cuenta, Operacion, Operador FROM CajasOperaciones "
                                  "ORDER BY FechaCreacion, Codigo")),
              (QStringList{"AJUSTE|AJUSTE FORMA DE PAGO|<null>|0|3", "CORREOS|GASTOS POR CORREOS|62908000|1|3",
                           "GASOLINA|GASTOS POR GASOLINA|62910050|1|3", "MENSAJERIA|GASTOS MENSAJERIA|62910020|1|3",
                           "TRASPASO A|TRASPASO A CAJA CENTRAL|57000001|1|3", "VARIOS|VARIOS|62910000|1|3"}));
    EXPECT_THROW(TdcCajasOperaciones(nullptr, conn.get()).AddDefaults(1), EDBEngineError);
    // The repeated seeding adds no operation and removes none.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasOperaciones")), QStringList{"6"});
}

// With one desk in the company, that desk is proposed. With several, it is the one that has user
// rows, provided no other desk has them; otherwise the answer is empty.
TEST_F(Cajas, TheProposedDeskIsTheOnlyOneOrTheOnlyOneWithUsers)
{
    struct TCaso {
        QStringList cajas;
        QStringList usuarios; // desk of each CajasUsuarios row
        const char* propuesta;
    };
    // Two user rows for the same desk still count as one desk. With CENTRAL and TIENDA, rows for
    // TIENDA alone propose it, while rows for both or for neither propose nothing.
    const TCaso casos[] = {
        {{"CENTRAL"}, {}, "CENTRAL"},
        {{"CENTRAL"}, {"CENTRAL", "CENTRAL"}, "CENTRAL"},
        {{"CENTRAL", "TIENDA"}, {"TIENDA"}, "TIENDA"},
        {{"CENTRAL", "TIENDA"}, {}, ""},
        {{"CENTRAL", "TIENDA"}, {"TIENDA", "CENTRAL"}, ""},
        {{}, {}, ""},
    };
    TqzCajaParaUsuario propuesta(nullptr, conn.get());
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.cajas.join(u',').toStdString() + " / " + c.usuarios.join(u',').toStdString());
        // The cases share the database, so both tables are emptied on each pass; this also removes
        // company 2's desk, which is why it is inserted again below.
        Exec(QStringLiteral("DELETE FROM Cajas"));
        Exec(QStringLiteral("DELETE FROM CajasUsuarios"));
        // Another company's desk counts for nothing.
        Exec(QStringLiteral("INSERT INTO Cajas (Empresa, Codigo, Contabilizar, CajonActivo) VALUES (2, 'OTRA', 1, 0)"));
        for (const QString& caja : c.cajas)
            Exec(QStringLiteral("INSERT INTO Cajas (Empresa, Codigo, Contabilizar, CajonActivo) VALUES (1, '%1', 1, 0)").arg(caja));
        // Users are numbered from 1, never reaching the session's user 3: the proposal looks at
        // which desks have users, not at whether the current one is among them.
        int usuario = 1;
        for (const QString& caja : c.usuarios)
            Exec(QStringLiteral("INSERT INTO CajasUsuarios (Empresa, Caja, Usuario) VALUES (1, '%1', %2)").arg(caja).arg(usuario++));
        // A value no case expects, so a call that left the variable alone instead of clearing it
        // would show.
        QString caja = QStringLiteral("ANTES");
        propuesta.Execute(1, caja);
        EXPECT_EQ(caja, QString::fromLatin1(c.propuesta));
    }
}

TEST_F(Cajas, TheTotalsOfAMovementAndTheCountsOfADesk)
{
    // Movement 000000001 of company 1 adds up to 100.25 + 20.5 = 120.75. The other movement and
    // the same number in company 2 must stay out.
    Exec(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, ImporteALiquidar) VALUES "
                        "(1, '000000001', 10000, 100.25), (1, '000000001', 20000, 20.5), (1, '000000002', 10000, 7), "
                        "(2, '000000001', 10000, 1000)"));
    // The money rows reach the same total as 80 + 40.75; with the 50 of credit it would be 170.75.
    Exec(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, Cuenta) VALUES "
                        "(1, '000000001', 'EFECTIVO', 80, '57000001'), (1, '000000001', 'TARJETA', 40.75, '57201001'), "
                        "(1, '000000001', 'CREDITO', 50, 'CREDITO'), (2, '000000001', 'EFECTIVO', 9, NULL)"));
    TqzGetTotalesDocumentosALiquidar documentos(nullptr, conn.get());
    TqzGetTotalesFormasPago formas(nullptr, conn.get());
    EXPECT_EQ(documentos.Execute(1, QStringLiteral("000000001")), M("120.75"));
    // A movement without rows totals zero, not an error.
    EXPECT_EQ(documentos.Execute(1, QStringLiteral("000000003")), Money());
    EXPECT_EQ(documentos.Execute(1, QStringLiteral(" ")), Money());
    EXPECT_EQ(formas.Execute(1, QStringLiteral("000000001")), M("120.75"));
    // The row has a null account and must still count: in SQL a plain "different from" test on a
    // null column would drop it.
    EXPECT_EQ(formas.Execute(2, QStringLiteral("000000001")), M("9"));

    // The desk's code comes in bound: a quote in it is only a character.
    Exec(QStringLiteral("INSERT INTO CajasMovimientosCierre (Empresa, Numero, Caja, Estado) VALUES "
                        "(1, 'A1', 'CENTRAL', 1), (1, 'A2', 'CENTRAL', 0), (1, 'A3', 'TIENDA', 0), (2, 'A4', 'BARRA', 1)"));
    // A count with Estado 1 is registered and one with 0 still open. CENTRAL has one of each,
    // TIENDA an open one only, and BARRA's belongs to company 2.
    TqzHayArqueosRegistrados registrados(nullptr, conn.get());
    TqzHayArqueosSinRegistrar abiertos(nullptr, conn.get());
    EXPECT_TRUE(registrados.Execute(1, QStringLiteral("CENTRAL")));
    EXPECT_FALSE(registrados.Execute(1, QStringLiteral("TIENDA")));
    EXPECT_FALSE(registrados.Execute(1, QStringLiteral("BARRA")));
    EXPECT_FALSE(registrados.Execute(1, QStringLiteral("X' OR '1'='1")));
    EXPECT_FALSE(registrados.Execute(1, QString()));
    // Works both ways: on entry it holds the count to leave out, empty for none, and on success it
    // returns the one found.
    QString numero;
    EXPECT_TRUE(abiertos.Execute(1, QStringLiteral("CENTRAL"), numero));
    EXPECT_EQ(numero, QStringLiteral("A2"));
    // The count being worked on is not another one.
    EXPECT_FALSE(abiertos.Execute(1, QStringLiteral("CENTRAL"), numero));
    // Emptied so that A2 is not carried into the next questions as the count to leave out.
    numero.clear();
    // Company 2's only count at BARRA is registered, so none is open.
    EXPECT_FALSE(abiertos.Execute(2, QStringLiteral("BARRA"), numero));
    EXPECT_FALSE(abiertos.Execute(1, QStringLiteral(" "), numero));
}

// The desks' lists: by code, the payment methods by kind then code, and
// without credit the list the money rows offer.
TEST_F(Cajas, TheDesksListsAndTheMethodsWithoutCredit)
{
    Caja();
    // CENTRAL is added after TIENDA, so finding it first in the list shows sorting by code, not
    // order of insertion.
    TdcCajas(nullptr, conn.get()).AddDefaults(1);
    TdcCajasOperaciones(nullptr, conn.get()).AddDefaults(1);
    Library().Register();
    // The payment methods go by kind, which puts TARJETA before CHEQUE; by code alone it would be
    // the other way round. Both payment lists lead to the same window.
    const struct {
        const char* list;
        const char* window;
        QStringList codes;
    } cases[] = {
        {"TluCajas", "TqzCX002", {"CENTRAL", "TIENDA"}},
        {"TluCajasFormasPago", "TqzCX004", {"EFECTIVO", "TARJETA", "CHEQUE", "CREDITO"}},
        {"TluCajasFormasPagoNoCredito", "TqzCX004", {"EFECTIVO", "TARJETA", "CHEQUE"}},
        {"TluCajasOperaciones", "TqzCX005", {"AJUSTE", "CORREOS", "GASOLINA", "MENSAJERIA", "TRASPASO A", "VARIOS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<TkxLookUpList> list = KxPortfolioLookup(*conn, c.list);
        // Ends the test here when there is no list, since the lines below dereference it.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.window));
        EXPECT_EQ(KxLookupCodes(*list), c.codes);
    }
}

} // namespace
