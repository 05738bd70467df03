/*
 * Describes the search for quotes and orders once and lets two small windows choose the kind.
 * Busqueda gives the base the table, key and kind filter, while DefineDefaultView lists the
 * columns, filters and order of the initial view. Each window runs the common creation first and
 * then calls Tipo with its title, its kind and the record window's class.
 */
#include "sales/ui/qzVE200Base.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/ui/qzVentasFind.h"

namespace sales {

namespace {

const QString kDocumentosTable = QStringLiteral("DocumentosVentasCab");

documents::TDocumentosFind DocumentosFind(int tipo)
{
    documents::TDocumentosFind find =
        VentasFind(kDocumentosTable, QStringLiteral("VenCliente"),
                   {QStringLiteral("Numero"), QStringLiteral("VenNombre"), QStringLiteral("SuReferencia")},
                   QStringLiteral("VistaDocumentosVentasTotales"),
                   {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero")});
    // The kind travels as text, so 1 becomes "1" for quotes and 2 becomes "2" for orders.
    find.KindFilter = QString::number(tipo);
    return find;
}

} // namespace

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

documents::TDocumentosFind TqzVE200Base::Busqueda() const
{
    // Busqueda may be called before the document component exists; kind 0 is used until then.
    return DocumentosFind(dcDocumentos ? dcDocumentos->TipoDoc() : 0);
}

void TqzVE101::mfOnCreate()
{
    TqzVE200Base::mfOnCreate();
    // The kind given here must match TipoDocumento of the record window named beside it, which is
    // 1 for TqzVE102.
    Tipo(QStringLiteral("Buscar Presupuestos"), 1, QStringLiteral("TqzVE102"));
}

void TqzVE201::mfOnCreate()
{
    TqzVE200Base::mfOnCreate();
    Tipo(QStringLiteral("Buscar Pedidos Ventas"), 2, QStringLiteral("TqzVE202"));
}

} // namespace sales
