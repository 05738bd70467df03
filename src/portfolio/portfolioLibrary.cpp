#include "portfolio/portfolioLibrary.h"

#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxFields.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmFormasPago.h"
#include "portfolio/portfolioSchema.h"

namespace portfolio {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcFormasPago>();
    RegisterDataComponentClass<TdcTiposEfecto>();
    RegisterDataComponentClass<TdcBancos>();
    RegisterDataComponentClass<TdcEfectos>();
    RegisterLookUpListClass<TluFormasPago>();
    RegisterLookUpListClass<TluTiposEfecto>();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("portfolio"), &PortfolioTables, &Register,
                                    {&FrameworkDataLibrary()}};
    return library;
}

} // namespace portfolio
