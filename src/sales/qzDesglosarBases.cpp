#include "sales/qzDesglosarBases.h"

namespace sales {

TqzDesglosarBasesAlbaran::TqzDesglosarBasesAlbaran(QObject* owner, TkxConnection*) : QObject(owner) {}

} // namespace sales
