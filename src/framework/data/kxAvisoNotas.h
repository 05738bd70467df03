// The warning text of a record (a product's or a customer's "MensajeAviso")
// shown when the record is chosen on a document.
#pragma once

#include "framework/data/kxMessages.h"
#include "framework/data/kxVariant.h"

#include <QString>

// Shows the warning text with "&Cancelar", "&Continuar" and "&Ver Notas".
// Nothing is asked when the text is blank. Cancelling (or closing) raises a
// silent abort; "&Ver Notas" opens the notes window `notesModule` on `key`
// through the lookup lists' module hook, then goes on.
void ConfirmAvisoConNotas(const QString& aviso, const QString& nombre, TMsgDlgType kind, const QString& notesModule,
                          const Variant& key);
