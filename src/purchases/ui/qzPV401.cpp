/*
 * Configures the shared document search for purchase invoices: mfOnCreate supplies the data
 * component and the window to open, DefineDefaultView the starting columns, filters and order, and
 * Busqueda the fields a typed text is matched against.
 */
#include "purchases/ui/qzPV401.h"

#include "framework/data/kxQuery.h"
#include "purchases/dmFacturasCompras.h"

namespace purchases {

namespace {
const QString kFacturasPV401 = QStringLiteral("FacturasCompras");
} // namespace

void TqzPV401::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Facturas Compras"));
    dcFacturas = CreateDataComponent<TdcFacturasCompras>(this, MainConnection());
    ModuloDocumento = QStringLiteral("TqzPV402");
    NumeroSolo = false;
    // Comes last, after the component and the two settings above have been given their values.
    Preparar(dcFacturas);
}

void TqzPV401::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"FechaFra", "Proveedor", "Nombre", "FraProveedor", "Estado", "TotalFactura"})
        design.Columns.Add(kFacturasPV401, QString::fromLatin1(f));
    for (const char* f : {"FechaFra", "Numero", "Proveedor", "Nombre", "FraProveedor", "Estado", "TotalFactura"})
        design.Filters.Add(kFacturasPV401, QString::fromLatin1(f));
    design.Order.Add(kFacturasPV401, QStringLiteral("FechaFra"), true);
    // Settles the order among invoices of the same date, which FechaFra alone would leave open.
    design.Order.Add(kFacturasPV401, QStringLiteral("Numero"), true);
}

documents::TDocumentosFind TqzPV401::Busqueda() const
{
    documents::TDocumentosFind find;
    find.Table = kFacturasPV401;
    find.PartyField = QStringLiteral("Proveedor");
    find.SearchFields = {QStringLiteral("Numero"), QStringLiteral("Nombre")};
    find.DigitsSearchPartyOnly = true;
    return find;
}

} // namespace purchases
