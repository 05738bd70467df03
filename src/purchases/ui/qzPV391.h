// "Facturar Albaranes Compra" (PV391, Compras › Albaranes › Facturar): the
// received delivery notes of one supplier made into the supplier's invoice.
// The user filters the notes, ticks them among those not yet invoiced and
// approved (Conforme) with the running total of their lines, gives the
// supplier's invoice number and date on the options page and finishes: one
// run of the purchase invoicing (the unit registered under
// kClaseFacturarCompras) makes one invoice of every ticked note, or none,
// and the invoice window "Factura Compras" (TqzPV402) opens on it in the
// mode "Facturando". The run is refused before it starts without a number,
// without a date, or with notes of two suppliers to invoice; a stored query
// never brings a number or a date with it.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QDate>
#include <QStringList>
#include <functional>

class TDataSet;
class TkxProcessUnit;

namespace purchases {

class TdcAlbaranesComprasCab;
class TdcAlbaranesComprasLin;
class TdcProveedores;
class TkxFacturarAlbaranesCompras;

class TqzPV391 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzPV391() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void AfterLoadUserQuery() override;
    void GetRowValue(Money& value) override;
    // "Detalle...": the row's note as the link result when the wizard
    // serves as a picker, else the note window on it.
    void OpenRecord() override;

    // The options page.
    QString NumeroFra() const;
    QDate FechaFras() const;

    // The ticked notes made into one invoice; the invoice window after a
    // committed run.
    void RunInvoicing();
    // The unit's next-item handler: every ticked note in one step.
    void SupplyAlbaranes(TkxProcessUnit* sender, bool& done);
    // The unit's progress handler: one row of "ListaFacturas".
    void AddFactura(TkxProcessUnit* sender);

    // The invoices of the last run ("ListaFacturas": Serie, NumFactura,
    // NombreProveedor).
    TDataSet* ListaFacturas() const { return m_lista; }
    TkxFacturarAlbaranesCompras* Proceso() const { return m_facturar; }
    // The notes the last run was given, in the selection's order.
    const QStringList& Albaranes() const { return m_albaranes; }

private:
    TdcAlbaranesComprasCab* m_cab = nullptr;
    TdcAlbaranesComprasLin* m_lin = nullptr;
    TdcProveedores* m_proveedores = nullptr;
    TDataSet* m_lista = nullptr;
    TkxFacturarAlbaranesCompras* m_facturar = nullptr;
    QStringList m_albaranes;
    int m_serie = 0;
    QString m_nombre;
    bool m_suministrado = false;
};

} // namespace purchases
