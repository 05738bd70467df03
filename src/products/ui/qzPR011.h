// The product explorer (PR011 "Productos: Explorar"): for one product,
// optionally narrowed to a warehouse, a lot and variant values, or for one
// lot: the stock, the minimum, what is pending to serve and to receive, what
// launched production orders will bring in and take out, the shortfall, and
// the movements added up by origin. A stock line below zero is drawn red, a
// detail line without figures grey. Each line opens the window behind it
// (by class name). The figures are those of stock::ExplorarProducto.
#pragma once

#include "framework/windows/kxModulNavigate.h"

class QPainter;
class QRect;
class TColumn;

namespace products {

class TqzPR011 : public TkxModuleNavigateForm {
    Q_OBJECT
public:
    using TkxModuleNavigateForm::TkxModuleNavigateForm;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenItem() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void AfterShowModule() override;

    // Product (clears lot and attributes), warehouse and lot.
    void SetProducto(const QString& producto);
    void SetAlmacen(const QString& almacen);
    void SetNumeroSerie(const QString& lote);

    // The value of a filter row ("Producto", "Almacen", "Lote",
    // "VariantesAtributo1" ...).
    QString Filtro(const QString& name) const;
    void SetFiltro(const QString& name, const QString& value);

private:
    bool m_filling = false;
    void Pintar(QPainter* painter, const QRect& rect, int dataCol, TColumn* column);
};

} // namespace products
