// "Listado de Promociones de Ventas" (menu "Ventas > Promociones > Listado",
// code VE084): the promotions with their products.
#pragma once

#include "sales/ui/qrPromociones.h"

namespace sales {

namespace qzVE084 {
class TqrReport : public TqrPromociones {
    Q_OBJECT
public:
    TqrReport(QObject* owner, TkxConnection* connection);
};
} // namespace qzVE084

class TqzVE084 : public TqzPromocionesListado {
    Q_OBJECT
public:
    using TqzPromocionesListado::TqzPromocionesListado;
    void mfOnCreate() override;
};

} // namespace sales
