// "Seleccionar Efectos a Cobrar" (CA640A): the selection wizard of the
// bills a collection remittance takes. Whatever the user's filters, only
// receivables still printable or printed (Estado below 2) with a pending
// amount, in no remittance and not cancelled are offered; the caller's
// presets (the mandate kind and the bank's suffix of a SEPA remittance) are
// applied too. "Finalizar" with bills ticked closes with OK; opening a row
// shows the bill in "Efecto a Cobrar".
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QList>
#include <utility>

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TqzCA640A : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;

    // A filter of the bills' field preset by the caller ("Directo",
    // "001|nulo").
    void Preset(const QString& campo, const QString& expresion);
    int NumSeleccionados() const;
    // The bill number of the index-th ticked row (0-based).
    int EfectoSeleccionado(int index) const;

    portfolio::TdcEfectos* dcEfectos = nullptr;

private:
    QList<std::pair<QString, QString>> m_presets;
};

} // namespace treasury
