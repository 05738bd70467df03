// "Vertificar NIF en en Agencia Triburaria" (ZEV590): a tax identifier and
// its fiscal name checked at the tax agency, and the name the agency holds
// put in place of the program's in the customers, suppliers, chart of
// accounts and VAT books (pcVerificarNIF.h holds the rules).
//
// Other windows reach it by the class name "TqzVerificarNIF" with the link
// value [TipoNIF, NIF, Nombre, PermitirActualizar]: a kind the agency does
// not check stops before the window shows. Shown modally, its result is
// mrOk when the user replaced the name through "Actualizar Nombre en " +
// the program's name (the window then closes), so that the caller reads
// its record again.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace tax {

class TqzZEV590 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    // "Verificar".
    void Execute() override;
    // "Actualizar Nombre en ...".
    void UserButtonClick(QObject* sender) override;

    // The rows, as the caller gives them: the kind of check (0 NIF, 1
    // NIF-IVA), the identifier and the fiscal name.
    void SetDatos(int tipoID, const QString& nif, const QString& nombre, bool permitirActualizar);
    QString NIF() const;
    QString Nombre() const;

    void ActualizarNombre();

private:
    bool m_permitirActualizar = false;
};

// The check of the callers that are windows of the program: refuses a kind
// the agency does not check before any window, shows TqzZEV590 modally on
// the data and frees it; true when the user replaced the name.
bool VerificarNIF(int tipoNIF, const QString& nif, const QString& nombre, bool permitirActualizar);

} // namespace tax
