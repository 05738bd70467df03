// The classification key "Clave Productos 1" (PR01) window (menu code GN019).
#pragma once

#include "masters/ui/qzGN017.h"

namespace masters {

class TqzGN019 : public TqzClaveClasificacion {
public:
    explicit TqzGN019(QObject* caller = nullptr, bool embedded = false);
};

} // namespace masters
