#include "masters/qzRegistroEmpresaActiva.h"

#include <QList>

namespace masters {

namespace {

QList<TCompanySettingsLoader>& CompanySettingsLoaders()
{
    static QList<TCompanySettingsLoader> loaders;
    return loaders;
}

} // namespace

TqzRegistroEmpresaActiva& RegistroEmpresaActiva()
{
    static TqzRegistroEmpresaActiva record;
    return record;
}

QString& OTTituloObjeto()
{
    static QString caption = QStringLiteral("Máquina");
    return caption;
}

void RegisterCompanySettingsLoader(TCompanySettingsLoader loader)
{
    if (loader) CompanySettingsLoaders().append(std::move(loader));
}

void RunCompanySettingsLoaders(TqzRegistroEmpresaActiva& record)
{
    for (const TCompanySettingsLoader& loader : CompanySettingsLoaders()) loader(record);
}

} // namespace masters
