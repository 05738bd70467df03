// The records of a warehouse transfer: its header (TraspasosProductosCab),
// its lines (TraspasosProductosLin), each line moving units of a product
// out of AlmacenOrigen into AlmacenDestino, and its packages
// (TraspasosProductosEmbalajes) with how many containers of each line a
// package holds (TraspasosProductosEmbalajesContenido). The lines' amount
// and unit rules work on the current record, which must be in edit or
// insert state; none of them posts.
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

    // Importe and PrecioNeto (CalcImporteLinea).
    void CalcImporte();
    // The stock units Cantidad stands for (UnidadesEsperadasLinea).
    Money UnidadesEsperadas() const;
    // The quantity Unidades stands for (CantidadEsperadaLinea).
    Money CantidadEsperada() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
};

// The transfer line with the containers of it already in packages
// (CALEnvasesAsignados, "Envases Asignados") and still to pack
// (CALEnvasesPendientes, "Envases Pdte. Asignar"), both supplied by the
// query of the lines still to pack; for reading only.
class TdcTraspasosProductosLinExt : public TdcTraspasosProductosLin {
public:
    using TdcTraspasosProductosLin::TdcTraspasosProductosLin;
    // Selects the transfer's product lines with containers left to pack.
    bool SelectPdtesEmbalar(int empresa, const QString& numero);

protected:
    void DefineFields() override;
};

// A package of a transfer at its position: a new one is an ISO pallet
// (TipoEmbalaje 0) coded EAN 128 (TipoCodigoEAN 0). CALContenido always
// reads "Contenido".
class TdcTraspasosProductosEmbalajes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void OnCalcFields() override;
};

// The containers of a transfer line (Linea) in a package. The calculated
// fields are the line's product, description, unit of measure, quantity per
// container and containers in total (CALCantidad), read from the line.
// Before a post (unless NoValidar) the containers may not exceed the line's
// and must be above 0, in that order (field errors naming Linea).
class TdcTraspasosProductosEmbalajesContenido : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // Skips the record checks (the pallets read keep what was read).
    bool NoValidar = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnCalcFields() override;
    void Validate() override;

private:
    // The row's transfer line, read again; null for Linea 0 or none.
    const TdcTraspasosProductosLin* Linea();
    TdcTraspasosProductosLin* m_linea = nullptr;
};

// Registers the components of this unit by name.
void RegisterTraspasos();

} // namespace stock
