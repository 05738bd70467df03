// The three tables of sales quotes and orders, told apart by TipoDoc (1
// quote, 2 order): header (DocumentosVentasCab), lines (DocumentosVentasLin)
// and the components of kit lines. One component works on one kind, set by
// SetTipoDoc right after it is created. The line operations are those of a
// delivery note's line with the quantities to send.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"
#include "sales/dmLineasVentas.h"

namespace sales {

inline constexpr int kTipoDocPresupuesto = 1;
inline constexpr int kTipoDocPedido = 2;

// The header. KeepStamps (off from creation) keeps FechaActualizado and
// Operador as they were on a post. Navigation never leaves the kind.
class TdcDocumentosVentasCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    bool KeepStamps = false;

    // The kind of the component: captions, number module and the customer
    // field's range and module follow it (quotes accept prospects).
    void SetTipoDoc(int tipo);
    int TipoDoc() const { return m_tipoDoc; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void Validate() override;
    bool DoNavigate(int direction) override;

private:
    int m_tipoDoc = 0;
};

class TdcDocumentosVentasLin : public TdcLineaVentas {
public:
    using TdcLineaVentas::TdcLineaVentas;

    void CalcularImportes(const TkxDataComponent* cab);
    void CalcImporteRecargo(const TkxDataComponent* cab);
    Money GetUnidadesAEnviarFromCantAEnviar() const;
    Money GetCantidadFromUnidades() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnCalcFields() override;
    void Validate() override;
};

class TdcDocumentosVentasLinComponentes : public TdcComponenteVentas {
public:
    using TdcComponenteVentas::TdcComponenteVentas;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace sales
