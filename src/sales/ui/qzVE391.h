// "Facturar Albaranes" (VE391, Ventas › Albaranes › Facturar): the batch
// invoicing of delivery notes. The user filters the notes in edition or
// printed and approved, ticks them (running total of their amounts and
// outlays), gives the invoice date, remarks and print format, and finishes:
// the notes are split into invoices by their invoicing data
// (AgruparAlbaranes), one TpuFacturar run makes every invoice of the
// selection or none, and the invoices made are listed in "Facturas
// Generadas" (VE391A).
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class TDataSet;
class TkxProcessUnit;

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcClientes;
class TpuFacturar;

// The in-memory list of the invoices of a run ("ListaFacturas"), open and
// empty, owned by owner.
TDataSet* CreateListaFacturasDataSet(QObject* owner);

class TqzVE391 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzVE391() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void AfterLoadUserQuery() override;
    void GetRowValue(Money& value) override;
    void OpenRecord() override;
    void BeforeFinishPage() override;

    // The options of the last page.
    QDate FechaFacturas() const;
    QString Observaciones() const;
    QString FormatoFacturas() const;

    // Splits the ticked notes into invoices and runs the invoicing over them;
    // the list of the invoices after a committed run.
    void FacturarSeleccion();
    // The process's next-item handler: the notes of the next invoice.
    void SiguienteFactura(TkxProcessUnit* sender, bool& done);
    // The process's progress handler: one row of "ListaFacturas".
    void FacturaGenerada(TkxProcessUnit* sender);

    TDataSet* ListaFacturas() const { return m_lista; }
    // The invoices of the last run as the notes were split (note numbers).
    const QList<QStringList>& Grupos() const { return m_grupos; }
    TpuFacturar* Proceso() const { return m_facturar; }
    // How the invoicing process is made (tests put their own in).
    std::function<TpuFacturar*(QObject* owner)> CrearProceso;

private:
    TdcAlbaranesVentasCab* m_cab = nullptr;
    TdcAlbaranesVentasLin* m_lin = nullptr;
    TdcClientes* m_clientes = nullptr;
    TDataSet* m_lista = nullptr;
    TpuFacturar* m_facturar = nullptr;
    QList<QStringList> m_grupos;
    int m_siguiente = -1;
};

} // namespace sales
