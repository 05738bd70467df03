// "Etiquetas de Clientes" (menu "Ventas > Clientes > Etiquetas", code
// VE021): a label design over the customers, with their postal and fiscal
// address blocks.
#pragma once

#include "sales/ui/qrEtiquetasClientes.h"

namespace sales {

namespace qzVE021 {
// The label design the program ships: the postal address block.
QString DisenoEtiquetasClientes();

class TqrClientesEtiquetas : public TqrEtiquetasClientesBase {
    Q_OBJECT
public:
    TqrClientesEtiquetas(QObject* owner, TkxConnection* connection);
};
} // namespace qzVE021

class TqzVE021 : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    qzVE021::TqrClientesEtiquetas* report = nullptr;
};

} // namespace sales
