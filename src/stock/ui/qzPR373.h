// "Inventario con Variantes" (PR373): one line per product and combination
// of its three attributes with its stock up to the end of "Fecha Cálculo
// Stock" (all movements without it), in the warehouses chosen; variants
// whose stock nets to 0 are left out. A line opens its movements under the
// variant's attributes.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInventarioDerivado.h"

namespace stock {

class TqrIventarioVariantes : public TqrInventarioDerivado {
    Q_OBJECT
public:
    explicit TqrIventarioVariantes(QObject* owner);
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    QString m_almacenes;
};

class TqzPR373 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrIventarioVariantes* report = nullptr;
};

} // namespace stock
