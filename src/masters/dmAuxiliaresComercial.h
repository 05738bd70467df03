// Commercial masters of each company: price tariffs (Tarifas), centres with
// their warehouse, document series and analytic centre (Centros), the free
// classification keys 1 and 2 of customers, suppliers and products
// (TablasClasificacion), order periodicities (PedidosPeriocidad),
// activities (Actividades), employees (Empleados) and the EDI parties named
// by an EAN location code (CentralesCompra, PuntosOperacionales); with the
// drop-down lists other screens attach to fields holding their keys.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

class TkxQuery;

namespace masters {

// The six classification keys held by TablasClasificacion.
inline const QString kClaveClientes1 = QStringLiteral("CL01");
inline const QString kClaveClientes2 = QStringLiteral("CL02");
inline const QString kClaveProductos1 = QStringLiteral("PR01");
inline const QString kClaveProductos2 = QStringLiteral("PR02");
inline const QString kClaveProveedores1 = QStringLiteral("PV01");
inline const QString kClaveProveedores2 = QStringLiteral("PV02");

// The two price sources every tariff choice offers besides the company's
// tariffs: the product's purchase tariff without discounts and its net cost.
inline const QString kTarifaCompra = QStringLiteral("TARIFACOMPRA");
inline const QString kCosteNeto = QStringLiteral("COSTENETO");

// Text typed into an EAN location code: blank clears it to null; a text
// that is not a valid EAN-13 is stored only when the user confirms the
// warning "<label>: Valor Incorrecto" (a refusal abandons the input
// silently, EAbort); anything else is stored as typed.
void SetEANText(TField* field, const QString& typed);

class TdcTarifas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A centre's Serie is its document series, 1 to 26, shown as the letters
// "A" to "Z"; a centre is not saved without one.
class TdcCentros : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcTablasClasificacion : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcPedidosPeriocidad : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcActividades : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcEmpleados : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// EDI purchasing centrals; EAN takes typed text through SetEANText.
class TdcCentralesCompra : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// EDI operational points; the same fields as the purchasing centrals.
class TdcPuntosOperacionales : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// ------------------------------------------------------------ lookup lists

// The company's tariffs, read on the program's connection at every
// drop-down (in the order the database gives them), followed by the two
// fixed price sources TARIFACOMPRA and COSTENETO, added in memory only.
class TluTarifas : public TkxLookUpList {
public:
    explicit TluTarifas(QObject* owner = nullptr);
    void InitList() override;
    void RefreshList() override;
    TkxQuery* ListQuery() const { return m_query; }

private:
    TkxQuery* m_query = nullptr;
};

class TluCentros : public TkxDataComponentLookUpList {
public:
    explicit TluCentros(QObject* owner = nullptr);
};

// The rows of one classification key; this base selects nothing, each
// subclass names its key (Tabla) and its window.
class TluTablasClasificacion : public TkxDataComponentLookUpList {
public:
    explicit TluTablasClasificacion(QObject* owner = nullptr, const QString& tabla = QString(),
                                    const QString& module = QString());
    void RefreshList() override;
    const QString& Tabla() const { return m_tabla; }

private:
    QString m_tabla;
};

class TluCTC_Cliente1 : public TluTablasClasificacion {
public:
    explicit TluCTC_Cliente1(QObject* owner = nullptr);
};
class TluCTC_Cliente2 : public TluTablasClasificacion {
public:
    explicit TluCTC_Cliente2(QObject* owner = nullptr);
};
class TluCTC_Producto1 : public TluTablasClasificacion {
public:
    explicit TluCTC_Producto1(QObject* owner = nullptr);
};
class TluCTC_Producto2 : public TluTablasClasificacion {
public:
    explicit TluCTC_Producto2(QObject* owner = nullptr);
};
class TluCTC_Proveedor1 : public TluTablasClasificacion {
public:
    explicit TluCTC_Proveedor1(QObject* owner = nullptr);
};
class TluCTC_Proveedor2 : public TluTablasClasificacion {
public:
    explicit TluCTC_Proveedor2(QObject* owner = nullptr);
};

class TluPedidosPeriocidad : public TkxDataComponentLookUpList {
public:
    explicit TluPedidosPeriocidad(QObject* owner = nullptr);
};
class TluActividades : public TkxDataComponentLookUpList {
public:
    explicit TluActividades(QObject* owner = nullptr);
};
class TluCentralesCompra : public TkxDataComponentLookUpList {
public:
    explicit TluCentralesCompra(QObject* owner = nullptr);
};
class TluPuntosOperacionales : public TkxDataComponentLookUpList {
public:
    explicit TluPuntosOperacionales(QObject* owner = nullptr);
};

// Registers the components and lists of this unit by name.
void RegisterAuxiliaresComercial();

} // namespace masters
