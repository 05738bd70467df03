// The tables of the administration (database properties, users, groups and
// their rights), and the preparation of a database for the program.
#pragma once

#include "framework/data/kxSchema.h"

#include <functional>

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
// A database whose mark (kxSchemaMark.h) holds the fingerprint of these
// statements and its present count of objects is left as it is: the mark
// is written by a preparation of a database at this program's version and
// revision. Several desktops starting at once on one database prepare it
// one after the other, and those after the first find it prepared.
enum class TPreparation {
    Marked,   // the mark showed it prepared: nothing was run
    Prepared, // prepared
    New,      // prepared, and it had no users: the first administrator added
};
TPreparation InitializeDatabase(TkxConnection& connection);
// Starts working out the fingerprint of the preparation on that backend on
// a thread of its own, for the next InitializeDatabase on such a connection
// to take instead of working it out: the start calls it once the libraries
// are registered and its profile read, while it builds its windows. Called
// again for the same backend before an InitializeDatabase took it, it
// leaves the one under way as it is.
void WorkOutPreparationAhead(TkxBackend backend);
// The same, worked out by the work it returns, which the caller must run
// (on a thread it already has: starting a thread waits while another
// thread loads a client library); the next InitializeDatabase on such a
// connection waits for it. Nothing to do when one is under way for that
// backend.
std::function<void()> WorkOutPreparationOnCaller(TkxBackend backend);

// The administrators' group "Admin" (when missing) and its first user
// "Admin" (number 0, every right, the password of
// InitialAdministratorPassword, to be changed at his first login).
void AddFirstAdministrator(TkxConnection& connection);

} // namespace app
