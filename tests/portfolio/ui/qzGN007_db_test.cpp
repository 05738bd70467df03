// The bill types window: the company's types by code in the default
// columns, a type added, edited and deleted through the main window's
// commands, its electronic-invoice payment means shown by name.
#include "portfolio/ui/qzGN007.h"
#include "portfolio/dmFormasPago.h"
#include "portfolioWindowsFixture.h"

using namespace portfolio;

namespace {

// Rows are seeded straight through the connection, while every later change goes through the
// window's dataset and the named commands, and SQL then checks what was really stored. The steps
// depend on their order: the edit and the deletion work on whatever record the step before left
// current, which is the one just inserted.
TEST_F(PortfolioWindows, BillTypesWindowAddsEditsAndDeletesTypes)
{
    // Talon goes in before Efecto, so the sorted result cannot come from insertion order. Ajeno,
    // of company 2, must stay out of the grid.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposEfecto (Empresa, Codigo, Descripcion, TipoeFactura) VALUES "
                                       "(1, 'Talon', '', 5), (1, 'Efecto', '', 2), (2, 'Ajeno', '', 0)"));
    auto* w = Open<TqzGN007>(QStringLiteral("TqzGN007"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tipos de Efecto"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Codigo", "Descripcion", "TipoeFactura"}));
    TDataSet* ds = w->TiposEfecto()->DataSet();
    EXPECT_EQ(Column(ds, "Codigo"), (QStringList{"Efecto", "Talon"}));
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TipoeFactura"))->DisplayText(), QStringLiteral("Recibo Domiciliado"));

    Command("actDataSetInsert");
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("transfer"));
    // The field takes the shown name and stores its number, here 4.
    ds->FieldByName(QStringLiteral("TipoeFactura"))->SetText(QStringLiteral("Transferencia"));
    Command("actDataSetPost");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, TipoeFactura FROM TiposEfecto WHERE Codigo = 'Transfer'")),
              QStringList{"1|Transfer|4"});

    ds->Edit();
    ds->FieldByName(QStringLiteral("Descripcion"))->SetText(QStringLiteral("Transferencia bancaria"));
    Command("actDataSetPost");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM TiposEfecto WHERE Codigo = 'Transfer'")),
              QStringList{"Transferencia bancaria"});

    // The reply is set beforehand, ready for the question the deletion asks.
    answers = {mrYes};
    Command("actDataSetDelete");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM TiposEfecto ORDER BY Codigo")), (QStringList{"Ajeno", "Efecto", "Talon"}));
}

} // namespace
