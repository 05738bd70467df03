// "Listado de Tarifas": the price list of the products. For every product
// the price of the chosen tariff (or its own sale tariff), the discount,
// the net price, the net price per unit of measure, the VAT-inclusive
// prices, the net cost and, with a language chosen, its translated name.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "products/kxListadoTarifas.h"

#include <memory>

namespace masters {
class TdcTiposIVA;
}

namespace products {

class TdcProductos;
class TdcProductosCategorias;
class TPrecioConIVALote;

namespace qzPR022 {

class TqrListadoTarifas : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrListadoTarifas(QObject* owner, TkxConnection* connection);
    ~TqrListadoTarifas() override;

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeFillReport() override;
    void DrillDown(const QString& key) override;

    TdcProductos* dcProductos = nullptr;
    TdcProductosCategorias* dcCategorias = nullptr;
    masters::TdcTiposIVA* dcTiposIVA = nullptr;

private:
    // The prices of the line the report stands on (worked out once a line).
    const TPreciosListadoTarifas& Line();
    void AddColumn(const QString& name, const QString& caption, TLineContentsType type, int width, const QString& format,
                   std::function<void(TLineReportCol*)> value);

    TkxConnection* m_connection;
    QString m_tarifa, m_idioma;
    TFilaListadoTarifas m_fila;
    TPreciosListadoTarifas m_precios;
    int m_lineRecNo = -1;
    std::unique_ptr<TPrecioConIVALote> m_lote;
};

} // namespace qzPR022

class TqzPR022 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR022::TqrListadoTarifas* report = nullptr;
};

} // namespace products
