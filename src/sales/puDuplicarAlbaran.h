// "Duplicar Albarán Venta": a copy of one delivery note (header, lines and
// the kit components of its lines) as a new note in edition, the copy that
// TpuDuplicarVentas (puDuplicarDocumentoVentas.h) makes, numbered by the
// delivery-note counter. The origin links, the invoice and the packing-list
// mark of the header and the pending quantities, origin link, production
// order and quote of the lines stay behind; a source neither invoiced nor
// in history notes the copy in its comment. Every new line with a product
// and units passes the stock check of the destination company: a refusal is
// one more incidence.
#pragma once

#include "sales/puDuplicarDocumentoVentas.h"

namespace stock {
class TqzStock;
}

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;

class TpuDuplicarAlbaran : public TpuDuplicarVentas {
public:
    TpuDuplicarAlbaran(QObject* owner, TkxConnection* connection);

protected:
    void LeerOrigen() override;
    void LeerComponentesOrigen() override;
    void CalcularImportesLinea() override;
    void RevisarLinea() override;

private:
    TdcAlbaranesVentasCab* m_cabNueva = nullptr;
    TdcAlbaranesVentasLin* m_linNueva = nullptr;
    stock::TqzStock* m_stock = nullptr;
};

} // namespace sales
