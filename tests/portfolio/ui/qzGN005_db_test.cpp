// The payment methods window: the company's methods by code in the default
// columns on the program's connection, the EDI payment means offered as a
// pick list, a method added, edited (the counterpart account refused with
// instalments and taken with none) and deleted through the main window's
// commands; a picture of the window.
#include "portfolio/ui/qzGN005.h"
#include "portfolio/dmFormasPago.h"
#include "portfolioWindowsFixture.h"

#include "framework/data/kxFields.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBGrids.h"

using namespace portfolio;

// The windows need the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

TEST_F(PortfolioWindows, PaymentMethodsWindowAddsEditsAndDeletesMethods)
{
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto) VALUES "
        "(1, 'Giro2x30', 'Giro a 30/60 Dias', 2, 30, 30, 'Efecto'), (1, 'Contado', 'Contado', 1, 0, 0, NULL), "
        "(2, 'Ajena', 'De otra empresa', 1, 0, 0, NULL)"));
    auto* w = Open<TqzGN005>(QStringLiteral("TqzGN005"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Formas de Pago"));
    EXPECT_EQ(w->FormasPago()->Connection(), conn.get());
    EXPECT_EQ(w->GetGridDataSet(), w->FormasPago()->DataSet());
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Codigo", "Descripcion", "NumeroPlazos", "PrimerPlazo", "RestoPlazos",
                                                   "TipoEfecto", "Financiacion", "DescuentaAbonos"}));
    TDataSet* ds = w->FormasPago()->DataSet();
    EXPECT_EQ(Column(ds, "Codigo"), (QStringList{"Contado", "Giro2x30"}));

    // The EDI equivalence is picked from the payment means of EDI invoices.
    EXPECT_EQ(FieldOfferOf(ds->FieldByName(QStringLiteral("EquivalenciaEDI"))).PickList,
              (QStringList{"42  - Pago a Cuenta Bancaria", "2   - Pago a Cuenta Bancaria", "14E - Pago Mediante Giro Bancario",
                           "10  - En Efectivo", "20  - Cheque", "60  - Pagaré"}));
    ds->First();
    Screenshot(QStringLiteral("qzGN005"));

    Command("actDataSetInsert");
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NumeroPlazos"))->AsInteger(), 1);
    ds->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("caja"));
    ds->FieldByName(QStringLiteral("Descripcion"))->SetText(QStringLiteral("Pago por caja"));
    ds->FieldByName(QStringLiteral("EquivalenciaEDI"))->SetText(QStringLiteral("10  - En Efectivo"));
    Command("actDataSetPost");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, NumeroPlazos, EquivalenciaEDI FROM FormasPago WHERE Codigo = 'Caja'")),
              QStringList{"1|1|10  - En Efectivo"});

    // A counterpart account with one instalment is refused; with 0 it is taken.
    asked.clear();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Contrapartida"))->SetText(QStringLiteral("57000001"));
    Command("actDataSetPost");
    EXPECT_EQ(asked, QStringList{"Si rellena \"Contrapartida Asiento\" el campo \"Número Plazos\" debe ser 0"});
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    ds->FieldByName(QStringLiteral("NumeroPlazos"))->SetText(QStringLiteral("0"));
    Command("actDataSetPost");
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumeroPlazos, Contrapartida FROM FormasPago WHERE Codigo = 'Caja'")),
              QStringList{"0|57000001"});

    // Without the account, 0 instalments are refused.
    asked.clear();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Contrapartida"))->SetText(QString());
    Command("actDataSetPost");
    EXPECT_EQ(asked, QStringList{"Si desea que \"Número Plazos\" sea 0, debe rellenar el campo \"Contrapartida Asiento\" "
                                 "para generar el asiento de liquidación del cobro/pago"});
    ds->Cancel();

    ASSERT_TRUE(w->FormasPago()->LocatePK(Variant(QStringLiteral("Caja"))));
    answers = {mrYes};
    Command("actDataSetDelete");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM FormasPago ORDER BY Codigo")),
              (QStringList{"Ajena", "Contado", "Giro2x30"}));
}

} // namespace
