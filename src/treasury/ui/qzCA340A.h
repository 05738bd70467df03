// "Seleccionar Efectos a Pagar" (CA340A): the wizard that picks the bills
// to pay a payment remittance takes, over the user's filters, columns and
// order: only bills to pay, not yet remitted or paid (Estado below 2), in
// no remittance and not cancelled. Running the selection with rows ticked
// ends it with OK; a double click opens the bill.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QList>

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TqzCA340A : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;

    // The numbers of the bills ticked when the selection ran.
    const QList<int>& Seleccionados() const { return m_seleccionados; }
    // Shows the wizard modally: the bills ticked, none when cancelled.
    static QList<int> Seleccionar(QObject* caller);

private:
    portfolio::TdcEfectos* m_efectos = nullptr;
    QList<int> m_seleccionados;
};

} // namespace treasury
