// The customer card as a new user meets it: on a new database "Ventas >
// Clientes > Entrar" opens the card (VE002), where a new customer takes the
// first code of the customers' counter and the company's cash payment
// method, and is saved with its ledger account in the chart. Reached with
// F12 and clicks, typed with keys.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "sales/dmClientes.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE002.h"
#include "support/ui/kxTestShots.h"


using namespace app;
using namespace sales;
using namespace kxpaseo;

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
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    messages.clear();
    // F12, "Ventas > Clientes > Entrar"; F6, the name and NIF typed; Ctrl+G.
    auto* card = dynamic_cast<TqzVE002*>(Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Clientes"), QStringLiteral("Entrar")));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Title(), QStringLiteral("Cliente"));
    Tecla(Qt::Key_F6);
    TDataSet* ds = card->dcClientes->DataSet();
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(Muestra(card, QStringLiteral("Codigo")), QStringLiteral("1"));
    EXPECT_EQ(Muestra(card, QStringLiteral("FormaPago")), SalesOptions().FormaPagoContado);
    Escribir(card, QStringLiteral("Nombre"), QStringLiteral("Primer Cliente"));
    Escribir(card, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(ds->State(), TDataSetState::Browse) << messages.join(u'|').toStdString();
    const QString cuenta = Muestra(card, QStringLiteral("CuentaContable"));
    EXPECT_EQ(cuenta.size(), masters::RegistroEmpresaActiva().ContableSubcuentasLong);
    EXPECT_TRUE(cuenta.endsWith(u'1')) << cuenta.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, NIF FROM ZEVCuentas WHERE Cuenta = '%1'").arg(cuenta)),
              QStringList{QStringLiteral("Primer Cliente|12345678Z")});
    EXPECT_TRUE(form->grab().save(KxTestFilePath(QStringLiteral("VURaru_cliente_VE002.png")), "PNG"));
}

} // namespace
