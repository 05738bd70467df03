// The company record: one row of Empresa per company (not per company
// itself: the table has no Empresa column). Every option of a company other
// than its number, name, tax identifier, decimals and protected period is a
// line of the memo Parametros (see qzParametrosEmpresa.h).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

namespace masters {

class TdcEmpresa : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    // A parameter holding half of a character pair (a lone surrogate, which
    // no database stores as it is) stops the post with EStop naming it.
    void Validate() override;
};

// The companies by number: key ID, columns ID and Nombre, every row.
class TluEmpresa : public TkxDataComponentLookUpList {
public:
    explicit TluEmpresa(QObject* owner = nullptr);
};


} // namespace masters
