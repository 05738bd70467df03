// The online shop of the installation and the pages of its back office that
// the product and customer cards open. Which shop: a PrestaShop shop when
// its address is set (it wins when both are), else the Vumo service when
// its database is set, else none. The addresses are built from the open
// company's settings (TqzRegistroEmpresaActiva::PrestaShopParams and
// VumoParams); every value put into an address is percent-encoded. Only
// http and https addresses open, through the desktop (kxExecut.h); any
// other is refused with MensajeDireccionTienda.
#pragma once

#include "masters/qzRegistroEmpresaActiva.h"

#include <QString>
#include <cstdint>

namespace masters {

enum class TTiendaOnline : uint8_t { Ninguna = 0, PrestaShop = 1, Vumo = 2 };

// The shop the settings link with.
TTiendaOnline TiendaOnline(const TqzRegistroEmpresaActiva& registro);
// The open company's.
TTiendaOnline TiendaOnline();

// The back-office pages. PrestaShop: the address + "?controller=AdminProducts&id_product="
// + id + "&updateproduct" (customers: "?controller=AdminCustomers&id_customer=" + id +
// "&viewcustomer"), then "&token=" + the token of the pages when it is set. Vumo:
// URLBackoffice as it stands + "msg=ItemEdit&CODART=" + code (customers:
// "msg=CustomerEdit&CODCLI=" + code).
QString DireccionProductoPrestaShop(const TPrestaShopParams& params, const QString& id);
QString DireccionClientePrestaShop(const TPrestaShopParams& params, const QString& id);
QString DireccionProductoVumo(const TVumoParams& params, const QString& codigo);
QString DireccionClienteVumo(const TVumoParams& params, int codigo);

// The refusal of an address that is not http or https.
QString MensajeDireccionTienda(const QString& direccion);
// Opens the address with the desktop when it is an http or https address
// with a host; otherwise stops (EStop) with MensajeDireccionTienda.
void AbrirDireccionTienda(const QString& direccion);

// The pages of the open company's shop opened. A blank id stops with
// "Producto no vinculado con PrestaShop" / "Cliente no vinculado con
// PrestaShop" before anything opens.
void AbrirProductoPrestaShop(const QString& id);
void AbrirClientePrestaShop(const QString& id);
void AbrirProductoVumo(const QString& codigo);
void AbrirClienteVumo(int codigo);

// The "eCommerce" entry of the cards: whether it is offered for a shop and
// a record whose eCommerceId is `id` (with PrestaShop only while the id is
// set; with Vumo always; with no shop never), and what it opens: the
// record's page of the shop (nothing without a shop).
bool ECommerceDisponible(TTiendaOnline tienda, const QString& id);
void AbrirProductoTienda(const QString& codigo, const QString& id);
void AbrirClienteTienda(int codigo, const QString& id);

} // namespace masters
