#include "portfolio/portfolioLibrary.h"

#include "framework/data/kxFields.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmFormasPago.h"
#include "portfolio/portfolioSchema.h"

namespace portfolio {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcFormasPago>(QStringLiteral("TdcFormasPago"));
    RegisterDataComponentClass<TdcTiposEfecto>(QStringLiteral("TdcTiposEfecto"));
    RegisterDataComponentClass<TdcBancos>(QStringLiteral("TdcBancos"));
    RegisterDataComponentClass<TdcEfectos>(QStringLiteral("TdcEfectos"));
    RegisterLookUpListClass(QStringLiteral("TluFormasPago"), [](QObject* owner) { return new TluFormasPago(owner); });
    RegisterLookUpListClass(QStringLiteral("TluTiposEfecto"), [](QObject* owner) { return new TluTiposEfecto(owner); });
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("portfolio"), &PortfolioTables, &Register};
    return library;
}

} // namespace portfolio
