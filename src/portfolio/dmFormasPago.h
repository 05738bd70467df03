// Payment methods (FormasPago) and bill types (TiposEfecto) of a company,
// with their drop-down lists.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "masters/pcNuevaEmpresa.h"

#include <QStringList>

namespace portfolio {

// The payment-means codes of EDI invoice files offered for
// EquivalenciaEDI: the code left-aligned in three characters, " - " and
// its description.
const QStringList& OpcionesEquivalenciaEDI();

// The bill types and payment methods a new company starts with, in order
// (the types first: the methods name them).
QList<masters::TSeedRow> NewCompanyRows(int company);

// A payment method. New methods get one instalment. A method that names a
// counterpart account (Contrapartida) is paid at once and must have 0
// instalments; a method without one must have at least one: posting either
// mistake stops with its message.
class TdcFormasPago : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

// A bill type, with the payment means of an electronic invoice.
class TdcTiposEfecto : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The company's payment methods by code; "Editar..." opens TqzGN005.
class TluFormasPago : public TkxDataComponentLookUpList {
public:
    explicit TluFormasPago(QObject* owner = nullptr);
};

// The company's bill types by code; "Editar..." opens TqzGN007.
class TluTiposEfecto : public TkxDataComponentLookUpList {
public:
    explicit TluTiposEfecto(QObject* owner = nullptr);
};

} // namespace portfolio
