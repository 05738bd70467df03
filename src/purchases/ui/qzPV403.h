// "IVA" (PV403): the VAT rows of one purchase invoice, by type, in an
// editable grid. The invoice window opens it modally with its invoice
// component and the invoice's number; that component is then shared: the
// rows follow the invoice shown there, and the invoice's own before-edit
// handler (the invoice window's edit check) runs before any row is added,
// changed or deleted, since the invoice is re-posted first. Opened with a
// number only, the window reads the invoice on a connection of its own.
//
// After a row is saved or deleted the invoice's ImporteIVA becomes the sum
// of the rows' quotas and its TotalFactura follows in the same save
// (pcIVAFacturaCompras.h); the user is warned when the invoice's bills no
// longer add up to the new total.
//
// TqzFacturaComprasGrid is what a grid over an invoice's rows needs: the
// invoice, the caller's or its own, and the rows that follow it.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace purchases {

class TdcFacturasCompras;
class TdcFacturasComprasIVA;

class TqzFacturaComprasGrid : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    // Reads the invoice of the link value when it is the window's own (none
    // found: no rows), then the rows.
    void OpenData() override;

    // The invoice's number; empty when there is no invoice.
    QString NumeroFactura() const;
    // Whether the invoice component is the caller's.
    bool FacturaCompartida() const { return !m_propia; }

    TdcFacturasCompras* dcFacturas = nullptr;

protected:
    // The caller's TdcFacturasCompras when the link hands one (shared data
    // set), else one of the window's own on a connection of its own.
    void PrepararFactura();
    // The detail's rows follow the invoice: `cargar` reads them whenever the
    // invoice's current record changes, unless `seguir` says no.
    void SeguirFactura(TkxDataComponent* detalle, std::function<void()> cargar, std::function<bool()> seguir = {});
    // The detail's rows of the invoice (Numero), in the order of `orden`.
    void SelectPorNumero(TkxDataComponent* detalle, const QString& orden);

private:
    std::function<void()> m_cargar;
    TkxConnection* m_conexion = nullptr;
    bool m_propia = false;
};

class TqzPV403 : public TqzFacturaComprasGrid {
    Q_OBJECT
public:
    using TqzFacturaComprasGrid::TqzFacturaComprasGrid;
    void mfOnCreate() override;

    // The invoice's VAT rows by Tipo.
    void SelectIVA();
    // After a row was saved or deleted: the invoice's VAT and total from
    // the rows, and the bills' warning.
    void RecalcularTotal();

    TdcFacturasComprasIVA* dcIVA = nullptr;

private:
    // Re-posts the invoice before a row changes.
    void RepostarFactura();

    bool m_repostando = false;
    bool m_recalculando = false;
};

} // namespace purchases
