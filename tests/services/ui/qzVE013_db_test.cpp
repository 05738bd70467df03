// A customer's workshop operation prices (VE013) over a real database, once
// per backend: opened on a customer code, the rows of that customer only,
// by operation type; editable with the price-change right, read-only
// without it; a new row stamped with its dates and user.
#include "services/ui/qzVE013.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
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
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&services::UiLibrary()});
        CreateTables(*conn, portfolio::PortfolioTables());
        CreateTables(*conn, sales::SalesTables());
        CreateTables(*conn, ServicesTables());
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, 7, 'Siete'), (1, 8, 'Ocho')"));
        Exec(QStringLiteral("INSERT INTO OTOperacionesTarifasClientes (Empresa, Cliente, Tipo, Precio) VALUES "
                            "(1, 7, 'REV', 30), (1, 7, 'ACE', 12.5), (1, 8, 'REV', 99), (2, 7, 'OTRA', 1)"));
    }
    TqzVE013* OpenOn(int cliente)
    {
        auto* w = dynamic_cast<TqzVE013*>(CreateModule(QStringLiteral("TqzVE013")));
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

} // namespace
