// "Etiquetas de Productos": product labels printed from a label design,
// with the product's translation, its stock in a warehouse, its row of a tariff and its
// supplier at hand. The design shipped with the program prints the name,
// the code, the price and the EAN-13 barcode of each product.
#pragma once

#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxQueryPageReport.h"

#include <initializer_list>

namespace purchases {
class TdcProveedores;
}
namespace stock {
class TdcProductosStocks;
}

namespace products {

class TdcProductos;
class TdcProductosTarifas;
class TdcProductosTraducciones;

namespace qzPR023 {

// A design's text from its lines, each ended by CR LF.
QString DesignText(std::initializer_list<const char*> lines);

// The label design the program ships.
QString DisenoEtiquetasProductos();

class TqrProductosEtiquetas : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    // Without a connection the report opens its own.
    explicit TqrProductosEtiquetas(QObject* owner, TkxConnection* connection = nullptr);

    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterCollectRecords() override;
    void PrepareOutput() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcProductos* dcProductos = nullptr;
    TdcProductosTraducciones* dcTraducciones = nullptr;
    stock::TdcProductosStocks* dcStocks = nullptr;
    TdcProductosTarifas* dcTarifas = nullptr;
    purchases::TdcProveedores* dcProveedores = nullptr;

private:
    QString Option(const char* name) const;
};

} // namespace qzPR023

class TqzPR023 : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    qzPR023::TqrProductosEtiquetas* report = nullptr;
};

} // namespace products
