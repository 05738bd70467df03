// What a product is sold and bought at besides its own tariff: its special
// sale tariffs by tariff name, unit, currency and dates (ProductosTarifas,
// rows numbered by the database), its prices or discounts from a minimum
// quantity (ProductosDtosVenta) and its suppliers with their costs
// (ProductosProveedores).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

#include <QPointer>
#include <cstdint>
#include <functional>

namespace products {

class TdcProductos;
class TqzGetNombreProducto;

// The special tariffs of a product, selected by product (SelectOfProduct);
// the key is the product and the row's Contador. A blank tariff name is the product's
// own tariff in a date range, so it needs both dates; a start after the
// end is refused. With the product component set (Productos) and open,
// the rows show their VAT-inclusive and net prices, and a row with a cost
// base recalculates its price from its margin and back.
class TdcProductosTarifas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The product whose tariffs these are (its owner sets it).
    TdcProductos* Productos() const { return m_productos; }
    void SetProductos(TdcProductos* productos) { m_productos = productos; }
    // Selects the rows of the product, by tariff name.
    bool SelectOfProduct(const QString& producto);

    // The row's price from its cost base and margin; with confirm, a
    // changed price of a stored row is asked for first.
    void RecalcPrecioVenta(bool confirm);
    // The row's margin from its cost base and price.
    void RecalcMargen();
    // With the margin on sale (TipoCalculoMArgen 2), a margin above
    // 99.9999 is refused.
    void ValidateMargenVenta();
    // Asks before keeping a price below the product's net or last cost;
    // any answer but Yes aborts silently.
    void ConfirmCosteSobreTarifa();
    // BaseCalculo when it lies in 0..3, else 0.
    uint8_t GetBaseCalculo() const;
    // The product's cost that the row's base names: 1 its standard cost, 2
    // its net cost, 3 its reference cost, else 0.
    Money GetCosteBase() const;

    // A posted or deleted row sends the product to the e-commerce service
    // (when the link's automatic synchronisation is on too).
    bool SincronizarECommerce = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforePost() override;
    void AfterPost() override;
    void BeforeDelete() override;
    void AfterDelete() override;
    void OnCalcFields() override;
    // The row's prices with VAT and discount, shown beside it
    // (CALPrecioConIVA, CALPrecioNeto, CALPrecioNetoConIVA), are fields of
    // the component.
    virtual bool PreciosMostrados() const { return true; }

private:
    bool ProductOpen() const;
    // The fields of the row's calculation and stamps, found by name once
    // for each list of fields (a batch process posts every row).
    struct TCampos {
        uint64_t Version = ~uint64_t(0);
        TField *PrecioVenta, *Dto, *PrecioConIVA, *PrecioNeto, *PrecioNetoConIVA, *Actualizado, *Operador;
        TField *Margen, *Redondeo, *BaseCalculo;
    };
    const TCampos& Campos() const;

    QPointer<TdcProductos> m_productos;
    mutable TCampos m_campos;
    bool m_recalculatingPrice = false;
    bool m_recalculatingMargin = false;
    QString m_deletedProducto, m_deletedTarifa;
};

// The special tariffs of TdcProductosPrecios, for a process that changes
// the prices of many products: every column and rule of TdcProductosTarifas
// and its class name, without the prices shown with VAT and discount, which
// such a process never reads and which would otherwise be worked out for
// every row at the read and again at its post. A process falls back to
// TdcProductos, and so to TdcProductosTarifas, when a customer's script runs
// on the products' or the special tariffs' events.
class TdcProductosTarifasPrecios : public TdcProductosTarifas {
public:
    using TdcProductosTarifas::TdcProductosTarifas;
    const char* ClassName() const override { return "TdcProductosTarifas"; }

protected:
    bool PreciosMostrados() const override { return false; }
};

// A price or a discount from a minimum quantity of at least 1.
class TdcProductosDtosVenta : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
};

// A supplier of a product: his reference, standard cost and discounts, the
// net cost they give (always shown), and, while their switches are on, the
// supplier's and the product's names.
class TdcProductosProveedores : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    ~TdcProductosProveedores() override;

    bool CalcNombreProveedor = false;
    bool CalcNombreProducto = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void OnCalcFields() override;

private:
    std::function<QString(int proveedor)> m_nombreProveedor; // empty without the suppliers' library
    TqzGetNombreProducto* m_nombreProducto = nullptr;
};

// Registers the components of this unit by name.
void RegisterProductosTarifas();

} // namespace products
