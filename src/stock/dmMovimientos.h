// The records of stock: the movements (Movimientos), which the documents
// write and the program only reads, and the row of each product in each
// warehouse (ProductosStocks) with its stock figures computed from the
// movements.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

#include <QHash>
#include <QPair>
#include <memory>

class TkxConnection;
class TkxQuery;

namespace stock {

class TqzGetStock;

// StockActual of a product in a warehouse as one SQL expression: the stock
// reader's sum (entries less exits over the kept totals of
// VistaProductosStocks), 0 without movements. For a
// statement that reads the stock of many rows at once; the three arguments
// are SQL the program writes (columns of the outer statement), never a
// value.
QString StockActualSQL(const QString& empresa, const QString& producto, const QString& almacen);

// The figures of a product in a warehouse that ProductosStocks calculates
// besides its stock, summed over the variants: the units on open sales
// orders (VistaProductosPdtServir) and on open purchase orders
// (VistaProductosPdtRecibir), and what launched production orders still
// produce (needed less produced and rejected, VistaProductosOPLanzadasEntrada) and
// still consume (needed less consumed, VistaProductosOPLanzadasConsumo).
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
// The option texts of Estado of the stock documents (journals, transfers):
// 0 "Edición", 1 "Finalizado".
const QStringList& EstadoDocumentoStockOptions();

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

// The pending figures of a company's products by product and warehouse.
using TPendientesStocks = QHash<QPair<QString, QString>, TPendientesStock>;

// Sets `query` to read the pending figures of every product and warehouse
// of the company at once, its value bound: rows of the figure's index in
// TPendientesStock (0 PdtServir, 1 PdtRecibir, 2 and 3 the production
// ones, with conProduccion), the product, the warehouse and the figure.
void PrepararPendientesEmpresa(TkxQuery& query, int empresa, bool conProduccion);
// Adds a row of that read to the figures: `index` as above.
void SumarPendiente(TPendientesStock& p, int index, const Money& value);

// A product in a warehouse, with the calculated StockActual (the stock
// reader's figure), StockPdtServir and StockPdtRecibir (TPendientesStock)
// and CALValorExistencias = CosteMedio × StockActual. An opening of many
// rows (FilasLecturaAgrupada or more) reads the stocks and the pending
// figures of the company once, in two grouped statements, and gives each
// row its figures from them: the stocks come in the order of their key
// (product, then warehouse, by code point, as the rows come when read by
// their key) and each row takes the next group of its key as they go, with
// no look-up table; a row out of that order turns the rest of the opening
// to one look-up table of the whole grouped read. A smaller opening, and a
// row calculated again while the data set is open, reads its own through
// the stock reader (made once, on the component's connection, when the
// data set first opens) and Pendientes. The figures are the same either
// way. With CalcularCifras off (a reader of the row's own columns, its
// locations, say) the calculated fields stay empty and nothing is read for
// them.
// The production switch (off at creation) calculates
// CALPdteEntradaProduccion and CALPdteSalidaProduccion, the production
// expected in and out (TPendientesStock); setting it also shows them (on)
// or hides them (off). Off they stay empty; until first set they are shown.
class TdcProductosStocks : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    ~TdcProductosStocks() override;

    void SetMostrarProduccion(bool on);
    bool MostrarProduccion() const { return m_conProduccion; }
    // The figures besides the stock of the product in the warehouse, as
    // this component calculates them for its rows, without reading a row:
    // one statement, made once on the component's connection, values bound.
    TPendientesStock Pendientes(int empresa, const QString& producto, const QString& almacen) const;
    // The same figures of every product and warehouse of the company with
    // something pending, in one grouped read (for a list of many rows);
    // the others are 0.
    TPendientesStocks PendientesEmpresa(int empresa) const;
    // The number of rows from which an opening reads its figures grouped.
    int FilasLecturaAgrupada = 2000;
    // Whether the rows get their calculated figures (on at creation).
    bool CalcularCifras = true;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforeOpen() override;
    void AfterOpen() override;
    void OnCalcFields() override;

private:
    // The figures of a company read grouped: the stock and the pending
    // figures by product and warehouse.
    struct TCifrasEmpresa {
        bool Leidas = false;
        int Empresa = 0;
        bool ConProduccion = false;
        // The grouped stocks in the order of their key, read as the rows
        // go: the group the statement stands on (while Hay), and the last
        // row's key and stock. Until a row comes out of order; then the
        // whole read in Stocks.
        std::weak_ptr<TkxConnection::Prepared> Lectura;
        bool Hay = false;
        Variant Producto, Almacen;
        Money Stock;
        bool HayUltima = false;
        Variant UltimoProducto, UltimoAlmacen;
        Money UltimoStock;
        bool Desordenada = false;
        QHash<QPair<QString, QString>, Money> Stocks;
        TPendientesStocks Pendientes;
    };
    // The figures of the opening's company, read at the first row of an
    // opening of many rows and kept until it ends; nullptr otherwise.
    TCifrasEmpresa* CifrasAgrupadas(int empresa);
    // The stock of a row of the opening from the grouped read.
    Money StockAgrupado(TCifrasEmpresa& cifras, const Variant& producto, const Variant& almacen);
    // The grouped statement moved to its next group.
    static void SiguienteGrupo(TCifrasEmpresa& cifras);
    // The grouped read let go (its statement reset) and the figures forgotten.
    void SoltarCifras();

    // The fields OnCalcFields reads and writes, found at its first run.
    struct TCampos {
        TField *Empresa = nullptr, *Producto, *Almacen, *CosteMedio, *StockActual, *PdtServir, *PdtRecibir, *Valor, *PdteEntrada,
               *PdteSalida;
    };

    TqzGetStock* m_stock = nullptr;
    TCampos m_campos;
    bool m_abriendo = false;
    TCifrasEmpresa m_cifras;
    bool m_conProduccion = false;
    // Pendientes' statement, with and without the production figures.
    mutable TkxQuery* m_pendientes[2] = {nullptr, nullptr};
};

// Registers the components of this unit by name.
void RegisterMovimientos();

} // namespace stock
