// The classification key "Clave Proveedores 2" (PV02) window (menu code GN022).
#pragma once

#include "masters/ui/qzGN017.h"

namespace masters {

class TqzGN022 : public TqzClaveClasificacion {
public:
    explicit TqzGN022(QObject* caller = nullptr, bool embedded = false);
};

} // namespace masters
