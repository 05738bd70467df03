// The values of one variant dimension of a product (TqzPR002VA1 to
// TqzPR002VA3, docked in the variant definition window): a grid of the
// product's ProductosVariantes rows of that dimension. The product is the
// caller's TdcProductos when one is handed (shared: not posted, counted or
// closed here), else one of its own reading the product whose code the link
// gives. A pending edit of the product is posted before a value is inserted
// or posted. A value needs the dimension's name in the product; a value in
// use (a price row whose key holds it in this dimension, or stock other
// than 0) is neither changed nor deleted. A user who may not change
// products only looks.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {

class TdcProductos;
class TdcProductosVariantes;

class TqzPR002VA : public TkxModuleFormGrid {
public:
    TqzPR002VA(int dimension, QObject* caller, bool embedded);
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    int Dimension() const { return m_dimension; }
    TdcProductos* dcProductos = nullptr;
    TdcProductosVariantes* dcVariantes = nullptr;

private:
    QString Codigo() const;
    void LoadRows();
    void PostProducto();
    void CheckValorLibre();

    int m_dimension;
    bool m_ownProduct = false;
};

class TqzPR002VA1 : public TqzPR002VA {
public:
    explicit TqzPR002VA1(QObject* caller = nullptr, bool embedded = false) : TqzPR002VA(1, caller, embedded) {}
};
class TqzPR002VA2 : public TqzPR002VA {
public:
    explicit TqzPR002VA2(QObject* caller = nullptr, bool embedded = false) : TqzPR002VA(2, caller, embedded) {}
};
class TqzPR002VA3 : public TqzPR002VA {
public:
    explicit TqzPR002VA3(QObject* caller = nullptr, bool embedded = false) : TqzPR002VA(3, caller, embedded) {}
};

} // namespace products
