// Products and stocks (PR010M "Consulta Productos y Stocks"): a query window
// over the products of the open company (whatever its "Empresa" filter row
// says) with their stock summed over every warehouse, the sale tariff, its
// VAT % and the VAT-inclusive tariff; "Estatus" chooses active or withdrawn
// products; restricted products never for a user without the right.
// With the installation's measure search F3 on the name's filter row
// enters the measures. Opening a row opens the product's stock window on [company, code].
#pragma once

#include "framework/windows/kxModulQry.h"

namespace masters {
class TdcTiposIVA;
}

namespace products {

class TdcProductos;

class TqzPR010M : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;

    TdcProductos* dcProductos = nullptr;
    masters::TdcTiposIVA* dcTiposIVA = nullptr;

protected:
    void NoStoredView() override;
    // F3 on the name's filter row: the measures (FiltroPorMedidas), with
    // the installation's measure search.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_busquedaMedidas = false;
};

} // namespace products
