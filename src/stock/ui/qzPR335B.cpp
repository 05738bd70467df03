/*
 * Builds and runs the search for warehouse transfers. The default view is laid out on the design
 * query maker, while each search copies the design into the running query maker and adapts it
 * there: simple mode replaces the filters with the typed text, and a window opened for pending
 * transfers adds its own Estado condition last. A selected row goes to OpenSelectedRecord.
 */
#include "stock/ui/qzPR335B.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "stock/dmTraspasos.h"
#include "stock/stockLectores.h"

#include <QLineEdit>

namespace stock {

namespace {
const QString kCabeceraBuscarTraspasos = QStringLiteral("TraspasosProductosCab");
} // namespace

void TqzPR335B::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Traspasos de Almacenes"));
    dcCabecera = CreateDataComponent<TdcTraspasosProductosCab>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcCabecera);
    QueryMaker()->Sources.Add(dcCabecera);
    AddSelectMenu();
}

// Depends on the exact text "PENDIENTES" in the link's input value, so whoever opens the window
// must pass it unchanged, capitals included.
bool TqzPR335B::SoloPendientes() const { return Link().InputValue.ToString() == QLatin1String("PENDIENTES"); }

void TqzPR335B::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Numero", "Fecha", "DocumentoExterno", "AlmacenOrigen", "AlmacenDestino", "Estado", "Transportista", "Comentario"})
        design.Columns.Add(kCabeceraBuscarTraspasos, QString::fromLatin1(f));
    // Transportista and Comentario are shown as columns but not offered as filters.
    for (const char* f : {"Numero", "Fecha", "DocumentoExterno", "AlmacenOrigen", "AlmacenDestino", "Estado"})
        design.Filters.Add(kCabeceraBuscarTraspasos, QString::fromLatin1(f));
    design.Order.Add(kCabeceraBuscarTraspasos, QStringLiteral("Fecha"), true);
}

void TqzPR335B::BuildQuery()
{
    // Opened by the preparation window: every transfer in edition at once,
    // whatever text was searched last.
    if (SoloPendientes() && !m_pendientesMostrados) {
        // Set once per window: later searches keep the text the user types and are still limited
        // to Estado 0.
        m_pendientesMostrados = true;
        edtTexto->clear();
    }
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.ResultFields.Clear();
    q.ResultFields.Add(kCabeceraBuscarTraspasos, QStringLiteral("Numero"));
    if (SimpleMode()) {
        // Simple mode drops the design's filters, so only the text decides; an empty pattern adds
        // no condition at all.
        q.Filters.Clear();
        const QString patron = PatronBuscarTexto(edtTexto->text());
        if (!patron.isEmpty()) {
            const TkxDialect& dialect = Connection()->Dialect();
            QStringList partes;
            int n = 0;
            for (const char* campo : {"Numero", "DocumentoExterno", "Comentario"}) {
                // The same pattern is bound three times, as trbuscar1 to trbuscar3, one parameter
                // for each column compared.
                const QString parametro = QStringLiteral("trbuscar%1").arg(++n);
                partes << dialect.LikeCI(kCabeceraBuscarTraspasos + u'.' + QString::fromLatin1(campo), u':' + parametro) +
                              QStringLiteral(" ESCAPE '\\'");
                q.SQLParams << qMakePair(parametro, Variant(patron));
            }
            // The alternatives go in as one parenthesised expression, so that the ORs cannot mix
            // with the Estado condition added below.
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            f->Expression = u'(' + partes.join(QStringLiteral(" OR ")) + u')';
        }
    }
    // Must stay after the Clear() of simple mode, which would otherwise remove it and list
    // finished transfers too.
    if (SoloPendientes()) q.Filters.Add(kCabeceraBuscarTraspasos, QStringLiteral("Estado"))->Expression = QStringLiteral("0");
    OpenQuery();
    // Widths are set on the fields of the opened query; a column absent from the result is
    // skipped.
    for (const auto& [campo, ancho] : {std::pair{"Numero", 10}, std::pair{"DocumentoExterno", 14}, std::pair{"AlmacenOrigen", 10},
                                       std::pair{"AlmacenDestino", 10}, std::pair{"Transportista", 10}, std::pair{"Comentario", 30}})
        if (TField* f = q.GetQuery()->FindField(QString::fromLatin1(campo))) f->SetDisplayWidth(ancho);
}

void TqzPR335B::SelectRecord() { OpenSelectedRecord(*this, QStringLiteral("TqzPR335")); }

} // namespace stock
