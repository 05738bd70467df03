// Sales agents (Vendedores), commission groups (ComisionesGrupos) and the
// commission % of each group for each product category (Comisiones), with
// their drop-down lists. Customers and sales documents name an agent, a
// commission group and a commission modality; the commission of a sales
// line comes from TqzVentasBuscarComision (qzVentasBuscarComision.h).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QStringList>

namespace sales {

// The commission modality of customers and documents (ModalidadComision):
// 0 "Directa", 1 "Indirecta", 2 "Exenta".
const QStringList& OpcionesModalidadComision();

// The agents as lists show them: code, name, commission group, e-mail.
// Lists read it by name (Nombre).
class TdcVendedores : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The full record of an agent. Estatus (hidden) is 0 "Activo" or 1 "Baja".
class TdcVendedores2 : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcComisionesGrupos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A commission row: the % of a group for a product category, valid between
// FechaInicio and FechaFin when they are set. A new row has both factors 1.
class TdcComisiones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// The warnings about the current commission row of `dc` (a TdcComisiones)
// before it is posted: a direct factor of 0 first, then an indirect one of
// 0. Each is shown as a warning; none stops the post.
void AvisarFactoresComision(TkxDataComponent& dc);

// Every agent by code on a read connection of its own; "Editar..." opens
// TqzVE901.
class TluVendedores : public TkxDataComponentLookUpList {
public:
    explicit TluVendedores(QObject* owner = nullptr);
};

// Every commission group by code on a read connection of its own;
// "Editar..." opens TqzVE902.
class TluComisionesGrupos : public TkxDataComponentLookUpList {
public:
    explicit TluComisionesGrupos(QObject* owner = nullptr);
};

// Registers the components and lists of this unit by name.
void RegisterVendedores();

} // namespace sales
