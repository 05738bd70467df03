// The components of a kit (module code PR102, "Lista de Componentes"),
// read only, on the window's own connection. A restricted kit shows no
// component to a user without the restricted-area right (the information
// bar says so), and such a user never sees restricted components.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosConjuntos;

// "Acceso Restringido a este Conjunto"
extern const QString kAccesoRestringidoConjunto;

class TqzPR102 : public TqzProductoDetalle {
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;

    TdcProductosConjuntos* dcConjuntos = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace products
