/*
 * Prints labels for the lines of a transfer. The window creates the report and hands it to the
 * shared label base, which gets from it the lines, their header and the number of labels for each
 * line; Filtrar narrows the lines to one transfer and has to be called before printing.
 */
#include "stock/ui/qzPR335E.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxFields.h"
#include "stock/dmTraspasos.h"
#include "stock/stockLectores.h"

namespace stock {

namespace qzPR335E {

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner)
    : TqrEtiquetasLineasStock(owner, QStringLiteral("Etiquetas Traspasos"), QStringLiteral("TraspasosProductosLin"),
                              {QStringLiteral("Numero"), QStringLiteral("Linea")}, true)
{
    dcLineas = CreateDataComponent<TdcTraspasosProductosLin>(this, Conexion(), QStringLiteral("dcTraspasosProductosLin"));
    dcCabecera = CreateDataComponent<TdcTraspasosProductosCab>(this, Conexion(), QStringLiteral("dcTraspasosProductosCab"));
    Iniciar(dcLineas, dcCabecera);
}

int TqrLiniaEtiquetas::Etiquetas() const
{
    // Reads the current line, so the result changes as the lines advance; any Imprimir value other
    // than 1 counts as not marked.
    return EtiquetasLinea(dcLineas->FieldByName(QStringLiteral("Unidades"))->AsCurrency(),
                          dcLineas->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                          dcLineas->FieldByName(QStringLiteral("Imprimir"))->AsInteger() == 1);
}

void TqrLiniaEtiquetas::SeleccionarCabecera()
{
    // Looks up the header by the current line's own number, so the two match even without a
    // filter.
    dcCabecera->SelectByPKOrRaise(Variant(dcLineas->FieldByName(QStringLiteral("Numero"))->AsString()));
}

} // namespace qzPR335E

void TqzPR335E::mfOnCreate()
{
    report = new qzPR335E::TqrLiniaEtiquetas(this);
    Preparar(QStringLiteral("Etiquetas Traspasos"), report);
}

void TqzPR335E::Filtrar(const QString& numero)
{
    GetFieldFilters().Add(QStringLiteral("TraspasosProductosLin"), QStringLiteral("Numero"), numero);
}

} // namespace stock
