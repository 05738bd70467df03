// "Etiqueta Stock Producto": one label of a product with its warehouse,
// lot, expiry date, stock and allergens, typed in or picked from the stock
// by lot. The text of the label is the product's name, which the user may
// change before printing.
#pragma once

#include "framework/reports/ui/kxModulPrintFreeLabel.h"
#include "framework/reports/ui/kxQueryPageReport.h"

#include <QDate>

class TkxMemoryDataComponent;

namespace stock {
class TdcProductosStocks;
}

namespace products {

class TdcProductos;

namespace qzPR023E {

// The date of an expiry value; none when empty or not after day 0.
QDate FechaDe(const Variant& value);

// The label design the program ships: text, product and lot with the
// expiry date, stock and allergens, and the product's EAN-13.
QString DisenoEtiquetaStock();

class TqrLiniaEtiquetas : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection);

    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcProductos* dcProductos = nullptr;
    stock::TdcProductosStocks* dcStocks = nullptr;
    // "Calculados": the one row of the label's worked-out values.
    TkxMemoryDataComponent* dcCalculados = nullptr;
};

} // namespace qzPR023E

class TqzPR023E : public TkxModulePrintFreeLabel {
    Q_OBJECT
public:
    using TkxModulePrintFreeLabel::TkxModulePrintFreeLabel;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BeforeRun() override;

    qzPR023E::TqrLiniaEtiquetas* report = nullptr;

    // The value of an option of the sheet, and a value set into it.
    Variant Value(const char* name) const;
    void SetValue(const char* name, const Variant& value);
    // A change of "Codigo", or of "Almacen", "Lote" or "FechaCaducidad".
    void CodigoChanged();
    void StockKeyChanged();
    // The stock of the warehouse and the memo's text from the options.
    void Rebuild();

private:
    void PickLote();
    bool m_changing = false;
};

} // namespace products
