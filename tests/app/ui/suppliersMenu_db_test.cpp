// The supplier card and search as a new user meets them, through the menus,
// keys and clicks only, on a new database whose first company the program
// made: "Compras > Proveedores > Entrar" opens the card (PV002); F6 proposes
// the first code of the suppliers' counter; the name is typed, a wrong NIF
// is answered "no reconocido" and refused, a right one kept, the postcode
// fills town and province; Ctrl+G saves the supplier with its ledger
// account in the chart; its "Transferencias" (PV005) turns an account
// typed as its 20 digits into the IBAN. "Compras > Proveedores > Buscar" (PV010) finds it
// by two pieces of its words and Enter on its row opens its card; the code
// field's F2 finds through the same search. Pictures of the card and
// of the search are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxGrids.h"
#include "purchases/dmProveedores.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV005.h"
#include "purchases/ui/qzPV010.h"
#include "support/ui/kxTestShots.h"

#include <QLineEdit>

using namespace app;
using namespace kxpaseo;

namespace {

class SuppliersMenu : public KxDatedMenuWalk {
protected:
    SuppliersMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        // The user refuses the unrecognised NIF; the rest as the fixture answers.
        m_previo = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            if (r.message.endsWith(QStringLiteral("no reconocido"))) return int(mrCancel);
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_previo);
        KxDatedMenuWalk::TearDown();
    }
    TkxMessagePresenter m_previo;
};

TEST_F(SuppliersMenu, ASupplierIsCreatedWithItsCodeAndFoundByItsWords)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    if (Rows(QStringLiteral("SELECT Codigo FROM CodigosPostales WHERE Pais = 'ES' AND Codigo = '28999'")).isEmpty())
        Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '28999', 'Villaprueba', 'Madrid')"));
    messages.clear();

    // F12, "Compras > Proveedores > Entrar"; F6: the counter's first code.
    auto* card = dynamic_cast<purchases::TqzPV002*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QStringLiteral("Entrar")));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Title(), QStringLiteral("Proveedor"));
    ASSERT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));
    Tecla(Qt::Key_F6);
    TDataSet* ds = card->dcProveedores->DataSet();
    ASSERT_TRUE(Esperar([ds] { return ds->State() == TDataSetState::Insert; }));
    EXPECT_EQ(Muestra(card, QStringLiteral("Codigo")), QStringLiteral("1"));
    const QString cuenta = Muestra(card, QStringLiteral("CuentaContable"));
    EXPECT_EQ(cuenta.size(), masters::RegistroEmpresaActiva().ContableSubcuentasLong) << cuenta.toStdString();
    EXPECT_TRUE(cuenta.startsWith(QStringLiteral("40")) && cuenta.endsWith(u'1')) << cuenta.toStdString();

    Escribir(card, QStringLiteral("Nombre"), QStringLiteral("Mariano Martinez Ruiz"));
    // A wrong NIF asks, the user refuses, the field keeps what it had.
    Escribir(card, QStringLiteral("NIF"), QStringLiteral("12345678A"));
    EXPECT_TRUE(messages.contains(QStringLiteral("NIF: no reconocido"))) << messages.join(u'|').toStdString();
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("NIF"))->AsString().isEmpty());
    Escribir(card, QStringLiteral("NIF"), QStringLiteral("12.345.678-z"));
    EXPECT_EQ(Muestra(card, QStringLiteral("NIF")), QStringLiteral("12345678Z"));
    Escribir(card, QStringLiteral("CPostal"), QStringLiteral("28999"));
    EXPECT_EQ(Muestra(card, QStringLiteral("Poblacion")), QStringLiteral("Villaprueba"));
    EXPECT_EQ(Muestra(card, QStringLiteral("Estado")), QStringLiteral("Madrid"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(Esperar([ds] { return ds->State() == TDataSetState::Browse; })) << messages.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, NIF, CPostal, Poblacion, CuentaContable FROM Proveedores")),
              QStringList{QStringLiteral("1|Mariano Martinez Ruiz|12345678Z|28999|Villaprueba|") + cuenta});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, NIF FROM ZEVCuentas WHERE Cuenta = '%1'").arg(cuenta)),
              QStringList{QStringLiteral("Mariano Martinez Ruiz|12345678Z")});
    EXPECT_TRUE(KxSaveCheckedShot(card, KxTestFilePath(QStringLiteral("VURaru_proveedor_PV002.png")),
                                  {QStringLiteral("Mariano Martinez Ruiz"), QStringLiteral("Villaprueba")}));

    // "Proveedor > Transferencias": an account typed as its 20 digits is
    // stored as its IBAN (worked out by hand: ES, 91, the account).
    MenuVentana(card, QStringLiteral("Transferencias"));
    purchases::TqzPV005* cuentas = nullptr;
    ASSERT_TRUE(Esperar([&] {
        cuentas = dynamic_cast<purchases::TqzPV005*>(Activa(form.get()));
        return cuentas && DelanteConTeclado(cuentas);
    }));
    EXPECT_EQ(cuentas->Title(), QStringLiteral("Transferencias"));
    TeclearLineas(Rejilla(cuentas), {QStringLiteral("Codigo"), QStringLiteral("IBAN")},
                  {{QStringLiteral("C1"), QStringLiteral("21000418450200051332")}});
    EXPECT_TRUE(Esperar([this] { return !Rows(QStringLiteral("SELECT Codigo FROM ProveedoresCtaPago")).isEmpty(); }));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Proveedor, Codigo, NumeroCuenta FROM ProveedoresCtaPago")),
              QStringList{QStringLiteral("1|C1|ES9121000418450200051332")})
        << messages.join(u'|').toStdString();
    EXPECT_TRUE(KxSaveCheckedShot(cuentas, KxTestFilePath(QStringLiteral("VURaru_transferencias_PV005.png")),
                                  {QStringLiteral("ES9121000418450200051332")}));
    CerrarVentana(form.get(), cuentas);
    ASSERT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));

    // F2 in the code field: the search, "mar tinez", Enter on the row.
    bool buscado = false;
    KxWhenShown<purchases::TqzPV010>(card, [&buscado](purchases::TqzPV010* b) {
        buscado = b->Link().Mode() == QStringLiteral("LOOKUP");
        Esperar([b] { return DelanteConTeclado(b); });
        Teclear(QStringLiteral("mar tinez"));
        Tecla(Qt::Key_Return);
        Esperar([b] { return b->gridQuery && b->gridQuery->DataSet() && !b->gridQuery->DataSet()->IsEmpty(); });
        ClicFila(Rejilla(b), QStringLiteral("Nombre Proveedor"), QStringLiteral("Mariano Martinez Ruiz"));
        Tecla(Qt::Key_Return);
    });
    TkxMaskDBEdit* codigo = Campo(card, QStringLiteral("Codigo"));
    ASSERT_NE(codigo, nullptr);
    Clic(codigo->Editor());
    Tecla(Qt::Key_F2);
    EXPECT_TRUE(Esperar([&buscado] { return buscado; }));
    EXPECT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));
    EXPECT_EQ(Muestra(card, QStringLiteral("Nombre")), QStringLiteral("Mariano Martinez Ruiz"));
    CerrarVentana(form.get(), card);

    // "Compras > Proveedores > Buscar": two pieces of its words, Enter.
    auto* buscar = dynamic_cast<purchases::TqzPV010*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QStringLiteral("Buscar")));
    ASSERT_NE(buscar, nullptr);
    EXPECT_EQ(buscar->Title(), QStringLiteral("Buscar Proveedores"));
    ASSERT_TRUE(Esperar([buscar] { return DelanteConTeclado(buscar); }));
    Teclear(QStringLiteral("mari ruiz"));
    Tecla(Qt::Key_Return);
    TkxBaseDBGrid* grid = nullptr;
    ASSERT_TRUE(Esperar([&] { return (grid = Rejilla(buscar)) && grid->model() && grid->model()->rowCount() > 0; }));
    EXPECT_EQ(KxFilasRejilla(grid, {QString::fromUtf8("Código Proveedor"), QStringLiteral("Nombre Proveedor")}),
              QStringList{QStringLiteral("1|Mariano Martinez Ruiz")});
    EXPECT_TRUE(KxSaveCheckedShot(buscar, KxTestFilePath(QStringLiteral("VURaru_buscar_proveedores_PV010.png")),
                                  {QStringLiteral("Mariano Martinez Ruiz")}));
    ClicFila(grid, QStringLiteral("Nombre Proveedor"), QStringLiteral("Mariano Martinez Ruiz"));
    Tecla(Qt::Key_Return);
    purchases::TqzPV002* abierta = nullptr;
    ASSERT_TRUE(Esperar([&] {
        abierta = dynamic_cast<purchases::TqzPV002*>(Activa(form.get()));
        return abierta && abierta->Codigo() == 1;
    }));
    EXPECT_EQ(Muestra(abierta, QStringLiteral("Nombre")), QStringLiteral("Mariano Martinez Ruiz"));
}

} // namespace
