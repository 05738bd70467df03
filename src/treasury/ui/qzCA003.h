// The bank card "Banco" (menu "Cartera > Bancos > Entrar", code CA003): one
// bank of the company at a time, opened on the code the link names, else on
// the one this user saw last. A new bank's code proposes its three ledger
// accounts (572, 4311 and 5208 followed by the code, recomputed on every
// change while inserting; on a stored bank only the empty ones are filled);
// the IBAN field turns a Spanish 20-digit account code into its IBAN and
// finds the BIC; the tax identifier and the ledger account are checked as
// typed ("Valor Incorrecto", which the user may accept); the postcode fills
// town and province, or opens the postcode picker when it names several
// places. "Extracto" opens the statement of the bank's ledger account and
// "Movimientos Banco" the list of the bank's statement movements (TqzCA003M),
// each once the account is a well-formed sub-account. The web address opens only when it is an
// http or https address, and the e-mail goes as an encoded "mailto:" link,
// both through the desktop services: no stored value reaches a shell.
#pragma once

#include "framework/windows/kxUMFData.h"

class QMenu;

namespace portfolio {
class TdcBancos;
}

namespace treasury {

// The address "Explorar Página WEB..." opens for the stored one (a bare
// "www..." gets "http://"), or empty when it is no http or https address
// with a host.
QString DireccionWebBanco(const QString& direccion);

class TqzCA003 : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override;
    void OpenData() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    void GoTo() override;
    void LoadUserSettings() override;

    // The bank's menu and pop-up actions.
    void Extracto();
    void MovimientosBanco();
    void EnviarEMail();
    void ExplorarPaginaWeb();
    void MostrarMapa();

    portfolio::TdcBancos* dcBancos = nullptr;
    QMenu* mnuBanco = nullptr;
    QMenu* mnuAcciones = nullptr;

private:
    void PrepararCampos();
    void CuentasDelCodigo();
    void BuscarCodigoPostal(TField* field);
    void RellenarCodigoPostal(const QString& codigo, const QString& poblacion, const QString& provincia, const QString& pais);
    QString Texto(const char* campo) const;
    // The bank's ledger account a well-formed sub-account; else "La cuenta
    // contable no es correcta" and false.
    bool CuentaContableCorrecta();
    bool m_aplicandoCodigoPostal = false;
};

} // namespace treasury
