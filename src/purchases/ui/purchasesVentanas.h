// What the purchase document windows (the quote and order windows and the
// delivery-note window) answer alike for their editing components
// (TpcEdicionCompras): the frame's hooks with the window's information
// bar, saving, refreshing and windows opened by class name; the product
// finder, the variant selector, "Precios Históricos" and the product card
// of a supplier's reference; and the component's entries as the pop-up
// menus of the header's and the lines' fields.
#pragma once

#include "documents/pcEdicionDocumentos.h"

#include <QList>
#include <QStringList>
#include <functional>

class TDataSet;
class TkxDBGrid;
class TkxMFData;

namespace purchases {

class TpcEdicionCompras;

// The hooks of the component answered by the window `w`, whose lines'
// grid is `rejilla()` and the lines' component `lineas`; `numero` is the
// header's number field.
void InstalarVentanasCompras(TkxMFData& w, TpcEdicionCompras& e, const TkxDataComponent& lineas, const std::function<TkxDBGrid*()>& rejilla,
                             const TField* numero);

// The fields' pop-up menus: the number and the supplier of the header; the
// product, the quantities given, the batch, the price (its own items) and
// the project of the lines.
void MenusCamposCompras(TkxMFData& w, TpcEdicionCompras& e, TDataSet* cabecera, TDataSet* lineas, const QStringList& cantidades,
                        const QList<documents::TItemMenuDocumento>& precio);

} // namespace purchases
