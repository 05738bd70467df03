// "Copiar Pedidos" (VE240, Ventas › Pedidos): copies many approved sales
// orders into new orders. On the filters page the user gives the new
// orders' date ("Nueva Fecha Pedidos": typed as a date, a named period or
// the short forms "H", "M", "A"), whether the lines take today's tariffs,
// the field of the lines the copy follows and whether the copies are credit
// orders; he ticks the orders and finishes: one TpuCopiarPedido run copies
// every ticked order in one transaction, the wizard closes and the orders
// made are listed in "Documentos Generados" (VE240A). The wizard's query
// works on a connection of its own, the copy on another.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulQryWizard.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TDataSet;
class TkxConnection;
class TkxProcessUnit;

namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TpuCopiarPedido;

class TqzVE240 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzVE240() override;

    void mfOnCreate() override;
    // Checks and reads "Nueva Fecha Pedidos" (EStop when it is empty).
    void BeforeQuery() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    // "Detalle...": the row's order in the order window, or its key as the
    // result in lookup mode.
    void OpenRecord() override;

    // The new orders' date as read by the last query; the other options.
    QDate FechaPedidos() const { return m_fecha; }
    bool ActualizarTarifas() const;
    QString OrdenarLineas() const;
    bool ComoAbono() const;

    // Copies the ticked orders in one run; the list of the orders made after
    // a committed run.
    void CopiarSeleccion();
    // The process's next-item handler: the next ticked order.
    void SiguientePedido(TkxProcessUnit* sender, bool& done);
    // The process's progress handler: one row of "Resultado".
    void PedidoCopiado(TkxProcessUnit* sender);

    // TipoDoc, NumPedido and NombreCliente of each order made by the last run.
    TDataSet* Resultado() const { return m_resultado; }
    TpuCopiarPedido* Proceso() const { return m_copiar; }

private:
    TkxConnection* m_connection = nullptr;
    TdcDocumentosVentasCab* m_cab = nullptr;
    TdcDocumentosVentasLin* m_lin = nullptr;
    TDataSet* m_resultado = nullptr;
    TpuCopiarPedido* m_copiar = nullptr;
    QDate m_fecha;
    QStringList m_pedidos;
    int m_siguiente = 0;
};

// "Documentos Generados" (VE240A): the orders a copy made, over the wizard's
// set. Read-only; Enter or a double click opens the row's document in the
// order window.
class TqzVE240A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    ~TqzVE240A() override;

    void mfOnCreate() override;
    void OpenRecord() override;

    void SetResultado(TDataSet* resultado);
    TDataSet* Resultado() const { return m_resultado; }

private:
    TDataSet* m_resultado = nullptr;
};

} // namespace sales
