// A customer's workshop operation prices (VE013) over a real database, once
// per backend: opened on a customer code, the rows of that customer only,
// by operation type; editable with the price-change right, read-only
// without it; a new row stamped with its dates and user.
#include "services/ui/qzVE013.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmClientes.h"
#include "sales/salesSchema.h"
#include "services/dmOTTarifas.h"
#include "services/servicesSchema.h"
#include "services/ui/servicesUiLibrary.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

using namespace services;

// The windows need the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

class WorkshopPrices : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, sales::SalesTables());
        CreateTables(c, ServicesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" WorkshopPrices"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&services::UiLibrary()});
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, 7, 'Siete'), (1, 8, 'Ocho')"));
        Exec(QStringLiteral("INSERT INTO OTOperacionesTarifasClientes (Empresa, Cliente, Tipo, Precio) VALUES "
                            "(1, 7, 'REV', 30), (1, 7, 'ACE', 12.5), (1, 8, 'REV', 99), (2, 7, 'OTRA', 1)"));
    }
    TqzVE013* OpenOn(int cliente, QObject* caller = nullptr)
    {
        auto* w = dynamic_cast<TqzVE013*>(CreateModule(QStringLiteral("TqzVE013"), caller));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(cliente);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static QStringList Tipos(TqzVE013* w)
    {
        QStringList tipos;
        TDataSet* ds = w->GetGridDataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            tipos << ds->FieldByName(QStringLiteral("Tipo"))->AsString() + u'=' + ds->FieldByName(QStringLiteral("Precio"))->AsString();
        return tipos;
    }
};

TEST_F(WorkshopPrices, TheRowsOfOneCustomerByTypeEditableOnlyWithThePriceRight)
{
    Session().UserCanChangePrices = true;
    auto* w = OpenOn(7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Precios por Operación Taller"));
    EXPECT_EQ(Tipos(w), (QStringList{"ACE=12.5", "REV=30"}));
    EXPECT_EQ(w->GridMode(), 0);
    TDataSet* ds = w->GetGridDataSet();
    ds->Append();
    Fill(ds, "Tipo=LAV;Precio=8");
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cliente, Tipo, Precio, Operador FROM OTOperacionesTarifasClientes WHERE Tipo = 'LAV'")),
              QStringList{QStringLiteral("7|LAV|8|%1").arg(Session().CurrentUserNumber)});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM OTOperacionesTarifasClientes WHERE Tipo = 'LAV' AND FechaCreado IS NOT "
                                  "NULL AND FechaActualizado IS NOT NULL")),
              QStringList{QStringLiteral("1")});
    w->close();
    FlushDeletes();

    Session().UserCanChangePrices = false;
    w = OpenOn(8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Tipos(w), QStringList{"REV=99"});
    EXPECT_EQ(w->GridMode(), 1);
    EXPECT_EQ(w->ReadOnlyMode(), 1);
}

// Opened from the card, on its customer: a pending change of the customer
// is saved before a row is added or saved, and the row typed is kept.
TEST_F(WorkshopPrices, TheCardsPendingCustomerChangeIsSavedAndTheTypedRowKept)
{
    Session().UserCanChangePrices = true;
    Exec(QStringLiteral("UPDATE Clientes SET FormaPago = 'CO'"));
    auto* card = CreateDataComponent<sales::TdcClientes>(main.get(), conn.get());
    ASSERT_TRUE(card->SelectByPK(Variant(7)));
    auto* w = OpenOn(7, card);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->SharedDataSet());
    TDataSet* ds = w->GetGridDataSet();
    const auto nombre = [this] { return Rows(QStringLiteral("SELECT Nombre FROM Clientes WHERE Empresa = 1 AND Codigo = 7")); };

    // Changed before the row is added: saved when it is added.
    card->Edit();
    card->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Siete SL"));
    ds->Append();
    EXPECT_EQ(card->GetState(), TDataSetState::Browse);
    EXPECT_EQ(nombre(), QStringList{"Siete SL"});
    Fill(ds, "Tipo=LAV;Precio=8");
    ds->Post();

    // Changed while a row is typed: saved when the row is, the row kept.
    ds->Append();
    Fill(ds, "Tipo=NEU;Precio=40");
    card->Edit();
    card->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Siete Hnos"));
    ds->Post();
    EXPECT_EQ(card->GetState(), TDataSetState::Browse);
    EXPECT_EQ(nombre(), QStringList{"Siete Hnos"});
    // Every row still in the grid (the new ones where they were added).
    QStringList enGrid = Tipos(w);
    enGrid.sort();
    EXPECT_EQ(enGrid, (QStringList{"ACE=12.5", "LAV=8", "NEU=40", "REV=30"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tipo, Precio FROM OTOperacionesTarifasClientes WHERE Empresa = 1 AND Cliente = 7 "
                                  "ORDER BY Tipo")),
              (QStringList{"ACE|12.5", "LAV|8", "NEU|40", "REV|30"}));

    // A customer in edit without a change is not written (its stamp stays
    // empty); the row typed is saved.
    Exec(QStringLiteral("UPDATE Clientes SET Actualizado = NULL WHERE Codigo = 7"));
    ASSERT_TRUE(card->SelectByPK(Variant(7)));
    ds->Append();
    Fill(ds, "Tipo=PIN;Precio=5");
    card->Edit();
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Precio FROM OTOperacionesTarifasClientes WHERE Tipo = 'PIN'")), QStringList{"5"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Clientes WHERE Codigo = 7 AND Actualizado IS NULL")), QStringList{"1"});
    card->Cancel();
    w->close();
    FlushDeletes();
}
// A user whose customers right is read only changes no price even with the
// price right; one limited to his sales agent's customers sees no other's.
TEST_F(WorkshopPrices, ReadOnlyAndLimitedUsers)
{
    Session().UserCanChangePrices = true;
    Session().UserCustomersRight = 1;
    auto* w = OpenOn(7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ReadOnlyMode(), 1);
    EXPECT_ANY_THROW(w->GetGridDataSet()->Append());
    w->close();
    FlushDeletes();

    Session().UserCustomersRight = 0;
    Exec(QStringLiteral("UPDATE Clientes SET Vendedor = 'V1' WHERE Codigo = 7"));
    Exec(QStringLiteral("UPDATE Clientes SET Vendedor = 'V2' WHERE Codigo = 8"));
    Session().CRMOwnCustomersOnly = true;
    Session().UserSalesAgent = QStringLiteral("V1");
    for (const auto& [cliente, tipos] : {std::pair{7, QStringList{"ACE=12.5", "REV=30"}}, std::pair{8, QStringList{}}}) {
        SCOPED_TRACE(cliente);
        w = OpenOn(cliente);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Tipos(w), tipos);
        w->close();
        FlushDeletes();
    }
}
} // namespace
