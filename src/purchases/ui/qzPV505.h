// The purchase statistics by period windows (Compras > Análisis):
// "Estadística Compras Productos" (PV505), one line per product, and
// "Estadística por Proveedor" (PV506), one line per supplier, each on a
// database connection of its own (qrEstadistica.h).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace purchases {

class TqrEstadistica;

class TqzPV505 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrEstadistica* report = nullptr;
};

class TqzPV506 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrEstadistica* report = nullptr;
};

} // namespace purchases
