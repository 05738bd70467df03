#include "accounting/qzAsiento.h"

#include "framework/data/kxExceptions.h"

namespace accounting {

struct TNURAsiento::TDatos {};

TNURAsiento::TNURAsiento(QObject* owner, TkxConnection*) : QObject(owner), d(std::make_unique<TDatos>()) {}
TNURAsiento::~TNURAsiento() = default;

void TNURAsiento::Contabilizar(TAsiento&, uint8_t, const QString&, TAsientoContabilizado&)
{
    throw EkxException(QStringLiteral("El motor de asientos no está disponible"));
}

void TNURAsiento::ContabilizarEnEmpresa(int, TAsiento&, uint8_t, const QString&, TAsientoContabilizado&)
{
    throw EkxException(QStringLiteral("El motor de asientos no está disponible"));
}

void TNURAsiento::ContabilizarYDiagnosticar(int, TAsiento&, uint8_t, const QString&, TAsientoContabilizado&)
{
    throw EkxException(QStringLiteral("El motor de asientos no está disponible"));
}

int GetEmpresaContable(int) { return 0; }

} // namespace accounting
