// The copy of a kit's lines onto another kit (module PR101D, "Duplicar
// Conjunto"), in this company or another one: "Cód. Conjunto Destino" and
// "Empresa Destino" (kept per user). The whole copy is one transaction; a
// component missing in the destination company goes to the incidence list
// and nothing is written. The opener gives the source kit as the link's
// value, or a list (source, destination, company).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace products {

class TqzPR101D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void Execute() override;

    void SetConjuntoOrigen(const QString& codigo) { m_origen = codigo; }
    void SetConjuntoDestino(const QString& codigo);
    void SetEmpresaDestino(int empresa);
    // The kit window opens on the copy, or the copy in another company is
    // reported; off, neither.
    bool AbrirResultado = true;
    QString Destino() const { return m_destino; }

private:
    QString m_origen;
    QString m_destino;
};

} // namespace products
