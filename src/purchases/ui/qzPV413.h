// "Asiento Facturas Compras" (PV413, Compras › Facturas › Contabilizar):
// purchase invoices posted to the ledger in one run. The user filters the
// invoices not yet posted ("Facturada" or "Editada"; posted and reversed
// ones are never offered), ticks them and finishes: one run of the posting
// (TpuAsiento) posts every ticked invoice, each in its own step, or none
// (an error rolls the whole run back and the run lists why), and the
// entries made are listed ("Asientos Generados"). The three posting
// accounts are all-users variables of this window, defaults "76530001",
// "66900001" and "40700001"; "Parametros Asiento" changes them through
// "Asiento Compras Parametros" (TqzPV402D) for a user with the
// restricted-area permission.
#pragma once

#include "purchases/ui/qzFacturasComprasAsistente.h"

class TDataSet;
class TkxProcessUnit;

namespace purchases {

class TpuAsiento;
struct TAsientoParametros;

class TqzPV413 : public TqzFacturasComprasAsistente {
    Q_OBJECT
public:
    using TqzFacturasComprasAsistente::TqzFacturasComprasAsistente;
    ~TqzPV413() override;

    void mfOnCreate() override;
    void ExecuteSelection() override;
    // "Detalle...": the row's invoice as the link result when the wizard is
    // shown modally, else the invoice window on it.
    void OpenRecord() override;
    // "Parametros Asiento": the three accounts edited in TqzPV402D and
    // stored for all users.
    void EditarParametros();

    // The three accounts as stored for all users (defaults when absent).
    TAsientoParametros LeerParametros();

    // The unit's next-item handler: the next ticked invoice.
    void SupplyFactura(TkxProcessUnit* sender, bool& done);
    // The unit's progress handler: the entry made, into "ListaAsientos".
    void AddAsiento(TkxProcessUnit* sender);

    // The entries of the last run ("ListaAsientos").
    TDataSet* ListaAsientos() const { return m_lista; }
    TpuAsiento* Proceso() const { return m_asiento; }

private:
    TDataSet* m_lista = nullptr;
    TpuAsiento* m_asiento = nullptr;
};

} // namespace purchases
