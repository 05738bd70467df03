/*
 * Sets up the supplier address labels. The report ties its layout to one supplier component keyed
 * by Codigo and fills the two address texts through a callback; the window creates the report and
 * keeps a pointer to it.
 */
#include "purchases/ui/qzPV021.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/reports/ui/kxLabelReports.h"
#include "purchases/dmProveedores.h"

namespace purchases {

qzPV021::TqrProveedoresEtiquetas::TqrProveedoresEtiquetas(QObject* owner, TkxConnection* connection) : TkxAddressLabelsReport(owner)
{
    ReportName = QStringLiteral("Etiquetas Proveedores");
    Layout = KxLabelTextDesign("EtiquetasProveedores_Form", "Direcciones", "DireccionPostal");
    dcProveedores = CreateDataComponent<TdcProveedores>(this, connection, QStringLiteral("dcProveedores"));
    // The callback receives no supplier code: both texts come from the record dcProveedores holds
    // when it is called.
    SetSource(dcProveedores, QStringLiteral("Proveedores"), QStringLiteral("Codigo"), [this](QString& postal, QString& fiscal) {
        dcProveedores->GetTextoDireccionPostal(postal);
        dcProveedores->GetTextoDireccionFiscal(fiscal);
    });
}

void TqzPV021::mfOnCreate()
{
    SetTitle(QStringLiteral("Etiquetas de Proveedores"));
    report = new qzPV021::TqrProveedoresEtiquetas(this, Connection());
    SetReport(report);
}

} // namespace purchases
