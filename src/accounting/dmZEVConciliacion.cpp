/*
 * Supplies the three hooks through which the data framework drives this component: which table it
 * works on, which columns it shows, and what is filled in before a row is saved. It keeps no state
 * of its own.
 */
#include "accounting/dmZEVConciliacion.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCampos_p.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

#include <QDateTime>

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
    Campo(*this, "FechaCreado", QStringLiteral("Fecha Creado"), -1, fRequired | fReadOnly);
    ConLista(Campo(*this, "Operador", QStringLiteral("Operador"), -1, fRequired | fReadOnly), "TluUsuarios");
}

void TdcBancosMovimientosConciliacion::BeforePost()
{
    // Both fields are read-only for the user, so code has to supply them. The old value is not
    // tested, so a later save replaces it: FechaCreado tells the last save of the link.
    FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

} // namespace accounting
