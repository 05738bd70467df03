// The customer card (menu "Ventas > Clientes > Entrar", code VE002): one
// customer at a time, opened on the customer the link names, else on the
// one this user saw last. Its rules (automatic code, typed code, ledger
// account, tax identifier, e-mails, postcode, surcharge, checks before the
// post, ledger account after it, linked files before a delete) live in
// TpcFichaCliente; the window adds the menus that open the customer's
// other windows by class name, passing its customer component so that they
// share it. A user limited to his sales agent's customers has neither
// "Ir a..." nor navigation; a read-only user gets a read-only card.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <QList>

class QMenu;

namespace portfolio {
class TdcFormasPago;
}

namespace sales {

class TdcClientes;
class TpcFichaCliente;

// The card's shipped design: its fields in pages (general, commercial,
// delivery and EDI, data protection, others).
QString DisenoFichaCliente(const TdcClientes& clientes);

class TqzVE002 : public TkxMFData {
public:
    explicit TqzVE002(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE002() override;
    void mfOnCreate() override;
    void OpenData() override;
    void DataChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    void GoTo() override;
    void UpdateEditActions() override;
    void LoadUserSettings() override;
    void StateChanged() override;
    QString LinkedFilesFolder() const override;

    // Shows the customer of the code (his sales agent's limit applied).
    void ShowCliente(int codigo);
    // "Copiar Modelo": the model asked in VE002M, then copied.
    void CopiarModelo();
    // Opens a window of the customer by class name with the customer
    // component as caller and the code as link value; modal when asked.
    TkxModuleForm* OpenForCliente(const QString& className, bool save = true, bool modal = false);
    // "Explorar Página WEB...": only http and https addresses open.
    void ExplorarPaginaWeb();
    void EnviarEMail();
    // The button of "NIF": the tax agency's check of the identifier and
    // fiscal name (NombreFiscal, or Nombre when it is blank), the name
    // replaceable by a user who may enter the restricted areas; the
    // customer read again when it was replaced.
    void VerificarNIF();
    // "Imprimir Consentimiento RGPD...": the consent print on this customer, modally.
    void ImprimirConsentimiento();
    // The customer's code; 0 when there is none.
    int Codigo() const;
    // "eCommerce": saved, then the customer's page in the online shop's
    // back office (PrestaShop: of its eCommerceId; Vumo: of its code).
    void ECommerce();
    // Whether "eCommerce" is offered for the customer shown.
    bool ECommerceActivo() const;

    TdcClientes* dcClientes = nullptr;
    portfolio::TdcFormasPago* dcFormasPago = nullptr;
    TpcFichaCliente* ficha = nullptr;
    QMenu* mnuHistorico = nullptr;
    QMenu* mnuCliente = nullptr;
    QMenu* mnuAcciones = nullptr;
    QAction* actExplorar = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actCodigoAutomatico = nullptr;
    QAction* actCopiarModelo = nullptr;
    QAction* actECommerce = nullptr;

    // The fields' pop-ups: the code's ("Asignar Automático", "Contadores..."),
    // the third phone's kinds ("T0".."T12"), the e-mails' and the web page's.
    QMenu* pmCodigo = nullptr;
    QMenu* pmTelefono3 = nullptr;
    QMenu* pmEMail = nullptr;
    QMenu* pmPaginaWeb = nullptr;
    QList<QAction*> actTiposTelefono;

private:
    void PrepararMenusCampos();
    void PrepararTelefono3();
    void LoadFormaPago();
    void NuevoDocumento(const QString& className);
};

} // namespace sales
