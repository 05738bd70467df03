// "Albaranes Cliente" (VE002A): the delivery notes of a customer or of a
// project, a query window over the delivery-note headers. The caller sets
// the customer and the project, which become its filters when it shows;
// choosing a row opens the delivery-note window (VE302) on that note.
#pragma once

#include "framework/windows/kxModulQry.h"

namespace sales {

class TdcAlbaranesVentasCab;

class TqzVE002A : public TkxModuleQuery {
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BuildQuery() override;
    void OpenRecord() override;

    // Set by the caller before the window shows; empty: not filtered.
    QString Cliente;
    QString Proyecto;
    TdcAlbaranesVentasCab* dcAlbaranesVentasCab = nullptr;
};

} // namespace sales
