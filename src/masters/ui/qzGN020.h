// The classification key "Clave Productos 2" (PR02) window (menu code GN020).
#pragma once

#include "masters/ui/qzGN017.h"

namespace masters {

class TqzGN020 : public TqzClaveClasificacion {
public:
    explicit TqzGN020(QObject* caller = nullptr, bool embedded = false);
};

} // namespace masters
