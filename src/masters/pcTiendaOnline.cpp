/*
 * Decides which online shop the active company uses and opens the back-office page of a product or
 * customer in it. The Direccion functions only build text from the parameters given; the Abrir
 * functions read the active company's settings and pass the result through AbrirDireccionTienda,
 * where the scheme and host are checked before the address is opened.
 */
#include "masters/pcTiendaOnline.h"

#include "framework/data/kxStop.h"
#include "framework/data/kxExecut.h"

#include <QUrl>

namespace masters {

namespace {

// Trims first, so outer blanks are not encoded; "A 1/2" becomes "A%201%2F2". The encoded result is
// plain ASCII, so reading it as Latin-1 loses nothing.
QString Codificado(const QString& valor) { return QString::fromLatin1(QUrl::toPercentEncoding(valor.trimmed())); }

// Only the id and the token are encoded; the other pieces already carry their own "?" and "&". An
// id of " 15 " for a product ends in "id_product=15&updateproduct", followed by "&token=" only
// when there is a token.
QString PaginaPrestaShop(const TPrestaShopParams& params, const char* pagina, const QString& id, const char* accion,
                         const QString& token)
{
    QString direccion = params.ShopUrl.trimmed() + QString::fromLatin1(pagina) + Codificado(id) + QString::fromLatin1(accion);
    if (!token.trimmed().isEmpty()) direccion += QStringLiteral("&token=") + Codificado(token);
    return direccion;
}

} // namespace

// PrestaShop comes first: a company with both a shop address and a Vumo database gets PrestaShop.
TTiendaOnline TiendaOnline(const TqzRegistroEmpresaActiva& registro)
{
    if (!registro.PrestaShopParams.ShopUrl.trimmed().isEmpty()) return TTiendaOnline::PrestaShop;
    if (!registro.VumoParams.ConnectDatabase.trimmed().isEmpty()) return TTiendaOnline::Vumo;
    return TTiendaOnline::Ninguna;
}

TTiendaOnline TiendaOnline() { return TiendaOnline(RegistroEmpresaActiva()); }

QString DireccionProductoPrestaShop(const TPrestaShopParams& params, const QString& id)
{
    return PaginaPrestaShop(params, "?controller=AdminProducts&id_product=", id, "&updateproduct", params.TokenProductos);
}

QString DireccionClientePrestaShop(const TPrestaShopParams& params, const QString& id)
{
    return PaginaPrestaShop(params, "?controller=AdminCustomers&id_customer=", id, "&viewcustomer", params.TokenClientes);
}

QString DireccionProductoVumo(const TVumoParams& params, const QString& codigo)
{
    // Nothing is put between the two parts, so URLBackoffice must already end where a query
    // parameter can follow, as with "?" or "&".
    return params.URLBackoffice.trimmed() + QStringLiteral("msg=ItemEdit&CODART=") + Codificado(codigo);
}

QString DireccionClienteVumo(const TVumoParams& params, int codigo)
{
    return params.URLBackoffice.trimmed() + QStringLiteral("msg=CustomerEdit&CODCLI=") + QString::number(codigo);
}

QString MensajeDireccionTienda(const QString& direccion)
{
    return QStringLiteral("La dirección de la tienda online no es una dirección web (http o https): ") + direccion;
}

void AbrirDireccionTienda(const QString& direccion)
{
    const QUrl url(direccion, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    // A blank ShopUrl gives an address that starts with "?controller=", which has no scheme and is
    // stopped here. The opening call follows without an else, so this relies on RaiseStop leaving
    // the function.
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || url.host().isEmpty())
        RaiseStop(MensajeDireccionTienda(direccion));
    OpenWebAddress(direccion);
}

void AbrirProductoPrestaShop(const QString& id)
{
    // Checked before the address is built, since a blank id would still give a well-formed
    // address, with an empty id_product.
    if (id.trimmed().isEmpty()) RaiseStop(QStringLiteral("Producto no vinculado con PrestaShop"));
    AbrirDireccionTienda(DireccionProductoPrestaShop(RegistroEmpresaActiva().PrestaShopParams, id));
}

void AbrirClientePrestaShop(const QString& id)
{
    if (id.trimmed().isEmpty()) RaiseStop(QStringLiteral("Cliente no vinculado con PrestaShop"));
    AbrirDireccionTienda(DireccionClientePrestaShop(RegistroEmpresaActiva().PrestaShopParams, id));
}

void AbrirProductoVumo(const QString& codigo) { AbrirDireccionTienda(DireccionProductoVumo(RegistroEmpresaActiva().VumoParams, codigo)); }

void AbrirClienteVumo(int codigo) { AbrirDireccionTienda(DireccionClienteVumo(RegistroEmpresaActiva().VumoParams, codigo)); }

// Follows the same rule as the opening functions: PrestaShop needs the linked id, whereas Vumo
// finds the record by the program's own code and ignores the id.
bool ECommerceDisponible(TTiendaOnline tienda, const QString& id)
{
    switch (tienda) {
    case TTiendaOnline::PrestaShop: return !id.trimmed().isEmpty();
    case TTiendaOnline::Vumo: return true;
    case TTiendaOnline::Ninguna: break;
    }
    return false;
}

void AbrirProductoTienda(const QString& codigo, const QString& id)
{
    // The shop is worked out again at each call, so a change in the active company's settings
    // counts at once. Without a shop nothing happens and no message is shown.
    switch (TiendaOnline()) {
    case TTiendaOnline::PrestaShop: AbrirProductoPrestaShop(id); break;
    case TTiendaOnline::Vumo: AbrirProductoVumo(codigo); break;
    case TTiendaOnline::Ninguna: break;
    }
}

void AbrirClienteTienda(int codigo, const QString& id)
{
    // The id serves only PrestaShop and the code only Vumo, so callers pass both without knowing
    // the shop.
    switch (TiendaOnline()) {
    case TTiendaOnline::PrestaShop: AbrirClientePrestaShop(id); break;
    case TTiendaOnline::Vumo: AbrirClienteVumo(codigo); break;
    case TTiendaOnline::Ninguna: break;
    }
}

} // namespace masters
