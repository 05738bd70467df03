// "Etiqueta rápida Cliente" (menu "Ventas > Clientes > Etiqueta Rápida",
// code VE021E): one label of a customer whose text (TextoEtiquetaCliente:
// the chosen delivery address, else the fiscal one, with the telephone and
// contact) the user may change before printing. Opened with a customer
// code as link value, the label starts on it.
#pragma once

#include "framework/reports/ui/kxModulPrintFreeLabel.h"
#include "framework/reports/ui/kxLabelReports.h"

namespace sales {

class TdcClientes;

namespace qzVE021E {
class TqrLiniaEtiquetas : public TkxFreeLabelTextReport {
    Q_OBJECT
public:
    explicit TqrLiniaEtiquetas(QObject* owner);

    TdcClientes* dcClientes = nullptr;
};
} // namespace qzVE021E

class TqzVE021E : public TkxModulePrintFreeLabel {
    Q_OBJECT
public:
    using TkxModulePrintFreeLabel::TkxModulePrintFreeLabel;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BeforeRun() override;

    // A change of "Codigo" (the address emptied) or of "Direccion".
    void CodigoChanged();
    void Rebuild();
    int Codigo() const;

    qzVE021E::TqrLiniaEtiquetas* report = nullptr;

private:
    bool m_changing = false;
};

} // namespace sales
