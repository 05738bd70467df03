// Auxiliary masters on the products' side: allergens (Alergenos) and
// phytosanitary hazard classes (ClasificacionFitosanitarios), shared by
// every company, and the laboratory analysis codes of a company
// (CodigosAnalisis), each a variable measured in warehouse inspections;
// with their drop-down lists. The ten standard hazard classes are written
// here, through the component itself.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QList>

namespace masters {

class TdcAlergenos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcClasificacionFitosanitarios : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    struct TStandardClass {
        const char* Codigo;
        const char* Descripcion;
    };
    // The ten standard classes, in order.
    static const QList<TStandardClass>& StandardClasses();
    // Appends and posts the ten standard classes through this component,
    // its controls disabled meanwhile. Returns how many were written.
    int SeedStandardClasses();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The analysis codes of the company; Orden is the order in which the
// analyses of a new inspection are created.
class TdcCodigosAnalisis : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// For a record without analyses (an inspection, a purchase note's line):
// appends through `analisis` (its controls disabled meanwhile) one row per
// analysis code of the company, in the codes' order (Orden), its Analisis
// the code, and posts each; the keys of the new rows come from the
// component's master. The first row that fails ends the filling quietly;
// the rows posted before stay. Returns how many rows were posted. The codes
// are read with `codes` when given, else with a component of its own on
// the analyses' connection.
int AnadirAnalisisPorCodigo(TkxDataComponent& analisis, TdcCodigosAnalisis* codes = nullptr);

// Allergens by name, on the program's connection.
class TluAlergenos : public TkxDataComponentLookUpList {
public:
    explicit TluAlergenos(QObject* owner = nullptr);
};
// Hazard classes by code, with their descriptions, 20 rows at a time, on
// the program's connection.
class TluClasificacionFitosanitarios : public TkxDataComponentLookUpList {
public:
    explicit TluClasificacionFitosanitarios(QObject* owner = nullptr);
};
// The company's analysis codes, on a read-only connection of its own.
class TluCodigosAnalisis : public TkxDataComponentLookUpList {
public:
    explicit TluCodigosAnalisis(QObject* owner = nullptr);
};

// Registers the components and lists of this unit by name.
void RegisterAuxiliaresProductos();

} // namespace masters
