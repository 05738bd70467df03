// "Etiqueta Rápida Proveedor" (menu "Compras > Proveedores > Etiqueta
// Rápida", code PV022, and the supplier card's "Imprimir Etiqueta..."): one
// label of a supplier whose text (TextoEtiquetaProveedor) the user may
// change before printing. Opened with a supplier code as link value, the
// label starts on it.
#pragma once

#include "framework/reports/ui/kxModulPrintFreeLabel.h"
#include "framework/reports/ui/kxLabelReports.h"

namespace purchases {

class TdcProveedores;

namespace qzPV022 {
class TqrLiniaEtiquetas : public TkxFreeLabelTextReport {
    Q_OBJECT
public:
    explicit TqrLiniaEtiquetas(QObject* owner);

    TdcProveedores* dcProveedores = nullptr;
};
} // namespace qzPV022

class TqzPV022 : public TkxModulePrintFreeLabel {
    Q_OBJECT
public:
    using TkxModulePrintFreeLabel::TkxModulePrintFreeLabel;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BeforeRun() override;

    // A change of "Codigo": the label's text made again.
    void CodigoChanged();
    int Codigo() const;

    qzPV022::TqrLiniaEtiquetas* report = nullptr;

private:
    bool m_changing = false;
};

} // namespace purchases
