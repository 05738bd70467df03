// Purchase invoices: the header (FacturasCompras: the supplier's invoice as
// the company registered it, its amounts, state and entry), one row per VAT
// type (FacturasComprasIVA) and one per delivery note invoiced
// (FacturasComprasAlba); and the read-only lines of an invoice, its notes
// joined with their lines (TqcFacturasComprasLineas).
#pragma once

#include "documents/qcFacturasLineas.h"
#include "framework/data/kxDBComponent.h"

#include <QObject>

class TkxQuery;

namespace purchases {

class TdcAlbaranesComprasLin;

class TdcFacturasCompras : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    // CALImporteTotal: net + VAT - withholding - financing + outlays (the
    // special levy is no part of it); CALImporteTotalDL: the same times the
    // rate, to the company's decimals.
    void OnCalcFields() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override;
};

class TdcFacturasComprasIVA : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

class TdcFacturasComprasAlba : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The delivery-note lines of one purchase invoice (documents'
// TqcFacturasLineasDocumento), of the company current when the component
// was made.
class TqcFacturasComprasLineas : public documents::TqcFacturasLineasDocumento {
public:
    TqcFacturasComprasLineas(QObject* owner, TkxConnection* connection);
};

} // namespace purchases
