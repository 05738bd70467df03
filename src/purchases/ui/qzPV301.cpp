/*
 * Describes the purchase delivery notes to the general find window it derives from. mfOnCreate
 * hands over the data component, DefineDefaultView lays out the columns, filters and order, and
 * Busqueda names the table, the search fields and the totals view. The layout and the search
 * description are tied by names: the TOTALES columns of the first are the totals declared in the
 * second.
 */
#include "purchases/ui/qzPV301.h"

#include "framework/data/kxQuery.h"
#include "purchases/dmAlbaranesCompras.h"

namespace purchases {

namespace {

const QString kCabPV301 = QStringLiteral("AlbaranesComprasCab");
const QString kTotalesPV301 = QStringLiteral("TOTALES");

} // namespace

void TqzPV301::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Albaranes Compras"));
    dcAlbaranes = CreateDataComponent<TdcAlbaranesComprasCab>(this, MainConnection());
    ModuloDocumento = QStringLiteral("TqzPV302");
    NumeroSolo = false;
    // Comes after the component exists, since it is passed on here.
    Preparar(dcAlbaranes);
}

void TqzPV301::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Fecha", "Numero", "ComProveedor", "ComNombre", "Estado", "ProvAlbaran"})
        design.Columns.Add(kCabPV301, QString::fromLatin1(f));
    // SumaImportes and Lineas are no fields of the header table: they must match the names in
    // Busqueda's Totals, so rename them in both places.
    design.Columns.Add(kTotalesPV301, QStringLiteral("SumaImportes"));
    design.Columns.Add(kTotalesPV301, QStringLiteral("Lineas"));
    design.Columns.Add(kCabPV301, QStringLiteral("Comentario"));
    for (const char* f : {"Numero", "ComProveedor", "ComNombre", "ProvAlbaran", "Fecha", "Estado"})
        design.Filters.Add(kCabPV301, QString::fromLatin1(f));
    design.Order.Add(kCabPV301, QStringLiteral("Fecha"), true);
    // Second key, which orders the notes that share a date.
    design.Order.Add(kCabPV301, QStringLiteral("Numero"), true);
}

documents::TDocumentosFind TqzPV301::Busqueda() const
{
    documents::TDocumentosFind find;
    find.Table = kCabPV301;
    find.PartyField = QStringLiteral("ComProveedor");
    find.SearchFields = {QStringLiteral("Numero"), QStringLiteral("ComNombre"), QStringLiteral("ProvAlbaran")};
    // Each note's amount and lines, read from its kept totals.
    find.TotalsView = QStringLiteral("VistaAlbaranesComprasTotales");
    // Company and number together tie a totals row to its note, as a number alone could occur in
    // two companies.
    find.TotalsKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    find.Totals = {
        {QStringLiteral("SumaImportes"), QStringLiteral("Suma Importes"), QStringLiteral("TOTALES.Importe"), true},
        {QStringLiteral("Lineas"), QString::fromUtf8("Nº de Líneas"), QStringLiteral("TOTALES.NumMovi"), false},
    };
    return find;
}

} // namespace purchases
