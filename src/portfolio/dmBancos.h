// The company's banks (Bancos) with their drop-down list, and the IBAN
// input the bank and bill records share. The bills and remittances
// (dmEfectos.h) come with it.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "portfolio/dmEfectos.h"

class TField;

namespace portfolio {

// A bank of the company. A new one is active (Estatus 0 "Activo"; 1 "Baja"
// withdraws it) with the company's SEPA suffix as its remittances' suffix
// and its creation stamped; every save stamps the update and the user.
// Its code is typed only while it is new; the navigation steps by code
// within the company.
class TdcBancos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override;
};

// The company's active banks by code, "Codigo;Nombre"; "Editar..." opens
// TqzCA003. A withdrawn bank is not offered (it still opens by its code).
class TluBancos : public TkxDataComponentLookUpList {
public:
    explicit TluBancos(QObject* owner = nullptr);
    void RefreshList() override;
};

// The company's suffix of the SEPA creditor identifier, "000" when it has
// none: what a new bank's remittances and a new bill take.
QString SufijoSEPAEmpresa();

// The IBAN input of an account field: the mask of its groups of four, and
// a typed text stored without blanks (what the mask leaves out).
void MascaraIBAN(TField* field);

} // namespace portfolio
