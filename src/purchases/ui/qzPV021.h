// "Etiquetas de Proveedores" (menu "Compras > Proveedores > Etiquetas",
// code PV021): a label design over the suppliers, with the memory data set
// "Direcciones" (their postal and fiscal address blocks) beside the
// supplier; "Copias" from 1 to 100 (anything else prints one); a supplier
// gone meanwhile is skipped.
#pragma once

#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxLabelReports.h"

namespace purchases {

class TdcProveedores;

namespace qzPV021 {
class TqrProveedoresEtiquetas : public TkxAddressLabelsReport {
    Q_OBJECT
public:
    TqrProveedoresEtiquetas(QObject* owner, TkxConnection* connection);

    TdcProveedores* dcProveedores = nullptr;
};
} // namespace qzPV021

class TqzPV021 : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    qzPV021::TqrProveedoresEtiquetas* report = nullptr;
};

} // namespace purchases
