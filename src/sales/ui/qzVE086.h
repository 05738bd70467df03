// "Listado de Clientes con Promociones" (menu "Ventas > Promociones > Clientes
// con Promociones", code VE086): the customers (codes from 0 up) listed in
// promotions; a user limited to his own sales agent's customers sees only those.
#pragma once

#include "sales/ui/qrPromociones.h"

namespace sales {

namespace qzVE086 {
class TqrReport : public TqrPromociones {
    Q_OBJECT
public:
    TqrReport(QObject* owner, TkxConnection* connection);
};
} // namespace qzVE086

class TqzVE086 : public TqzPromocionesListado {
    Q_OBJECT
public:
    using TqzPromocionesListado::TqzPromocionesListado;
    void mfOnCreate() override;
};

} // namespace sales
