// "IVA" (VE403): the VAT breakdown of one issued sales invoice, by type,
// read only. The invoice window opens it with its invoice component and the
// invoice's number; that component is then shared: the grid follows the
// invoice shown there and the window closes with it. Opened with a number
// only, the window reads the invoice on a connection of its own.
//
// TqzFacturaVentasGrid is what the three grids over an invoice's rows
// share (VAT VE403, commissions VE404, receivables VE405): the invoice,
// the caller's or their own, and the rows that follow its current record.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace sales {

class TdcFacturasVentas;
class TdcFacturasVentasIVA;

class TqzFacturaVentasGrid : public TkxModuleFormGrid {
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

    TdcFacturasVentas* dcFacturas = nullptr;

protected:
    // The caller's TdcFacturasVentas when the link hands one (the window's
    // main data set is then the caller's: SetSharedDataSet), else one of
    // the window's own on a connection of its own.
    void PrepararFactura();
    // The detail's rows follow the invoice: `cargar` reads them whenever
    // the invoice's current record changes. The detail takes no key of
    // the invoice on a new row unless `claveDeFactura`.
    void SeguirFactura(TkxDataComponent* detalle, std::function<void()> cargar, bool claveDeFactura = true);
    // A connection of the window's own, made on first use.
    TkxConnection* ConexionPropia();
    // A read-only window over the invoice (its main data set, so that the
    // title shows its number and name) with the detail's rows, which follow
    // it, in a browse grid.
    void PrepararLectura(TkxDataComponent* detalle, const QString& titulo, const QString& columnas, std::function<void()> cargar);
    // The detail's rows of the invoice (Numero), in the order of `orden`.
    void SelectPorNumero(TkxDataComponent* detalle, const QString& orden);

private:
    std::function<void()> m_cargar;
    TkxConnection* m_conexion = nullptr;
    bool m_propia = false;
};

class TqzVE403 : public TqzFacturaVentasGrid {
    Q_OBJECT
public:
    using TqzFacturaVentasGrid::TqzFacturaVentasGrid;
    void mfOnCreate() override;
    // The invoice's VAT rows by Tipo.
    void SelectIVA();

    TdcFacturasVentasIVA* dcIVA = nullptr;
};

} // namespace sales
