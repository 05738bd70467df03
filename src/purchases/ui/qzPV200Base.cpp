/*
 * Configures the search windows for purchase quotes and orders. Busqueda tells the shared search
 * which table, search fields and totals to use, and DefineDefaultView fills the design query that
 * the user starts from. Each window's mfOnCreate runs its base first and then gives Tipo its
 * caption, its document kind and the class of the related document window. The line-level variant
 * adds a lines source to that setup.
 */
#include "purchases/ui/qzPV200Base.h"

#include "framework/data/kxQuery.h"
#include "purchases/dmDocumentosCompras.h"

namespace purchases {

namespace {

const QString kCab = QStringLiteral("DocumentosComprasCab");
const QString kLin = QStringLiteral("DocumentosComprasLin");
// Each document's totals by VAT rate, kept by the writes of its lines.
const QString kTotales = QStringLiteral("VistaDocumentosComprasTotales");

} // namespace

documents::TDocumentosFind TqzPV200Base::Busqueda() const
{
    documents::TDocumentosFind find;
    find.Table = kCab;
    find.PartyField = QStringLiteral("ComProveedor");
    find.SearchFields = {QStringLiteral("Numero"), QStringLiteral("ComNombre")};
    // With no component, or with kind 0, KindFilter is left as it was built.
    if (dcDocumentos && dcDocumentos->TipoDoc() != 0) find.KindFilter = QString::number(dcDocumentos->TipoDoc());
    // Each document's amount and lines, read from its kept totals: a lookup
    // by its key, whatever the number of lines.
    find.TotalsView = kTotales;
    find.TotalsKey = {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero")};
    // DefineDefaultView adds SumaImportes and Lineas by these same names under TOTALES, so a
    // rename must be made in both places.
    find.Totals = {
        {QStringLiteral("SumaImportes"), QStringLiteral("Suma Importes"), QStringLiteral("TOTALES.Importe"), true},
        {QStringLiteral("Lineas"), QString::fromUtf8("Nº de Líneas"), QStringLiteral("TOTALES.NumMovi"), false},
    };
    return find;
}

void TqzPV200Base::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Fecha", "Numero", "ComProveedor", "ComNombre", "Estado"})
        design.Columns.Add(kCab, QString::fromLatin1(f));
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("SumaImportes"));
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("Lineas"));
    design.Columns.Add(kCab, QStringLiteral("NumAlbaran"));
    for (const char* f : {"ComNombre", "ComProveedor", "Fecha", "Estado", "Numero"})
        design.Filters.Add(kCab, QString::fromLatin1(f));
    design.Order.Add(kCab, QStringLiteral("Fecha"), true);
    // Numero orders the documents that share a Fecha.
    design.Order.Add(kCab, QStringLiteral("Numero"), true);
}

void TqzPV101::mfOnCreate()
{
    TqzPV200Base::mfOnCreate();
    Tipo(QStringLiteral("Buscar Presupuestos"), kTipoDocPresupuestoCompra, QStringLiteral("TqzPV102"));
}

void TqzPV201::mfOnCreate()
{
    TqzPV200Base::mfOnCreate();
    Tipo(QStringLiteral("Buscar Pedidos Compras"), kTipoDocPedidoCompra, QStringLiteral("TqzPV202"));
}

void TqzPV201L::mfOnCreate()
{
    TqzPV201::mfOnCreate();
    // The lines, joined to their header: an order is found by its lines'
    // data, once per line.
    auto* lineas = CreateDataComponent<TdcDocumentosComprasLin>(this, MainConnection());
    // The design maker and the running maker both need the source and the join, as columns chosen
    // in one are queried by the other.
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) {
        maker->Sources.Add(lineas);
        maker->Joins.Add(kCab, QStringLiteral("TipoDoc;Numero"), kLin, QStringLiteral("TipoDoc;Numero"), 0);
    }
}

void TqzPV201L::DefineDefaultView()
{
    // The base goes first, so the line columns follow the header's.
    TqzPV201::DefineDefaultView();
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Producto", "Descripcion", "Cantidad"})
        design.Columns.Add(kLin, QString::fromLatin1(f));
    design.Filters.Add(kLin, QStringLiteral("Producto"));
}

} // namespace purchases
