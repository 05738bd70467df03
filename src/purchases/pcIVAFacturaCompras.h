// What a change of a purchase invoice's VAT rows does to the invoice: its
// ImporteIVA becomes the sum of the rows' VAT and surcharge quotas and its
// TotalFactura (net + VAT - withholding - financing + outlays) follows in
// the same save, so that the invoice's total always equals its own sum;
// and the invoice's bills to pay (Cartera 1 whose Factura is the invoice)
// are compared with the new total, the user being told when they no longer
// add up to it.
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>

class TDataSet;
class TkxConnection;

namespace purchases {

class TdcFacturasCompras;

// "Los Efectos de la Factura no suman el Total Factura. Revise los Efectos."
extern const QString kEfectosNoSumanTotal;

// CuotaIVA + CuotaRE over every row of the VAT rows' dataset (its controls
// held while it is scanned; the current row is kept).
Money SumaCuotasIVA(TDataSet* iva);

// When `cuotas` differs from the current invoice's ImporteIVA: the invoice
// is edited (its own before-edit handler runs), ImporteIVA := cuotas and
// TotalFactura recomputed from it, and saved; true when it was written.
bool AjustarImporteIVA(TdcFacturasCompras& factura, Money cuotas);

// The initial amounts of the invoice's bills to pay, added up; `hay` tells
// whether it has any.
Money SumaEfectosFactura(TkxConnection* connection, int empresa, const QString& numero, bool& hay);

// The warning to show after the invoice's amounts changed: empty when the
// invoice has no bills or they add up to its TotalFactura.
QString AvisoEfectosFactura(TdcFacturasCompras& factura);

} // namespace purchases
