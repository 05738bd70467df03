// "Seleccionar Productos a Regularizar" (TqzPR320R): the products of a
// warehouse the regularisation window adds as lines ("Agregar Grupo
// Productos..."). On the filter page, besides the user's filters over
// Productos, "Almacen" and "Seleccionar": "Solo Con Movimiento" (the
// products with movements in the warehouse up to and including the
// regularisation date), "Solo con Stock Negativo" (those of them whose
// stock is below 0) or "Todos". Each row shows the product's "Stock" in the
// warehouse at that date. The warehouse, the company and the date are
// bound parameters of the query, never part of its text. "Finalizar"
// closes with OK when a row is ticked; opening a row shows the product
// card. The window works on its own connection.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QDateTime>
#include <QStringList>

class TkxConnection;

namespace products {
class TdcProductos;
}

namespace stock {

// The kinds of selection ("Seleccionar").
enum class TSeleccionRegularizar : int { SoloConMovimiento = 0, SoloStockNegativo = 1, Todos = 2 };

class TqzPR320R : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;

    // The regularisation's date (the stock counts its movements).
    void SetFecha(const QDateTime& fecha) { m_fecha = fecha; }
    QString Almacen() const;
    TSeleccionRegularizar Seleccion() const;
    // The ticked products' codes, in the selection's order.
    QStringList Productos();

    products::TdcProductos* dcProductos = nullptr;

private:
    TkxConnection* m_conexion = nullptr;
    QDateTime m_fecha;
};

} // namespace stock
