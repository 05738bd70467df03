// The customer card as a new user meets it: on a new database "Ventas >
// Clientes > Entrar" opens the card (VE002), where a new customer takes the
// first code of the customers' counter and the company's cash payment
// method, and is saved with its ledger account in the chart.
#include "app/ui/mainFormTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "sales/dmClientes.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE002.h"
#include "support/ui/kxTestShots.h"

#include <QAction>

using namespace app;
using namespace sales;

namespace {

class CustomersMenu : public NewProgramMenu {
protected:
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        form = std::make_unique<TqzMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        NewProgramMenu::TearDown();
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*form->Connection(), sql, true); }
    std::unique_ptr<TqzMainForm> form;
};

TEST_F(CustomersMenu, EntrarOpensTheCardWhereANewCustomerIsSaved)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    messages.clear();
    auto* card = dynamic_cast<TqzVE002*>(RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Clientes"), QStringLiteral("Entrar")));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Title(), QStringLiteral("Cliente"));
    card->actNuevo->trigger();
    QApplication::processEvents();
    TDataSet* ds = card->dcClientes->DataSet();
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FormaPago"))->AsString(), SalesOptions().FormaPagoContado);
    ds->FieldByName(QStringLiteral("Nombre"))->SetText(QStringLiteral("Primer Cliente"));
    ds->FieldByName(QStringLiteral("NIF"))->SetText(QStringLiteral("12345678Z"));
    form->Action(QStringLiteral("actDataSetPost"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ds->State(), TDataSetState::Browse) << messages.join(u'|').toStdString();
    const QString cuenta = ds->FieldByName(QStringLiteral("CuentaContable"))->AsString();
    EXPECT_EQ(cuenta.size(), masters::RegistroEmpresaActiva().ContableSubcuentasLong);
    EXPECT_TRUE(cuenta.endsWith(u'1')) << cuenta.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, NIF FROM ZEVCuentas WHERE Cuenta = '%1'").arg(cuenta)),
              QStringList{QStringLiteral("Primer Cliente|12345678Z")});
    EXPECT_TRUE(form->grab().save(KxTestFilePath(QStringLiteral("VURaru_cliente_VE002.png")), "PNG"));
}

} // namespace
