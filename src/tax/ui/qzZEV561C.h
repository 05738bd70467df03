// "Efectos" (TqzZEV561C): the bills of a book invoice (payables of a
// received invoice, receivables of an issued one), docked in its record
// window on the window's header and its connection. A new bill
// first saves the header and takes the invoice's document, account, name,
// issue date and link, the bill type and bank of the account's last bill
// and what is still to distribute of the amount an entry line gave; a
// cancelled or remitted bill is not changed here. A double click opens the
// bill in its window ("Efecto a Pagar" / "Efecto a Cobrar").
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/windows/kxModulGrid.h"

#include <memory>

class TkxConnection;

namespace accounting {
class TdcZEVFacturasCab;
}
namespace portfolio {
class TdcEfectos;
}

namespace tax {

class TqzZEV561C : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzZEV561C(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV561C() override;

    void mfOnCreate() override;
    void OpenData() override;
    void GridDblClick() override;

    // What is still to distribute among new bills.
    Money PorDistribuir;

    accounting::TdcZEVFacturasCab* dcCab = nullptr;
    portfolio::TdcEfectos* dcEfectos = nullptr;

private:
    void CargarEfectos();
    void GrabarCabecera();

    bool m_propia = false;
    // The invoice had no bill when the new one was started.
    bool m_sinEfectos = false;
    QString m_tipoEfecto, m_banco;
};

} // namespace tax
