// The administrative centres that an electronic invoice names for its
// customer (fiscal, receiving, paying and buying centre): one table shared
// by every company, its data component and its drop-down list.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

namespace sales {

// Every field is required (a centre is not saved without its full
// address); a new centre is in the country "ESP". Not audited.
class TdcCentrosAdministrativos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// All centres by code, the same in every company; "Editar..." opens TqzGN045.
class TluCentrosAdministrativos : public TkxDataComponentLookUpList {
public:
    explicit TluCentrosAdministrativos(QObject* owner = nullptr);
};

} // namespace sales
