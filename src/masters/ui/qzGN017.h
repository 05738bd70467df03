// The classification keys windows (menu codes GN017 to GN022): one window
// per key of TablasClasificacion, showing that key's rows by code; a new
// row gets the window's key without the column being shown. This unit holds
// the common window and the first key, "Clave Clientes 1" (CL01).
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcTablasClasificacion;

class TqzClaveClasificacion : public TkxModuleFormGrid {
public:
    TqzClaveClasificacion(QObject* caller, bool embedded, const QString& title, const QString& tabla);

    void mfOnCreate() override;
    void OpenData() override;

    const QString& Tabla() const { return m_tabla; }
    TdcTablasClasificacion* dcTablasClasificacion = nullptr;

private:
    QString m_title, m_tabla;
};

class TqzGN017 : public TqzClaveClasificacion {
public:
    explicit TqzGN017(QObject* caller = nullptr, bool embedded = false);
};

} // namespace masters
