// The rows that other rows name: the keys of the registered tables that
// reference a table, and the refusal to delete a row that another table's
// row still names through one of them, with a message that names that
// table. The database keys refuse it too; the data layer asks first, so
// that nothing of the deletion runs and the user learns where the row is
// used.
#pragma once

#include "framework/data/kxSchema.h"

#include <QList>
#include <QString>

class TkxDataComponent;
class TkxConnection;

// A key of a registered table (Table) on another one.
struct TkxReferencingKey {
    QString Table;
    TkxTableDecl::ForeignKey Key;
};

// The keys of the registered tables that reference `table` (letter case
// ignored), cascading or not, in the order of the declarations. Found once
// for each set of registered libraries.
QList<TkxReferencingKey> ReferencingKeys(const QString& table);

// The name under which the user knows a table: the caption of its
// registered data component (the class "Tdc" + the table's name), or the
// table's name when none is registered.
QString TableCaption(const QString& table);

// "No es posible borrar este registro porque está siendo utilizado en la
// tabla <caption>." and what to do about it.
QString ReferencedInTableText(const QString& caption);

// The table named by the message of a refused deletion (EDBForeignKey) as
// the server wrote it, when the declarations confirm that it references
// the other table the message names; empty when the message does not tell
// (SQLite names no table).
QString ReferencingTableOfMessage(const QString& message);

// Throws EStop (ReferencedInTableText) when a row of a registered table
// names the component's current record through a key that does not
// cascade; the row a cascading key names goes with the record. The values
// are bound; a referencing table the database lacks names nothing.
void CheckRecordNotReferenced(const TkxDataComponent& component);
