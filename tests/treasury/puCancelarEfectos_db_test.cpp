// Cancelling and deleting chosen bills on a real database, once per backend:
// a run not confirmed does nothing, a bill gone meanwhile is skipped, each
// bill found is cancelled or deleted with the status texts shown in order,
// and a user without the edit right (cancel) or the delete right (delete)
// is refused before anything is shown or written.
#include "treasuryDatabase.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "support/kxTestRows.h"
#include "treasury/puCancelarEfectos.h"

namespace {

class CancelarEfectos : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        // 1 and 3 receivables, 2 a payable, all pending; 4 and 5 cancelled.
        for (int numero = 1; numero <= 5; ++numero)
            Insert(QStringLiteral("Efectos"), {{"Numero", numero},
                                               {"Cartera", numero == 2 ? 1 : 0},
                                               {"Cuenta", QStringLiteral("43000001")},
                                               {"Documento", QStringLiteral("F-%1").arg(numero)},
                                               {"ImporteInicial", Money::FromInt(100 * numero)},
                                               {"ImportePdte", Money::FromInt(100 * numero)},
                                               {"FechaVto", QDateTime(QDate(2025, 3, 31), QTime())},
                                               {"Cancelado", numero >= 4 ? 1 : 0}});
        progreso.Estado = [this](const QString& texto) { textos << texto; };
    }
    void TearDown() override
    {
        Session().UserLoggedIn = false;
        Session().UserCanDelete = false;
        TreasuryDatabase::TearDown();
    }
    QStringList Efectos() { return Rows(QStringLiteral("SELECT Numero, Cartera, Cancelado, ImportePdte FROM Efectos ORDER BY Numero")); }
    QString Refusal(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }

    treasury::TProgresoEfectos progreso;
    QStringList textos;
};

TEST_F(CancelarEfectos, NotConfirmedDoesNothing)
{
    const QStringList antes = Efectos();
    EXPECT_EQ(treasury::CancelarEfectos(*conn, false, {1, 2}, progreso), 0);
    EXPECT_EQ(treasury::BorrarEfectosCancelados(*conn, false, {4, 5}, progreso), 0);
    EXPECT_EQ(Efectos(), antes);
    EXPECT_TRUE(textos.isEmpty());
}

// Bill 3 deleted by someone else after it was ticked; 9 never existed.
TEST_F(CancelarEfectos, CancelsEachBillFoundOfBothPortfolios)
{
    Exec(QStringLiteral("DELETE FROM Efectos WHERE Numero = 3"));
    EXPECT_EQ(treasury::CancelarEfectos(*conn, true, {2, 3, 9, 1}, progreso), 2);
    EXPECT_EQ(Efectos(), (QStringList{"1|0|1|100", "2|1|1|200", "4|0|1|400", "5|0|1|500"}));
    EXPECT_EQ(textos, (QStringList{"Cancelando...", "Cancelando Efecto Número: 2", "Cancelando Efecto Número: 1"}));
}

TEST_F(CancelarEfectos, DeletesEachBillFound)
{
    Session().UserLoggedIn = true;
    Session().UserCanDelete = true;
    Exec(QStringLiteral("DELETE FROM Efectos WHERE Numero = 4"));
    EXPECT_EQ(treasury::BorrarEfectosCancelados(*conn, true, {5, 4, 9}, progreso), 1);
    EXPECT_EQ(Efectos(), (QStringList{"1|0|0|100", "2|1|0|200", "3|0|0|300"}));
    EXPECT_EQ(textos, (QStringList{"Borrando...", "Borrando Efecto Número: 5"}));
}

// A user without the delete right cannot delete: refused before the first
// status text; he may still cancel.
TEST_F(CancelarEfectos, DeleteRefusedWithoutTheRightBeforeAnything)
{
    Session().UserLoggedIn = true;
    Session().UserCanDelete = false;
    const QStringList antes = Efectos();
    EXPECT_EQ(Refusal([&] { treasury::BorrarEfectosCancelados(*conn, true, {4, 5}, progreso); }), kxNoPermissionMessage);
    EXPECT_TRUE(textos.isEmpty());
    EXPECT_EQ(Efectos(), antes);
    EXPECT_EQ(treasury::CancelarEfectos(*conn, true, {1}, progreso), 1);
}

} // namespace
