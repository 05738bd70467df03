// What a find window and its record window do with a record's key, alike
// for every pair of them.
#pragma once

#include <QString>

class TkxDataComponent;
class TkxModuleFind;

// The find window's chosen record: returned to the window that asked for
// one (mode "LOOKUP"), else shown in its record window `recordWindow`.
void OpenSelectedRecord(TkxModuleFind& find, const QString& recordWindow);

// A record window's "Buscar": its find window `findWindow` shown modally to
// pick one record (mode "LOOKUP"); the chosen key, or "" when none was
// chosen or the window does not exist.
QString PickRecordKey(const QString& findWindow);

// A code typed in a record window's key field. A record being edited is
// left for the record of that code (looked for through `check`, so that
// the edited one stays as it was), or, when there is none, the warning
// `missing` followed by the code is shown and the key field takes the
// focus again; a new record whose code already exists is left for that
// record. `busy` keeps the change this makes from coming back here.
void GoToTypedCode(TkxDataComponent& records, TkxDataComponent& check, const QString& keyField, const QString& code,
                   const QString& missing, bool& busy);
