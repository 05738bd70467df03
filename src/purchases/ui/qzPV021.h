// "Etiquetas de Proveedores" (menu "Compras > Proveedores > Etiquetas",
// code PV021): a label design over the suppliers, with the memory data set
// "Direcciones" (their postal and fiscal address blocks) beside the
// supplier, on the page-report window; "Copias" from 1 to 100 (anything
// else prints one); a supplier gone meanwhile is skipped.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxLabelReports.h"

namespace purchases {

class TdcProveedores;

namespace qzPV021 {
class TqrProveedoresEtiquetas : public TkxAddressLabelsReport {
    Q_OBJECT
public:
    TqrProveedoresEtiquetas(QObject* owner, TkxConnection* connection);
    // Before output: the report prints "Copias" copies (1 to 100, anything
    // else 1) of every label.
    void PrepareOutput() override { SetCopies(KxLabelCopiesOption(*this)); }

    TdcProveedores* dcProveedores = nullptr;
};
} // namespace qzPV021

class TqzPV021 : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzPV021::TqrProveedoresEtiquetas* report = nullptr;
};

} // namespace purchases
