/*
 * Lists a supplier's contacts and lets the user write to one of them. The pop-up built in
 * mfOnCreate is tied to the EMail field and calls EnviarEMail, which works on the current row.
 */
#include "purchases/ui/qzPV009.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "purchases/dmProveedores.h"

#include <QMenu>

namespace purchases {

void TqzPV009::mfOnCreate()
{
    dcContactos = CreateDataComponent<TdcProveedoresContactos>(this, Connection());
    SetUp(dcContactos, dcContactos->GetCaption(), QStringLiteral("Nombre;Departamento;Telefono1;Telefono2;EMail;Fax;Comentario"),
          QStringLiteral("Nombre"));
    pmEMail = new QMenu(this);
    pmEMail->setDefaultAction(pmEMail->addAction(QStringLiteral("Enviar EMail..."), this, [this] { EnviarEMail(); }));
    GetFieldAnnex(dcContactos->FieldByName(QStringLiteral("EMail")))->PopupMenu = pmEMail;
}

void TqzPV009::EnviarEMail()
{
    // With the data closed or no rows there is no current contact to read.
    if (!dcContactos->GetActive() || dcContactos->IsEmpty()) return;
    const QString direccion = dcContactos->FieldByName(QStringLiteral("EMail"))->AsString().trimmed();
    // A blank address does nothing, without a message.
    if (!direccion.isEmpty()) MailTo(direccion);
}

} // namespace purchases
