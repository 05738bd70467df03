/*
 * Gives the customer label report a ready-made layout holding the DireccionPostal block and hands
 * it to the label window.
 */
#include "sales/ui/qzVE021.h"

#include "framework/data/kxDBConnection.h"

#include <QStringList>

namespace sales {

QString qzVE021::DisenoEtiquetasClientes()
{
    return DisenoEtiquetaTexto("EtiquetasClientes_Form", "Direcciones", "DireccionPostal");
}

qzVE021::TqrClientesEtiquetas::TqrClientesEtiquetas(QObject* owner, TkxConnection* connection)
    : TqrEtiquetasClientesBase(owner, connection, QStringLiteral("Etiquetas Clientes"), false)
{
    // The layout is set on construction, so the report already has one when SetReport receives it.
    Layout = DisenoEtiquetasClientes();
}

void TqzVE021::mfOnCreate()
{
    SetTitle(QStringLiteral("Etiquetas de Clientes"));
    report = new qzVE021::TqrClientesEtiquetas(this, Connection());
    SetReport(report);
}

} // namespace sales
