// Products by their own or their suppliers' reference (PR012 "Buscar
// Productos por MultiReferencia"): a query window over the products, their
// suppliers' rows and the suppliers, one result row per supplier row. The
// reference given in the filter row of the suppliers' reference (else of
// the product's) is matched against both references, "*" any text, every
// other character only text (bound, "%" and "_" escaped). Opened to pick,
// the chosen product's code goes back; otherwise its card opens.
// Restricted products never for a user without the right.
#pragma once

#include "framework/windows/kxModulQry.h"

namespace purchases {
class TdcProveedores;
}

namespace products {

class TdcProductos;
class TdcProductosProveedores;

// The LIKE pattern of a reference: "*" any text, "\", "%" and "_" escaped
// with "\".
QString ReferenciaPattern(const QString& text);

class TqzPR012 : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;

    TdcProductos* dcProductos = nullptr;
    TdcProductosProveedores* dcProductosProveedores = nullptr;
    purchases::TdcProveedores* dcProveedores = nullptr;

protected:
    void NoStoredView() override;
};

} // namespace products
