// Purchase quotes (TipoDoc 1) and orders (TipoDoc 2): the header
// (DocumentosComprasCab, the supplier's data copied into it) and its lines
// (DocumentosComprasLin). One component works on one kind, set by
// SetTipoDoc right after it is created; navigation never leaves the kind.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

namespace purchases {

inline constexpr int kTipoDocPresupuestoCompra = 1;
inline constexpr int kTipoDocPedidoCompra = 2;

class TdcDocumentosComprasCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The kind: the captions and the number's search window follow it.
    void SetTipoDoc(int tipo);
    int TipoDoc() const { return m_tipoDoc; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override;

private:
    int m_tipoDoc = 0;
};

class TdcDocumentosComprasLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Importe, ImporteDtos, PrecioNetoDL and ImporteDL of the current line
    // from its quantities, price, discounts and levy and the header's
    // decimals and rate; nothing without a header.
    void CalcularImportes(const TkxDataComponent* cab);
    // The base units Cantidad stands for (CantRecibida for the received
    // ones), and the quantity Unidades stands for.
    Money GetUnidadesCalculadas() const;
    Money GetUnidadesRecibidasCalculadas() const;
    Money GetCantidadCalculada() const;
    // 0 product line, 1 text line, 2 quantity without product, 3 empty.
    int GetTipoLinea() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
};

} // namespace purchases
