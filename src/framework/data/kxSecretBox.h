// Secrets that the program must read back (the password of a company's
// certificate) are kept in the database sealed: enciphered and
// authenticated with libsodium's secret box under a key that never enters
// the database. The key lives in this user's secret store (kxPasswordStore.h)
// under "CompanySecretsKey"; it is made on first use. Another desktop
// that shares the database needs the same key to open the sealed values.
#pragma once

#include <QString>

// The sealed text ("$sb1$" and base64 of nonce and box); empty for an empty
// secret. Makes the key when this desktop has none.
QString SealSecret(const QString& plain);
// The secret of a sealed text; empty for an empty text. A text that is not
// sealed, sealed under another key or altered raises EkxException.
QString OpenSealedSecret(const QString& sealed);
bool IsSealedSecret(const QString& text);

// A data component's field that keeps a secret sealed. Before a post: an
// empty value becomes null and a value typed in clear (an import, a
// script) is sealed. Read back: the secret, empty for none. Set: sealed,
// null for an empty secret.
class TField;
void SealFieldBeforePost(TField* field);
QString OpenSealedField(const TField* field);
void SetSealedField(TField* field, const QString& plain);

// Name of the key in the secret store.
inline constexpr const char* kCompanySecretsKeyName = "CompanySecretsKey";
