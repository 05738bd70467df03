// The supplier card (menu "Compras > Proveedores > Entrar", code PV002): one
// supplier at a time, opened on the supplier the link names, else on the
// one this user saw last. Its rules (automatic code, typed code, ledger
// account, tax identifier, e-mails, postcode, checks before the post,
// ledger account after it) live in TpcFichaProveedor; the window adds the
// menus that open the supplier's other windows by class name, passing its
// supplier component so that they share it, and shows "BAJA", "BLOQUEADO"
// and the warning text in its information bar. A read-only user gets a
// read-only card.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <QList>

class QMenu;

namespace purchases {

class TdcProveedores;
class TpcFichaProveedor;

// Installs the card's shipped design (general, commercial and other
// pages) unless the window has one stored.
void InstalarDisenoPV002(TkxMFData& window, TdcProveedores& proveedores);

class TqzPV002 : public TkxMFData {
public:
    explicit TqzPV002(QObject* caller = nullptr, bool embedded = false);
    ~TqzPV002() override;
    void mfOnCreate() override;
    void OpenData() override;
    void DataChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    void GoTo() override;
    void UpdateEditActions() override;
    void StateChanged() override;
    void LoadUserSettings() override;
    QString LinkedFilesFolder() const override;

    // Shows the supplier of the code.
    void ShowProveedor(int codigo);
    // "Copiar Modelo": the model asked in PV002M, then copied.
    void CopiarModelo();
    // Opens a window of the supplier by class name with the supplier
    // component as caller and the code (or `valor`) as link value; the
    // supplier is saved first when asked; modal when asked.
    TkxModuleForm* OpenForProveedor(const QString& className, bool save = true, bool modal = false, const Variant& valor = Variant());
    void EnviarEMail();
    // The button of "NIF": the tax agency's check of the identifier and
    // fiscal name (NombreFiscal, or Nombre when it is blank), the name
    // replaceable by a user who may enter the restricted areas; the
    // supplier read again when it was replaced.
    void VerificarNIF();
    // "Transferencias" (and the button of CtaPago): the payment accounts'
    // window with the supplier and its payment account as link value.
    void Transferencias();
    // The supplier's code; 0 when there is none.
    int Codigo() const;

    TdcProveedores* dcProveedores = nullptr;
    TpcFichaProveedor* ficha = nullptr;
    QMenu* mnuHistorico = nullptr;
    QMenu* mnuProveedor = nullptr;
    QMenu* mnuAcciones = nullptr;
    QAction* actExplorar = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actCodigoAutomatico = nullptr;
    QAction* actCopiarModelo = nullptr;
    // The code field's pop-up: "Asignar Automático", "Contadores...".
    QMenu* pmCodigo = nullptr;
    QMenu* pmEMail = nullptr;
    QMenu* pmPaginaWeb = nullptr;

private:
    void PrepararCampos();
    void NuevoDocumento(const QString& className);
    void ActualizarAccionesInsercion();
};

} // namespace purchases
