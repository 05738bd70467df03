// What the windows over a customer's rows share (accounts VE005, bills
// VE002T, notes VE003, addresses VE004, prices VE007, links VE008,
// discounts VE009, contacts VE011, and the workshop prices VE013 that
// services brings): the customer is the card's component
// when the link hands one (shared: neither posted, counted nor closed here,
// and the window closes with the card), else one of their own reading the
// customer the link names. The rows follow the customer; navigation moves
// the customer (a failed move beeps). A user limited to his own sales
// agent's customers sees no other customer here, and one whose customers
// right is read only (or, for prices and discounts, who may not change
// prices) changes nothing.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxDataComponent;

namespace sales {

class TdcClientes;
class TDetalleCliente;

// The customer of such a window and how it moves.
class TClienteVentana {
public:
    // Takes the caller's TdcClientes when the link hands one, else creates
    // one on the connection.
    void Preparar(TkxModuleDBForm* window, TkxConnection* connection);
    // Reads the customer the link names (own component only).
    void Abrir(const Variant& linkValue);
    // Moves the customer (0 first, 1 prior, 2 next, 3 last) past those
    // the user may not see; false when there is none to move to.
    bool Navegar(int kind);
    // The customer's code; nullopt without a customer.
    bool HayCliente() const;
    int Codigo() const;

    TdcClientes* dcClientes = nullptr;
    bool Propio = false;
};

class TqzClienteDetalleGrid : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;
    // Reads the customer's rows again.
    virtual void LoadRows();

    TdcClientes* dcClientes() const { return m_cliente.dcClientes; }
    TDetalleCliente* Detalle() const { return m_detalle; }

protected:
    // Sets the window up over the detail component dc on the connection:
    // title, default columns, the order of its rows, the customer's field
    // that the first row's code fills, and whether the price right counts.
    void SetUp(TkxDataComponent* dc, const QString& title, const QString& columns, const QString& order,
               const QString& defaultField = QString(), bool precios = false);
    int Codigo() const { return m_cliente.Codigo(); }
    bool HayCliente() const { return m_cliente.HayCliente(); }
    TkxDataComponent* m_dc = nullptr;
    TClienteVentana m_cliente;
    QString m_order;

private:
    TDetalleCliente* m_detalle = nullptr;
};

} // namespace sales
