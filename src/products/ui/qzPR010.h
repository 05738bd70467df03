// The product finder (PR010 "Buscar Productos"): products found by a quick
// text over code, name, alias, barcode and reference, or by the filter rows
// of a view; only the active ones unless "Estatus" says "Todos"; restricted
// products never for a user without the right. Each row may show the stock,
// the units pending to receive and to serve (of one warehouse, "Stock del
// Almacen", or of all), and always shows the sale tariff, its VAT % and the
// VAT-inclusive price. In "LOOKUP" mode the chosen product goes back ("PK"),
// or, with several rows selected, their codes joined by "|" ("MS");
// otherwise the product card opens on it.
//
// The quick text, and every value the window adds, reach the database only
// bound; the user's "*" is any text, "%" and "_" stand for themselves.
// Each stock figure is read for the rows shown only, through the index of
// the product's movements.
#pragma once

#include "framework/windows/kxModulFind.h"

#include <optional>
#include <utility>

namespace masters {
class TdcTiposIVA;
}

namespace products {

class TdcProductos;
class TdcProductosCategorias;

// The LIKE pattern of the quick search: "%" + the trimmed text + "%", each
// blank and each "*" any text, "\", "%" and "_" escaped with "\"
// ("tor roj" gives "%tor%roj%", "50%" gives "%50\%%").
QString BuscarProductosPattern(const QString& text);

// Bounds [from, to) that hold every code a code filter row of the form
// "text*" (ASCII text) matches, whatever its letter case: the text in upper
// case, and in lower case with its last character raised by one. None for
// any other filter text.
std::optional<std::pair<QString, QString>> PrefijoCodigo(const QString& filter);

class TqzPR010Base : public TkxModuleFind {
    Q_OBJECT
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    // "Ficha", "Explorar", "Stocks" and "Pricol" of the menu "Producto".
    void AbrirFicha();
    void Explorar();
    void Stocks();
    void Pricol();
    // With the installation's measure search (stock::NombrePorMedidas): F3
    // on the filter row of the product's name opens the measures dialog
    // (TqzPR010E) modally, and on OK its text becomes that row's filter.
    // False when the selected row is not that one (or the search is off).
    bool BuscarPorMedidas();

    TdcProductos* dcProductos = nullptr;
    TdcProductosCategorias* dcCategorias = nullptr;
    masters::TdcTiposIVA* dcTiposIVA = nullptr;
    QAction* actFicha = nullptr;
    QAction* actExplorar = nullptr;
    QAction* actStocks = nullptr;
    QAction* actPricol = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddStockColumns(TkxQueryMaker& maker, const QString& almacen);
    QString m_presetKey;
    bool m_busquedaMedidas = false;
};

class TqzPR010 : public TqzPR010Base {
    Q_OBJECT
public:
    using TqzPR010Base::TqzPR010Base;
    void mfOnCreate() override;
};

} // namespace products
