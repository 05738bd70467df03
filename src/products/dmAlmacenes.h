// Warehouses: the warehouses of a company (Almacenes), the inspections of a
// warehouse (AlmacenesInspecciones, one per date) and the value measured
// for each analysis code in an inspection (AlmacenesInspeccionesAnalisis),
// with the drop-down list of active warehouses and the lists through which
// listing windows offer warehouse groups beside single warehouses.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QStringList>

class QDateTime;

namespace masters {
class TdcCodigosAnalisis;
}

namespace products {

// A new warehouse is active. Every post stamps the modification date-time
// and the user (Operador), and the creation date once. Navigation steps
// through the company's warehouses by code. The calculated CALInspeccion
// ("...") opens the inspections.
class TdcAlmacenes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Posts a warehouse being edited or inserted; then, when it has a code,
    // shows its inspections (window TqzGN014I) modally with this component
    // as their link.
    void AbrirInspecciones();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void OnCalcFields() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

// Detail of a warehouse: a new inspection takes the master warehouse's code
// and today's date. The calculated CALAnalisis ("...") opens the analyses.
class TdcAlmacenesInspecciones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Selects the inspections of the warehouse ordered by date.
    bool SelectOfWarehouse(const QString& almacen);
    // Posts a pending edit or insert; then, when the inspection has a date,
    // shows its analyses (window TqzGN014A) modally with this component as
    // their link.
    void AbrirAnalisis();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void OnCalcFields() override;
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

// The company's active warehouses by code, on a read-only connection of
// its own.
class TluAlmacenes : public TkxDataComponentLookUpList {
public:
    explicit TluAlmacenes(QObject* owner = nullptr);
    void RefreshList() override;
};

// The prefix of a group entry of FillListaAlmacenes: "Grupo: ".
extern const QString kGrupoAlmacenesPrefix;

// The warehouse choice of a listing: first one entry "Grupo: " + group per
// group of the company's active warehouses (by group; warehouses without a
// group give none), then the codes of the active warehouses (by code). The
// list is emptied first. Reads through `connection`, the program's
// connection when none is given.
void FillListaAlmacenes(QStringList& list, TkxConnection* connection = nullptr);
// The filter value of a chosen entry: for a group entry (its prefix in any
// letter case) the codes of the group's active warehouses by code, joined by
// "|", empty when it has none; any other entry as it is. The group name
// (the text after the prefix, at most 100 characters) reaches the database
// only as a bound value.
QString ExpandGrupoAlmacenes(const QString& entry, TkxConnection* connection = nullptr);
// The codes of the company's active warehouses, by code (the list is
// emptied first).
void FillCodigosAlmacenes(QStringList& list, TkxConnection* connection = nullptr);

// Registers the components and the list of this unit by name.
void RegisterAlmacenes();

} // namespace products
