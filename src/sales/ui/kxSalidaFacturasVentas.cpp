#include "sales/ui/kxSalidaFacturasVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"

namespace sales {

std::function<void(TSalidaFacturaVentas&)>& SalidaFacturaVentasHook()
{
    static std::function<void(TSalidaFacturaVentas&)> hook;
    return hook;
}

void SalidaFacturaVentas(TSalidaFacturaVentas& salida)
{
    if (!SalidaFacturaVentasHook()) throw EkxException(QStringLiteral("No se encontró la Clase TqrFacturasVentas"));
    SalidaFacturaVentasHook()(salida);
}

QString NombrePDFFactura(const QString& numero)
{
    return QStringLiteral("Factura ") + numero + QStringLiteral(" - ") + RemoveTrailingDot(Session().CurrentCompanyName);
}

} // namespace sales
