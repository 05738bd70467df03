/*
 * Sets up the search window for sales invoices: the data component, the window that opens a found
 * invoice, the default view and the search rule. mfOnCreate fills in these members before
 * Preparar, which receives the data component last.
 */
#include "sales/ui/qzVE401.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "sales/dmFacturasVentas.h"
#include "sales/ui/qzVentasFind.h"

namespace sales {

namespace {

const QString kFacturasTable = QStringLiteral("FacturasVentas");

documents::TDocumentosFind FacturasFind()
{
    documents::TDocumentosFind find =
        VentasFind(kFacturasTable, QStringLiteral("Cliente"), {QStringLiteral("Numero"), QStringLiteral("Nombre")});
    find.DigitsSearchPartyOnly = true;
    return find;
}

} // namespace

void TqzVE401::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Facturas Ventas"));
    dcFacturas = CreateDataComponent<TdcFacturasVentas>(this, MainConnection());
    ModuloDocumento = QStringLiteral("TqzVE402");
    NumeroSolo = false;
    Preparar(dcFacturas);
}

void TqzVE401::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    // The same six fields serve as columns and as filters.
    for (const char* f : {"Fecha", "Numero", "Cliente", "Nombre", "Estado", "TotalFactura"}) {
        design.Columns.Add(kFacturasTable, QString::fromLatin1(f));
        design.Filters.Add(kFacturasTable, QString::fromLatin1(f));
    }
    // Date ranks first; the number settles the order among invoices of one date.
    design.Order.Add(kFacturasTable, QStringLiteral("Fecha"), true);
    design.Order.Add(kFacturasTable, QStringLiteral("Numero"), true);
}

documents::TDocumentosFind TqzVE401::Busqueda() const
{
    return FacturasFind();
}

} // namespace sales
