// "Crear comp Pedido de Venta en Empresa" (PV296): a purchase order made
// again as a sales order of a company of the database. The order window
// opens it by class name and calls Mostrar with the order's number: an
// order already linked to a sales order (NReferencia) asks first, the
// customer, warehouse and series take the order's supplier, warehouse and
// series where they are empty, and the window shows modally. "Aceptar"
// (Ejecutar) needs a customer, remembers the company, customer, series and
// warehouse per user and creates the order (CrearPedidoVentaEmpresa: the
// user's right on the company, one transaction); the new order is named in
// an information box and, in the current company, opens in the sales order
// window. A failure is shown and leaves the window open.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>
#include <QString>

namespace purchases {

class TqzPV296 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void Execute() override;

    // Selects the order (the missing-key message when it does not exist),
    // asks about an existing link (No: false, nothing shown), presets the
    // empty options and shows the window modally; true when it closed with OK.
    bool Mostrar(const QString& pedido);
    // "Aceptar": creates the sales order; true when it was created (the
    // window then closes with OK).
    bool Ejecutar();

    // The options on the sheet.
    int EmpresaDestino() const;
    int Cliente() const;
    QDate Fecha() const;
    int Serie() const;
    QString Almacen() const;
    // The order shown and the sales order made from it.
    const QString& Pedido() const { return m_pedido; }
    const QString& PedidoVenta() const { return m_pedidoVenta; }

private:
    QString m_pedido;
    QString m_pedidoVenta;
};

} // namespace purchases
