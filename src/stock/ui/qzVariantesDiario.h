// The variant selector a journal line opens. The journal windows cannot
// name the products' windows, which stand higher; the program's window
// library (app_ui), which stands on both, puts the products' selector here
// at start-up, and the journal windows answer their rules' hook with it.
#pragma once

#include "framework/data/kxMoney.h"
#include "stock/pcEdicionDiariosMovProductos.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace stock {

// The selector on the product, the line's attributes and quantity, over
// the window that asks: true and the variants picked with their
// quantities; false when nothing was picked.
using TSelectorVariantesDiario =
    std::function<bool(QWidget* parent, const QString& producto, const QString& atributo1, const QString& atributo2,
                       const QString& atributo3, Money cantidad, QList<TVarianteDiario>& variantes)>;

// The selector put here; empty until a library puts one.
TSelectorVariantesDiario& SelectorVariantesDiario();

// The answer of the selector put here; false, with no variant, without one.
bool ElegirVariantesDiario(QWidget* parent, const QString& producto, const QString& atributo1, const QString& atributo2,
                           const QString& atributo3, Money cantidad, QList<TVarianteDiario>& variantes);

} // namespace stock
