// "Crear Albaranes" (VE290, Ventas › Pedidos): serves many sales orders at
// once. The user filters the open (Estado 0) and approved orders, ticks
// them, gives the date of the delivery notes, a carrier and the print
// format on the last page, and finishes: one TpuServirPedido run serves
// every ticked order in one transaction (an order refused with a warning is
// skipped, an error serves none), and the documents made are listed in
// "Albaranes Generados" (VE290A), from which each opens in its window and
// the delivery notes print. The order window shows a single order's
// serving in the same list when it made more than one document.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulQryWizard.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TkxProcessUnit;

namespace sales {

class TdcClientes;
class TdcDocumentosVentasCab;
class TpuServirPedido;
class TqrAlbaranesVentas;

class TqzVE290 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzVE290() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void AfterLoadUserQuery() override;
    // "Detalle...": the row's order in the order window, or its key as the
    // result in lookup mode.
    void OpenRecord() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;

    // The options of the last page.
    QDate FechaAlbaranes() const;
    QString Transportista() const;
    QString Formato() const;

    // Serves the ticked orders in one run; the list of the documents made
    // after a committed run.
    void ServirSeleccion();
    // The process's next-item handler: the next ticked order.
    void SiguientePedido(TkxProcessUnit* sender, bool& done);

    TpuServirPedido* Proceso() const { return m_servir; }

private:
    TdcDocumentosVentasCab* m_cab = nullptr;
    TdcClientes* m_clientes = nullptr;
    TpuServirPedido* m_servir = nullptr;
    QStringList m_pedidos;
    int m_siguiente = 0;
};

// "Albaranes Generados" (VE290A): the documents a serving made (Tipo "A" a
// delivery note, "T" a stock transfer; NumAlbaran; NombreCliente), over the
// caller's set, which the window neither posts nor closes. The order window
// creates it by class name with that set as the link's caller. Read-only;
// Enter or a double click opens the row's document in its window;
// "Imprimir..." prints every delivery note of the list (transfers are
// skipped) with the kept print format and the copies set for orders.
class TqzVE290A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    ~TqzVE290A() override;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void OpenRecord() override;

    void SetResultado(TDataSet* resultado);
    TDataSet* Resultado() const { return m_resultado; }
    // The print format of the notes (empty: the program's own design).
    void SetFormato(const QString& formato) { m_formato = formato; }
    const QString& Formato() const { return m_formato; }

    // Prints the delivery notes of the list on the printer the dialog gives.
    void Imprimir();
    TqrAlbaranesVentas* Informe() const { return m_informe; }

    QMenu* maAcciones = nullptr;

private:
    TDataSet* m_resultado = nullptr;
    QString m_formato;
    TqrAlbaranesVentas* m_informe = nullptr;
};

} // namespace sales
