// The stock of a product per variant, read from VistaProductosStocks: the
// grouped rows of one product (per warehouse and attribute values) that the
// variant grids read once per load and then ask cell by cell, and the stock
// per combination of attribute values over every warehouse that the
// variant values' window checks before a value is changed.
#pragma once

#include "framework/data/kxMoney.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <vector>

class TkxConnection;
class TkxQuery;

namespace stock {

// One product's stock grouped by warehouse and attributes 1 to 3, read once
// (Abrir) and answered per cell (GetStock) from what was read: an empty
// argument matches every row, so fewer conditions give a group's subtotal.
// Each set of given arguments is summed over the rows once, on its first
// question; every later question of that set is one look-up.
class TqmStockProductoPorVariantes : public QObject {
public:
    // Without a connection: the program's.
    explicit TqmStockProductoPorVariantes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqmStockProductoPorVariantes() override;

    // Reads the product's rows of the company; nothing for a blank code
    // (what was read before is kept).
    void Abrir(int empresa, const QString& producto);
    // The sum of Stock over the rows that match every non-empty argument.
    Money GetStock(const QString& almacen, const QString& atributo1, const QString& atributo2,
                   const QString& atributo3) const;
    // Forgets what was read.
    void Cerrar();
    // The grouped rows read (for tests and benchmarks).
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    TkxQuery* Query() const { return m_query; }

private:
    struct TRow {
        std::array<QString, 4> Keys; // warehouse, attributes 1 to 3
        Money Stock;
    };
    TkxQuery* m_query;
    std::vector<TRow> m_rows;
    // Per set of given arguments (bit 0 warehouse ... bit 3 attribute 3):
    // the sums by the given values joined, built on first use.
    mutable std::array<QHash<QString, Money>, 16> m_sums;
    mutable std::array<bool, 16> m_built{};
};

// A product's stock per combination of attribute values, over all
// warehouses.
struct TStockVariante {
    QString Atributo1, Atributo2, Atributo3;
    Money Stock;
};

class TqzGetStockVariantes : public QObject {
public:
    explicit TqzGetStockVariantes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetStockVariantes() override;
    // Every group of the product that has movements; nothing (and nothing
    // read) for a blank product code.
    QList<TStockVariante> Execute(int empresa, const QString& producto);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// Before a value of a product's variant dimension is changed or deleted:
// stops when a variant key of the product's prices holds the value in that
// dimension's place (letter case ignored), or when a variant with that value
// in that dimension has a stock other than 0.
void CheckAtributoVarianteLibre(TkxConnection* connection, int empresa, const QString& producto, int dimension,
                                const QString& valor);
inline const QString kAtributoConPropiedades = QStringLiteral(
    "No es posible Modificar/Borrar este atributo porque tiene propiedades especiales tipo Precio, EAN, ... Primero "
    "debera borrar todas sus propiedades para poder realizar esta acción.");
inline const QString kAtributoConStock =
    QStringLiteral("No es posible Modificar/Borrar este atributo porque el stock no es zero");

} // namespace stock
