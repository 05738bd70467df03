/*
 * Turns passwords into Argon2id text, checks passwords against it and tells when a stored text
 * calls for a new hash. Hashing and the rehash test read the same two process-wide cost limits,
 * while verification takes its costs from the stored text. An empty password is stored as empty
 * text and never reaches libsodium.
 */
#include "framework/data/kxPasswordHash.h"

#include <atomic>

#include "framework/data/kxExceptions.h"

#include <sodium.h>

#include <atomic>

namespace {

const QString kHashPrefix = QStringLiteral("$argon2id$");

std::atomic<unsigned long long> g_opsLimit{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<size_t> g_memLimit{crypto_pwhash_MEMLIMIT_INTERACTIVE};

} // namespace

void InitSodium()
{
    // sodium_init returns 1 when already initialised, so only a negative result is a failure. The
    // static keeps the first result, so after a failure each later call throws too.
    static const int ok = sodium_init();
    if (ok < 0) throw EkxException(QStringLiteral("No se pudo iniciar la biblioteca criptográfica."));
}

QString HashPassword(const QString& password)
{
    if (password.isEmpty()) return {};
    InitSodium();
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // A fresh random salt goes into each text, so two hashes of one password differ and can't be
    // compared as strings.
    const int rc = crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), g_opsLimit, g_memLimit,
                                         crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before the result is checked, so the throwing path leaves no UTF-8 copy either.
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0) throw EkxException(QStringLiteral("No hay memoria suficiente para proteger la contraseña."));
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(kHashPrefix);
}

namespace {
std::atomic<long long> g_hashesChecked{0};
} // namespace

long long PasswordHashesChecked()
{
    return g_hashesChecked.load(std::memory_order_relaxed);
}

bool VerifyPasswordHash(const QString& stored, const QString& password)
{
    if (stored.isEmpty()) return password.isEmpty();
    if (!IsPasswordHash(stored) || password.isEmpty()) return false;
    InitSodium();
    g_hashesChecked.fetch_add(1, std::memory_order_relaxed);
    const QByteArray hash = stored.toLatin1();
    QByteArray utf8 = password.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    return ok;
}

bool PasswordHashNeedsRehash(const QString& stored)
{
    // Stored text that is not empty and not a hash asks for replacement; empty text, meaning no
    // password, does not.
    if (!IsPasswordHash(stored)) return !stored.isEmpty();
    InitSodium();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), g_opsLimit, g_memLimit) != 0;
}

TkxPasswordHashCost PasswordHashCost()
{
    return {g_opsLimit, g_memLimit};
}

void SetPasswordHashCost(const TkxPasswordHashCost& cost)
{
    g_opsLimit = cost.OpsLimit;
    g_memLimit = cost.MemLimit;
}
