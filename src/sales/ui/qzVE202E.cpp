/*
 * Prints labels from order lines: the report pairs a lines component with a header component, and
 * the window hands that report to the shared label setup.
 */
#include "sales/ui/qzVE202E.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "sales/dmDocumentosVentas.h"

namespace sales {

namespace qzVE202E {

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection) : TqrEtiquetasLineasVentas(owner, connection)
{
    dcLineas = CreateDataComponent<TdcDocumentosVentasLin>(this, Conexion(), QStringLiteral("dcDocumentosVentasLin"));
    dcCabecera = CreateDataComponent<TdcDocumentosVentasCab>(this, Conexion(), QStringLiteral("dcDocumentosVentasCab"));
    // The header is fixed to the order kind before PrepararLineas receives it.
    dcCabecera->SetTipoDoc(kTipoDocPedido);
    PrepararLineas(dcLineas, dcCabecera, {QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")});
}

void TqrLiniaEtiquetas::SeleccionarCabecera()
{
    // Key values go in the order TipoDoc, Numero, taken from the current line; a line without its
    // header raises.
    dcCabecera->SelectByPKOrRaise(VarArrayOf({dcLineas->FieldByName(QStringLiteral("TipoDoc"))->Value(),
                                              dcLineas->FieldByName(QStringLiteral("Numero"))->Value()}));
}

} // namespace qzVE202E

void TqzVE202E::mfOnCreate()
{
    report = new qzVE202E::TqrLiniaEtiquetas(this);
    PrepararVentanaEtiquetasLineas(*this, report);
}

} // namespace sales
