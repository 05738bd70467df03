/*
 * Prints labels for deposit lines by fitting a shared stock label report to the customs tables.
 * The constructor gives it the table, key, components and batch field, and the overrides supply
 * the number of labels and the header of the current line.
 */
#include "customs/ui/qzPR601E.h"

#include "customs/dmDepositoAlmacen.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxFields.h"

namespace customs {

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner)
    : TqrEtiquetasLineasStock(owner, QStringLiteral("Etiquetas Despositos"), QStringLiteral("DepositoAlmacenLin"),
                              {QStringLiteral("Numero"), QStringLiteral("Linea")}, false)
{
    dcLineas = CreateDataComponent<TdcDepositoAlmacenLin>(this, Conexion(), QStringLiteral("dcDepositoAlmacenLin"));
    dcCabecera = CreateDataComponent<TdcDepositoAlmacenCab>(this, Conexion(), QStringLiteral("dcDepositoAlmacenCab"));
    // Both components must exist by now, as they are handed over here.
    Iniciar(dcLineas, dcCabecera);
    CampoLote = QStringLiteral("Partida");
}

int TqrLiniaEtiquetas::Etiquetas() const
{
    // A deposit's line prints its units whatever its description: the
    // shared count is asked for the units alone.
    return stock::qzPR305::EtiquetasLinea(QStringLiteral("-"), dcLineas->FieldByName(QStringLiteral("Unidades"))->AsCurrency());
}

void TqrLiniaEtiquetas::SeleccionarCabecera()
{
    // Raises an error when the line's deposit does not exist, so no label is printed without its
    // header.
    dcCabecera->SelectByPKOrRaise(Variant(dcLineas->FieldByName(QStringLiteral("Numero"))->AsString()));
}

void TqzPR601E::mfOnCreate()
{
    report = new TqrLiniaEtiquetas(this);
    Preparar(QStringLiteral("Etiquetas Despositos"), report);
}

} // namespace customs
