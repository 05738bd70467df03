/*
 * Fills the customer detail grid with contacts and hangs a mail menu on their EMail field. The
 * same data component feeds the grid and EnviarEMail, which therefore writes to the contact on the
 * current row.
 */
#include "sales/ui/qzVE011.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "sales/dmClientes.h"

#include <QMenu>

namespace sales {

void TqzVE011::mfOnCreate()
{
    dcContactos = CreateDataComponent<TdcClientesContactos>(this, Connection());
    SetUp(dcContactos, dcContactos->GetCaption(), QStringLiteral("Nombre;Departamento;Telefono1;Telefono2;Email;Fax;Comentario"),
          QStringLiteral("Nombre"));
    auto* menu = new QMenu(this);
    actEnviarEMail = menu->addAction(QStringLiteral("Enviar EMail..."), this, [this] { EnviarEMail(); });
    menu->setDefaultAction(actEnviarEMail);
    GetFieldAnnex(dcContactos->FieldByName(QStringLiteral("EMail")))->PopupMenu = menu;
}

void TqzVE011::EnviarEMail()
{
    // The set must be open and hold a row before the field is read; otherwise the address stays
    // empty.
    const QString address = dcContactos->GetActive() && !dcContactos->IsEmpty()
                                ? dcContactos->FieldByName(QStringLiteral("EMail"))->AsString()
                                : QString();
    MailTo(address);
}

} // namespace sales
