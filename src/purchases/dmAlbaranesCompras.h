// Purchase delivery notes: the header (AlbaranesComprasCab: the supplier's
// data and numbers, transport, the note it was copied from or into), its
// lines (AlbaranesComprasLin: the product received, what is still pending
// on its order, freight and surcharge, the analyses' results) and the
// analyses of a line (AlbaranesComprasLinAnalisis). One numbering for every
// note of the company; the lines' amounts and checks are those of every
// purchase line (dmComunCompras).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

namespace purchases {

class TdcAlbaranesComprasCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // While false, a post keeps FechaActualizado and Operador as they are
    // (the invoicing marks its notes so).
    bool UpdateStamp = true;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override;
};

class TdcAlbaranesComprasLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Importe (the net amount plus freight and surcharge), ImporteDtos,
    // PrecioNetoDL and ImporteDL of the current line from the note's
    // decimals and rate; nothing without a header.
    void CalcularImportes(const TkxDataComponent* cab);
    // The base units Cantidad stands for, and the quantity Unidades stands for.
    Money GetUnidadesCalculadas() const;
    Money GetCantidadCalculada() const;
    // 0 product line, 1 text line, 2 quantity without product, 3 empty.
    int GetTipoLinea() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnCalcFields() override;
    void OnNewRecord() override;
};

class TdcAlbaranesComprasLinAnalisis : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace purchases
