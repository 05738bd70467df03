// The values of one dimension of a variant template (TqzPR035D1 to
// TqzPR035D3), docked in the template window with its template component:
// a grid of the template's ProductosVariantesPlantillasAtributos rows of
// that dimension. A pending edit of the template is posted before a value
// is inserted or posted. Opened alone by class name with a template code it
// reads that template itself.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {

class TdcProductosVariantesPlantillas;
class TdcProductosVariantesPlantillasAtributos;

class TqzPR035A : public TkxModuleFormGrid {
public:
    TqzPR035A(int dimension, QObject* caller, bool embedded);
    void mfOnCreate() override;
    void OpenData() override;

    int Dimension() const { return m_dimension; }
    TdcProductosVariantesPlantillas* dcPlantillas = nullptr;
    TdcProductosVariantesPlantillasAtributos* dcAtributos = nullptr;

private:
    QString Codigo() const;
    void LoadRows();
    void PostPlantilla();

    int m_dimension;
    bool m_ownMaster = false;
};

class TqzPR035D1 : public TqzPR035A {
public:
    explicit TqzPR035D1(QObject* caller = nullptr, bool embedded = false) : TqzPR035A(1, caller, embedded) {}
};
class TqzPR035D2 : public TqzPR035A {
public:
    explicit TqzPR035D2(QObject* caller = nullptr, bool embedded = false) : TqzPR035A(2, caller, embedded) {}
};
class TqzPR035D3 : public TqzPR035A {
public:
    explicit TqzPR035D3(QObject* caller = nullptr, bool embedded = false) : TqzPR035A(3, caller, embedded) {}
};

} // namespace products
