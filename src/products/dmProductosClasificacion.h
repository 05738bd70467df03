// How products are measured and classified: a product's own units of
// measure and packages (ProductosUnidadesMed), the company's hierarchical
// product categories (ProductosCategorias) and the four attribute tables
// (ProductosAtributos1 to ProductosAtributos4), with their drop-down lists.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxMoney.h"

namespace products {

// The caption of a unit's quantity of the base unit, which document lines
// give their own column too: "Cant. por Und. Medida".
QString GetCantPorUnidadMedidaCaption();

// A unit of measure of a product: how much of the base unit one of it
// holds, or how many units a package holds (never both), and how many fit
// a pallet. None of the three may be negative.
class TdcProductosUnidadesMed : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Of the current row.
    double GetCantPorEnvase() const;
    Money GetCantidad() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnNewRecord() override;
};

// A product category. A sub-category's code is its parent's code, the
// company's separator (SepSubCategorias) and its own part; CALPiramide shows
// the code indented four blanks per level, then the description. Every
// post stamps the modification date (unless MantenerFechaModificada) and a
// first post the creation date. Navigation steps by code.
class TdcProductosCategorias : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The category's depth: how many separators its code holds.
    int GetNivel() const;
    // Keeps the modification date as it is when posting (copies, imports).
    bool MantenerFechaModificada = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnCalcFields() override;
    void BeforePost() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

// Attribute table n (1 to 4) of products: a code and its description.
class TdcProductosAtributos : public TkxDataComponent {
public:
    TdcProductosAtributos(QObject* owner, TkxConnection* connection, int number);
    int Number() const { return m_number; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;

private:
    int m_number;
};

class TdcProductosAtributos1 : public TdcProductosAtributos {
public:
    TdcProductosAtributos1(QObject* owner, TkxConnection* connection) : TdcProductosAtributos(owner, connection, 1) {}
};
class TdcProductosAtributos2 : public TdcProductosAtributos {
public:
    TdcProductosAtributos2(QObject* owner, TkxConnection* connection) : TdcProductosAtributos(owner, connection, 2) {}
};
class TdcProductosAtributos3 : public TdcProductosAtributos {
public:
    TdcProductosAtributos3(QObject* owner, TkxConnection* connection) : TdcProductosAtributos(owner, connection, 3) {}
};
class TdcProductosAtributos4 : public TdcProductosAtributos {
public:
    TdcProductosAtributos4(QObject* owner, TkxConnection* connection) : TdcProductosAtributos(owner, connection, 4) {}
};

// The units of the product whose code leads the lookup key (the product of
// the edited record), by unit.
class TluProductosUnidadesMed : public TkxDataComponentLookUpList {
public:
    explicit TluProductosUnidadesMed(QObject* owner = nullptr);
    void RefreshList() override;
};

// Every category by code, shown as the indented tree.
class TluProductosCategorias : public TkxDataComponentLookUpList {
public:
    explicit TluProductosCategorias(QObject* owner = nullptr);
};

// The rows of attribute table n (1 to 4) by code; its window TqzPR014 to
// TqzPR017.
class TluProductosAtributos : public TkxDataComponentLookUpList {
public:
    TluProductosAtributos(QObject* owner, int number);
};

class TluProductosAtributos1 : public TluProductosAtributos {
public:
    explicit TluProductosAtributos1(QObject* owner = nullptr) : TluProductosAtributos(owner, 1) {}
};
class TluProductosAtributos2 : public TluProductosAtributos {
public:
    explicit TluProductosAtributos2(QObject* owner = nullptr) : TluProductosAtributos(owner, 2) {}
};
class TluProductosAtributos3 : public TluProductosAtributos {
public:
    explicit TluProductosAtributos3(QObject* owner = nullptr) : TluProductosAtributos(owner, 3) {}
};
class TluProductosAtributos4 : public TluProductosAtributos {
public:
    explicit TluProductosAtributos4(QObject* owner = nullptr) : TluProductosAtributos(owner, 4) {}
};

// Registers the components and the lists of this unit by name.
void RegisterProductosClasificacion();

} // namespace products
