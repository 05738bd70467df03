// User passwords are kept as salted, deliberately slow hashes (Argon2id
// through libsodium), in the self-describing text form
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash": the password cannot be read
// back from it, only checked against it.
#pragma once

#include <QString>

// The hash of a password; empty for an empty password (no password).
QString HashPassword(const QString& password);
// True when the text is a hash made by HashPassword.
bool IsPasswordHash(const QString& stored);
// True when `password` is the one hashed in `stored`. An empty `stored`
// matches only an empty password; a text that is not a hash matches nothing.
bool VerifyPasswordHash(const QString& stored, const QString& password);
// True when a hash was made with other costs than today's, so that a
// successful login should store a new one.
bool PasswordHashNeedsRehash(const QString& stored);
// How many hashes VerifyPasswordHash has checked in this process (each
// costs the hash's time): a login check must cost the same whether the
// login exists or not.
long long PasswordHashesChecked();

// The costs of new hashes: libsodium's "interactive" limits unless changed
// (the tests lower them to stay fast). Hashes keep their own costs, so a
// change does not affect the verification of stored ones.
struct TkxPasswordHashCost {
    unsigned long long OpsLimit;
    size_t MemLimit;
};
TkxPasswordHashCost PasswordHashCost();
void SetPasswordHashCost(const TkxPasswordHashCost& cost);

// Initialises libsodium once (every user of it calls this first); raises
// EkxException when the library cannot start.
void InitSodium();
