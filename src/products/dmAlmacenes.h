// Warehouses: the warehouses of a company (Almacenes), the inspections of a
// warehouse (AlmacenesInspecciones, one per date) and the value measured
// for each analysis code in an inspection (AlmacenesInspeccionesAnalisis),
// with the drop-down list of warehouses.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

class QDateTime;

namespace masters {
class TdcCodigosAnalisis;
}

namespace products {

// A new warehouse is active. Navigation steps through the company's
// warehouses by code.
class TdcAlmacenes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

// Detail of a warehouse: a new inspection takes the master warehouse's code.
class TdcAlmacenesInspecciones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Selects the inspections of the warehouse ordered by date.
    bool SelectOfWarehouse(const QString& almacen);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Detail of an inspection: a new analysis takes the inspection's warehouse
// and date.
class TdcAlmacenesInspeccionesAnalisis : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Selects the analyses of one inspection ordered by analysis code.
    bool SelectOfInspection(const QString& almacen, const QDateTime& fecha);
    // For an inspection without analyses: appends through this component
    // (its controls disabled meanwhile) one analysis per analysis code of
    // the company, in the codes' order (Orden), and posts each. The first
    // row that fails ends the seeding quietly; the rows posted before stay.
    // Returns how many rows were posted. The warehouse and date of the new
    // rows come from the master inspection. The analysis codes are read with
    // `codes` when given, else with a component of its own.
    int SeedAnalyses(masters::TdcCodigosAnalisis* codes = nullptr);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TluAlmacenes : public TkxDataComponentLookUpList {
public:
    explicit TluAlmacenes(QObject* owner = nullptr);
};

// Registers the components and the list of this unit by name.
void RegisterAlmacenes();

} // namespace products
