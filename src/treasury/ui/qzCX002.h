// The cash area's tables in grids by code: the desks (CX002, "Cajas"), the
// payment methods every desk takes (CX004, "Formas de Pago") and the kinds
// of cash operation (CX005, "Operaciones"). Each row is edited in place.
// Below the desks, the users allowed on the current desk ("Usuarios de la
// Caja", TqzCX002U, docked; a desk without users takes every user).
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "portfolio/dmCajas.h"

namespace treasury {

// A grid over one cash table: its component, its columns and title.
template <class T>
class TqzCXTabla : public TkxModuleFormGrid {
public:
    TqzCXTabla(QObject* caller, bool embedded, const char* titulo, const char* columnas, const char* orden)
        : TkxModuleFormGrid(caller, embedded), m_titulo(titulo), m_columnas(columnas), m_orden(orden)
    {
    }
    void mfOnCreate() override
    {
        m_dc = CreateDataComponent<T>(this, Connection());
        DataSets().Add(m_dc->Query());
        SetDataSet(m_dc->Query());
        SetDefaultColumns(QString::fromUtf8(m_columnas));
        SetTitle(QString::fromUtf8(m_titulo));
    }
    void OpenData() override { m_dc->SelectAll(QString::fromLatin1(m_orden)); }
    T* Tabla() const { return m_dc; }

private:
    const char* m_titulo;
    const char* m_columnas;
    const char* m_orden;
    T* m_dc = nullptr;
};

class TqzCX002 : public TqzCXTabla<portfolio::TdcCajas> {
public:
    explicit TqzCX002(QObject* caller = nullptr, bool embedded = false)
        : TqzCXTabla(caller, embedded, "Cajas",
                     "Codigo;Descripcion;Centro;Contabilizar;CajonActivo;DispositivoCajon;CuentaCaja;CuentaDiferencias;", "Codigo")
    {
    }
    void mfOnCreate() override;
    void ModuleShown() override;

private:
    QWidget* m_panelUsuarios = nullptr;
    TkxModuleForm* m_usuarios = nullptr;
};

// The users of the desk current in the desks' grid (its caller): a new row
// takes the desk (posted first when it is being edited).
class TqzCX002U : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;

private:
    portfolio::TdcCajas* m_cajas = nullptr;
    portfolio::TdcCajasUsuarios* m_usuarios = nullptr;
};

class TqzCX004 : public TqzCXTabla<portfolio::TdcCajasFormasPago> {
public:
    explicit TqzCX004(QObject* caller = nullptr, bool embedded = false)
        : TqzCXTabla(caller, embedded, "Formas de Pago", "Codigo;Descripcion;Tipo;Limite;Cuenta;", "Tipo, Codigo")
    {
    }
};

class TqzCX005 : public TqzCXTabla<portfolio::TdcCajasOperaciones> {
public:
    explicit TqzCX005(QObject* caller = nullptr, bool embedded = false)
        : TqzCXTabla(caller, embedded, "Operaciones", "Codigo;Descripcion;Operacion;Cuenta;ImporteMaximo;", "Codigo")
    {
    }
};

} // namespace treasury
