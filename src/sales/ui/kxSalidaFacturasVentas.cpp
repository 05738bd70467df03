#include "sales/ui/kxSalidaFacturasVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/reports/kxTextoEmails.h"
#include "masters/qzRegistroEmpresaActiva.h"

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
    // Made safe: neither the number nor the company's name can lead the file
    // out of its folder.
    return DocumentFileBaseName(QStringLiteral("Factura ") + numero, masters::RegistroEmpresaActiva().Nombre);
}

} // namespace sales
