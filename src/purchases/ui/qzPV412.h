// "Retroceso de Facturas Compras" (PV412, Compras › Facturas › Retroceder):
// undoes several purchase invoices at once. The user filters the invoices
// not yet reversed ("Facturada", "Editada" and "Contabilizada"; reversed
// ones are never offered), ticks them and finishes: one run of the
// reversal (TpuRetrocesoFacturacion) gives every ticked invoice back to its
// delivery notes, each in its own step, or none of them (an invoice
// refused, as one with remitted bills, rolls the whole run back and the
// run lists why). A reversal deletes invoices: the user needs the delete
// right and the restricted-area permission, refused with their messages
// before anything runs.
#pragma once

#include "purchases/ui/qzFacturasComprasAsistente.h"

class TkxProcessUnit;

namespace purchases {

class TpuRetrocesoFacturacion;

class TqzPV412 : public TqzFacturasComprasAsistente {
    Q_OBJECT
public:
    using TqzFacturasComprasAsistente::TqzFacturasComprasAsistente;
    ~TqzPV412() override;

    void mfOnCreate() override;
    void ExecuteSelection() override;
    // "Detalle...": the invoice window on the row's invoice.
    void OpenRecord() override;

    // The unit's next-item handler: the next ticked invoice.
    void SupplyFactura(TkxProcessUnit* sender, bool& done);

    TpuRetrocesoFacturacion* Proceso() const { return m_proceso; }

private:
    TpuRetrocesoFacturacion* m_proceso = nullptr;
};

} // namespace purchases
