// The records of stock: the movements (Movimientos), which the documents
// write and the program only reads, and the row of each product in each
// warehouse (ProductosStocks) with its stock figures computed from the
// movements.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

#include <functional>

class TkxConnection;

namespace stock {

class TqzGetStock;

// What the production orders still bring into a warehouse (the output
// still to produce) and still take out of it (the components still to
// consume), for one product of a company.
struct TPrevisionProduccion {
    Money Entrada;
    Money Salida;
};

// The provider of those figures, given by the library that keeps the
// production orders (stock names none of its tables). It reads on the
// connection given.
using TProveedorPrevisionProduccion =
    std::function<TPrevisionProduccion(TkxConnection* connection, int empresa, const QString& producto, const QString& almacen)>;
// Installs the provider (an empty one removes it); a later call replaces
// the earlier one.
void RegisterPrevisionProduccion(TProveedorPrevisionProduccion proveedor);
// The figures of the product in the warehouse: the provider's, or 0 and 0
// while none is installed.
TPrevisionProduccion PrevisionProduccion(TkxConnection* connection, int empresa, const QString& producto,
                                         const QString& almacen);

// StockActual of a product in a warehouse as one SQL expression: the stock
// reader's sum (entries less exits of the movements that
// VistaProductosStocks groups), 0 without movements. For a
// statement that reads the stock of many rows at once; the three arguments
// are SQL the program writes (columns of the outer statement), never a
// value.
QString StockActualSQL(const QString& empresa, const QString& producto, const QString& almacen);

// The figures of a product in a warehouse that ProductosStocks calculates
// besides its stock.
struct TPendientesStock {
    Money PdtServir;
    Money PdtRecibir;
    // With the production switch on; 0 otherwise.
    Money PdteEntradaProduccion;
    Money PdteSalidaProduccion;
};

// The option texts of Tipo and Origen of a movement.
const QStringList& TipoMovimientoOptions();
const QStringList& OrigenMovimientoOptions();

// A movement: new ones are stamped now (FechaActualizado). A posted
// movement has no negative PrecioNeto or CosteMedio and a Unidades that is
// not 0.
class TdcMovimientos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
};

// A product in a warehouse, with the calculated StockActual (the stock
// reader's figure), StockPdtServir and StockPdtRecibir (0: the program has
// no orders yet) and CALValorExistencias = CosteMedio × StockActual. The
// stock reader is made once, on the component's connection, when the data
// set first opens, and serves every record.
// The production switch (off at creation) shows and calculates
// CALPdteEntradaProduccion and CALPdteSalidaProduccion, the production
// expected in and out (PrevisionProduccion); off, they stay hidden and
// empty.
class TdcProductosStocks : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    void SetConProduccion(bool on);
    bool ConProduccion() const { return m_conProduccion; }
    // The figures besides the stock of the product in the warehouse, as
    // this component calculates them for its rows, without reading a row.
    TPendientesStock Pendientes(int empresa, const QString& producto, const QString& almacen) const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforeOpen() override;
    void OnCalcFields() override;

private:
    TqzGetStock* m_stock = nullptr;
    bool m_conProduccion = false;
};

// Registers the components of this unit by name.
void RegisterMovimientos();

} // namespace stock
