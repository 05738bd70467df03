// "Alérgenos Producto" (PR028) and, on the same base, "Clasificación
// Producto Fitosanitario" (PR029): the allergens, or phytosanitary
// classes, of a product; a code that its master (Alergenos,
// ClasificacionFitosanitarios) does not hold is refused with the master's
// not-found error.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace masters {
class TdcAlergenos;
class TdcClasificacionFitosanitarios;
} // namespace masters

namespace products {

class TdcProductosAlergenos;
class TdcProductosClasificacionFitosanitarios;

// A product's codes of one master.
class TqzProductoCodigosGrid : public TqzProductoGrid {
    Q_OBJECT
public:
    using TqzProductoGrid::TqzProductoGrid;

protected:
    // The detail dc, its code column, the master that holds the codes.
    void SetUpCodigos(TkxDataComponent* dc, const QString& column, TkxDataComponent* maestro, const QString& title);
    void LoadRows(const QString& codigo) override;

private:
    TkxDataComponent* m_dc = nullptr;
    QString m_column;
};

class TqzPR028 : public TqzProductoCodigosGrid {
    Q_OBJECT
public:
    using TqzProductoCodigosGrid::TqzProductoCodigosGrid;
    void mfOnCreate() override;
    TdcProductosAlergenos* dcAlergenos = nullptr;
    masters::TdcAlergenos* dcMaestro = nullptr;
};

class TqzPR029 : public TqzProductoCodigosGrid {
    Q_OBJECT
public:
    using TqzProductoCodigosGrid::TqzProductoCodigosGrid;
    void mfOnCreate() override;
    TdcProductosClasificacionFitosanitarios* dcClasificaciones = nullptr;
    masters::TdcClasificacionFitosanitarios* dcMaestro = nullptr;
};

} // namespace products
