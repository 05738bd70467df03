// The processes that move a sales document one step along the chain quote,
// order, delivery note: TpuServirPresupuesto ("Crear Pedido") turns one
// quote into a new order; TpuServirPedido ("Crear Albaranes") serves the
// quantities to send of orders into delivery notes, or into stock
// transfers when an order names a point-of-sale warehouse. Each runs in
// one transaction on a connection of its own (like the one given, else
// like the program's shared one): an error rolls the whole run back, a
// warning skips one document; the incidences are the process unit's.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"

#include <QDate>
#include <QString>
#include <memory>

class TkxConnection;
class TkxMemoryDataSet;

namespace sales {

class TpuServirPresupuesto : public TkxProcessUnit {
public:
    explicit TpuServirPresupuesto(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuServirPresupuesto() override;

    QString NumPresupuesto;           // in: the quote
    bool MantenerPresupuesto = false; // in: keep the quote (in history) instead of deleting it
    QDate Fecha;                      // date of the order and its counter; today at construction
    QString NumPedido;                // out: the order made; empty until one is

protected:
    void ProcessStep() override;
};

class TpuServirPedido : public TkxProcessUnit {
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

protected:
    void BeforeProcess() override;
    void ProcessStep() override;

private:
    TkxMemoryDataSet* m_resultado = nullptr;
};

} // namespace sales
