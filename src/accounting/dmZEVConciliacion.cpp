#include "accounting/dmZEVConciliacion.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCampos_p.h"

namespace accounting {

using namespace campos;

void TdcBancosMovimientosConciliacion::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("BancosMovimientosConciliacion"));
}

void TdcBancosMovimientosConciliacion::DefineFields()
{
    SetCaption(QStringLiteral("Conciliación Movimientos Bancarios"));
    Campo(*this, "NumOperacion", QStringLiteral("Nº Operación"), -1, fRequired);
    Campo(*this, "AsientoEjercicio", QStringLiteral("Asiento Ejercicio"), -1, fRequired);
    Campo(*this, "AsientoNumero", QStringLiteral("Asiento Número"), -1, fRequired);
    Campo(*this, "AsientoLinea", QStringLiteral("Asiento Línea"), -1, fRequired);
}

} // namespace accounting
