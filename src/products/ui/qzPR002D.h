// "Duplicar Producto": copies the product the card shows under another
// code, in this or another company (the rows "Cód. Producto Destino" and
// "Empresa Destino", the company kept per user). "[Automatico]" takes the
// next product number; another company keeps the code. A kit offers to
// copy its lines through the kit duplication window. Within the company
// the card then opens on the new product; into another company the run
// ends saying where the product went. A copy that fails writes nothing
// and the run ends showing its incidence list with what failed.
#pragma once

#include "framework/data/kxIncidences.h"
#include "framework/reports/ui/kxModulOptions.h"

namespace products {

class TqzPR002D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void mfOnCreate() override;
    void ModuleShown() override;
    void Execute() override;

    // The product to duplicate (set by the card before showing).
    void SetOrigen(const QString& codigo) { m_origen = codigo; }
    const QString& Origen() const { return m_origen; }
    // The code and company of the last run's copy.
    const QString& Destino() const { return m_destino; }
    int EmpresaDestino() const;
    // What the last run has to say (shown at its end when not empty).
    TkxIncidenceCollection Incidencias;

private:
    void Proponer();
    QString m_origen;
    QString m_destino;
};

} // namespace products
