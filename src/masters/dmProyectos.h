// Projects data: sales projects (Proyectos), their linked files and
// addresses (ProyectosVinculos), the products planned for them
// (ProyectosProductos), purchase projects (ProyectosCompra), and the lookup
// list of unfinished projects.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

namespace masters {

// Project states (Estado).
enum class TProyectoEstado : int { Oferta = 0, Activo = 1, Finalizado = 2 };

class TdcProyectos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // Stops with "Este proyecto esta Terminado." when the current project is finished.
    void CheckNotFinished();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

class TdcProyectosVinculos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The products of a project; each row shows its product's name and
// attributes (read through the products' library, DescribeProduct).
class TdcProyectosProductos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void OnCalcFields() override;
};

class TdcProyectosCompra : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

// The unfinished projects by Codigo: those of the customer that the lookup
// key names (its first value, when above 0), else every one.
class TluProyectos : public TkxDataComponentLookUpList {
public:
    explicit TluProyectos(QObject* owner = nullptr);
    void RefreshList() override;
};

} // namespace masters
