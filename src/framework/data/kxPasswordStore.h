// The store of the database passwords of the profiles and of the program's
// other secrets. A password goes to the desktop keyring (Secret Service) when
// the program was built with libsecret and a D-Bus session is running;
// otherwise to a file that only the user can read (mode 0600) in the user's
// data folder. Passwords never go to the
// settings file, a log or a trace.
#pragma once

#include <QString>

// The stored password of the profile; empty when none is stored. A password
// file that group or others may access is refused with EkxException.
QString LoadDatabasePassword(const QString& profile);
// Stores (replaces) the password of the profile.
void SaveDatabasePassword(const QString& profile, const QString& password);
// Removes the profile's password from every store.
void ForgetDatabasePassword(const QString& profile);

// The program's other secrets (keys, and passwords that used to be built
// into the program), kept the same way under a name, apart from the
// database passwords: in the keyring, else in the user-only file
// "secrets.json" beside the password file.
QString LoadSecret(const QString& name);
void SaveSecret(const QString& name, const QString& value);
void ForgetSecret(const QString& name);

// Folder of the password file: `folder`, or the default
// ($XDG_DATA_HOME/VAVAZ/ZIZIZUVI) when empty.
void SetPasswordStoreFolder(const QString& folder);
// Full name of the password file in use.
QString PasswordStoreFile();
