// The kit components of a quote or order line (DocumentosVentasLinComponentes,
// by TipoDoc, Numero and Linea), without a widget: what "Componentes
// Conjunto" of the quote and order windows (TqzVE202D) binds. The rules
// shared with a delivery-note line's components are those of
// TpcComponentesConjunto (pcComponentesAlbaran.h); a quote or order line
// adds:
// - opening a pending document's line of a kit product that has no
//   components yet offers, once, to copy the kit's definition into it, each
//   component priced for the document's customer;
// - once the line has a production order (NumeroOP) its components are no
//   more read at opening, and inserting, editing or deleting one is refused
//   with kComponentesConOP in the information bar and a silent abort;
// - the totals go back to the line that opened the window (TTotalesConjunto).
#pragma once

#include "sales/pcComponentesAlbaran.h"

namespace products {
class TdcProductosConjuntos;
}

namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TdcDocumentosVentasLinComponentes;
struct TTotalesConjunto;

// "No es posible modificar/borrar los componentes del conjunto una vez se ha creado la OP"
extern const QString kComponentesConOP;

class TpcComponentesDocumento : public TpcComponentesConjunto {
public:
    // `lin` is the caller's lines component; the product, the document and
    // the kit definition are read on `connection`, and so are the
    // components, in a component of their own unless the caller gives its
    // own.
    TpcComponentesDocumento(TdcDocumentosVentasLin* lin, TkxConnection* connection, QObject* owner = nullptr,
                            TdcDocumentosVentasLinComponentes* componentes = nullptr);

    TdcDocumentosVentasLin* Lin() const;
    TdcDocumentosVentasLinComponentes* Componentes() const;
    TdcDocumentosVentasCab* Cab() const;

    // The document, the offer of the kit's definition, the components.
    void Abrir() override;
    // The kit's definition (ProductosConjuntos of the line's product, in its
    // order) as the line's components, numbered as the definition's lines.
    void CopiarComponentesConjunto();
    // The totals of the components shown, as the line reads them back.
    TTotalesConjunto TotalesLinea();

protected:
    void AntesDeCambiar() override;

private:
    bool TieneOrdenProduccion() const;

    products::TdcProductosConjuntos* m_definicion = nullptr;
};

} // namespace sales
