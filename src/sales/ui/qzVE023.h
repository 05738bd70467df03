// "Listado Dtos. Categorias Productos" (code VE023): one line per discount
// of a customer on a product category, with the customer and the category;
// a line opens the customer's category discounts (VE009).
#pragma once

#include "sales/ui/qrListadosClientes.h"

namespace sales {

namespace qzVE023 {
class TqrLineReport : public TqrListadoClientes {
    Q_OBJECT
public:
    TqrLineReport(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};
} // namespace qzVE023

class TqzVE023 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace sales
