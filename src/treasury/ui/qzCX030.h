// "Arqueo Caja" (CX030, "Arquear"): the count of a desk's cash. It opens on
// the count the link names (an open count a movement stopped on), else on
// a new count of the desk proposed for the user. The user types the desk
// and the amount counted; "Registrar" (F4) registers it: the balance of
// the desk's movements, the difference and its movement of kind 4 against
// the desk's differences account (TpcArqueoCaja). A registered count is
// only looked at. "Nuevo Arqueo" (F6) starts another.
#pragma once

#include "framework/windows/kxUMFData.h"

namespace treasury {

class TpcArqueoCaja;

class TqzCX030 : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    ~TqzCX030() override;
    void mfOnCreate() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;
    void DataReloaded() override;

    void NuevoArqueo();
    void Registrar();

    TpcArqueoCaja* Reglas() const { return m_reglas; }
    QAction* actRegistrar = nullptr;

private:
    TpcArqueoCaja* m_reglas = nullptr;
};

} // namespace treasury
