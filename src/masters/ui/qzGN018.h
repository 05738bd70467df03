// The classification key "Clave Clientes 2" (CL02) window (menu code GN018).
#pragma once

#include "masters/ui/qzGN017.h"

namespace masters {

class TqzGN018 : public TqzClaveClasificacion {
public:
    explicit TqzGN018(QObject* caller = nullptr, bool embedded = false);
};

} // namespace masters
