// A settled bill back to pending, once per backend: from an entry line that
// goes (refused for a bill returned unpaid or in a remittance, asked before,
// its cash-basis VAT movement undone through the registered hook); the
// bill's state text; the number of a new bill.
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace portfolio;

// Kept in the global namespace, where QString is declared, so that GoogleTest finds it by
// argument-dependent lookup and a failed comparison shows the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Brackets each element, so two rows a and b print as [a], [b]. An empty list prints [], the same
// as a list holding one empty string.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

class EfectoPendiente : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is global, so it is copied whole before it is changed and TearDown puts the
        // copy back for the tests that follow.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, PortfolioTables());
        });
        // The main connection is a plain pointer to what conn owns, so it has to be withdrawn
        // before conn is reset.
        SetMainConnection(conn.get());
        savedHook = AnularIVACajaEfecto();
        // This hook only notes which bill it was called for and writes nothing, so the rows read
        // afterwards show what the component itself saved. It captures the fixture and must not
        // outlive it.
        RegisterAnularIVACajaEfecto([this](TdcEfectos& e) { undone << e.FieldByName(QStringLiteral("Numero"))->AsInteger(); });
        efectos.reset(CreateDataComponent<TdcEfectos>(nullptr, conn.get()));
    }
    void TearDown() override
    {
        // The component goes first, while its connection still exists. The hook that captures this
        // fixture is then replaced, and the main connection is cleared before the object it points
        // to is destroyed.
        efectos.reset();
        RegisterAnularIVACajaEfecto(savedHook);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // Midnight of the day, written as a literal of the backend in use, so that the same INSERT
    // text works for each of them.
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    // Bill 1 of document F-1, collected by cheque on 1 February 2026,
    // cancelled then or not, state 3, with the other columns given; the
    // component stands on it.
    void Efecto(int cancelado, const QString& columnas, const QString& valores)
    {
        const QString fecha = Fecha(QDate(2026, 2, 1));
        // columnas and valores are appended to complete lists, so each must be empty or begin with
        // a comma, and they must match in number. arg() fills the lowest marker left: %1 takes the
        // columns, %2 the cancelled flag, and the last call fills %3 and %4 together.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, FechaFra, FechaVto, "
                                           "Cancelado, Estado, FechaCancel, FechaCobroPago, MedioCobroPago, "
                                           "CancelacionAsientoEjercicio, CancelacionAsientoNumero%1) VALUES (1, 1, 0, 'F-1', "
                                           "'43000001', %3, %3, %2, 3, %3, %3, 1, 2026, 41%4)")
                                .arg(columnas)
                                .arg(cancelado)
                                .arg(fecha, valores));
        // A failed ASSERT leaves only this helper, not the test that called it. Selecting after
        // the INSERT loads the extra columns too.
        ASSERT_TRUE(efectos->SelectByPK(Variant(1)));
    }
    QStringList Estado()
    {
        // Read by SQL and not through the component, so it shows what was really stored. There is
        // no WHERE, so a second bill in the table would show up as an extra row.
        return KxQueryRows(*conn,
                           QStringLiteral("SELECT Cancelado, Estado, FechaCancel, FechaCobroPago, MedioCobroPago, Remesa, "
                                          "Situacion, CancelacionAsientoEjercicio, CancelacionAsientoNumero FROM Efectos"),
                           true);
    }

    TkxSession saved;
    // Declared before conn, so that it is destroyed after the connection that uses it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TdcEfectos> efectos;
    TAnularIVACajaEfecto savedHook;
    // The Numero of each bill handed to the hook, in call order; it stays empty when the VAT undo
    // was not reached.
    QList<int> undone;
};

// Each case stores a fresh bill, runs the call with scripted answers and compares four results:
// how it ended, the stored row, the hook's calls and the questions asked.
TEST_F(EfectoPendiente, FromTheEntryLineRefusedAskedOrPending)
{
    struct Caso {
        const char* nombre;
        QString columnas, valores; // besides those of every bill
        // Empty also means that no question may be asked at all.
        std::deque<int> respuestas;
        QString rechazo;           // EStop's text; "<abort>" for the silent stop; empty: done
        QStringList filas;
        QList<int> deshechos;
    };
    // The first five columns of the row Estado() returns, as Efecto stored them. The cases that
    // stop add Remesa, Situacion and the settlement entry, as in RC-12|0|2026|41, to show that
    // nothing was changed.
    const QString cancelado = QStringLiteral("1|3|01-02-2026|01-02-2026|1|");
    // The second case gives no ImpagoAsientoEjercicio, so the entry number alone is enough to
    // refuse. In the fourth, 0 and a single blank pass both refusals and the call reaches the
    // question.
    const QList<Caso> casos = {
        {"returned unpaid", QStringLiteral(", ImpagoAsientoEjercicio, ImpagoAsientoNumero"), QStringLiteral(", 2026, 57"), {},
         QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: 57"),
         {cancelado + QStringLiteral("<null>|0|2026|41")}, {}},
        {"returned unpaid and in a remittance: the unpaid entry first", QStringLiteral(", ImpagoAsientoNumero, Remesa"),
         QStringLiteral(", 57, 'RC-12'"), {}, QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: 57"),
         {cancelado + QStringLiteral("RC-12|0|2026|41")}, {}},
        {"in a remittance", QStringLiteral(", Remesa"), QStringLiteral(", 'RC-12'"), {},
         QStringLiteral("No es posible borrar este apunte porque esa relacionado con la Remesa: RC-12"),
         {cancelado + QStringLiteral("RC-12|0|2026|41")}, {}},
        {"unpaid entry 0 and a blank remittance are none; the user says No", QStringLiteral(", ImpagoAsientoNumero, Remesa"),
         QStringLiteral(", 0, ' '"), {mrNo}, QStringLiteral("<abort>"), {cancelado + QStringLiteral(" |0|2026|41")}, {}},
        {"the user says Yes", QString(), QString(), {mrYes}, QString(),
         {QStringLiteral("0|0|<null>|<null>|<null>|<null>|0|<null>|<null>")}, {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Efecto inserts number 1 every time and Estado() reads the whole table, so the previous
        // case's bill must go first.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Efectos"));
        undone.clear();
        Efecto(1, c.columnas, c.valores);
        TkxScriptedQuestions preguntas;
        preguntas.Answers = c.respuestas;
        QString rechazo;
        try {
            efectos->DejarPendienteDesdeApunte();
        } catch (const EAbort&) {
            // The silent stop is turned into a marker, so that it can be told from a call that
            // simply returned, which leaves rechazo empty.
            rechazo = QStringLiteral("<abort>");
        } catch (const EStop& e) {
            rechazo = e.Message();
        }
        EXPECT_EQ(rechazo, c.rechazo);
        EXPECT_EQ(Estado(), c.filas);
        EXPECT_EQ(undone, c.deshechos);
        // A refused bill must be stopped before the user is asked anything.
        if (c.respuestas.empty()) {
            EXPECT_TRUE(preguntas.Asked.isEmpty());
        } else {
            // ASSERT and not EXPECT, because the next checks index the first question.
            ASSERT_EQ(preguntas.Asked.size(), 1);
            EXPECT_EQ(preguntas.Asked[0].Message,
                      QStringLiteral("¿Confirma que desea dejar como pendiente el efecto relacionado con este apunte?"));
            EXPECT_EQ(preguntas.Asked[0].DefaultButton, 1);
        }
    }
}

// The cash-basis VAT movement goes while the bill is still settled; what
// its undo wrote on the bill (its movement's line, gone) stays.
TEST_F(EfectoPendiente, FromTheEntryLineTheVATGoesWhileTheBillIsStillSettled)
{
    Efecto(1, QStringLiteral(", FraContableIVACajaLinea"), QStringLiteral(", 3"));
    QStringList alDeshacer;
    // Takes the place of the recording hook from SetUp. It captures locals of this test, so it may
    // be called only while the test runs.
    RegisterAnularIVACajaEfecto([&](TdcEfectos&) {
        // Reads the stored row in the middle of the operation: 1|3 proves that the bill has not
        // been saved as pending yet.
        alDeshacer = KxQueryRows(*conn, QStringLiteral("SELECT Cancelado, Estado FROM Efectos WHERE Numero = 1"));
        conn->ExecuteDirect(QStringLiteral("UPDATE Efectos SET FraContableIVACajaLinea = NULL WHERE Numero = 1"));
    });
    TkxScriptedQuestions preguntas;
    preguntas.Answers = {mrYes};
    efectos->DejarPendienteDesdeApunte();
    EXPECT_EQ(alDeshacer, QStringList{"1|3"});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Cancelado, Estado, FraContableIVACajaLinea FROM Efectos"), true),
              QStringList{"0|0|<null>"});
}

// The state text of a bill as it is read.
TEST_F(EfectoPendiente, TheStateTextFollowsCancellationAndSituation)
{
    struct Caso {
        int cancelado, situacion;
        QString texto;
    };
    // Cancellation wins over the situation: 1/1 reads Cancelado, not IMPAGADO Pendiente. Estado is
    // 3 in each of these bills, so the empty text of 0/0 shows that it plays no part.
    const QList<Caso> casos = {
        {0, 0, QString()},
        {0, 1, QStringLiteral("IMPAGADO Pendiente")},
        {0, 2, QStringLiteral("ABONO Pendiente")},
        {0, 3, QStringLiteral("A CUENTA")},
        {1, 1, QStringLiteral("Cancelado")},
        {1, 0, QStringLiteral("Cancelado")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.cancelado).arg(c.situacion).toStdString());
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Efectos"));
        Efecto(c.cancelado, QStringLiteral(", Situacion"), QStringLiteral(", %1").arg(c.situacion));
        EXPECT_EQ(efectos->FieldByName(QStringLiteral("CALEstado"))->AsString(), c.texto);
    }
    EXPECT_EQ(efectos->FieldByName(QStringLiteral("CALEstado"))->DisplayLabel(), QStringLiteral("Estado Efecto"));
}

// A bill saved without a number takes the next of the company.
TEST_F(EfectoPendiente, ANewBillTakesTheNextNumber)
{
    // Company 2 already has bill 40, so a number taken across companies would be 41 and not 8.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera) VALUES (1, 7, 0), (2, 40, 0)"));
    // Two bills in a row: the second gets 9 only if the first, saved as 8, is counted.
    for (int esperado : {8, 9}) {
        // Numero is left unset on purpose; the fields filled below are the ones a new bill needs
        // to be saved.
        efectos->AppendRecord();
        efectos->FieldByName(QStringLiteral("Documento"))->SetAsString(QStringLiteral("N"));
        efectos->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("43000001"));
        efectos->FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(Money::FromInt(5));
        for (const char* fecha : {"FechaFra", "FechaVto"})
            efectos->FieldByName(QString::fromLatin1(fecha))->SetAsDateTime(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
        efectos->Post();
        EXPECT_EQ(efectos->FieldByName(QStringLiteral("Numero"))->AsInteger(), esperado);
    }
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Numero FROM Efectos ORDER BY Empresa, Numero"), true),
              (QStringList{"1|7", "1|8", "1|9", "2|40"}));
}

} // namespace
