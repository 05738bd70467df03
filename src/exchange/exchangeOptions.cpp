/*
 * Keeps one options object for the whole process and a list that binds its members to parameter
 * names; the loader made from that list is registered with masters and works on that same object.
 * VumoLinkSettings joins these options with masters' part into a separate copy. The password stays
 * out of both and goes through the secret store, under a name that depends on the current company.
 */
#include "exchange/exchangeOptions.h"

#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"

namespace exchange {

namespace {

masters::TOpcionesArea<TExchangeOptions> BuildExchangeOptions()
{
    using masters::Fila;
    using O = TExchangeOptions;
    using T = masters::TOpcionTipo;
    // Beside the rows masters shows of the same link.
    const QStringList vumo{QStringLiteral("eCommerce"), QStringLiteral("Vumo")};
    masters::TOpcionesArea<O> o;
    o.Add(&O::ConnectHostName, Fila(vumo, QStringLiteral("Nombre Host"), T::Texto, QStringLiteral("ConnectHostName")));
    o.Add(&O::ConnectPort, Fila(vumo, QStringLiteral("Puerto"), T::Entero, QStringLiteral("ConnectPort")));
    o.Add(&O::ConnectUser, Fila(vumo, QStringLiteral("Usuario"), T::Texto, QStringLiteral("ConnectUser")));
    o.Add(&O::ConnectCAFile,
          Fila(vumo, QStringLiteral("Certificado CA del Servidor"), T::Texto, QStringLiteral("ConnectCAFile")));
    o.Add(&O::URLWebService, Fila(vumo, QStringLiteral("URL WebService"), T::Texto, QStringLiteral("URLWebService")));
    o.Add(&O::PedidosSerieVumo, Fila(vumo, QStringLiteral("Serie Origen vumo"), T::Texto, QStringLiteral("PedidosSerieVumo")));
    return o;
}

// Company 3 gives "Vumo/3/ConnectPassword". The name is built at each call, so it follows a change
// of company; altering the pattern would leave passwords already stored out of reach.
QString VumoPasswordName() { return QStringLiteral("Vumo/%1/ConnectPassword").arg(CurrentCompany()); }

} // namespace

TExchangeOptions& ExchangeOptions()
{
    static TExchangeOptions options;
    return options;
}

const masters::TOpcionesArea<TExchangeOptions>& ExchangeOptionList()
{
    static const masters::TOpcionesArea<TExchangeOptions> list = BuildExchangeOptions();
    return list;
}

void RegisterExchangeOptions()
{
    masters::RegisterCompanySettingsLoader(ExchangeOptionList().Loader(QStringLiteral("exchange"), &ExchangeOptions, {}));
}

TVumoLinkSettings VumoLinkSettings()
{
    const masters::TVumoParams& m = masters::RegistroEmpresaActiva().VumoParams;
    const TExchangeOptions& o = ExchangeOptions();
    TVumoLinkSettings s;
    // Texts are trimmed so that stray blanks do not end up in a host name or path; a CA file of
    // blanks alone becomes empty, which the connection takes as none set.
    s.ConnectDatabase = m.ConnectDatabase.trimmed();
    s.ConnectHostName = o.ConnectHostName.trimmed();
    s.ConnectPort = o.ConnectPort;
    s.ConnectUser = o.ConnectUser.trimmed();
    s.ConnectCAFile = o.ConnectCAFile.trimmed();
    s.URLWebService = o.URLWebService.trimmed();
    s.PedidosSerieVumo = o.PedidosSerieVumo.trimmed();
    s.PedidosSerieVavaz = m.PedidosSerieVavaz;
    return s;
}

QString VumoPassword() { return LoadSecret(VumoPasswordName()); }

void SaveVumoPassword(const QString& password) { SaveSecret(VumoPasswordName(), password); }

} // namespace exchange
