// The technical-sheet revisions of a product (module code PR050, "Ficha
// Técnica"), newest first, positioned on the revision in force. The list
// is read only: inserting or posting in its grid is refused silently.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosFichaTecnica;

class TqzPR050 : public TqzProductoDetalle {
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;

    TdcProductosFichaTecnica* dcFicha = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace products
