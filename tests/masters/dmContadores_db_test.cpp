#include "masters/dmContadores.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestWorkers.h"
#include "support/kxTestTrace.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

using namespace masters;

namespace {

// A counter row as the table holds it.
struct Row {
    int Empresa = 0, Codigo = 0, Serie = 0;
    QDate FechaInicio;
    QString UltimoUsado;
    bool UltimoUsadoNull = true;
    QDate FechaUltUsado;
    Variant Incremento, Activo, Operador;
    QDateTime Actualizado;
};

// The counter component with another program at its side (its own
// connection, waiting at most a moment for a lock): before each of its first
// `rivalPosts` posts the other program tries to draw from the same counter
// (an edit) or to create the same counter (an insert); `rivalRefused`
// counts the tries the other program's database refused.
class TdcContadoresWithRival : public TdcContadores {
public:
    using TdcContadores::TdcContadores;
    TkxConnection* rival = nullptr;
    int rivalPosts = 0;
    int rivalRefused = 0;
    int posts = 0;
    QStringList posted; // UltimoUsado of each post ("null" for none)

protected:
    void BeforePost() override
    {
        TdcContadores::BeforePost();
        ++posts;
        TField* ultimo = FieldByName(QStringLiteral("UltimoUsado"));
        posted << (ultimo->IsNull() ? QStringLiteral("null") : ultimo->AsString());
        if (rivalPosts <= 0) return;
        --rivalPosts;
        TkxDBCommand cmd;
        cmd.SetConnection(rival);
        const bool inserting = GetState() == TDataSetState::Insert;
        if (inserting) {
            cmd.SetCommandText(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) "
                                              "VALUES (:E, :C, :S, :F, :U)"));
            cmd.ParamByName(QStringLiteral("U")).SetValue(QStringLiteral("A000050"));
        } else {
            cmd.SetCommandText(QStringLiteral("UPDATE Contadores SET UltimoUsado = :U WHERE Empresa = :E AND Codigo = :C "
                                              "AND Serie = :S AND FechaInicio = :F"));
            cmd.ParamByName(QStringLiteral("U"))
                .SetValue(IncrementCounterNumber(FieldByName(QStringLiteral("UltimoUsado"))->OldValue().ToString(), 1));
        }
        cmd.ParamByName(QStringLiteral("E")).SetValue(GetCompanyField()->Value());
        cmd.ParamByName(QStringLiteral("C")).SetValue(FieldByName(QStringLiteral("Codigo"))->Value());
        cmd.ParamByName(QStringLiteral("S")).SetValue(FieldByName(QStringLiteral("Serie"))->Value());
        cmd.ParamByName(QStringLiteral("F")).SetValue(FieldByName(QStringLiteral("FechaInicio"))->Value());
        try {
            cmd.Execute();
        } catch (const EDBConflict&) {
            ++rivalRefused;
        }
    }
};

class Counters : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        dc = CreateDataComponent<TdcContadoresWithRival>(owner.get(), conn.get());
        rivalConn = KxConnectTestDatabase(db);
        rivalConn->SetLockTimeout(50);
        dc->rival = rivalConn.get();
    }
    void TearDown() override
    {
        owner.reset();
        rivalConn.reset();
        conn.reset();
    }

    void AddCounter(int codigo, int serie, QDate inicio, const QString& ultimo, int incremento = 1, int activo = 1,
                    QDate fechaUlt = QDate(), int empresa = 1)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado, "
                                          "FechaUltUsado, Incremento, Activo) VALUES (:E, :C, :S, :F, :U, :FU, :I, :A)"));
        cmd.ParamByName(QStringLiteral("E")).SetValue(empresa);
        cmd.ParamByName(QStringLiteral("C")).SetValue(codigo);
        cmd.ParamByName(QStringLiteral("S")).SetValue(serie);
        cmd.ParamByName(QStringLiteral("F")).SetValue(inicio);
        cmd.ParamByName(QStringLiteral("U")).SetValue(ultimo.isNull() ? Variant::Null() : Variant(ultimo));
        cmd.ParamByName(QStringLiteral("FU")).SetValue(fechaUlt.isValid() ? Variant(fechaUlt) : Variant::Null());
        cmd.ParamByName(QStringLiteral("I")).SetValue(incremento);
        cmd.ParamByName(QStringLiteral("A")).SetValue(activo);
        cmd.Execute();
    }

    // The rows of a kind and series, oldest start first.
    QList<Row> Rows(int codigo, int serie)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT Empresa, Codigo, Serie, FechaInicio, UltimoUsado, FechaUltUsado, Incremento, "
                                    "Activo, Operador, Actualizado FROM Contadores WHERE Codigo = :C AND Serie = :S "
                                    "ORDER BY Empresa, FechaInicio"));
        q.ParamByName(QStringLiteral("C")).SetValue(codigo);
        q.ParamByName(QStringLiteral("S")).SetValue(serie);
        q.Open();
        QList<Row> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            Row r;
            r.Empresa = q.Fields()[0]->AsInteger();
            r.Codigo = q.Fields()[1]->AsInteger();
            r.Serie = q.Fields()[2]->AsInteger();
            r.FechaInicio = q.Fields()[3]->AsDateTime().date();
            r.UltimoUsadoNull = q.Fields()[4]->IsNull();
            r.UltimoUsado = q.Fields()[4]->AsString();
            r.FechaUltUsado = q.Fields()[5]->IsNull() ? QDate() : q.Fields()[5]->AsDateTime().date();
            r.Incremento = q.Fields()[6]->Value();
            r.Activo = q.Fields()[7]->Value();
            r.Operador = q.Fields()[8]->Value();
            r.Actualizado = q.Fields()[9]->IsNull() ? QDateTime() : q.Fields()[9]->AsDateTime();
            rows << r;
        }
        return rows;
    }
    Row OnlyRow(int codigo, int serie)
    {
        const QList<Row> rows = Rows(codigo, serie);
        EXPECT_EQ(rows.size(), 1);
        return rows.value(0);
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TkxConnection> rivalConn;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    TdcContadoresWithRival* dc = nullptr;
};

const QDate k2024(2024, 1, 1);
const QDate k2025(2025, 1, 1);

} // namespace

TEST_F(Counters, FirstNumberCreatesTheCounter)
{
    struct Case {
        int kind, series;
        const char* tail;
        const char* created; // UltimoUsado of the new row
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {10, 1, "", "A000000", "A000001", "A000002"},
        {8, 0, "", "null", "1", "2"},
        {48, 0, "000000000", "000000000", "000000001", "000000002"},
        {50, 2, "00000000", "B00000000", "B00000001", "B00000002"},
    };
    const QDate date(2025, 4, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        dc->posted.clear();
        EXPECT_EQ(dc->GetNextNumber(c.kind, c.series, date, false, QString::fromUtf8(c.tail)), QString::fromUtf8(c.first));
        EXPECT_EQ(dc->posted, (QStringList{QString::fromUtf8(c.created), QString::fromUtf8(c.first)}));
        const Row r = OnlyRow(c.kind, c.series);
        EXPECT_EQ(r.Empresa, 1);
        EXPECT_EQ(r.FechaInicio, date);
        EXPECT_EQ(r.UltimoUsado, QString::fromUtf8(c.first));
        EXPECT_EQ(r.FechaUltUsado, date);
        EXPECT_EQ(r.Incremento.ToInt(), 1);
        EXPECT_EQ(r.Activo.ToInt(), 1);
        EXPECT_EQ(r.Operador.ToInt(), 7);
        EXPECT_GE(r.Actualizado, before);
        // The component stays on the counter used.
        EXPECT_EQ(dc->FieldByName(QStringLiteral("UltimoUsado"))->AsString(), QString::fromUtf8(c.first));
        EXPECT_EQ(dc->GetNextNumber(c.kind, c.series, date), QString::fromUtf8(c.second));
        EXPECT_EQ(Rows(c.kind, c.series).size(), 1);
    }
}

TEST_F(Counters, DateZeroIsTodayAndCompanyZeroTheCurrentOne)
{
    EXPECT_EQ(dc->GetNextNumber(10, 1), QStringLiteral("A000001"));
    EXPECT_EQ(OnlyRow(10, 1).FechaInicio, CurrentDate());
    EXPECT_EQ(OnlyRow(10, 1).FechaUltUsado, CurrentDate());

    // An explicit company numbers its own counter.
    AddCounter(9, 0, k2025, QStringLiteral("500"), 1, 1, QDate(), 2);
    EXPECT_EQ(dc->GetNextNumber(9, 0, QDate(2025, 5, 1), false, QString(), 2), QStringLiteral("501"));
    EXPECT_EQ(dc->GetNextNumber(9, 0, QDate(2025, 5, 1)), QStringLiteral("1")); // company 1 had none
    const QList<Row> rows = Rows(9, 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Empresa, 1);
    EXPECT_EQ(rows[0].UltimoUsado, QStringLiteral("1"));
    EXPECT_EQ(rows[1].Empresa, 2);
    EXPECT_EQ(rows[1].UltimoUsado, QStringLiteral("501"));
    EXPECT_TRUE(dc->ExistsCounter(9, 0));
}

TEST_F(Counters, TheRowValidOnTheDateGivesTheNumber)
{
    AddCounter(10, 1, k2024, QStringLiteral("A240000"));
    AddCounter(10, 1, k2025, QStringLiteral("A250000"));
    EXPECT_EQ(dc->GetNextNumber(10, 1, QDate(2024, 6, 15)), QStringLiteral("A240001"));
    EXPECT_EQ(dc->GetNextNumber(10, 1, QDate(2025, 2, 3)), QStringLiteral("A250001"));
    EXPECT_EQ(dc->GetNextNumber(10, 1, k2025), QStringLiteral("A250002")); // the start date itself
    EXPECT_EQ(dc->GetNextNumber(10, 1, QDate(2024, 12, 31)), QStringLiteral("A240002"));

    // An inactive newer row hides nothing.
    TkxDBCommand off;
    off.SetConnection(conn.get());
    off.SetCommandText(QStringLiteral("UPDATE Contadores SET Activo = 0 WHERE FechaInicio = :F"));
    off.ParamByName(QStringLiteral("F")).SetValue(k2025);
    off.Execute();
    EXPECT_EQ(dc->GetNextNumber(10, 1, QDate(2024, 6, 15)), QStringLiteral("A240003"));
    EXPECT_EQ(dc->GetNextNumber(10, 1, QDate(2025, 2, 3)), QStringLiteral("A240004"));
    const QList<Row> rows = Rows(10, 1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].UltimoUsado, QStringLiteral("A240004"));
    EXPECT_EQ(rows[0].FechaUltUsado, QDate(2025, 2, 3));
    EXPECT_EQ(rows[1].UltimoUsado, QStringLiteral("A250002"));

    EXPECT_TRUE(dc->ExistsCounter(10, 1, QDate(2025, 2, 3)));
    EXPECT_FALSE(dc->ExistsCounter(10, 1, QDate(2023, 12, 31)));
    EXPECT_FALSE(dc->ExistsCounter(10, 2, QDate(2025, 2, 3))); // and it creates none
    EXPECT_TRUE(Rows(10, 2).isEmpty());
}

TEST_F(Counters, NoValidCounterOnTheDate)
{
    AddCounter(8, 2, k2025, QStringLiteral("B000010"));
    AddCounter(8, 0, k2025, QStringLiteral("10"));
    try {
        dc->GetNextNumber(8, 2, QDate(2024, 3, 9));
        FAIL() << "no error";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No hay contador de [Pedido Ventas Serie \"B\"] disponible para esta fecha: "
                                              "09-03-2024. Si es necesario puede ampliar el contador o crear uno nuevo."));
    }
    EXPECT_EQ(dc->GetNextNumber(8, 0, QDate(2024, 3, 9)), QString()); // series 0: no number, no error
    const Row b = OnlyRow(8, 2);
    EXPECT_EQ(b.UltimoUsado, QStringLiteral("B000010"));
    EXPECT_FALSE(b.FechaUltUsado.isValid());
    EXPECT_EQ(OnlyRow(8, 0).UltimoUsado, QStringLiteral("10"));
    EXPECT_EQ(dc->posts, 0);
}

TEST_F(Counters, ChronologyCheck)
{
    AddCounter(10, 3, k2025, QStringLiteral("C000007"), 1, 1, QDate(2025, 3, 10));
    try {
        dc->GetNextNumber(10, 3, QDate(2025, 3, 9), true);
        FAIL() << "no error";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El contador de [Factura Ventas Serie \"C\"] no admite ser incrementado con "
                                              "esta fecha, porque se romperia el orden cronologico. "));
    }
    EXPECT_EQ(OnlyRow(10, 3).UltimoUsado, QStringLiteral("C000007"));
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    EXPECT_EQ(dc->GetNextNumber(10, 3, QDate(2025, 3, 10), true), QStringLiteral("C000008"));
    // Without the check an earlier date is accepted.
    EXPECT_EQ(dc->GetNextNumber(10, 3, QDate(2025, 3, 9)), QStringLiteral("C000009"));
    EXPECT_EQ(OnlyRow(10, 3).FechaUltUsado, QDate(2025, 3, 9));
}

TEST_F(Counters, StepAndGivingBack)
{
    const QDate date(2025, 6, 1);
    AddCounter(10, 1, k2025, QStringLiteral("A000120"), 10, 1, QDate(2025, 5, 20));
    EXPECT_EQ(dc->GetNextNumber(10, 1, date), QStringLiteral("A000130"));

    EXPECT_FALSE(dc->ReturnNumber(10, 1, date, QStringLiteral("A000131")));
    EXPECT_FALSE(dc->ReturnNumber(10, 1, date, QStringLiteral("a000130"))); // exactly the text
    EXPECT_FALSE(dc->ReturnNumber(10, 1, QDate(2024, 6, 1), QStringLiteral("A000130"))); // no counter then
    EXPECT_FALSE(dc->ReturnNumber(10, 1, QDate(), QStringLiteral("A000130")));           // date 0: none either
    EXPECT_EQ(OnlyRow(10, 1).UltimoUsado, QStringLiteral("A000130"));

    EXPECT_TRUE(dc->ReturnNumber(10, 1, date, QStringLiteral("A000130")));
    Row r = OnlyRow(10, 1);
    EXPECT_EQ(r.UltimoUsado, QStringLiteral("A000120"));
    EXPECT_EQ(r.FechaUltUsado, date); // left as it was
    EXPECT_EQ(dc->GetNextNumber(10, 1, date), QStringLiteral("A000130"));

    // Nothing below the first number comes back.
    AddCounter(7, 0, k2025, QString());
    AddCounter(7, 1, k2025, QStringLiteral("A000000"));
    EXPECT_FALSE(dc->ReturnNumber(7, 0, date, QString()));
    EXPECT_FALSE(dc->ReturnNumber(7, 1, date, QStringLiteral("A000000")));
    EXPECT_TRUE(OnlyRow(7, 0).UltimoUsadoNull);
    EXPECT_EQ(OnlyRow(7, 1).UltimoUsado, QStringLiteral("A000000"));
    EXPECT_EQ(dc->GetNextNumber(7, 0, date), QStringLiteral("1"));
    EXPECT_TRUE(dc->ReturnNumber(7, 0, date, QStringLiteral("1")));
    EXPECT_EQ(OnlyRow(7, 0).UltimoUsado, QStringLiteral("0"));
    EXPECT_EQ(dc->GetNextNumber(7, 0, date), QStringLiteral("1"));
}

TEST_F(Counters, FieldsAndNewRowDefaults)
{
    dc->AppendRecord();
    EXPECT_EQ(dc->GetCompanyField()->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaInicio"))->AsDateTime(), QDateTime(CurrentDate(), QTime(0, 0)));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Activo"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Incremento"))->AsInteger(), 1);

    TField* codigo = dc->FieldByName(QStringLiteral("Codigo"));
    codigo->SetAsInteger(10);
    EXPECT_EQ(codigo->DisplayText(), QStringLiteral("Factura Ventas"));
    TField* serie = dc->FieldByName(QStringLiteral("Serie"));
    serie->SetText(QStringLiteral("C"));
    EXPECT_EQ(serie->AsInteger(), 3);
    TField* ultimo = dc->FieldByName(QStringLiteral("UltimoUsado"));
    ultimo->SetText(QStringLiteral("c0012x"));
    EXPECT_EQ(ultimo->AsString(), QStringLiteral("C0012"));
    ultimo->SetText(QString());
    EXPECT_EQ(ultimo->AsString(), QString());
    ultimo->SetText(QStringLiteral("c000040"));
    dc->Post();
    EXPECT_EQ(dc->GetNextNumber(10, 3, CurrentDate()), QStringLiteral("C000041"));

    // Operador is offered from the users list, whichever library registers it.
    RegisterLookUpListClass(QStringLiteral("TluUsuarios"), [](QObject* o) {
        auto* list = new TkxLookUpList(o);
        list->setObjectName(QStringLiteral("usuarios"));
        return list;
    });
    TkxLookUpList* users = CreateLookupList(owner.get(), GetFieldAnnex(dc->FieldByName(QStringLiteral("Operador")))->LookupListClass);
    RegisterLookUpListClass(QStringLiteral("TluUsuarios"), nullptr);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->objectName(), QStringLiteral("usuarios"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Operador"))->DisplayLabel(), QStringLiteral("Actualizado por"));
    EXPECT_TRUE(GetFieldAnnex(ultimo)->IsCode());
    EXPECT_TRUE(GetFieldAnnex(dc->FieldByName(QStringLiteral("Activo")))->IsBoolean());
}

TEST_F(Counters, OutOfRangeValuesAreRefusedAtOnce)
{
    dc->rivalPosts = 0;
    EXPECT_THROW(dc->GetNextNumber(51, 0, k2025), EkxDCError);
    EXPECT_THROW(dc->GetNextNumber(10, 27, k2025), EkxDCError);
    EXPECT_EQ(dc->posts, 2); // each tried once, not repeated
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    EXPECT_TRUE(Rows(51, 0).isEmpty());
    EXPECT_TRUE(Rows(10, 27).isEmpty());
}

// Another program that draws from the counter while a draw runs waits for
// it: the draw holds the counter's row from its read to its write, so it is
// never repeated, and the other program's draw is the one that waits (here
// past its short lock time-out).
TEST_F(Counters, DrawHoldsTheCounterUntilItsWriteIsDone)
{
    AddCounter(10, 1, k2025, QStringLiteral("A000005"));
    dc->rivalPosts = 3;
    EXPECT_EQ(dc->GetNextNumber(10, 1, QDate(2025, 2, 1)), QStringLiteral("A000006"));
    EXPECT_EQ(dc->posts, 1);
    EXPECT_EQ(dc->rivalRefused, 1);
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    EXPECT_EQ(OnlyRow(10, 1).UltimoUsado, QStringLiteral("A000006"));
}

// Two programs create the same new counter: on the server the loser draws
// from the winner's row; the embedded database lets one writer in at a time,
// so there the other program waits.
TEST_F(Counters, CounterCreatedMeanwhileIsUsed)
{
    dc->rivalPosts = 1; // the rival creates the counter at A000050
    const bool server = db.Backend() == TkxBackend::PostgreSQL;
    const QString expected = server ? QStringLiteral("A000051") : QStringLiteral("A000001");
    EXPECT_EQ(dc->GetNextNumber(10, 1, k2025), expected);
    EXPECT_EQ(dc->rivalRefused, server ? 0 : 1);
    EXPECT_EQ(OnlyRow(10, 1).UltimoUsado, expected);
}

// A number another program drew after it is no longer the last one.
TEST_F(Counters, GivingBackAfterAnotherDrawSaysNo)
{
    AddCounter(10, 1, k2025, QStringLiteral("A000005"));
    TdcContadores other(nullptr, rivalConn.get());
    EXPECT_EQ(other.GetNextNumber(10, 1, k2025), QStringLiteral("A000006"));
    EXPECT_FALSE(dc->ReturnNumber(10, 1, k2025, QStringLiteral("A000005")));
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    EXPECT_EQ(OnlyRow(10, 1).UltimoUsado, QStringLiteral("A000006"));
    EXPECT_TRUE(dc->ReturnNumber(10, 1, k2025, QStringLiteral("A000006")));
    EXPECT_EQ(OnlyRow(10, 1).UltimoUsado, QStringLiteral("A000005"));
}

// A run that draws many numbers in its own transaction: each counter is
// written when first drawn and once more at the end, the numbers in between
// come from memory while the counter stays locked against other programs;
// what the run gives back, and the last date it sets, are counted the same
// way; a run rolled back leaves the counters as they were.
TEST_F(Counters, DeferredDrawsWriteEachCounterOnceAtTheEnd)
{
    AddCounter(10, 1, k2025, QStringLiteral("A000005"), 1, 1, QDate(2025, 2, 1));
    AddCounter(10, 2, k2025, QStringLiteral("B000100"), 10);
    const QDate march1(2025, 3, 1), march2(2025, 3, 2);

    conn->BeginTrans();
    dc->BeginDeferredDraws();
    EXPECT_EQ(dc->GetNextNumber(10, 1, march1, true), QStringLiteral("A000006"));
    EXPECT_EQ(dc->GetNextNumber(10, 1, march2, true), QStringLiteral("A000007"));
    EXPECT_EQ(dc->GetNextNumber(10, 1, march2, true), QStringLiteral("A000008"));
    EXPECT_EQ(dc->GetNextNumber(10, 2, march1), QStringLiteral("B000110"));
    EXPECT_EQ(dc->GetNextNumber(10, 2, march1), QStringLiteral("B000120"));
    EXPECT_FALSE(dc->ReturnNumber(10, 2, march1, QStringLiteral("B000110"))); // not the last
    EXPECT_TRUE(dc->ReturnNumber(10, 2, march1, QStringLiteral("B000120")));
    EXPECT_EQ(dc->GetNextNumber(10, 2, march1), QStringLiteral("B000120"));
    EXPECT_TRUE(dc->ReturnNumber(10, 2, march1, QStringLiteral("B000120")));
    dc->SetLastUsedDate(10, 2, march2);
    EXPECT_EQ(dc->posts, 2); // the first draw of each counter

    // Another program cannot draw from a counter the run holds.
    TdcContadores other(nullptr, rivalConn.get());
    other.ConflictTimeLimit = 100;
    EXPECT_THROW(other.GetNextNumber(10, 1, march2), EDBEngineError);

    // The chronology sees the dates drawn in memory.
    EXPECT_THROW(dc->GetNextNumber(10, 1, march1, true), EkxException);
    dc->WriteDeferredDraws();
    conn->CommitTrans();
    dc->EndDeferredDraws();
    Row a = OnlyRow(10, 1), b = OnlyRow(10, 2);
    EXPECT_EQ(a.UltimoUsado, QStringLiteral("A000008"));
    EXPECT_EQ(a.FechaUltUsado, march2);
    EXPECT_EQ(b.UltimoUsado, QStringLiteral("B000110"));
    EXPECT_EQ(b.FechaUltUsado, march2);
    EXPECT_EQ(b.Operador.ToInt(), 7);
    EXPECT_EQ(other.GetNextNumber(10, 1, march2), QStringLiteral("A000009"));

    // Rolled back: nothing drawn in the run stays.
    conn->BeginTrans();
    dc->BeginDeferredDraws();
    EXPECT_EQ(dc->GetNextNumber(10, 1, march2), QStringLiteral("A000010"));
    EXPECT_EQ(dc->GetNextNumber(10, 1, march2), QStringLiteral("A000011"));
    dc->EndDeferredDraws();
    conn->RollbackTrans();
    EXPECT_EQ(OnlyRow(10, 1).UltimoUsado, QStringLiteral("A000009"));

    // Outside a transaction every draw is written at once.
    dc->BeginDeferredDraws();
    EXPECT_EQ(dc->GetNextNumber(10, 1, march2), QStringLiteral("A000010"));
    EXPECT_EQ(OnlyRow(10, 1).UltimoUsado, QStringLiteral("A000010"));
    dc->EndDeferredDraws();
}

// Another program that holds the counter longer than the time limit: the
// conflict reaches the caller once the limit is spent, not after the
// statement time-out, in the program's words naming the counter (not the
// server's).
TEST_F(Counters, EndlessConflictReachesTheCallerAfterTheTimeLimit)
{
    AddCounter(10, 1, k2025, QStringLiteral("A000005"));
    rivalConn->BeginTrans();
    TkxQuery hold;
    hold.SetConnection(rivalConn.get());
    hold.SetSQLText(QStringLiteral("UPDATE Contadores SET Activo = 1 WHERE Codigo = 10"));
    hold.ExecSQL();
    dc->ConflictTimeLimit = 300;
    QElapsedTimer timer;
    timer.start();
    try {
        dc->GetNextNumber(10, 1, k2025);
        ADD_FAILURE() << "no conflict";
    } catch (const EDBConflict& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El contador [Factura Ventas Serie \"A\"] de la empresa 1 está bloqueado por otro "
                                              "usuario o proceso y no ha quedado libre a tiempo. Espere unos instantes y vuelva a "
                                              "intentarlo."));
    }
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_EQ(dc->posts, 0);
    EXPECT_NE(dc->GetState(), TDataSetState::Edit);
    rivalConn->RollbackTrans();
    EXPECT_EQ(dc->GetNextNumber(10, 1, k2025), QStringLiteral("A000006"));
}

// The embedded database locked by another program's write counts as a
// conflict: the draw waits it out.
TEST_F(Counters, LockedEmbeddedDatabaseIsWaitedOut)
{
    if (db.Backend() != TkxBackend::SQLite) GTEST_SKIP() << "the server waits for row locks itself";
    AddCounter(10, 1, k2025, QStringLiteral("A000005"));
    conn->ExecuteDirect(QStringLiteral("PRAGMA busy_timeout = 10"));

    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread other, releaser;
    // The threads end whatever happens to the test.
    struct JoinAtEnd {
        std::function<void()> Run;
        ~JoinAtEnd() { Run(); }
    } joinAtEnd{[&] {
        release = true;
        if (releaser.joinable()) releaser.join();
        if (other.joinable()) other.join();
    }};
    other = std::thread([&] {
        auto otherConn = KxConnectTestDatabase(db);
        otherConn->BeginTrans(); // holds the database's write lock
        locked = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        otherConn->CommitTrans();
    });
    while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Without time to wait, the busy database reaches the caller at once.
    dc->ConflictTimeLimit = 0;
    try {
        dc->GetNextNumber(10, 1, k2025);
        ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.NativeCode().toInt() & 0xff, 5) << e.Message().toStdString();
    }
    EXPECT_NE(dc->GetState(), TDataSetState::Edit);
    EXPECT_NE(dc->GetState(), TDataSetState::Insert);

    dc->ConflictTimeLimit = 60000;
    releaser = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release = true;
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(dc->GetNextNumber(10, 1, k2025), QStringLiteral("A000006"));
    EXPECT_GE(timer.elapsed(), 250);
}

// The statements a piece of work traced (their texts, without times).
QStringList TracedStatements(const QStringList& lines)
{
    QStringList statements;
    for (const QString& l : lines)
        if (!l.endsWith(QStringLiteral(" ms")) && !l.startsWith(QStringLiteral("---"))) statements << l;
    return statements;
}

// Once the component holds the counter row (from a draw or a select), a
// draw is one statement that writes the next number and returns it, outside
// any transaction, with the post's stamps; the numbers are those the rules
// of the number texts give.
TEST_F(Counters, DrawOnTheRowHeldIsOneStatement)
{
    struct Case {
        int kind, series;
        const char* stored; // nullptr: no number yet
        int step;
        const char* next;
    };
    const Case cases[] = {
        {10, 1, "A000999", 1, "A001000"},
        {11, 0, "99", 1, "100"},
        {12, 0, "AB0012x", 1, "AB0013"},     // what follows the digits goes
        {13, 0, "a12", 1, "1"},              // no capital prefix, no digits: number 0
        {14, 0, nullptr, 1, "1"},
        {15, 2, "", 1, "B000001"},           // an empty series counter starts at its letter
        {16, 1, "A000120", 10, "A000130"},
        {17, 0, "7", 0, "7"},
        {18, 0, "999999999999999999", 1, "1000000000000000000"},
    };
    const QDate date(2025, 6, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        AddCounter(c.kind, c.series, k2025, c.stored ? QString::fromLatin1(c.stored) : QString(), c.step);
        ASSERT_TRUE(dc->ExistsCounter(c.kind, c.series, date));
        const int posts = dc->posts;
        QStringList statements;
        QString drawn;
        {
            TkxTraceCapture trace;
            drawn = dc->GetNextNumber(c.kind, c.series, date);
            statements = TracedStatements(trace.Lines);
        }
        EXPECT_EQ(drawn, QString::fromLatin1(c.next));
        ASSERT_EQ(statements.size(), 1) << statements.join(u'\n').toStdString();
        EXPECT_TRUE(statements[0].startsWith(QStringLiteral("UPDATE Contadores"))) << statements[0].toStdString();
        EXPECT_EQ(dc->posts, posts + 1);
        EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
        EXPECT_EQ(dc->FieldByName(QStringLiteral("UltimoUsado"))->AsString(), QString::fromLatin1(c.next));
        const Row r = OnlyRow(c.kind, c.series);
        EXPECT_EQ(r.UltimoUsado, QString::fromLatin1(c.next));
        EXPECT_EQ(r.FechaUltUsado, date);
        EXPECT_EQ(r.Operador.ToInt(), 7);
        EXPECT_TRUE(r.Actualizado.isValid());
    }

    // Too many digits for a number: the full draw says so, as before.
    AddCounter(19, 0, k2025, QStringLiteral("1234567890123456789"));
    ASSERT_TRUE(dc->ExistsCounter(19, 0, date));
    EXPECT_THROW(dc->GetNextNumber(19, 0, date), EConvertError);
    EXPECT_EQ(OnlyRow(19, 0).UltimoUsado, QStringLiteral("1234567890123456789"));
    // A number that would not fit its column is left to the full draw too.
    AddCounter(20, 0, k2025, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY99"));
    ASSERT_TRUE(dc->ExistsCounter(20, 0, date));
    {
        TkxTraceCapture trace;
        EXPECT_EQ(dc->GetNextNumber(20, 0, date), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY100"));
        EXPECT_GT(TracedStatements(trace.Lines).size(), 1);
    }
}

// Eight programs draw from one counter at once, on the one test database.
TEST_F(Counters, SimultaneousProgramsDrawEveryNumberOnce)
{
    constexpr int kWorkers = 8;
    constexpr int kEach = 2000;
    const QStringList args{QString::number(kEach), QStringLiteral("2025-01-15"), QStringLiteral("10"), QStringLiteral("0")};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < kWorkers; ++w) workers.push_back(KxStartWorkerProgram(db, QStringLiteral(KX_CONTADORES_WORKER), args));
    QSet<int64_t> values;
    int total = 0;
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForStarted(10000));
        // No time limit of its own: every worker draws a bounded number of
        // numbers, and the test run's time-out catches a hang.
        ASSERT_TRUE(worker->waitForFinished(-1)) << "worker failed";
        const QByteArray err = worker->readAllStandardError();
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0) << err.constData();
        EXPECT_TRUE(err.isEmpty()) << err.constData();
        const QList<QByteArray> lines = worker->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.isEmpty()) continue;
            ++total;
            bool ok = false;
            const int64_t v = line.toLongLong(&ok);
            EXPECT_TRUE(ok) << line.constData();
            EXPECT_FALSE(values.contains(v)) << "number drawn twice: " << v;
            values.insert(v);
        }
    }
    std::cout << "[          ] " << kWorkers << " programs drew " << total << " numbers in " << timer.elapsed() << " ms\n";
    EXPECT_EQ(total, kWorkers * kEach);
    ASSERT_EQ(values.size(), kWorkers * kEach);
    for (int64_t n = 1; n <= kWorkers * kEach; ++n)
        if (!values.contains(n)) {
            ADD_FAILURE() << "number missing: " << n;
            break;
        }
    const Row r = OnlyRow(10, 0);
    EXPECT_EQ(r.UltimoUsado, QString::number(kWorkers * kEach));
    EXPECT_EQ(r.FechaInicio, QDate(2025, 1, 15));
}
