// The material needs of the pending sales orders (or quotes): a list
// report of the quantities still ordered per product and warehouse, summed
// over the lines of the pending documents (Estado 0) of one kind, beside
// the stock, the shortage, the production expected in and out and what is
// pending to serve and to receive.
//
// The stock of each product and warehouse comes with the grouped statement
// (the stock reader's sum as one expression, stock::StockActualSQL) and
// the pending figures of the company in one grouped read before the lines
// (stock::TdcProductosStocks::PendientesEmpresa), so that the list reads
// the database twice whatever its length. Rows of one
// product and warehouse that the user's columns or grouping split apart
// are merged into one line when they are adjacent in the result; a line
// with nothing pending is left out.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"
#include "stock/dmMovimientos.h"

namespace sales {

class TdcDocumentosVentasCab;

// The grouping of a list report that sums order lines: the view's grouping
// levels, then every plain (not summed) column of the select list.
void AgruparPorColumnas(const TkxQueryLineReport& report, TkxQueryMaker* maker);

class TqrNecesidadesSegunPedidos : public TkxQueryLineReport {
    Q_OBJECT
public:
    // The report reads on a connection of its own, made like `connection`.
    TqrNecesidadesSegunPedidos(QObject* owner, TkxConnection* connection);

    // The kind of the documents counted: 1 quotes, 2 orders.
    void SetTipoDoc(int tipo);
    int TipoDoc() const { return m_tipoDoc; }

    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void BeforeGenerate(TLineReport* engine) override;

    TdcDocumentosVentasCab* dcCabecera = nullptr;
    stock::TdcProductosStocks* dcStocks = nullptr;

    // The figures of the line being written.
    struct TFila {
        Money Cantidad;  // summed Cantidad (the documents' unit of measure)
        Money Unidades;  // summed Unidades (the stock unit)
        bool ConStock = false; // the product has its row in the warehouse
        Money StockActual, PdtServir, PdtRecibir, PdteEntradaProduccion, PdteSalidaProduccion;
        // The units the stock lacks: summed Unidades less the stock when the
        // stock is below them, else 0.
        Money Faltas() const;
    };
    const TFila& Fila() const { return m_fila; }

private:
    // A computed column of the catalogue, and of the starting design.
    TkxQueryReportCol* AddColumn(const char* name, const char* caption, int width, int designWidth,
                                 std::function<void(TLineReportCol*)> value);

    TkxConnection* m_connection;
    int m_tipoDoc = 0;
    TFila m_fila;
    // Result fields of the open statement.
    TField* m_producto = nullptr;
    TField* m_almacen = nullptr;
    TField* m_cantidad = nullptr;
    TField* m_unidades = nullptr;
    TField* m_stock = nullptr;
    // The pending figures of the company, read once per run.
    stock::TPendientesStocks m_pendientes;
};

} // namespace sales
