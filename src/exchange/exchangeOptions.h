// The company options of exchange: what the link with the Vumo e-commerce
// service needs besides what masters keeps of it (the service's database
// name, the back office's address and the local series of its orders,
// masters::TVumoParams): the database server, its port and user, the CA
// certificate that the server's certificate must chain to (the database
// and the web service are reached over TLS only, the server verified), the
// web service's address and the service's series of orders.
// The password of the database user (the web service's login uses the same
// user and password) is never a company option: it lives in the password
// store (framework/data/kxPasswordStore.h) under a name per company.
// Read from the company's parameters when a company opens (the loader
// exchange registers, masters/qzOpcionesEmpresa.h).
#pragma once

#include "masters/qzOpcionesEmpresa.h"

#include <QString>
#include <cstdint>

namespace exchange {

struct TExchangeOptions {
    QString ConnectHostName;                            // the service's database server
    int32_t ConnectPort = 3306;                         // its port
    QString ConnectUser;                                // its user, also the web service's
    QString ConnectCAFile;                              // CA certificate (PEM) of the service's servers; blank: the system's
    QString URLWebService;                              // the web service's address; blank: states go straight to the database
    QString PedidosSerieVumo = QStringLiteral("IN");    // the service's series of orders (column CAN)
};

// The open company's.
TExchangeOptions& ExchangeOptions();
// Every option of exchange, bound to its member.
const masters::TOpcionesArea<TExchangeOptions>& ExchangeOptionList();
// Registers the loader (from the library's registration).
void RegisterExchangeOptions();

// Everything the link with the service uses, as the open company has it
// now: masters' part and exchange's together. A connection or a call
// copies it when made; a later change does not reach it.
struct TVumoLinkSettings {
    QString ConnectDatabase;
    QString ConnectHostName;
    int ConnectPort = 3306;
    QString ConnectUser;
    QString ConnectCAFile;
    QString URLWebService;
    QString PedidosSerieVumo;
    int PedidosSerieVavaz = 9;
};
TVumoLinkSettings VumoLinkSettings();

// The password of the service's user for the open company, from the
// password store (empty when none is kept), and its storing.
QString VumoPassword();
void SaveVumoPassword(const QString& password);

} // namespace exchange
