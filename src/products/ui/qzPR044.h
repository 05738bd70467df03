// The manual review of tariffs (module code PR044, "Revisar Tarifas
// Productos Manualmente"): the products the user filters, as live records
// of a TdcProductos on the window's own connection, in an editable grid of
// costs, margins and tariffs. A change of a cost recomputes the tariff
// (asking, posted) when the product has a tariff base and offers to
// recompute its special tariffs; a change of the base, the margin or the
// rounding recomputes the tariff; a typed tariff recomputes the margin; a
// typed VAT-inclusive price becomes the net tariff with the product's VAT.
// Products are neither added nor deleted here. The same rights as the
// bulk raises.
#pragma once

#include "framework/windows/kxModulQryBrowse.h"

class TkxConnection;

namespace products {

class TdcProductos;

// The default columns (the product record has no PrecioMinimo, so the
// column is left out).
inline const QString kRevisarTarifasColumnas = QStringLiteral(
    "Codigo;Nombre;TipoIVA;TCCosteEstandard;TCDto1;TCDto2;CALCosteNeto;TVBaseCalculo;TVMargen;TVTarifaVenta;CALPrecioConIVA;"
    "TVRedondeo;");

class TqzPR044 : public TkxModuleQueryBrowse {
public:
    using TkxModuleQueryBrowse::TkxModuleQueryBrowse;
    void mfOnCreate() override;
    void BuildQuery() override;
    void ResultDoubleClick() override;
    void LoadViewUserData() override;

    TdcProductos* dcProductos = nullptr;
    TkxConnection* Conexion() const { return m_connection; }

private:
    void RecalcularCoste();
    void RecalcularTarifa();
    void PrecioConIVA(const QString& text);
    void TarifasEspeciales();
    void AjustarColumnas();

    TkxConnection* m_connection = nullptr;
    bool m_enPrecioConIVA = false;
    bool m_enCoste = false;
};

} // namespace products
