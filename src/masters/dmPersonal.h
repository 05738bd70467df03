// Staff data: the employees of each company (RHEmpleados) and the small
// masters they refer to (work schedules, categories, work centres,
// departments, causes of inactivity, the staff's payment forms and the
// provinces, Estados), their drop-down lists and the employee-alias query.
//
// The employee's personal code on the outside time-clock terminal
// (TerminalContrasenya) is kept sealed (kxSecretBox.h): the terminal checks
// it, not this program, so the program must be able to hand it over and a
// one-way hash would not do.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QObject>

#include <memory>

class TkxConnection;
class TkxQuery;

namespace masters {

// Employee states (Estatus).
enum class TRHEstatus : int { Activo = 0, Inactivo = 1, Baja = 2 };

class TdcRHEmpleados : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The terminal code of the current record in clear (empty when none);
    // raises EkxException when the stored value cannot be opened here.
    QString TerminalPassword() const;
    // Sets the terminal code of the record being edited (sealed at once;
    // empty clears it).
    void SetTerminalPassword(const QString& plain);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
    void BeforePost() override;
    void OnCalcFields() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

class TdcRHHorariosCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

// The code-and-description masters of the staff.
class TdcRHCategorias : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcRHCentros : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcRHDepartamentos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcRHCausasInactividad : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcRHFormasPago : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcEstados : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The window of the provinces, which the province drop-down's "Editar..."
// opens.
inline constexpr const char* kEstadosModule = "TqzRHEstados";

// The drop-down lists of the staff (key Codigo, ordered by Codigo).
class TluRHEmpleados : public TkxDataComponentLookUpList {
public:
    explicit TluRHEmpleados(QObject* owner = nullptr);
    // Active employees only.
    void RefreshList() override;
};
class TluRHHorariosCab : public TkxDataComponentLookUpList {
public:
    explicit TluRHHorariosCab(QObject* owner = nullptr);
};
class TluRHCategorias : public TkxDataComponentLookUpList {
public:
    explicit TluRHCategorias(QObject* owner = nullptr);
};
class TluRHCentros : public TkxDataComponentLookUpList {
public:
    explicit TluRHCentros(QObject* owner = nullptr);
};
class TluRHDepartamentos : public TkxDataComponentLookUpList {
public:
    explicit TluRHDepartamentos(QObject* owner = nullptr);
};
class TluRHCausasInactividad : public TkxDataComponentLookUpList {
public:
    explicit TluRHCausasInactividad(QObject* owner = nullptr);
};
class TluRHFormasPago : public TkxDataComponentLookUpList {
public:
    explicit TluRHFormasPago(QObject* owner = nullptr);
};
class TluEstados : public TkxDataComponentLookUpList {
public:
    explicit TluEstados(QObject* owner = nullptr);
};
// The employee's country: the country master, showing the code alone.
class TluRHPaises : public TkxDataComponentLookUpList {
public:
    explicit TluRHPaises(QObject* owner = nullptr);
};

// The alias of an employee of the current company.
class TqpGetEmpleaoAlias : public QObject {
public:
    // Without a connection, it opens its own, read-only, on first use.
    explicit TqpGetEmpleaoAlias(QObject* owner, TkxConnection* connection = nullptr);
    ~TqpGetEmpleaoAlias() override;
    // Empty for code 0 (no query is run) and for a code with no employee.
    QString Execute(int codigo);
    TkxQuery* Query() const { return m_query; }

private:
    TkxConnection* m_connection = nullptr;
    std::unique_ptr<TkxConnection> m_ownConnection;
    TkxQuery* m_query = nullptr;
};

// Registers the staff's data components and drop-down lists.
void RegisterPersonal();

} // namespace masters
