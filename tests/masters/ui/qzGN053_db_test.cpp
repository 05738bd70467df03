// The withholding types window: opened for a company without types it
// writes the four standard ones and shows them by code; opened again it
// writes nothing.
#include "masters/ui/qzGN053.h"
#include "masters/dmAuxiliares.h"
#include "mastersWindowsFixture.h"

#include "framework/windows/kxGrids.h"

using namespace masters;

namespace {

// Opens the withholding types window on a company with no types and on one that has its own, and
// compares the grid's dataset with the TiposIRPF table. The second opening in the first test finds
// the rows of the first, so the count must stay at four.
TEST_F(MastersWindows, WithholdingTypesWindowSeedsAnEmptyCompanyOnce)
{
    auto* w = Open<TqzGN053>(QStringLiteral("TqzGN053"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tipos IRPF"));
    EXPECT_EQ(GridColumns(w->Grid()),
              (QStringList{"Codigo", "Descripcion", "PorcIRPF", "Grupo", "CalculoIRPF", "CtaVentas", "CtaCompras"}));
    QStringList shown;
    // The loop reads the group by its display text, what the user sees, and the code as stored.
    // Two of the four types share the group Profesionales.
    TDataSet* ds = w->dcTiposIRPF->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        shown << ds->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' + ds->FieldByName(QStringLiteral("Grupo"))->DisplayText();
    EXPECT_EQ(shown, (QStringList{"Agricola|Agricolas y Ganaderas", "Inmobiliario|Alquileres", "Profes_Nuevo|Profesionales",
                                  "Profesional|Profesionales"}));
    w->close();
    FlushDeletes();

    auto* again = Open<TqzGN053>(QStringLiteral("TqzGN053"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dcTiposIRPF->DataSet()->RecordCount(), 4);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TiposIRPF")), QStringList{"4"});
}

TEST_F(MastersWindows, WithholdingTypesWindowLeavesACompanyWithTypesAlone)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposIRPF (Empresa, Codigo, Descripcion) VALUES (1, 'Propio', 'Uno')"));
    auto* w = Open<TqzGN053>(QStringLiteral("TqzGN053"));
    ASSERT_NE(w, nullptr);
    // A single type of the company's own is enough to stop the standard ones from being added.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM TiposIRPF")), QStringList{"Propio"});
}

} // namespace
