// The windows over the batches of one product ("Entrada Coste Lotes",
// PR359, and "Bloqueo Lotes", PR365) stand on a selection record that is
// never saved: "Producto" (Texto1), checked against the product master, and
// a yes/no flag (Entero1) that narrows the list; the product's name shows in
// Texto2. TSeleccionLotesProducto is
// that record; TpcCostesLotes the rules of the manual batch costs under it,
// TpcBloqueoLotes those of the batch blocks and their history.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TkxConnection;
class TkxMemoryDataComponent;
class TkxMemoryDataSet;

namespace products {
class TdcProductos;
class TdcProductosLotes;
class TdcProductosLotesMotivosBloqueo;
} // namespace products

namespace stock {

class TdcProductosLotesCostesManuales;

class TSeleccionLotesProducto : public QObject {
public:
    // The flag's caption ("Solo Activos", "Solo Bloqueados") and its value
    // when the record is appended.
    TSeleccionLotesProducto(QObject* owner, TkxConnection* connection, const QString& rotuloMarca, int marcaInicial);
    ~TSeleccionLotesProducto() override;

    TkxMemoryDataSet* DataSet() const;
    products::TdcProductos& Productos() const { return *m_productos; }
    // The product typed, trimmed.
    QString Producto() const;
    // The flag is on.
    bool Marcado() const;
    // Sets the product (validated; a code not in the master raises the
    // not-found message and leaves the selection as it was).
    void SetProducto(const QString& codigo);
    void SetMarca(bool on);
    // Assigns the product its own value again: validated and selected anew.
    void Refrescar();

    // After every change of the product or the flag.
    std::function<void()> Cambiada;

private:
    TkxMemoryDataComponent* m_registro = nullptr;
    products::TdcProductos* m_productos = nullptr;
    int m_marcaInicial = 0;
};

// "Entrada Coste Lotes": the manual unit costs of the selected product's
// batches, by batch and expiry date; with "Solo Activos" (on when the
// window opens) only the active ones. A new row takes the product.
class TpcCostesLotes : public QObject {
public:
    TpcCostesLotes(QObject* owner, TkxConnection* connection);
    ~TpcCostesLotes() override;

    TSeleccionLotesProducto& Seleccion() const { return *m_seleccion; }
    TdcProductosLotesCostesManuales& Costes() const { return *m_costes; }
    // Selects the cost rows the record asks for (no product: none).
    void Seleccionar();

private:
    TSeleccionLotesProducto* m_seleccion = nullptr;
    TdcProductosLotesCostesManuales* m_costes = nullptr;
};

// "Bloqueo Lotes": the batches of the selected product, latest expiry first
// and then by batch; with "Solo Bloqueados" only the blocked ones. A new
// batch takes the product and starts blocked; every change of "Bloqueado"
// stamps "Fecha" with the moment and empties "Motivo", which is then typed
// (it is required) and read-only otherwise. Saving a batch writes its
// history row in the same transaction (TdcProductosLotes). The history of
// the current batch is read by fecha, the newest last.
class TpcBloqueoLotes : public QObject {
public:
    TpcBloqueoLotes(QObject* owner, TkxConnection* connection);
    ~TpcBloqueoLotes() override;

    TSeleccionLotesProducto& Seleccion() const { return *m_seleccion; }
    products::TdcProductosLotes& Lotes() const { return *m_lotes; }
    products::TdcProductosLotesMotivosBloqueo& Historial() const { return *m_historial; }
    // Selects the batches the record asks for (no product: none).
    void Seleccionar();
    // The batch picked in "Stocks por Lotes" for the current row: taken
    // only while its batch is empty (an expiry date that is not valid
    // leaves it empty); false when nothing changed.
    bool LoteElegido(const QString& lote, const QDateTime& caducidad);
    // Selects the history of the current batch, on its newest row.
    void SeleccionarHistorial();

private:
    TSeleccionLotesProducto* m_seleccion = nullptr;
    products::TdcProductosLotes* m_lotes = nullptr;
    products::TdcProductosLotesMotivosBloqueo* m_historial = nullptr;
};

} // namespace stock
