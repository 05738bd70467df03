// The tables of the administration (database properties, users, groups and
// their rights), and the preparation of a database for the program.
#pragma once

#include "framework/data/kxSchema.h"

namespace app {

const QList<TkxTableDecl>& AdministrationTables();
// One of them by name: what this area's data components point at
// (app::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

// Prepares the database for the program: creates the missing tables of the
// registered libraries (kxLibrary.h; this library among them), as they were
// at the version the database records (the columns and tables of later
// versions come with its upgrade), and,
// in a database that has none yet, the version row (the version this
// program expects) and the administrators' group "Admin" with its first
// user "Admin" (number 0, every right, the password of
// InitialAdministratorPassword, which he must change at his first login).
void InitializeDatabase(TkxConnection& connection);

// The administrators' group "Admin" (when missing) and its first user
// "Admin" (number 0, every right, the password of
// InitialAdministratorPassword, to be changed at his first login).
void AddFirstAdministrator(TkxConnection& connection);

} // namespace app
