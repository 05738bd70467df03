#include "sales/ui/qzVE200Base.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/ui/qzVentasFind.h"

namespace sales {

namespace {

const QString kDocumentosTable = QStringLiteral("DocumentosVentasCab");

TVentasFind DocumentosFind(int tipo)
{
    TVentasFind find;
    find.Table = kDocumentosTable;
    find.CustomerField = QStringLiteral("VenCliente");
    find.SearchFields = {QStringLiteral("Numero"), QStringLiteral("VenNombre"), QStringLiteral("SuReferencia")};
    find.KindFilter = QString::number(tipo);
    find.TotalsView = QStringLiteral("VistaDocumentosVentasTotales");
    find.TotalsKey = {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero")};
    return find;
}

} // namespace

void TqzVE200Base::mfOnCreate()
{
    dcDocumentos = CreateDataComponent<TdcDocumentosVentasCab>(this, MainConnection());
    DesignQueryMaker()->Sources.Add(dcDocumentos);
    QueryMaker()->SetConnection(MainConnection());
    QueryMaker()->Sources.Add(dcDocumentos);
    QueryMaker()->ResultFields.AddFromDataComponent(dcDocumentos);
    AddSelectMenu();
}

void TqzVE200Base::SetTipoDoc(int tipo)
{
    dcDocumentos->SetTipoDoc(tipo);
    AddTotalesColumns(*DesignQueryMaker(), DocumentosFind(tipo));
    AddTotalesColumns(*QueryMaker(), DocumentosFind(tipo));
}

int TqzVE200Base::GetTipoDoc() const
{
    return dcDocumentos->TipoDoc();
}

void TqzVE200Base::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Fecha", "Numero", "VenCliente", "VenNombre", "Estado", "SuReferencia"})
        design.Columns.Add(kDocumentosTable, QString::fromLatin1(f));
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("SumaImportes"));
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("Lineas"));
    design.Columns.Add(kDocumentosTable, QStringLiteral("Comentario"));
    for (const char* f : {"VenNombre", "VenCliente", "SuReferencia", "Fecha", "Estado", "Numero"})
        design.Filters.Add(kDocumentosTable, QString::fromLatin1(f));
    design.Order.Add(kDocumentosTable, QStringLiteral("Fecha"), true);
    design.Order.Add(kDocumentosTable, QStringLiteral("Numero"), true);
}

void TqzVE200Base::BuildQuery()
{
    BuildVentasQuery(*this, DocumentosFind(GetTipoDoc()));
}

void TqzVE200Base::SelectRecord()
{
    SelectVentasDocument(*this, ModuloDocumento, true);
}

void TqzVE101::mfOnCreate()
{
    TqzVE200Base::mfOnCreate();
    SetTitle(QStringLiteral("Buscar Presupuestos"));
    SetTipoDoc(1);
    ModuloDocumento = QStringLiteral("TqzVE102");
}

void TqzVE201::mfOnCreate()
{
    TqzVE200Base::mfOnCreate();
    SetTitle(QStringLiteral("Buscar Pedidos Ventas"));
    SetTipoDoc(2);
    ModuloDocumento = QStringLiteral("TqzVE202");
}

} // namespace sales
