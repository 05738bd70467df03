// The promotion record window (menu "Ventas > Promociones > Entrar", code
// VE081): one promotion at a time, opened on the one the link names, else on
// the one shown when it was last closed. A new promotion is numbered from
// counter 47 (the number given back on cancel, or when it is saved under
// another code). The fields its kind does not use are read-only; a finished
// promotion shows "FINALIZADA". Typing a code moves to that promotion.
// Menu "&Acciones": "Nueva" (F6), "Seleccionar Clientes" (VE082, after
// which Clientes follows the customer list). The code's button opens the
// search (VE080) to pick one. The promotion's products (VE083) show docked
// beside its fields, sharing the promotion. With promotions off in the
// company the window says so each time it is shown.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <memory>

class TField;

namespace sales {

class TdcPromociones;
class TdcPromocionesClientes;
class TNumeracionPromociones;

// The design of the promotion's fields (`estandar`, a window's standard
// design) with a panel beside them, to their right, where the products'
// grid is docked; the window is widened when the room left is too narrow.
QString DisenoConProductos(const QString& estandar);

class TqzVE081 : public TkxMFData {
public:
    explicit TqzVE081(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE081() override;
    void mfOnCreate() override;
    void OpenData() override;
    void DataChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    void GoTo() override;
    void BeforeShowModule() override;
    void LoadUserSettings() override;
    // The code typed into the code field.
    void CodeTyped(const QString& code);
    // "Seleccionar Clientes".
    void SeleccionarClientes();
    // Reads the promotion of the code, leaving any pending edit.
    void ShowPromocion(const QString& code);

    TdcPromociones* dcPromociones = nullptr;
    TdcPromociones* dcPromocionesCheck = nullptr;
    TdcPromocionesClientes* dcClientes = nullptr;
    QAction* actNueva = nullptr;
    QAction* actSeleccionarClientes = nullptr;

private:
    void KindChanged(TField* field);
    void FollowKind();
    std::unique_ptr<TNumeracionPromociones> m_numeracion;
    bool m_checking = false;
};

} // namespace sales
