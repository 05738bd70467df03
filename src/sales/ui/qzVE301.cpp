/*
 * Sets up a search window for sales delivery notes. mfOnCreate names the document window and hands
 * the notes component to Preparar, DefineDefaultView gives the starting columns, filters and
 * order, and Busqueda describes the search: the table, the customer field, the text fields and the
 * totals view.
 */
#include "sales/ui/qzVE301.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/qzVentasFind.h"

namespace sales {

namespace {

const QString kAlbaranesTable = QStringLiteral("AlbaranesVentasCab");

documents::TDocumentosFind AlbaranesFind()
{
    return VentasFind(kAlbaranesTable, QStringLiteral("VenCliente"),
                      {QStringLiteral("Numero"), QStringLiteral("VenNombre"), QStringLiteral("SuReferencia")},
                      QStringLiteral("VistaAlbaranesVentasTotales"), {QStringLiteral("Empresa"), QStringLiteral("Numero")});
}

} // namespace

void TqzVE301::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Albaranes Ventas"));
    dcAlbaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, MainConnection());
    // These properties are set before Preparar is called, so it already finds them in place.
    ModuloDocumento = QStringLiteral("TqzVE302");
    NumeroSolo = false;
    Preparar(dcAlbaranes);
}

void TqzVE301::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Fecha", "Numero", "VenCliente", "VenNombre", "Estado", "NumFactura"})
        design.Columns.Add(kAlbaranesTable, QString::fromLatin1(f));
    // These two columns come from the TOTALES source, not from the notes table.
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("SumaImportes"));
    design.Columns.Add(QStringLiteral("TOTALES"), QStringLiteral("Lineas"));
    design.Columns.Add(kAlbaranesTable, QStringLiteral("SuReferencia"));
    design.Columns.Add(kAlbaranesTable, QStringLiteral("Comentario"));
    for (const char* f : {"Numero", "VenCliente", "VenNombre", "SuReferencia", "Fecha", "Estado"})
        design.Filters.Add(kAlbaranesTable, QString::fromLatin1(f));
    // Fecha is added before Numero, so the number only decides between notes of the same date.
    design.Order.Add(kAlbaranesTable, QStringLiteral("Fecha"), true);
    design.Order.Add(kAlbaranesTable, QStringLiteral("Numero"), true);
}

documents::TDocumentosFind TqzVE301::Busqueda() const
{
    return AlbaranesFind();
}

} // namespace sales
