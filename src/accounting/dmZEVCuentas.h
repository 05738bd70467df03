// The accounts of the chart (ZEVCuentas).
#pragma once

#include "framework/data/kxDBComponent.h"

namespace accounting {

// An account of the company's chart: a group (fewer digits than the
// sub-account length) or a sub-account, with the name, tax and address
// data of the customer or supplier behind it. Key Cuenta; a new row starts
// Estatus 0, LibreEntero1 ("Tipo IRPF") 0, RegimenIVA 0, created today;
// every save stamps Actualizada and Operador. The blocking date
// (FechaBloqueo) is changed only by a user with the restricted-area right,
// whatever writes it (a card, a grid, an import, a script): the field
// refuses the value and the post refuses the record, with EStop "No tiene
// permiso para realizar esta acción". Before a login nothing is refused.
class TdcZEVCuentas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // On: Cuenta is captioned "Grupo / Subcuenta" and takes any character
    // (group patterns); off: "Cuenta", a code.
    void SetModoGrupo(bool value);
    // On: only Cuenta and Titulo are shown.
    void SetSoloCuentaTitulo(bool value);
    bool SoloCuentaTitulo() const { return m_soloCuentaTitulo; }
    // Navigation (0 first, 1 prior, 2 next, 3 last) that skips group
    // accounts; false when no sub-account lies that way.
    bool NavigateSubcuentas(int direction);
    // The address blocks of the current row, lines joined by CR LF.
    QString GetTextoDireccionFiscal() const;
    QString GetTextoDireccionPostal() const;

protected:
    // Navigation by Cuenta.
    bool DoNavigate(int direction) override;
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;

private:
    // Refuses a blocking date that differs from the stored one (none on a
    // new account) when the logged-in user lacks the restricted-area right.
    void ComprobarFechaBloqueo() const;

    bool m_soloCuentaTitulo = false;
};

} // namespace accounting
