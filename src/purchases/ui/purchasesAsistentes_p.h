// What the purchase-invoice wizards share: the document of a result row,
// handed back to a picker's caller or opened in its window; a window
// opened modally from its class on a document; and the rights a reversal
// of invoices asks of the user before it starts.
#pragma once

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxVariant.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

#include <QString>

namespace purchases {

// The document of a result row: as the link result with OK when the
// wizard serves as a picker, else opened in the window of `clase`.
inline void AbrirFilaAsistente(TkxModuleForm& asistente, const QString& clase, const Variant& numero, bool comoSelector)
{
    if (comoSelector) {
        asistente.Link().ResultValue = numero;
        asistente.Link().SetResultKind(QStringLiteral("PK"));
        asistente.SetModalResult(mrOk);
        return;
    }
    documents::AbrirModuloDocumento(&asistente, clase, numero, false);
}

// The window of `clase` on the document `numero`, in the link mode `modo`,
// shown modally and freed.
inline void AbrirVentanaAsistente(QObject* caller, const QString& clase, const Variant& numero, const QString& modo)
{
    documents::AbrirModuloDocumento(caller, clase, numero, true, [modo](TkxModuleForm* w) { w->Link().SetMode(modo); });
}

// A reversal of purchase invoices deletes them: it needs the user's delete
// right ("No tiene permiso para realizar esta acción") and the
// restricted-area permission ("El usuario <login> no tiene activado el
// permiso para acceder en areas restringidas"), each refused with its
// message before anything runs. Before a login the program works on its
// own and both pass.
inline void ComprobarDerechosRetroceso()
{
    const TkxSession& s = Session();
    if (!s.UserLoggedIn) return;
    if (!s.UserCanDelete) RaiseStop(kxNoPermissionMessage);
    if (!RestrictedAreaOpen()) RaiseStop(RestrictedAreaRefusal(s.CurrentUserLogin));
}

} // namespace purchases
