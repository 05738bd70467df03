#include "sales/ui/qzVE301.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/qzVentasFind.h"

namespace sales {

namespace {

const QString kAlbaranesTable = QStringLiteral("AlbaranesVentasCab");

TVentasFind AlbaranesFind()
{
    TVentasFind find;
    find.Table = kAlbaranesTable;
    find.CustomerField = QStringLiteral("VenCliente");
    find.SearchFields = {QStringLiteral("Numero"), QStringLiteral("VenNombre"), QStringLiteral("SuReferencia")};
    find.TotalsView = QStringLiteral("VistaAlbaranesVentasTotales");
    find.TotalsKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    return find;
}

} // namespace

void TqzVE301::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Albaranes Ventas"));
    dcAlbaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, MainConnection());
    DesignQueryMaker()->Sources.Add(dcAlbaranes);
    QueryMaker()->SetConnection(MainConnection());
    QueryMaker()->Sources.Add(dcAlbaranes);
    QueryMaker()->ResultFields.AddFromDataComponent(dcAlbaranes);
    AddTotalesColumns(*DesignQueryMaker(), AlbaranesFind());
    AddTotalesColumns(*QueryMaker(), AlbaranesFind());
    AddSelectMenu();
}

void TqzVE301::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Fecha", "Numero", "VenCliente", "VenNombre", "Estado", "NumFactura"})
        design.Columns.Add(kAlbaranesTable, QString::fromLatin1(f));
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("SumaImportes"));
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("Lineas"));
    design.Columns.Add(kAlbaranesTable, QStringLiteral("SuReferencia"));
    design.Columns.Add(kAlbaranesTable, QStringLiteral("Comentario"));
    for (const char* f : {"Numero", "VenCliente", "VenNombre", "SuReferencia", "Fecha", "Estado"})
        design.Filters.Add(kAlbaranesTable, QString::fromLatin1(f));
    design.Order.Add(kAlbaranesTable, QStringLiteral("Fecha"), true);
    design.Order.Add(kAlbaranesTable, QStringLiteral("Numero"), true);
}

void TqzVE301::BuildQuery()
{
    BuildVentasQuery(*this, AlbaranesFind());
}

void TqzVE301::SelectRecord()
{
    SelectVentasDocument(*this, QStringLiteral("TqzVE302"), false);
}

} // namespace sales
