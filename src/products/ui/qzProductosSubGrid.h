// What the product's detail grids of quantity prices (PR009) and supplier
// tariffs (PR019) share: the product is the caller's TdcProductos when the
// link hands one (shared: not posted, counted or closed here), else one of
// their own reading the product the link names; the detail rows follow the
// current product; navigation moves the product (a failed move beeps); a
// pending edit of the product is posted before a detail row is inserted or
// posted; a user whose products right is not 0 changes nothing here.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/windows/kxModulGrid.h"

namespace products {

class TdcProductos;

class TqzProductoSubGrid : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcProductos* dcProductos = nullptr;
    TkxDataComponent* Detalle() const { return m_detalle; }
    // The current product's code ("" without one).
    QString Codigo() const;

protected:
    // The product and the detail component dc, whose rows of the product
    // are ordered by orderBy.
    void SetUp(TkxDataComponent* dc, const QString& orderBy, const QString& title, const QString& columns,
               const QString& captionFields);
    // Posts a pending edit or insert of the product.
    void PostProducto();
    // Whether the user may change nothing here.
    virtual bool SoloLectura() const;
    void LoadRows();

private:
    TkxDataComponent* m_detalle = nullptr;
    QString m_orderBy;
    bool m_ownMaster = false;
};

} // namespace products
