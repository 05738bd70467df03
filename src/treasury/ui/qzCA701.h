// "Borrar Efectos Cancelados" (CA701, Cartera › Utilidades): the cancelled
// bills of both portfolios, the ticked ones deleted once "Confirma Borrado"
// is set (TqzCA700Base).
#pragma once

#include "treasury/ui/qzCA700Base.h"

namespace treasury {

class TqzCA701 : public TqzCA700Base {
    Q_OBJECT
public:
    using TqzCA700Base::TqzCA700Base;

protected:
    TUtilidad Utilidad() const override;
};

} // namespace treasury
