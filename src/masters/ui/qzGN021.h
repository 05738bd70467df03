// The classification key "Clave Proveedores 1" (PV01) window (menu code GN021).
#pragma once

#include "masters/ui/qzGN017.h"

namespace masters {

class TqzGN021 : public TqzClaveClasificacion {
public:
    explicit TqzGN021(QObject* caller = nullptr, bool embedded = false);
};

} // namespace masters
