// "Listado de Productos en Promoción" (menu "Ventas > Promociones > Productos
// en Promoción", code VE085): the products of the promotions.
#pragma once

#include "sales/ui/qrPromociones.h"

namespace sales {

namespace qzVE085 {
class TqrReport : public TqrPromociones {
    Q_OBJECT
public:
    TqrReport(QObject* owner, TkxConnection* connection);
};
} // namespace qzVE085

class TqzVE085 : public TqzPromocionesListado {
    Q_OBJECT
public:
    using TqzPromocionesListado::TqzPromocionesListado;
    void mfOnCreate() override;
};

} // namespace sales
