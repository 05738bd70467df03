// Fiscal years: creation, the date checks, the stamps and the counters
// drawn under the year row's lock.
#include "accounting/dmZEVEjercicios.h"
#include "journalDatabase.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <thread>

using namespace accounting;


namespace {

class FiscalYears : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        dc = CreateDataComponent<TdcZEVEjercicios>(owner.get(), conn.get());
    }
    void TearDown() override
    {
        owner.reset();
        otherOwner.reset();
        other.reset();
        JournalDatabase::TearDown();
    }
    // The same year seen by another program, on a connection of its own.
    TdcZEVEjercicios* Rival(int year)
    {
        other = KxConnectTestDatabase(db);
        other->SetLockTimeout(20000);
        otherOwner = std::make_unique<QObject>();
        auto* rival = CreateDataComponent<TdcZEVEjercicios>(otherOwner.get(), other.get());
        return rival->SelectByPK(Variant(year)) ? rival : nullptr;
    }
    QString Message(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromStdString(e.what());
        }
        return QStringLiteral("<no error>");
    }
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    TdcZEVEjercicios* dc = nullptr;
    std::unique_ptr<TkxConnection> other;
    std::unique_ptr<QObject> otherOwner;
};

TEST_F(FiscalYears, AddingAYearOutsideTheRangeIsRefused)
{
    for (int year : {1985, 10000})
        EXPECT_EQ(Message([&] { dc->AddEjercicio(year); }),
                  QStringLiteral("No es psoible añadir un ejercicio con el año: ") + QString::number(year));
    dc->AddEjercicio(1986);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Ejercicio, Estado, ContadorAsientos, ContadorFrasCompra, "
                                                 "ContadorFrasVenta, ContadorCambiosEstado FROM ZEVEjercicios"), true),
              QStringList{QStringLiteral("1|1986|0|1|<null>|<null>|0")});
    ASSERT_TRUE(dc->SelectByPK(Variant(1986)));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaApertura"))->AsDateTime().date(), QDate(1986, 1, 1));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaCierre"))->AsDateTime().date(), QDate(1986, 12, 31));
    // The first save copies the creation stamps.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), dc->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ActualizadoPor"))->AsInteger(), 7);
    dc->AddEjercicioEmpresa(3, 2026);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa FROM ZEVEjercicios WHERE Ejercicio = 2026")), QStringList{"3"});
}

TEST_F(FiscalYears, CountersStartAndStep)
{
    dc->AddEjercicio(2026);
    ASSERT_TRUE(dc->SelectByPK(Variant(2026)));
    EXPECT_EQ(dc->NextNumeroAsiento(), 2);
    EXPECT_EQ(dc->NextNumeroAsiento(), 3);
    EXPECT_EQ(dc->NextNumeroFacturaCompra(), 1);
    EXPECT_EQ(dc->NextNumeroFacturaVenta(), 1);
    EXPECT_EQ(dc->NextNumeroFacturaVenta(), 2);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ContadorFrasVenta"))->AsInteger(), 2);
    // A rolled-back draw gives its number back.
    conn->BeginTrans();
    EXPECT_EQ(dc->NextNumeroAsiento(), 4);
    conn->RollbackTrans();
    ASSERT_TRUE(dc->SelectByPK(Variant(2026)));
    EXPECT_EQ(dc->NextNumeroAsiento(), 4);
}

TEST_F(FiscalYears, ASecondProgramWaitsForTheFirstAndTakesTheNextNumber)
{
    dc->AddEjercicio(2026);
    ASSERT_TRUE(dc->SelectByPK(Variant(2026)));
    TdcZEVEjercicios* rival = Rival(2026);
    ASSERT_TRUE(rival);

    conn->BeginTrans();
    EXPECT_EQ(dc->NextNumeroAsiento(), 2);
    int second = 0;
    std::thread t([&] { second = rival->NextNumeroAsiento(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(second, 0); // still waiting for the first program's transaction
    conn->CommitTrans();
    t.join();
    EXPECT_EQ(second, 3);
}

// A run's draws counted on in memory: the counters read as drawn one by
// one once written, a rollback gives every number back, a number given
// back between writes is seen, and another program waiting on the row
// takes the number after the run's last.
TEST_F(FiscalYears, DeferredDrawsOfARunLeaveTheCountersAsDrawnOneByOne)
{
    dc->AddEjercicio(2026);
    ASSERT_TRUE(dc->SelectByPK(Variant(2026)));
    const auto counters = [&] {
        return KxQueryRows(*conn, QStringLiteral("SELECT ContadorAsientos, ContadorFrasVenta FROM ZEVEjercicios WHERE Ejercicio = 2026"),
                           true)
            .value(0);
    };
    TdcZEVEjercicios* rival = Rival(2026);
    ASSERT_TRUE(rival);

    // Written, committed: the rival waits, then draws after the run's last.
    conn->BeginTrans();
    dc->BeginDeferredDraws();
    EXPECT_EQ(dc->NextNumeroAsiento(), 2);
    EXPECT_EQ(dc->NextNumeroFacturaVenta(), 1);
    EXPECT_EQ(dc->NextNumeroAsiento(), 3);
    EXPECT_EQ(dc->NextNumeroAsiento(), 4);
    EXPECT_EQ(dc->NextNumeroFacturaVenta(), 2);
    int second = 0;
    std::thread t([&] { second = rival->NextNumeroAsiento(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dc->WriteDeferredDraws();
    EXPECT_EQ(counters(), u"4|2");
    // A number given back between writes: the next draw reads the row.
    DevolverNumeroAsiento(*conn, CurrentCompany(), 2026, 4);
    EXPECT_EQ(dc->NextNumeroAsiento(), 2); // no entry holds 2 to 4 in this database
    EXPECT_EQ(dc->NextNumeroAsiento(), 3);
    dc->WriteDeferredDraws();
    dc->EndDeferredDraws();
    EXPECT_EQ(second, 0);
    conn->CommitTrans();
    t.join();
    EXPECT_EQ(second, 4);
    EXPECT_EQ(counters(), u"4|2");

    // Rolled back: every number given back, written or not.
    conn->BeginTrans();
    dc->BeginDeferredDraws();
    EXPECT_EQ(dc->NextNumeroAsiento(), 5);
    EXPECT_EQ(dc->NextNumeroAsiento(), 6);
    dc->WriteDeferredDraws();
    EXPECT_EQ(dc->NextNumeroAsiento(), 7);
    dc->EndDeferredDraws();
    conn->RollbackTrans();
    EXPECT_EQ(counters(), u"4|2");

    // Outside a transaction each draw is written as it is made.
    dc->BeginDeferredDraws();
    EXPECT_EQ(dc->NextNumeroAsiento(), 5);
    EXPECT_EQ(dc->NextNumeroAsiento(), 6);
    EXPECT_EQ(counters(), u"6|2");
    dc->EndDeferredDraws();
}

TEST_F(FiscalYears, DatesAreCheckedAgainstTheYear)
{
    dc->AddEjercicio(2026);
    EXPECT_EQ(Message([&] { dc->ComprobarFechaAsiento(2026, 0, QDate(2026, 1, 2)); }),
              QStringLiteral("Ejercicio: 2026 La Fecha para el asiento de Apertura debe ser 01-01-2026"));
    EXPECT_EQ(Message([&] { dc->ComprobarFechaAsiento(2026, 1, QDate(2026, 1, 2)); }), QStringLiteral("<no error>"));
    EXPECT_EQ(Message([&] { dc->ComprobarFechaAsiento(2026, 2, QDate(2026, 12, 30)); }),
              QStringLiteral("Ejercicio: 2026 La Fecha para el asiento de Cierre debe ser 31-12-2026"));
    EXPECT_EQ(Message([&] { dc->ComprobarFechaEjercicio(2026, QDate(2027, 1, 1)); }),
              QStringLiteral("La Fecha no esta entre los limites establecidos para el ejercicio 2026"));
    EXPECT_TRUE(Message([&] { dc->ComprobarFechaEjercicio(2025, QDate(2025, 3, 1)); })
                    .startsWith(QStringLiteral("No existe ningun ejercicio para la fecha ")));
    // Closing counts one change of state; a save without one counts none.
    ASSERT_TRUE(dc->SelectByPK(Variant(2026)));
    dc->Edit();
    dc->Post();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ContadorCambiosEstado"))->AsInteger(), 0);
    dc->Edit();
    dc->FieldByName(QStringLiteral("Estado"))->SetAsInteger(1);
    dc->Post();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ContadorCambiosEstado"))->AsInteger(), 1);
    // A closed year refuses a date inside it before the range is looked at.
    EXPECT_EQ(Message([&] { dc->ComprobarFechaEjercicio(2026, QDate(2026, 5, 1)); }),
              QStringLiteral("El Ejercicio 2026 esta cerrado. "));
    EXPECT_EQ(Message([&] { dc->ComprobarFechaEjercicio(2026, QDate(2030, 5, 1)); }),
              QStringLiteral("El Ejercicio 2026 esta cerrado. "));
    // The closed year read back by another component and saved without a
    // change counts nothing; reopening it counts a second change.
    auto* leido = CreateDataComponent<TdcZEVEjercicios>(owner.get(), conn.get());
    ASSERT_TRUE(leido->SelectByPK(Variant(2026)));
    leido->Edit();
    leido->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, ContadorCambiosEstado FROM ZEVEjercicios WHERE Ejercicio = 2026")),
              QStringList{QStringLiteral("1|1")});
    ASSERT_TRUE(leido->SelectByPK(Variant(2026)));
    leido->Edit();
    leido->FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
    leido->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, ContadorCambiosEstado FROM ZEVEjercicios WHERE Ejercicio = 2026")),
              QStringList{QStringLiteral("0|2")});
}

} // namespace
