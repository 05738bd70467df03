/*
 * Guards an invoice date with two separate checks: one stops without the permission, the other
 * asks the user and returns the answer. Neither calls the other.
 */
#include "sales/pcFechaFactura.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"

namespace sales {

const QString kSinPermisoFechaFactura = QStringLiteral("No tiene permiso para poner una Fecha que no se la actual.");

void ComprobarPermisoFechaFactura(const QDate& fecha, const QDate& dia)
{
    const QDate hoy = dia.isValid() ? dia : CurrentDate();
    // A null date also differs from today, so it stops here too, although ConfirmarFechaFactura
    // lets it through unasked.
    if (fecha != hoy && !Session().UserRestrictedAreaAccess) RaiseStop(kSinPermisoFechaFactura);
}

bool ConfirmarFechaFactura(const QDate& fecha, const QDate& dia)
{
    const QDate hoy = dia.isValid() ? dia : CurrentDate();
    if (!fecha.isValid() || fecha == hoy) return true;
    // The direction is in cuando, so the sign is dropped: 3 May seen on 10 May gives "pasada" and
    // 7.
    const qint64 dias = qAbs(fecha.daysTo(hoy));
    const QString cuando = fecha < hoy ? QStringLiteral("pasada") : QStringLiteral("futura");
    const QString pregunta =
        QStringLiteral("¿Confirma que la fecha de la factura sea %1 (%2 dias) ?").arg(cuando).arg(dias);
    // No, the second button, is the default.
    return ShowMessageDlgEx(pregunta, QString(), TMsgDlgType::mtWarning, mbYesNo, 2, false, 0) == mrYes;
}

} // namespace sales
