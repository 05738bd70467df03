// The database profile: which database the program opens, read from the
// profile's registry key and, for the password, from the password store.
#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Fills the connection settings and the session values of the profile.
// A profile without settings opens the embedded database "VAVAZ".
void LoadDatabaseProfile(const QString& profile);

} // namespace app
