// What the purchase document windows (the quote and order windows and the
// delivery-note window) answer alike for their editing components
// (TpcEdicionCompras): the frame's hooks with the window's information
// bar, saving, refreshing and windows opened by class name; the product
// finder, the variant selector, "Precios Históricos" and the product card
// of a supplier's reference; and the component's entries as the pop-up
// menus of the header's and the lines' fields.
#pragma once

#include "documents/pcEdicionDocumentos.h"
#include "framework/data/kxVariant.h"
#include "framework/windows/kxUMFData.h"

#include <QList>
#include <QStringList>
#include <functional>

class TDataSet;
class TkxDBGrid;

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

// The record window of a purchase document (quote, order, delivery note):
// Find through its finder in "LOOKUP" mode, GoTo by number, Navigate over
// the headers (a beep past either end) and its actions enabled again on
// every change of data or state.
class TqzVentanaCompras : public TkxMFData {
public:
    using TkxMFData::TkxMFData;

    void Find() override;
    void GoTo() override;
    void Navigate(int kind) override;
    void UpdateEditActions() override;
    void DataChanged() override;
    void StateChanged() override;

    // The number of the document shown (empty when none).
    virtual QString Numero() const = 0;
    // Enables the window's actions by the document's state.
    virtual void ActualizarAcciones() = 0;

protected:
    // The finder's class name.
    virtual QString ClaseBuscador() const = 0;
    // The document opened by its key.
    virtual void AbrirClave(const Variant& clave) = 0;
    // The header moved (0 first, 1 prior, 2 next, 3 last) and its lines
    // read: false when there is no such document.
    virtual bool NavegarCabecera(int kind) = 0;
};

} // namespace purchases
