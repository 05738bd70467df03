// The processes that move a sales document one step along the chain quote,
// order, delivery note: TpuServirPresupuesto ("Crear Pedido") turns one
// quote into a new order; TpuServirPedido ("Crear Albaranes") serves the
// quantities to send of orders into delivery notes, or into stock
// transfers when an order names a point-of-sale warehouse. Each runs on
// documents' serving frame, in one transaction on a connection of its own
// (like the one given, else like the program's shared one): an error rolls
// the whole run back, a warning skips one document; the incidences are the
// process unit's.
#pragma once

#include "documents/puServirDocumentos.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <memory>

class TkxConnection;
class TkxDataComponent;
class TkxMemoryDataSet;

namespace masters {
class TdcContadores;
} // namespace masters
namespace products {
class TdcProductos;
}
namespace stock {
class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;
class TqzStock;
} // namespace stock

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcAlbaranesVentasLinComponentes;
class TdcClientes;
class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TdcDocumentosVentasLinComponentes;

// The series of the second delivery note when an order is distributed
// between two ("TPV_RepartoPedidosActivado").
inline constexpr int kSerieSegundoAlbaran = 12;

class TpuServirPresupuesto : public documents::TpuServirDocumento {
public:
    explicit TpuServirPresupuesto(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuServirPresupuesto() override;

    QString NumPresupuesto;           // in: the quote
    bool MantenerPresupuesto = false; // in: keep the quote (in history) instead of deleting it
    QDate Fecha;                      // date of the order and its counter; today at construction
    QString NumPedido;                // out: the order made; empty until one is

    // Adds the current quote line's quantities to send to its served totals.
    void MarcarLineaServida();

protected:
    void ProcessStep() override;

private:
    TdcDocumentosVentasCab* m_pedido = nullptr;
    TdcDocumentosVentasLin* m_pedidoLin = nullptr;
    TdcDocumentosVentasCab* m_presupuesto = nullptr;
    TdcDocumentosVentasLin* m_presupuestoLin = nullptr;
    TdcDocumentosVentasLinComponentes* m_componentesOrigen = nullptr;
    TdcDocumentosVentasLinComponentes* m_componentesDestino = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    bool m_conComponentes = true;
};

class TpuServirPedido : public documents::TpuServirDocumento {
public:
    explicit TpuServirPedido(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuServirPedido() override;

    QString NumPedido;     // in: the order the next step serves
    QDate Fecha;           // date of the notes and transfers; today at construction
    QString Transportista; // carrier of the new notes; empty: the order's
    Money Porcentaje;      // work field: the share of the second note in distribution mode

    // One row per document made (Tipo "A" note, "T" transfer; NumAlbaran;
    // NombreCliente), emptied when each run starts.
    TkxMemoryDataSet* Resultado() const { return m_resultado; }

    // The steps of one serving (ProcessStep runs them).
    // The note(s) of the order; the number of the last one made.
    QString ServirEnAlbaran();
    // The transfer of the order to its point-of-sale warehouse; its number.
    QString ServirEnTraspaso();
    // A new note from the order, in series `pase` 0 the order's, 1 the
    // second note's; added to Resultado.
    void CrearCabeceraAlbaran(int pase);
    // The current order line after serving what it sends.
    void MarcarLineaServida();
    // The stock check and the cost of the current note line.
    void CheckStockYCoste();
    // The kit components of the order's lines, read once per order.
    void CargarComponentes();
    // The kit components of the current order line, onto the note line.
    void CopiarComponentes();
    void AddResultado(const QString& tipo, const QString& numero, const QString& nombre);

protected:
    void BeforeProcess() override;
    void ProcessStep() override;

private:
    struct TEnvio;
    void ServirLineaRepartida(int pase, const TEnvio& original, bool pase0);
    void CopiarLineaAAlbaran();
    bool EsPeriodico() const;
    // Whether the clean-up deletes the current order line, as served.
    bool SeBorraTrasServir() const;
    // The next order line, the change of a line the clean-up deletes dropped.
    void SiguienteLinea();

    TkxMemoryDataSet* m_resultado = nullptr;
    TdcAlbaranesVentasCab* m_albaran = nullptr;
    TdcAlbaranesVentasLin* m_albaranLin = nullptr;
    TdcDocumentosVentasCab* m_pedido = nullptr;
    TdcDocumentosVentasLin* m_pedidoLin = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    TdcClientes* m_clientes = nullptr;
    products::TdcProductos* m_productos = nullptr;
    stock::TdcTraspasosProductosCab* m_traspaso = nullptr;
    stock::TdcTraspasosProductosLin* m_traspasoLin = nullptr;
    stock::TqzStock* m_stock = nullptr;
    TdcDocumentosVentasLinComponentes* m_componentesOrigen = nullptr;
    TdcAlbaranesVentasLinComponentes* m_componentesDestino = nullptr;
    bool m_sinComponentes = false;
    int m_contadorLineas = 0;
    QSet<QString> m_productosVistos; // the products located in this run
    QSet<int> m_lineasABorrar;       // the order's lines the clean-up deletes, left unwritten
    bool m_diferirBorradas = false;  // while an order is served
};

} // namespace sales
