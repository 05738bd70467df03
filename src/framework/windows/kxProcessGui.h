// The options sheet of the named input fields (kxProcess.h): the fields
// shown as rows of a data sheet under their group rows, and the edited
// values read back into the fields.
#pragma once

class TkxCustomDataSheet;
class TkxInputFields;

// Fills the sheet with the visible fields, in order, each under the group
// row of its group (a new group row whenever the group, letter case ignored,
// differs from the previous visible field's; "Opciones" for an empty group
// name or caption). A row takes the field's caption, name, kind, lookups,
// value and events, its choices (or, for a date filter, the named periods
// and the date-range picker) and, for a filter, the filter popup menu; the
// field remembers its row. An empty collection adds nothing.
void ShowInputFieldsInSheet(TkxCustomDataSheet* sheet, TkxInputFields* inputFields);
// Posts the text being typed in the sheet's editor, then sets every field
// shown in the sheet to the value of its row.
void ReadInputFieldsFromSheet(TkxCustomDataSheet* sheet);
