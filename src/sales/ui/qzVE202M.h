// "Memo" of a quote or order line: the memo window of a sales line
// (qzVE302M.h) on the lines component of quotes and orders that the
// editing component hands it as link component.
#pragma once

#include "sales/ui/qzVE302M.h"

namespace sales {

class TqzVE202M : public TqzMemoLineaVentas {
    Q_OBJECT
public:
    using TqzMemoLineaVentas::TqzMemoLineaVentas;

protected:
    TdcLineaVentas* LineasDelVinculo(QObject* caller) const override;
};

} // namespace sales
