// A database of the version before the batch history was kept apart from
// its batch: upgraded, the history rows it had stay, and so do they once
// their batch is deleted, by a statement or through the batch component,
// which writes the deletion's own row.
#include "stockUpgradeDatabase.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxVariant.h"
#include "products/dmProductosDescriptivos.h"
#include "support/kxTestConnection.h"

namespace stock {
namespace {

class LotesHistorialUpgrade : public StockUpgradeDatabase {};

TEST_F(LotesHistorialUpgrade, TheHistoryOfADeletedBatchStaysAfterTheUpgrade)
{
    constexpr int anterior = 61;
    ASSERT_GT(app::kDatabaseVersion, anterior);
    AtVersion(anterior);
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Uno')"));
    Exec(QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Fecha, Motivo) VALUES "
                        "(1, 'P1', 'L1', '2027-01-31 00:00:00', 1, '2026-05-04 10:00:00', 'Humedad'), "
                        "(1, 'P1', 'L2', '2027-02-28 00:00:00', 0, '2026-05-05 10:00:00', 'Analizado')"));
    Exec(QStringLiteral("INSERT INTO ProductosLotesMotivosBloqueo (Empresa, Producto, Lote, FechaCaducidad, Fecha, Bloqueado, Motivo, "
                        "Usuario) VALUES (1, 'P1', 'L1', '2027-01-31 00:00:00', '2026-05-04 10:00:00', 1, 'Humedad', 3), "
                        "(1, 'P1', 'L2', '2027-02-28 00:00:00', '2026-05-01 10:00:00', 1, 'Cuarentena', 3), "
                        "(1, 'P1', 'L2', '2027-02-28 00:00:00', '2026-05-05 10:00:00', 0, 'Analizado', 4)"));

    KxUpgradeTestDatabase(db);

    const QString historial =
        QStringLiteral("SELECT Lote, Bloqueado, Motivo, Usuario FROM ProductosLotesMotivosBloqueo ORDER BY Lote, Fecha");
    EXPECT_EQ(Rows(historial), (QStringList{"L1|1|Humedad|3", "L2|1|Cuarentena|3", "L2|0|Analizado|4"}));
    // Deleted by a statement: the history stays as it was.
    Exec(QStringLiteral("DELETE FROM ProductosLotes WHERE Lote = 'L2'"));
    EXPECT_EQ(Rows(historial), (QStringList{"L1|1|Humedad|3", "L2|1|Cuarentena|3", "L2|0|Analizado|4"}));
    // Deleted through its component: the deletion is a row of its own.
    SetCurrentDateTime(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    Session().CurrentUserNumber = 5;
    {
        std::unique_ptr<products::TdcProductosLotes> lotes(CreateDataComponent<products::TdcProductosLotes>(nullptr, conn.get()));
        lotes->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Lote")}, 0, QString(),
                           Variant(VariantList{Variant(QStringLiteral("P1")), Variant(QStringLiteral("L1"))}),
                           Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        ASSERT_FALSE(lotes->Eof());
        lotes->Delete();
    }
    SetCurrentDateTime(QDateTime());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosLotes")), QStringList{"0"});
    EXPECT_EQ(Rows(historial),
              (QStringList{"L1|1|Humedad|3", "L1|0|Lote eliminado|5", "L2|1|Cuarentena|3", "L2|0|Analizado|4"}));
}

} // namespace
} // namespace stock
