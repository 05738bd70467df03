#include "sales/puFacturar.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"

namespace sales {

struct TpuFacturar::Private {};

TpuFacturar::TpuFacturar(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner), d(std::make_unique<Private>())
{
    ProcessName = QStringLiteral("Facturación");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
    FechaFactura = QDate::currentDate();
}

TpuFacturar::~TpuFacturar() = default;

void TpuFacturar::ProcessStep() { throw EkxException(QStringLiteral("No se han suministrado albaranes para facturar")); }

} // namespace sales
