// "Cancelar Efectos" (CA702, Cartera › Utilidades): the pending bills of
// both portfolios, the ticked ones cancelled once "Confirma Cancelación" is
// set (TqzCA700Base).
#pragma once

#include "treasury/ui/qzCA700Base.h"

namespace treasury {

class TqzCA702 : public TqzCA700Base {
    Q_OBJECT
public:
    using TqzCA700Base::TqzCA700Base;

protected:
    TUtilidad Utilidad() const override;
};

} // namespace treasury
