// The customer prices of a product on both backends: the rows of the
// product by customer with the customer's name, a new row for the product
// with a pending product edit posted first, the rows read-only for a user
// without the right to change prices, and the customer reference a pick
// returns.
#include "sales/ui/qzPR006C.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "products/dmProductos.h"
#include "sales/dmClientes.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"

using namespace sales;

namespace {

// Opens the price window for product P1 and checks its rows, its editing and its pick mode. SetUp
// gives the user the right to change prices and seeds three customers, two of them with a price
// for P1. OpenPrices hands the product to the window through its link before showing it, and Shown
// reads the rows back with the customer names. Session rights must be set before the window is
// opened, as the read-only test does.
class CustomerPricesWindow : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, SalesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CustomerPricesWindow"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        Session().UserProductsRight = 0;
        Session().UserCanChangePrices = true;
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, 10, 'Diez'), (1, 11, 'Once'), (1, 12, 'Doce')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, GrupoContable, TipoIVA) VALUES (1, 'P1', 'Uno', 'M', 'General'), "
                            "(1, 'P2', 'Dos', 'M', 'General')"));
        // Customer 11 is inserted before 10, so a listing that starts with 10 proves the sorting.
        // Customer 12 has a price for P2 only: it must not be listed for P1, and it is free for
        // the row the first test adds.
        Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio, ReferenciaCliente) VALUES "
                            "(1, 11, 'P1', 7, 'REF-ONCE'), (1, 10, 'P1', 8, 'REF-DIEZ'), (1, 12, 'P2', 9, 'OTRO')"));
    }
    TqzPR006C* OpenPrices(const QString& mode = QString())
    {
        auto* w = dynamic_cast<TqzPR006C*>(CreateModule(QStringLiteral("TqzPR006C")));
        // Null goes back to the caller, which asserts on it, since an ASSERT cannot be used in a
        // function that returns a pointer.
        if (!w) return nullptr;
        w->Link().InputValue = Variant(QStringLiteral("P1"));
        w->Link().SetInputKind(QStringLiteral("PK"));
        // The mode, like the input, is set before ShowModule; only the pick test gives one.
        if (!mode.isEmpty()) w->Link().SetMode(mode);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Walks the window's own dataset and leaves it at the end, so a test that needs a certain row
    // afterwards has to move to it.
    static QStringList Shown(TdcClientesPrecios2* dc)
    {
        QStringList rows;
        for (dc->First(); !dc->Eof(); dc->Next())
            rows << dc->FieldByName(QStringLiteral("Cliente"))->AsString() + u'|' +
                        dc->FieldByName(QStringLiteral("CALNombreCliente"))->AsString();
        return rows;
    }
};

TEST_F(CustomerPricesWindow, TheProductsCustomersAreListedAndANewRowPostsTheProductFirst)
{
    auto* w = OpenPrices();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Precios/Descuentos por Cliente"));
    EXPECT_EQ(Shown(w->dcPrecios), (QStringList{"10|Diez", "11|Once"}));
    // The product is left in edit, unposted, so that the new price row finds a pending change.
    w->dcProductos->Edit();
    w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno nuevo"));
    w->dcPrecios->AppendRecord();
    // Both checks are needed: Browse alone could also mean the edit was cancelled, while the new
    // name in the table shows it was posted.
    EXPECT_EQ(w->dcProductos->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Codigo = 'P1'")), QStringList{"Uno nuevo"});
    EXPECT_EQ(w->dcPrecios->FieldByName(QStringLiteral("Producto"))->AsString(), QStringLiteral("P1"));
    // The product is filled in for the new row, but the customer is left for the user to choose.
    EXPECT_TRUE(w->dcPrecios->FieldByName(QStringLiteral("Cliente"))->IsNull());
    w->dcPrecios->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(12);
    w->dcPrecios->FieldByName(QStringLiteral("Precio"))->SetAsFloat(6);
    w->dcPrecios->Post();
    // Read with SQL to see what was really stored: the new 12|6 next to the two seeded rows,
    // unchanged.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cliente, Precio FROM ClientesPrecios WHERE Producto = 'P1' ORDER BY Cliente")),
              (QStringList{"10|8", "11|7", "12|6"}));
}

TEST_F(CustomerPricesWindow, WithoutThePriceRightTheRowsAreOnlyRead)
{
    Session().UserCanChangePrices = false;
    auto* w = OpenPrices();
    ASSERT_NE(w, nullptr);
    // Without the right the rows are still shown; what is refused is editing one or adding
    // another.
    EXPECT_EQ(Shown(w->dcPrecios), (QStringList{"10|Diez", "11|Once"}));
    EXPECT_THROW(w->dcPrecios->Edit(), std::exception);
    EXPECT_THROW(w->dcPrecios->AppendRecord(), std::exception);
    EXPECT_EQ(w->ReadOnlyMode(), 1);
}

TEST_F(CustomerPricesWindow, APickReturnsTheChosenCustomersReference)
{
    auto* w = OpenPrices(QStringLiteral("LOOKUP"));
    ASSERT_NE(w, nullptr);
    // The rows go by customer, so the last is 11 and the reference expected is REF-ONCE.
    w->dcPrecios->Last();
    // In this mode OpenRecord chooses the row: it leaves the customer's reference as a text result
    // and closes with mrOk.
    w->OpenRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("REF-ONCE"));
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("TEXT"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

} // namespace
