/*
 * Puts a record's warning to the user and turns the answer into control flow: a normal return lets
 * the caller go on, EAbort stops it.
 */
#include "framework/data/kxAvisoNotas.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"

void ConfirmAvisoConNotas(const QString& aviso, const QString& nombre, TMsgDlgType kind, const QString& notesModule,
                          const Variant& key)
{
    if (aviso.trimmed().isEmpty()) return;
    TkxOptionsRequest ask;
    ask.kind = kind;
    ask.message = aviso;
    ask.caption = QStringLiteral("Aviso para ") + nombre;
    ask.options = {QStringLiteral("&Cancelar"), QStringLiteral("&Continuar"), QStringLiteral("&Ver Notas")};
    ask.optionIndex = 0;
    const int answer = AskOptions(ask);
    // Answers are positions in the options: 1 continues, 2 also opens the notes.
    if (answer != 1 && answer != 2) throw EAbort(QString());
    if (answer == 2 && TkxLookUpList::OpenModuleHook()) TkxLookUpList::OpenModuleHook()(notesModule, key);
}
