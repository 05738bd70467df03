#include "sales/ui/qzVE401.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "sales/dmFacturasVentas.h"
#include "sales/ui/qzVentasFind.h"

namespace sales {

namespace {

const QString kFacturasTable = QStringLiteral("FacturasVentas");

TVentasFind FacturasFind()
{
    TVentasFind find;
    find.Table = kFacturasTable;
    find.CustomerField = QStringLiteral("Cliente");
    find.SearchFields = {QStringLiteral("Numero"), QStringLiteral("Nombre")};
    find.DigitsSearchCustomerOnly = true;
    return find;
}

} // namespace

void TqzVE401::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Facturas Ventas"));
    dcFacturas = CreateDataComponent<TdcFacturasVentas>(this, MainConnection());
    DesignQueryMaker()->Sources.Add(dcFacturas);
    QueryMaker()->SetConnection(MainConnection());
    QueryMaker()->Sources.Add(dcFacturas);
    QueryMaker()->ResultFields.AddFromDataComponent(dcFacturas);
    AddSelectMenu();
}

void TqzVE401::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Fecha", "Numero", "Cliente", "Nombre", "Estado", "TotalFactura"}) {
        design.Columns.Add(kFacturasTable, QString::fromLatin1(f));
        design.Filters.Add(kFacturasTable, QString::fromLatin1(f));
    }
    design.Order.Add(kFacturasTable, QStringLiteral("Fecha"), true);
    design.Order.Add(kFacturasTable, QStringLiteral("Numero"), true);
}

void TqzVE401::BuildQuery()
{
    BuildVentasQuery(*this, FacturasFind());
}

void TqzVE401::SelectRecord()
{
    SelectVentasDocument(*this, QStringLiteral("TqzVE402"), false);
}

} // namespace sales
