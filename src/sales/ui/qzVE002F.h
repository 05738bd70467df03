// "Facturas Cliente" (VE002F): the sales invoices of a customer or of a
// project, in a query window; the creator sets the customer's and the
// project's code before showing it (either may be empty) and they become
// the window's filters on FacturasVentas. Opening a row shows the invoice
// (VE402). Created by class only.
#pragma once

#include "framework/windows/kxModulQry.h"

namespace sales {

class TdcFacturasVentas;

class TqzVE002F : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BuildQuery() override;
    void OpenRecord() override;

    QString Cliente;
    QString Proyecto;
    TdcFacturasVentas* dcFacturas = nullptr;
};

} // namespace sales
