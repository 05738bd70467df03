// "Retroceso de Facturas" (VE412, Ventas › Facturas › Retroceder): undoes
// the invoicing of several sales invoices at once. The user filters the
// invoices "Facturada", "Impresa" or "Contabilizada" (reversed and
// historical ones are never offered), ticks them and finishes: one
// TpuRetrocesoFacturacion run reverses every ticked invoice, from the
// highest number down so that in each series the last invoice goes first
// and gives its number back to the counter, or none of them (a refused
// invoice rolls the whole run back and the process shows why). The
// invoices reversed are listed in "Facturas Retrocedidas" (VE412A), unless
// the only one was deleted. The wizard's query and invoice component work
// on a connection of its own, the process on another.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QStringList>

class TDataSet;
class TkxConnection;
class TkxProcessUnit;

namespace sales {

class TdcFacturasVentas;
class TpuRetrocesoFacturacion;

class TqzVE412 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzVE412() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    // "Detalle...": the invoice window on the row's invoice.
    void OpenRecord() override;

    // Reverses the ticked invoices in one run; the list of them after a
    // committed run.
    void RetrocederSeleccion();
    // The process's next-item handler: the next number, highest first.
    void SiguienteFactura(TkxProcessUnit* sender, bool& done);
    // The process's progress handler: one row of "ListaFacturas".
    void FacturaRetrocedida(TkxProcessUnit* sender);

    // The invoices reversed by the last run ("ListaFacturas").
    TDataSet* ListaFacturas() const { return m_lista; }
    // The numbers of the last run, sorted as text, each once.
    const QStringList& Numeros() const { return m_numeros; }
    TpuRetrocesoFacturacion* Proceso() const { return m_proceso; }
    TkxConnection* WizardConnection() const { return m_connection; }

private:
    TkxConnection* m_connection = nullptr;
    TdcFacturasVentas* m_facturas = nullptr;
    TDataSet* m_lista = nullptr;
    TpuRetrocesoFacturacion* m_proceso = nullptr;
    QStringList m_numeros;
    int m_indice = -1;
};

} // namespace sales
