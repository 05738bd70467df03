// The bill window: "Efecto a Pagar" (menu "Cartera > Pagos > Entrar",
// code CA401) and, switched to the bills to collect right after it is
// built, "Efecto a Cobrar" (TqzCA601, "Cartera > Cobros > Entrar"). One
// bill at a time, opened on the bill the link names, else on the one this
// user saw last. Its editing rules and operations live in
// TpcEdicionEfectos; the window answers its hooks with the dialogs
// TqzCA401D and TqzCA401I and the journal-entry window, and opens the
// account's, the invoice's, the receipt's
// and the remittance's windows by class name.
#pragma once

#include "framework/windows/kxUMFData.h"
#include "portfolio/dmEfectos.h"

class QMenu;

namespace treasury {

class TpcEdicionEfectos;

class TqzCA401 : public TkxMFData {
public:
    explicit TqzCA401(QObject* caller = nullptr, bool embedded = false);
    ~TqzCA401() override;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void DataChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    void UpdateEditActions() override;

    // The portfolio the window shows.
    virtual portfolio::TCartera Cartera() const { return portfolio::TCartera::Pago; }
    bool Cobros() const { return Cartera() == portfolio::TCartera::Cobro; }

    portfolio::TdcEfectos* dcEfectos = nullptr;
    TpcEdicionEfectos* Edicion = nullptr;
    QMenu* mnuEfecto = nullptr;
    QMenu* mnuCuenta = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actLiquidar = nullptr;
    QAction* actImpagado = nullptr;
    QAction* actImprimir = nullptr;
    QAction* actVerFactura = nullptr;
    QAction* actVerRemesa = nullptr;
    QAction* actCRM = nullptr;

private:
    void BuildMenus();
    void BuildFieldHooks();
    void ActualizarAcciones();
    // The bill's field as text, blank when no bill is shown.
    QString Campo(const char* campo) const;
    // Opens a window by class name with `valor` as its link.
    void Abrir(const QString& clase, const Variant& valor, bool modal = false);
    void AbrirCuenta(const QString& clase);
    void Imprimir();
    void VerFactura();
    void VerRemesa();
    void ActividadesCRM();
};

// The bills to collect.
class TqzCA601 : public TqzCA401 {
public:
    using TqzCA401::TqzCA401;
    portfolio::TCartera Cartera() const override { return portfolio::TCartera::Cobro; }
};

} // namespace treasury
