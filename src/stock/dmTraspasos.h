// The records of a warehouse transfer: its header (TraspasosProductosCab)
// and its lines (TraspasosProductosLin), each line moving units of a
// product out of AlmacenOrigen into AlmacenDestino. The lines' amount and
// unit rules work on the current record, which must be in edit or insert
// state; none of them posts.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

namespace stock {

// The header: a new transfer is of series 1, dated today; every post stamps
// FechaActualizado and Operador (the current user), and FechaCreado once.
class TdcTraspasosProductosCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override;
};

// A line. Before a post (unless NoValidar) the price may not be negative,
// the units must be those the quantity stands for and both warehouses must
// be given.
class TdcTraspasosProductosLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // Skips the record checks.
    bool NoValidar = false;

    // Importe := Cantidad x Precio (4 decimals); PrecioNeto := |Importe /
    // Unidades| with a unit of measure of non-zero factor and units, else
    // |Importe / Cantidad| when Cantidad is not 0, else as it was.
    void CalcImporte();
    // The stock units Cantidad stands for.
    Money UnidadesEsperadas() const;
    // The quantity Unidades stands for.
    Money CantidadEsperada() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
};

// Registers the components of this unit by name.
void RegisterTraspasos();

} // namespace stock
