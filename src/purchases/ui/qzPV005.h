// "Transferencias" (PV005): the accounts a supplier is paid to, by code,
// closing with the window that opened it. A valid 20-digit Spanish account
// code typed into NumeroCuenta is stored as its IBAN ("ES", the check
// digits, the code); any other text as typed. A value that is no IBAN asks
// "Valor Incorrecto" (refused: the row stays in edit); a Spanish one takes
// the BIC of its bank entity into Swift (cleared for an unknown entity),
// another country's leaves Swift as it was.
#pragma once

#include "purchases/ui/qzProveedoresDetalle.h"

class TField;

namespace masters {
class TdcBancosBIC;
}

namespace purchases {

class TdcProveedoresCtaPago;

class TqzPV005 : public TqzProveedorDetalleGrid {
    Q_OBJECT
public:
    using TqzProveedorDetalleGrid::TqzProveedorDetalleGrid;
    void mfOnCreate() override;

    TdcProveedoresCtaPago* dcCuentas = nullptr;

private:
    void CuentaTecleada(TField* field, const QString& text);
    void CuentaValidada(TField* field);
    // The BIC of a Spanish bank entity code; empty when unknown.
    QString BICDeEntidad(const QString& entidad);
    masters::TdcBancosBIC* m_bic = nullptr;
};

} // namespace purchases
